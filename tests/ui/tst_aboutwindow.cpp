/*
 * Tests the about window, the press tracking behind its links and the opening of URLs, without
 * starting a browser or sounding a beep. Before each test function or data row, handlers are
 * installed that note the URLs passed to the opener and count the beeps; afterwards they are taken
 * out again. The tracker is first run alone through written sequences of steps, then the same
 * gestures are sent as mouse events to a real link. What a gesture led to is read back from the
 * recorded URLs, the beep count and the link's colour.
 */
#include "platform/SystemBeep.h"
#include "ui/about/AboutWindow.h"
#include "ui/AppInfo.h"
#include "ui/about/ArtworkView.h"
#include "ui/about/LinkLabel.h"
#include "ui/about/LinkTracker.h"
#include "ui/OpenURL.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QtTest>

namespace {

// One mouse event straight to the link, as the pointer grab delivers it while pressed.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; the buttons still held travel separately in
    // `buttons`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The position is in the link's own coordinates and may lie outside its rectangle, which is
    // how a drag off the link is played.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// One object serves the whole run, so the recorded state below outlives a test and has to be reset
// in init.
class TestAboutWindow final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trackerSequences_data();
    void trackerSequences();
    void contentIsLoadedOnceAtTheFirstShow();
    void linksLookLikeLinks();
    void pressDragOutDragBackRelease_data();
    void pressDragOutDragBackRelease();
    void theWebLinkOpensItsText();
    void aLinkThatCannotBeOpenedBeeps();
    void urlsThatAreNotShortAsciiBeep_data();
    void urlsThatAreNotShortAsciiBeep();
    void escapeClosesTheWindow();

private:
    QList<QUrl> opened;
    // What the recording opener answers; a test sets it to false to play a system that cannot open
    // the URL.
    bool openerSucceeds = true;
    int beeps = 0;
};

void TestAboutWindow::init()
{
    opened.clear();
    openerSucceeds = true;
    beeps = 0;
    // The URL is recorded before the answer is given, so a failed attempt still counts in
    // `opened`.
    setUrlOpener([this](const QUrl& url) {
        opened.append(url);
        return openerSucceeds;
    });
    setSystemBeepHandler([this] { ++beeps; });
}

void TestAboutWindow::cleanup()
{
    // Both handlers capture this object, so they are not left installed between tests.
    setUrlOpener(nullptr);
    setSystemBeepHandler(nullptr);
}

void TestAboutWindow::trackerSequences_data()
{
    // Steps: P press, M move, R release; + over the link, - away from it. After each step the
    // look (r red, b blue), and at the end whether the link opens.
    QTest::addColumn<QString>("steps");
    // One letter for each step, so "P+ M- R-" needs three: "rbb".
    QTest::addColumn<QString>("looks");
    QTest::addColumn<bool>("opens");

    QTest::newRow("click") << "P+ R+" << "rb" << true;
    QTest::newRow("press, release outside") << "P+ R-" << "rb" << false;
    QTest::newRow("drag out and release") << "P+ M- R-" << "rbb" << false;
    QTest::newRow("drag out and back, release inside") << "P+ M- M+ R+" << "rbrb" << true;
    QTest::newRow("out and back twice") << "P+ M- M+ M- M+ R+" << "rbrbrb" << true;
    QTest::newRow("back in, out again, release outside") << "P+ M- M+ M- R-" << "rbrbb" << false;
    QTest::newRow("moves inside keep the look") << "P+ M+ M+ R+" << "rrrb" << true;
    // No press came first, so moving over the link must not turn it red.
    QTest::newRow("moves without a press do nothing") << "M+ M- M+" << "bbb" << false;
    QTest::newRow("release without a press opens nothing") << "R+" << "b" << false;
}

