/*
 * Finds a help page by its plain name, shows it in a text browser with colours of its own, and
 * decides what a clicked link does. showPage gets the address from pageUrl, which tries the
 * folders of languageFolders before the page directly under help. Pages are compared without their
 * anchors, so a move within the page scrolls and loads nothing. The browser's source is the record
 * of the page shown; the class keeps no copy.
 */
#include "ui/help/HelpWindow.h"

#include "ui/OpenURL.h"
#include "ui_HelpWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTextBrowser>

namespace {

// The page keeps a light card of its own, as its style sheet sets dark text; its links are a
// blue that reads on it whatever the desktop's link colour (often a light blue on dark themes).
const QColor kPageColour(0xFF, 0xFF, 0xFF);
const QColor kPageTextColour(0x22, 0x22, 0x22);
const QColor kPageLinkColour(0x1F, 0x4E, 0xA8);
const QColor kPageVisitedLinkColour(0x6A, 0x3D, 0x9A);

// Names are put into paths below the help folder, so one with a separator, or a bare dot or
// dot-dot, is refused: it could lead to another folder.
bool isPlainPageName(const QString& page)
{
    return !page.isEmpty() && !page.contains(QLatin1Char('/')) && !page.contains(QLatin1Char('\\')) &&
           page != QLatin1String(".") && page != QLatin1String("..");
}

// The help folders of the user's languages, most wanted first: "de_DE", then "de".
QStringList languageFolders()
{
    QStringList folders;
    for (const QString& language : QLocale().uiLanguages()) {
        QString name = language;
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        // A translation may exist for the language alone, so "pt-BR" gives pt_BR, then pt. A
        // folder listed already keeps its earlier, higher place.
        for (const QString& folder : {name, name.section(QLatin1Char('_'), 0, 0)}) {
            if (!folder.isEmpty() && isPlainPageName(folder) && !folders.contains(folder))
                folders.append(folder);
        }
    }
    return folders;
}

QUrl withoutAnchor(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

}  // namespace

HelpWindow::HelpWindow() : MyCarbonWindow(QStringLiteral("HelpWindow")), ui(new Ui::HelpWindow)
{
    ui->setupUi(window);
    QPalette page = ui->browser->palette();
    page.setColor(QPalette::Base, kPageColour);
    page.setColor(QPalette::Text, kPageTextColour);
    page.setColor(QPalette::Link, kPageLinkColour);
    page.setColor(QPalette::LinkVisited, kPageVisitedLinkColour);
    ui->browser->setPalette(page);
    connect(ui->browser, &QTextBrowser::anchorClicked, this, &HelpWindow::linkActivated);
    connect(ui->browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = ui->browser->documentTitle();
        window->setWindowTitle(title.isEmpty() ? tr("Help") : title);
    });
    closeOnEscape();
}

HelpWindow::~HelpWindow()
{
    delete ui;
}

QUrl HelpWindow::pageUrl(const QString& page)
{
    if (!isPlainPageName(page))
        return QUrl();
    // The page in the user's language, at help/<language>/<page>; the English one is at help/<page>.
    QStringList candidates;
    for (const QString& folder : languageFolders())
        candidates.append(folder + QLatin1Char('/') + page);
    candidates.append(page);
    // Language counts before place: a German page compiled into the program wins over an installed
    // English one.
    for (const QString& candidate : std::as_const(candidates)) {
        const QString installed =
            QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("help/") + candidate);
        if (!installed.isEmpty())
            return QUrl::fromLocalFile(QFileInfo(installed).absoluteFilePath());
        const QString compiledIn = QStringLiteral(":/help/") + candidate;
        // The resource path ":/help/A.html" becomes the URL "qrc:/help/A.html".
        if (QFile::exists(compiledIn))
            return QUrl(QStringLiteral("qrc") + compiledIn);
    }
    return QUrl();
}

Status HelpWindow::showPage(const QString& page, const QString& anchor)
{
    QUrl url = pageUrl(page);
    if (url.isEmpty())
        return status::kNotFound;
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    // A page already shown is not set again, so without an anchor the reader's place is kept; with
    // one, the scroll below makes the move.
    if (withoutAnchor(ui->browser->source()) != withoutAnchor(url))
        ui->browser->setSource(url);
    if (!anchor.isEmpty())
        ui->browser->scrollToAnchor(anchor);
    show();
    return status::kOK;
}

QTextBrowser* HelpWindow::browser() const
{
    return ui->browser;
}

QUrl HelpWindow::page() const
{
    return withoutAnchor(ui->browser->source());
}

void HelpWindow::linkActivated(const QUrl& link)
{
    // A relative link is completed first: "#save" on qrc:/help/A.html becomes
    // qrc:/help/A.html#save, the same page, and scrolls. A link to this page without an anchor
    // does nothing.
    const QUrl target = ui->browser->source().resolved(link);
    if (withoutAnchor(target) == page()) {
        if (target.hasFragment())
            ui->browser->scrollToAnchor(target.fragment());
        return;
    }
    openURL(target.toString());
}
