// The help window: our page from the installed copy or the one compiled in, its title, links
// within the page and links that leave it, and Escape.

#include "ui/help/HelpWindow.h"
#include "ui/OpenURL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QMainWindow>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// A page with a link to its own end and one to the web, long enough to scroll.
QByteArray testPage()
{
    // The title is what the window is expected to show, and the two links cover the two ways a
    // click can go.
    QByteArray page = "<html><head><title>Test Page</title></head><body>"
                      "<p><a href=\"#end\">to the end</a> <a href=\"https://example.org/more\">elsewhere</a></p>";
    for (int i = 0; i < 200; ++i)
        page += "<p>Line " + QByteArray::number(i) + "</p>";
    page += "<p><a name=\"end\"></a>The end</p></body></html>";
    return page;
}

// Clicks the link whose text is `text`, where the page shows it.
bool clickLink(QTextBrowser* browser, const QString& text)
{
    // A null cursor means that the text is not on the page. Callers check the result, so a missing
    // link fails the test instead of clicking somewhere else.
    const QTextCursor found = browser->document()->find(text);
    if (found.isNull())
        return false;
    QTextCursor inside(browser->document());
    // One character into the link, so that there is link text on both sides of the point; the edge
    // before the first character could miss it.
    inside.setPosition(found.selectionStart() + 1);
    // cursorRect() is in viewport coordinates, which is why the click goes to the viewport.
    // Nothing is scrolled here, so the link has to be in view already.
    const QPoint at = browser->cursorRect(inside).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

}  // namespace

class TestHelpWindow final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsTheCompiledInPage();
    void anInstalledCopyComesFirst();
    void pageInTheUsersLanguage_data();
    void pageInTheUsersLanguage();
    void linksWithinThePageStayInIt();
    void escapeCloses();

private:
    QString installedFolder() const;
    // The addresses handed to the outside since init(), in order.
    QList<QUrl> opened;
};

void TestHelpWindow::initTestCase()
{
    // Moves the standard locations to folders for tests. It must come before installedFolder() is
    // first used, since init() and cleanup() delete that folder with all it holds.
    QStandardPaths::setTestModeEnabled(true);
    // Closing the help window, as the Escape test does, closes the last window and must not end
    // the application while tests are still to run.
    QApplication::setQuitOnLastWindowClosed(false);
    // The page is chosen by the default locale, so a fixed one keeps the results independent of
    // the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QString TestHelpWindow::installedFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/help");
}

void TestHelpWindow::init()
{
    opened.clear();
    // Stands in for the user's browser and just records the address. It holds a pointer to this
    // object, so cleanup() takes it away again.
    setUrlOpener([this](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // Also succeeds when there is no such folder, so the first test passes here too.
    QVERIFY(QDir(installedFolder()).removeRecursively());
}

void TestHelpWindow::cleanup()
{
    setUrlOpener(nullptr);
    QDir(installedFolder()).removeRecursively();
}

void TestHelpWindow::showsTheCompiledInPage()
{
    HelpWindow help;
    QVERIFY(!help.isVisible());
    QCOMPARE(help.showPage(QStringLiteral("CreatingAWorld.html")), status::kOK);
    QVERIFY(help.isVisible());
    // init() removed the installed folder, so the page has to come from the resources.
    QCOMPARE(help.page(), QUrl(QStringLiteral("qrc:/help/CreatingAWorld.html")));
    QCOMPARE(help.widget()->windowTitle(), QStringLiteral("Creating a World"));
    QVERIFY(help.browser()->toPlainText().contains(QStringLiteral("Environment sounds and groups")));
    // An empty name, a path that climbs, an absolute path and an unknown page all give the same
    // status, although the second ends in the name of a real page.
    for (const char* bad : {"", "../CreatingAWorld.html", "/etc/passwd", "NoSuchPage.html"})
        QCOMPARE(help.showPage(QString::fromLatin1(bad)), status::kNotFound);
    // A page that is not found leaves the one shown before in place.
    QCOMPARE(help.page(), QUrl(QStringLiteral("qrc:/help/CreatingAWorld.html")));
    QVERIFY(opened.isEmpty());
}

void TestHelpWindow::anInstalledCopyComesFirst()
{
    QVERIFY(QDir().mkpath(installedFolder()));
    QFile installed(installedFolder() + QStringLiteral("/CreatingAWorld.html"));
    QVERIFY(installed.open(QIODevice::WriteOnly));
    installed.write(testPage());
    // Writes out what is still buffered; the window would otherwise read an incomplete page.
    installed.close();
    HelpWindow help;
    QCOMPARE(help.showPage(QStringLiteral("CreatingAWorld.html")), status::kOK);
    QVERIFY(help.page().isLocalFile());
    // This title exists just in the test page, so it proves which copy was loaded.
    QCOMPARE(help.widget()->windowTitle(), QStringLiteral("Test Page"));
}

void TestHelpWindow::pageInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("installed");  // a copy installed under help/, or none
    QTest::addColumn<QString>("page");       // a local file's path under help/, or a qrc URL
    QTest::newRow("German") << QStringLiteral("de_DE") << QString() << QStringLiteral("qrc:/help/de/CreatingAWorld.html");
    // The territory does not matter: Swiss German gets the same page as German.
    QTest::newRow("German of Switzerland") << QStringLiteral("de_CH") << QString()
                                           << QStringLiteral("qrc:/help/de/CreatingAWorld.html");
    QTest::newRow("a language without a page") << QStringLiteral("it_IT") << QString()
                                                << QStringLiteral("qrc:/help/CreatingAWorld.html");
    QTest::newRow("an installed German copy") << QStringLiteral("de_DE") << QStringLiteral("de/CreatingAWorld.html")
                                              << QStringLiteral("de/CreatingAWorld.html");
    // Language goes before place: the compiled-in German page wins over an installed English one.
    // Without a page in the language, as in the next row, the installed English copy wins.
    QTest::newRow("an installed English copy, German wanted")
        << QStringLiteral("de_DE") << QStringLiteral("CreatingAWorld.html") << QStringLiteral("qrc:/help/de/CreatingAWorld.html");
    QTest::newRow("an installed English copy, no page in the language")
        << QStringLiteral("it_IT") << QStringLiteral("CreatingAWorld.html") << QStringLiteral("CreatingAWorld.html");
}

void TestHelpWindow::pageInTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, installed);
    QFETCH(QString, page);
    // The copy is closed and written out when this block ends, before the page is looked up.
    if (!installed.isEmpty()) {
        QFile copy(installedFolder() + QLatin1Char('/') + installed);
        // A name such as “de/CreatingAWorld.html” needs its subfolder made first.
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(testPage());
    }
    QLocale::setDefault(QLocale(locale));
    // Restores the locale even when a failed comparison leaves the test early, so later tests are
    // not affected.
    const auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    // A static call: the choice of page can be checked without opening a window.
    const QUrl url = HelpWindow::pageUrl(QStringLiteral("CreatingAWorld.html"));
    // An expected value that starts with “qrc:” is a complete address; any other is a path below
    // the installed folder.
    if (page.startsWith(QLatin1String("qrc:")))
        QCOMPARE(url, QUrl(page));
    else
        QCOMPARE(url, QUrl::fromLocalFile(QFileInfo(installedFolder() + QLatin1Char('/') + page).absoluteFilePath()));
}