void TestAboutWindow::trackerSequences()
{
    QFETCH(QString, steps);
    QFETCH(QString, looks);
    QFETCH(bool, opens);
    LinkTracker tracker;
    // Handed to release by pointer; a row with no R step leaves it false.
    bool open = false;
    QString seen;
    // Each step is two characters: the action, then + or - for the pointer's place.
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        const bool over = step.at(1) == QLatin1Char('+');
        const bool before = tracker.looksPressed();
        bool changed = false;
        switch (step.at(0).toLatin1()) {
        case 'P': changed = tracker.press(over); break;
        case 'M': changed = tracker.move(over); break;
        case 'R': changed = tracker.release(over, &open); break;
        }
        // The return value must tell whether the look changed, no more. In "P+ M+ M+ R+" the looks
        // are r, r, r, b, so press and release return true and both moves false.
        QCOMPARE(changed, tracker.looksPressed() != before);
        seen += tracker.looksPressed() ? QLatin1Char('r') : QLatin1Char('b');
    }
    QCOMPARE(seen, looks);
    QCOMPARE(open, opens);
    // Once a row contains a release, the tracker must have let go, wherever the pointer was.
    QVERIFY(!tracker.isTracking() || !steps.contains(QLatin1Char('R')));
}

void TestAboutWindow::contentIsLoadedOnceAtTheFirstShow()
{
    AboutWindow about;
    QVERIFY(!about.isContentLoaded());
    // The controls exist before the first show, but the cast gives null if the ID is missing or
    // has another type.
    auto* graphic = qobject_cast<ArtworkView*>(about.myGetControlByID("ABOU", 1));
    auto* version = qobject_cast<QLabel*>(about.myGetControlByID("ABOU", 2));
    QVERIFY(graphic && version);
    QVERIFY(graphic->artwork().isEmpty());

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(about.widget()));
    QVERIFY(about.isContentLoaded());
    QCOMPARE(graphic->artwork(), QStringLiteral("AboutWindowGraphic.svg"));
    QVERIFY(graphic->width() > 100 && graphic->height() > 50);
    QCOMPARE(version->text(), QStringLiteral("Version %1").arg(QLatin1String(appinfo::version)));
    QVERIFY(!QString::fromLatin1(appinfo::version).isEmpty());

    // The title graphic is drawn: something other than the window's background at its centre.
    const QImage shot = about.widget()->grab().toImage();
    // The grab covers the whole window, so the graphic's centre is mapped to window coordinates
    // before the pixel is read.
    const QPoint centre = graphic->mapTo(about.widget(), graphic->rect().center());
    QVERIFY(shot.pixel(centre) != shot.pixel(2, 2));

    // A second show loads nothing again.
    version->setText(QStringLiteral("marker"));
    // Loading again would put the version text back over the marker.
    about.hide();
    about.show();
    QCOMPARE(version->text(), QStringLiteral("marker"));
}

void TestAboutWindow::linksLookLikeLinks()
{
    AboutWindow about;
    about.show();
    // Control 4 shows the contact address and control 5 the home page, as the text checks below
    // confirm.
    for (int id : {4, 5}) {
        auto* link = qobject_cast<LinkLabel*>(about.myGetControlByID("ABOU", id));
        QVERIFY(link);
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link->alignment() & Qt::AlignHCenter);
    }
    QCOMPARE(qobject_cast<QLabel*>(about.myGetControlByID("ABOU", 4))->text(),
             QLatin1String(appinfo::contactAddress));
    QCOMPARE(qobject_cast<QLabel*>(about.myGetControlByID("ABOU", 5))->text(), QLatin1String(appinfo::homePage));
    // Elsewhere in the window, the arrow.
    QCOMPARE(about.myGetControlByID("ABOU", 2)->cursor().shape(), Qt::ArrowCursor);
}

void TestAboutWindow::pressDragOutDragBackRelease_data()
{
    QTest::addColumn<bool>("releaseInside");
    QTest::newRow("release inside") << true;
    QTest::newRow("release outside") << false;
}

