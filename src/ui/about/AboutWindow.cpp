#include "ui/about/AboutWindow.h"

#include "ui/AppInfo.h"
#include "ui/OpenURL.h"
#include "ui_AboutWindow.h"

#include <QLayout>
#include <QMainWindow>
#include <QScreen>

namespace {

constexpr qint32 kEmailLinkID = 4;

// The window keeps a light card of its own, so that the blue and red of the links read on
// light and dark desktops alike.
const QColor kCardColour(0xF4, 0xF1, 0xEA);
const QColor kCardTextColour(0x1D, 0x23, 0x30);

}  // namespace

AboutWindow::AboutWindow()
    : MyCarbonWindow(QStringLiteral("AboutWindow")), ui(new Ui::AboutWindow)
{
    ui->setupUi(window);
    QPalette card = ui->centralwidget->palette();
    card.setColor(QPalette::Window, kCardColour);
    card.setColor(QPalette::WindowText, kCardTextColour);
    ui->centralwidget->setPalette(card);
    ui->centralwidget->setAutoFillBackground(true);

    ui->emailLink->setText(QString::fromUtf8(appinfo::contactAddress));
    ui->webLink->setText(QString::fromUtf8(appinfo::homePage));
    for (LinkLabel* link : {ui->emailLink, ui->webLink})
        connect(link, &LinkLabel::activated, this, [this, link] { linkHit(link); });
    closeOnEscape();
}

AboutWindow::~AboutWindow()
{
    delete ui;
}

void AboutWindow::show()
{
    if (!contentLoaded) {
        ui->titleGraphic->setArtwork(QString::fromLatin1(TITLE_GRAPHIC_IMAGE_FILENAME));
        ui->versionText->setText(tr("Version %1").arg(QString::fromLatin1(appinfo::version)));
        contentLoaded = true;
        window->layout()->activate();
        window->setFixedSize(window->sizeHint());
        // First shown in the middle of the screen, as an about window is; later where the
        // user left it.
        if (const QScreen* screen = window->screen()) {
            QRect frame(QPoint(0, 0), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    MyCarbonWindow::show();
}

void AboutWindow::linkHit(const QWidget* control)
{
    const auto* link = qobject_cast<const QLabel*>(control);
    if (!link)
        return;
    QString url;
    if (myGetControlID(control) == kEmailLinkID)
        url = QString::fromLatin1(EMAIL_URL_PREFIX) + link->text();
    else
        url = link->text();
    openURL(url);
}