void TestHelpWindow::linksWithinThePageStayInIt()
{
    QVERIFY(QDir().mkpath(installedFolder()));
    QFile installed(installedFolder() + QStringLiteral("/Test.html"));
    QVERIFY(installed.open(QIODevice::WriteOnly));
    installed.write(testPage());
    installed.close();
    HelpWindow help;
    // Small enough that 200 lines overflow it; the scroll bar has to have somewhere to go.
    help.widget()->resize(500, 300);
    QCOMPARE(help.showPage(QStringLiteral("Test.html")), status::kOK);
    QVERIFY(QTest::qWaitForWindowExposed(help.widget()));
    const QUrl page = help.page();
    QScrollBar* scroll = help.browser()->verticalScrollBar();
    QCOMPARE(scroll->value(), 0);

    // Within the page: it moves to the place, and nothing goes outside.
    QVERIFY(clickLink(help.browser(), QStringLiteral("to the end")));
    QTRY_VERIFY(scroll->value() > 0);
    // A jump to an anchor must not change the reported page.
    QCOMPARE(help.page(), page);
    QVERIFY(opened.isEmpty());

    // Leaving the page: the user's browser gets it, and the window stays on our page.
    scroll->setValue(0);
    // The link is in the first paragraph, so the page had to be scrolled back to the top before it
    // could be clicked.
    QVERIFY(clickLink(help.browser(), QStringLiteral("elsewhere")));
    // Compares the whole list, so a second opening of the same address would fail too.
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/more"))});
    QCOMPARE(help.page(), page);

    // An anchor asked for by name.
    scroll->setValue(0);
    // The page is already loaded and at the top. The place must be reached by the time showPage()
    // returns, since the next check does not wait.
    QCOMPARE(help.showPage(QStringLiteral("Test.html"), QStringLiteral("end")), status::kOK);
    QVERIFY(scroll->value() > 0);
}

void TestHelpWindow::escapeCloses()
{
    HelpWindow help;
    // Connected before the key is pressed, as a spy records nothing from before it was made.
    QSignalSpy closed(&help, &MyCarbonWindow::closedByUser);
    QCOMPARE(help.showPage(QStringLiteral("CreatingAWorld.html")), status::kOK);
    // The key press should reach a window that has the focus.
    QVERIFY(QTest::qWaitForWindowActive(help.widget()));
    QTest::keyClick(help.widget(), Qt::Key_Escape);
    QVERIFY(!help.isVisible());
    // One Escape counts as one closing by the user, reported a single time.
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