void TestAboutWindow::pressDragOutDragBackRelease()
{
    QFETCH(bool, releaseInside);
    AboutWindow about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(about.widget()));
    auto* link = qobject_cast<LinkLabel*>(about.myGetControlByID("ABOU", 4));
    QVERIFY(link);
    const QPoint inside = link->rect().center();
    // Thirty pixels beyond the bottom right corner: for a link of 100 by 20 this is (130, 50).
    const QPoint outside(link->width() + 30, link->height() + 30);
    const QColor blue(0, 0, 0xFF);
    // A red deep enough to read on the about window's light card.
    const QColor red = LinkLabel::CLICKED_LINK_COLOR;
    QVERIFY(red.red() >= 0xC0 && red.green() == 0 && red.blue() == 0);

    sendMouse(link, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    QVERIFY(link->looksPressed());
    QCOMPARE(link->palette().color(QPalette::WindowText), red);

    sendMouse(link, QEvent::MouseMove, outside, Qt::LeftButton);
    QVERIFY(!link->looksPressed());
    QCOMPARE(link->palette().color(QPalette::WindowText), blue);

    sendMouse(link, QEvent::MouseMove, inside, Qt::LeftButton);
    QCOMPARE(link->palette().color(QPalette::WindowText), red);
    // Pressing and dragging alone must open nothing; only the release decides.
    QVERIFY(opened.isEmpty());

    // The left button is no longer held at its own release, hence no buttons.
    sendMouse(link, QEvent::MouseButtonRelease, releaseInside ? inside : outside, Qt::NoButton);
    QCOMPARE(link->palette().color(QPalette::WindowText), blue);
    // The label shows the bare address, and the mailto scheme is added when it is opened.
    if (releaseInside)
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("mailto:") + QLatin1String(appinfo::contactAddress))});
    else
        QVERIFY(opened.isEmpty());
    QCOMPARE(beeps, 0);
}

void TestAboutWindow::theWebLinkOpensItsText()
{
    AboutWindow about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(about.widget()));
    QWidget* link = about.myGetControlByID("ABOU", 5);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    QCOMPARE(opened, QList<QUrl>{QUrl(QLatin1String(appinfo::homePage))});
    // Compares the text too, so that parsing into a URL has not altered it.
    QCOMPARE(opened.first().toString(), QLatin1String(appinfo::homePage));

    // Return on a focused link opens it as a click would.
    opened.clear();
    QTest::keyClick(link, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
}

void TestAboutWindow::aLinkThatCannotBeOpenedBeeps()
{
    openerSucceeds = false;
    AboutWindow about;
    about.show();
    QWidget* link = about.myGetControlByID("ABOU", 4);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    // The opener was asked once and refused, and that refusal gives the single beep.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(beeps, 1);
}

void TestAboutWindow::urlsThatAreNotShortAsciiBeep_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");

    const QString base = QStringLiteral("https://vellisca.example.org/");
    QTest::newRow("plain") << base << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:hello@vellisca.example.org") << true;
    // The base is 29 characters long, so 226 letters are added to make 255, the longest accepted;
    // the next row adds 227 and must be refused.
    QTest::newRow("255 characters") << base + QString(255 - base.size(), QLatin1Char('a')) << true;
    QTest::newRow("256 characters") << base + QString(256 - base.size(), QLatin1Char('a')) << false;
    QTest::newRow("non-ASCII") << QStringLiteral("https://vellisca.example.org/caf\u00e9") << false;
    QTest::newRow("non-ASCII mail") << QStringLiteral("mailto:h\u00e9llo@vellisca.example.org") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("no scheme") << QStringLiteral("vellisca.example.org") << false;
}

void TestAboutWindow::urlsThatAreNotShortAsciiBeep()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    openURL(url);
    // The opener would succeed here, so a refused URL must beep without ever reaching it.
    QCOMPARE(opened.size(), opens ? 1 : 0);
    QCOMPARE(beeps, opens ? 0 : 1);
    if (opens)
        QCOMPARE(opened.first().toString(), url);
}

void TestAboutWindow::escapeClosesTheWindow()
{
    AboutWindow about;
    // Set up before the window is shown, so that no emission is missed.
    QSignalSpy closed(&about, &MyCarbonWindow::closedByUser);
    about.show();
    // The key press is sent only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(about.widget()));
    QTest::keyClick(about.widget(), Qt::Key_Escape);
    QVERIFY(!about.isVisible());
    // Exactly one notice for one Escape, not a second from hiding the window.
    QCOMPARE(closed.count(), 1);
}

// Supplies main with a QApplication; the moc output is included below because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
