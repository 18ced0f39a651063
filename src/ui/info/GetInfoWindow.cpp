#include "ui/info/GetInfoWindow.h"

#include "platform/LocalizedStrings.h"
#include "ui/Globals.h"
#include "ui/info/InfoTextLayer.h"
#include "ui/info/InfoWindowSize.h"
#include "ui/SvgArtwork.h"
#include "ui/info/WindowAspectHint.h"
#include "ui_GetInfoWindow.h"
#include "world/World.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr char kInfoButtonIcon[] = "info.svg";
constexpr int kInfoButtonIconSize = 24;
constexpr int kInfoButtonMargin = 6;
constexpr std::chrono::milliseconds kSettleDelay(200);

}  // namespace

GetInfoWindow::GetInfoWindow()
    : MyCarbonWindow(QStringLiteral("GetInfoWindow")),
      ui(new Ui::GetInfoWindow),
      fontID(getGetInfoWindowFontRef()),
      scrollTimer(new QTimer(this)),
      settleTimer(new QTimer(this))
{
    ui->setupUi(window);
    ui->textLayer->setFace(fontID);
    ui->infoButton->setIcon(svgArtworkIcon(QString::fromLatin1(kInfoButtonIcon),
                                           QSize(kInfoButtonIconSize, kInfoButtonIconSize)));
    ui->infoButton->setIconSize(QSize(kInfoButtonIconSize, kInfoButtonIconSize));
    ui->infoButton->raise();
    connect(ui->infoButton, &QToolButton::clicked, this, [this] { handleCommand(command::kToggleInfo); });

    scrollTimer->setTimerType(Qt::PreciseTimer);
    scrollTimer->setInterval(std::chrono::milliseconds(
        std::lround(ScrollTextState::STEP_INTERVAL * 1000.0)));
    connect(scrollTimer, &QTimer::timeout, this, &GetInfoWindow::scrollTextTimer);

    settleTimer->setSingleShot(true);
    settleTimer->setInterval(kSettleDelay);
    connect(settleTimer, &QTimer::timeout, this, &GetInfoWindow::applySizeRules);

    // The picture takes the focus (a click, or the window's show), so that Space is the
    // window's Pause/Play; Tab still reaches the info button, where Space presses it.
    ui->imageView->setFocusPolicy(Qt::ClickFocus);
    ui->imageView->installEventFilter(this);
    zoomToIdealSize();
}

GetInfoWindow::~GetInfoWindow()
{
    ui->imageView->removeEventFilter(this);
    delete ui;
}

void GetInfoWindow::show()
{
    fontID = getGetInfoWindowFontRef();
    ui->textLayer->setFace(fontID);
    stopScrolling();
    updateDisplay();
    if (!window->isVisible())
        ui->imageView->setFocus(Qt::OtherFocusReason);
    MyCarbonWindow::show();
    holdAspect();
}

void GetInfoWindow::hide()
{
    stopScrolling();
    MyCarbonWindow::hide();
}

void GetInfoWindow::updateDisplay()
{
    if (!gCurrentWorld)
        return;
    name = gCurrentWorld->getName();
    author = gCurrentWorld->getAuthor();
    description = gCurrentWorld->getDescription();
    ui->textLayer->setTexts(InfoTexts{name, author, description});

    // The world hands out the same image until its picture changes.
    const QImage current = gCurrentWorld->getPicture();
    if (current.cacheKey() != picture.cacheKey()) {
        picture = current;
        ui->imageView->setPicture(picture);
        zoomToIdealSize();
    }

    window->setWindowTitle(name.isEmpty()
                               ? localizedString(MISC_STRINGS_FILE, UNTITLED_WORLD_INFO_KEY)
                               : localizedString(MISC_STRINGS_FILE, WORLD_INFO_KEY).arg(name));
}

QSize GetInfoWindow::getIdealWindowSize() const
{
    QSize available;
    if (const QScreen* screen = window->screen()) {
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        available = screen->availableGeometry().size() - frame - chromeSize();
    }
    return InfoWindowSize::ideal(picture.size(), available);
}

bool GetInfoWindow::handleCommand(CommandID id)
{
    if (id != command::kToggleInfo)
        return MyCarbonWindow::handleCommand(id);
    const bool wasScrolling = scroll.scrolling();
    scroll.toggle();
    if (!wasScrolling) {
        scrollTimer->start();
        scrollTextTimer();  // the first step at once
    }
    return true;
}

QSize GetInfoWindow::contentSize() const
{
    return window->size() - chromeSize();
}

void GetInfoWindow::scrollTextTimer()
{
    scroll.step();
    if (!scroll.scrolling())
        scrollTimer->stop();
    showScroll();
}

bool GetInfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->imageView && event->type() == QEvent::Resize) {
        placeControls();
        settleTimer->start();
    }
    // Space that no focused control took: Pause/Play, as the World menu's item.
    if (watched == window && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (!key->isAutoRepeat())
                dispatchCommand(command::kPlayPause);
            return true;
        }
    }
    return MyCarbonWindow::eventFilter(watched, event);
}

QSize GetInfoWindow::chromeSize() const
{
    // Everything of the window that is not the picture: a menu bar, where the window has one.
    const QWidget* menu = window->menuWidget();
    if (menu && menu->isVisibleTo(window))
        return QSize(0, menu->sizeHint().height());
    return QSize(0, 0);
}

void GetInfoWindow::stopScrolling()
{
    scrollTimer->stop();
    scroll.reset();
    showScroll();
}

void GetInfoWindow::zoomToIdealSize()
{
    const QSize ideal = getIdealWindowSize();
    const QSize chrome = chromeSize();
    window->setMinimumSize(InfoWindowSize::minimum(ideal) + chrome);
    window->setMaximumSize(ideal + chrome);
    resizeContent(ideal);
}

void GetInfoWindow::resizeContent(const QSize& content)
{
    window->resize(content + chromeSize());
    holdAspect();
    // A window grown to a new picture's size stays on its screen, also when it is hidden now
    // and comes back where it was. One never shown yet is placed by the window manager.
    if (!window->windowHandle())
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size() - window->geometry().size() + window->size();
    QPoint topLeft = window->frameGeometry().topLeft();
    topLeft.setX(std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - frame.width())));
    topLeft.setY(std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - frame.height())));
    if (topLeft != window->frameGeometry().topLeft())
        window->move(topLeft);
}

void GetInfoWindow::holdAspect()
{
    // Qt has just rewritten the window's size hints; the aspect goes back in. A window with a
    // menu bar would be held a little off its picture's proportions below the ideal size.
    setWindowAspectHint(window, getIdealWindowSize() + chromeSize());
}

void GetInfoWindow::applySizeRules()
{
    const QSize current = contentSize();
    const QSize target = InfoWindowSize::settled(getIdealWindowSize(), current);
    if (target != current)
        resizeContent(target);
}

void GetInfoWindow::placeControls()
{
    const QRect area = ui->imageView->rect();
    ui->textLayer->setGeometry(area);
    const QSize button = ui->infoButton->sizeHint();
    ui->infoButton->setGeometry(QRect(QPoint(kInfoButtonMargin, area.height() - kInfoButtonMargin - button.height()),
                                      button));
}

void GetInfoWindow::showScroll()
{
    ui->textLayer->setScroll(scroll.textVisible(), scroll.position());
}
