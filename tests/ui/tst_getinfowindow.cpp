/*
 * Drives a real info window through a world it shows, and checks its size, title, drawing and the
 * scrolling of its text. Each test starts with a fresh world in gCurrentWorld and a fresh window,
 * changes the world, and then calls updateDisplay() or show() to make the window take the change
 * up. Pictures are written as files to a temporary folder and handed to the world as aliases.
 * Results are read back from the window's sizes, from its text state, or from the pixels of a
 * grab. What happens on timers or in the window system is waited for; what must happen at once is
 * compared directly.
 */
#include "platform/FileAlias.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/info/InfoTextView.h"
#include "ui/info/InfoWindowSize.h"
#include "world/World.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

namespace {

// A picture of two halves, red and blue, so that a stretched or shifted drawing shows.
QString writePicture(const QTemporaryDir& dir, const QSize& size, const QString& name = QStringLiteral("picture.png"))
{
    // The right half starts at width / 2: a picture 400 wide is red for x from 0 to 199 and blue
    // from 200 on.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(30, 30, 200));
    // A second picture with the same name would overwrite the first, so tests that need two at
    // once pass a name of their own.
    const QString path = dir.filePath(name);
    // An empty path tells that the file could not be written.
    return image.save(path) ? path : QString();
}

// White text pixels in an area of the window's contents.
int whitePixels(const QImage& image, const QRect& area)
{
    // The area is in pixels of the image and must lie inside it; QRect(0, 0, 500, 70) covers rows
    // 0 to 69. The threshold keeps the test picture out of the count: its red has a gray value of
    // 88 and its blue of 56, both far below 230.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 230)
                ++count;
    return count;
}

}  // namespace

// QTest runs init() before and cleanup() after each test, so no window size or scroll position
// carries over.
class TestGetInfoWindow final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutAPictureItIs500x300();
    void theTitleFollowsTheName();
    void aNewPictureZoomsToItsSize();
    void aHugePictureFitsTheScreen();
    void aGrownWindowStaysOnItsScreen_data();
    void aGrownWindowStaysOnItsScreen();
    void resizingKeepsThePictureProportions_data();
    void resizingKeepsThePictureProportions();
    void changedTextsLeaveTheSizeAlone();
    void thePictureFillsTheWindowUnderTheText();
    void theInfoButtonScrollsTheTextOutAndIn();
    void aSecondClickReversesMidWay();
    void hidingPutsTheTextBackInPlace();
    void drawsAtTheDevicePixelRatio();

private:
    // Shared by all tests and removed with the test object, so a later test may overwrite
    // picture.png.
    QTemporaryDir dir;
    GetInfoWindow* info = nullptr;
};

void TestGetInfoWindow::init()
{
    QVERIFY(dir.isValid());
    // The world comes first, so that the window finds one when it is made. cleanup() goes the
    // other way round: the window is deleted before the world it shows.
    gCurrentWorld = new World;
    info = new GetInfoWindow;
}

void TestGetInfoWindow::cleanup()
{
    delete info;
    info = nullptr;
    delete gCurrentWorld;
    gCurrentWorld = nullptr;
}

void TestGetInfoWindow::withoutAPictureItIs500x300()
{
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    QCOMPARE(info->getIdealWindowSize(), QSize(500, 300));
    QCOMPARE(info->contentSize(), QSize(500, 300));
    QCOMPARE(info->widget()->minimumSize(), QSize(150, 150));
    // The ideal size is also the largest: the window can be made smaller than this but not larger.
    QCOMPARE(info->widget()->maximumSize(), QSize(500, 300));

    // The text reads on our own dark background.
    gCurrentWorld->setName(QStringLiteral("HOH"));
    info->updateDisplay();
    // Needs the platform to have drawn the text, so it is tried repeatedly. More than 100 white
    // pixels in the top strip stand for the name.
    QTRY_VERIFY(whitePixels(info->widget()->grab().toImage(), QRect(0, 0, 500, 70)) > 100);
    const QImage shot = info->widget()->grab().toImage();
    // One point above the text and one near the bottom right corner, both clear of the words.
    QVERIFY(qGray(shot.pixel(250, 5)) < 80);
    QVERIFY(qGray(shot.pixel(480, 290)) < 80);
}

void TestGetInfoWindow::theTitleFollowsTheName()
{
    info->show();
    QCOMPARE(info->widget()->windowTitle(), QStringLiteral("World Info"));
    gCurrentWorld->setName(QStringLiteral("Evening Rain"));
    info->updateDisplay();
    QCOMPARE(info->widget()->windowTitle(), QStringLiteral("Evening Rain Info"));
    // An empty name must bring the plain title back, not leave “ Info” with nothing before it.
    gCurrentWorld->setName(QString());
    info->updateDisplay();
    QCOMPARE(info->widget()->windowTitle(), QStringLiteral("World Info"));
}

void TestGetInfoWindow::aNewPictureZoomsToItsSize()
{
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(400, 200))));
    info->updateDisplay();
    // Compared without waiting: updateDisplay() has to set the size and its limits before it
    // returns.
    QCOMPARE(info->getIdealWindowSize(), QSize(400, 200));
    QCOMPARE(info->contentSize(), QSize(400, 200));
    QCOMPARE(info->widget()->maximumSize(), QSize(400, 200));
    QCOMPARE(info->widget()->minimumSize(), QSize(150, 150));

    // Taller than the first picture's 200, so the maximum height must be raised as well, or it
    // would hold the window down.
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(240, 360), QStringLiteral("tall.png"))));
    info->updateDisplay();
    QCOMPARE(info->contentSize(), QSize(240, 360));

    // An empty alias means no picture, and the window returns to its size without one.
    gCurrentWorld->setPictureFileAlias(FileAlias());
    info->updateDisplay();
    QCOMPARE(info->contentSize(), QSize(500, 300));
}

void TestGetInfoWindow::aHugePictureFitsTheScreen()
{
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(4000, 3000))));
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    // The available area leaves out panels and docks, so it can be smaller than the screen.
    const QSize available = info->widget()->screen()->availableGeometry().size();
    const QSize content = info->contentSize();
    QVERIFY2(content.width() <= available.width() && content.height() <= available.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(content.width()).arg(content.height())));
    // One side must touch the limit, or the picture was shrunk too far. With 1920 x 1080 available
    // the height decides: 1080 / 3000 is 0.36, which gives 1440 x 1080.
    QVERIFY(content.width() == available.width() || content.height() == available.height());
    // Cross-multiplied test for 4:3. For 1440 x 1080 it is 4320 - 4320 = 0; a width rounded by one
    // pixel would add 3, which is still allowed.
    QVERIFY(qAbs(content.width() * 3 - content.height() * 4) < 4);
    QCOMPARE(info->widget()->maximumSize(), content);
}

void TestGetInfoWindow::aGrownWindowStaysOnItsScreen_data()
{
    QTest::addColumn<bool>("hiddenMeanwhile");
    // The two rows reach the new picture by different ways: updateDisplay() on a visible window,
    // or show() after the change was made while hidden.
    QTest::newRow("visible when the picture arrives") << false;
    QTest::newRow("hidden when the picture arrives, shown again") << true;
}

void TestGetInfoWindow::aGrownWindowStaysOnItsScreen()
{
    QFETCH(bool, hiddenMeanwhile);
    QWidget* window = info->widget();
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(200, 150))));
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Put away in the bottom right corner of the screen, small.
    const QRect available = window->screen()->availableGeometry();
    // The frame size, with title bar and borders, is subtracted so that the whole window fits. If
    // the area ends at x = 1919 and the frame is 200 wide, it starts at 1719 and ends at 1918.
    window->move(available.bottomRight() - QPoint(window->frameGeometry().width(), window->frameGeometry().height()));
    // The move may be carried out later by the window system. Going on too early would test growth
    // from some other place.
    QTRY_VERIFY(available.contains(window->frameGeometry()));
    if (hiddenMeanwhile)
        info->hide();

    // A picture three quarters of the screen in each direction grows the window past the corner.
    const QSize large = available.size() * 3 / 4;
    // Large enough to overshoot from the corner, yet small enough to fit unscaled: 1440 x 810 on
    // an area of 1920 x 1080.
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, large, QStringLiteral("large.png"))));
    if (hiddenMeanwhile)
        info->show();
    else
        info->updateDisplay();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(info->contentSize(), large);
    // The size is right by now, but the position may follow later, so this is tried until the
    // whole frame is inside.
    QTRY_VERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1, %2 %3 x %4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
}

void TestGetInfoWindow::resizingKeepsThePictureProportions_data()
{
    QTest::addColumn<QSize>("proposed");
    QTest::addColumn<QSize>("settled");

    // A 2:1 picture, as 1000 x 500 would be.
    QTest::newRow("600 x 600") << QSize(600, 600) << QSize(600, 300);
    // The width decides here: 300 wide asks for 150 high, just the minimum height.
    QTest::newRow("300 x 600") << QSize(300, 600) << QSize(300, 150);
    // The height decides: 700 wide would need 350, but there are 200, so the width comes down to
    // 400.
    QTest::newRow("700 x 200") << QSize(700, 200) << QSize(400, 200);
    // Both sides are below 150. A width of 150 would give a height of 75, so the minimum height
    // leads and the width becomes 300.
    QTest::newRow("below the minimum") << QSize(100, 100) << QSize(300, 150);
}

void TestGetInfoWindow::resizingKeepsThePictureProportions()
{
    QFETCH(QSize, proposed);
    QFETCH(QSize, settled);
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(800, 400))));
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    QCOMPARE(info->contentSize(), QSize(800, 400));

    // Qt first holds the size within the window's limits. With a maximum of 800 x 400, a proposed
    // 600 x 600 arrives as 600 x 400 and is then settled to 600 x 300.
    info->widget()->resize(proposed);
    QTRY_COMPARE(info->contentSize(), settled);
    // A settled size stays: the size rules, once no resize is left for them, leave it alone.
    const auto rulesPending = [this] {
        // Looks at the timers that belong directly to the window object. Timers deeper down are
        // not counted.
        const QList<QTimer*> timers = info->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(timers.cbegin(), timers.cend(), [](const QTimer* timer) { return timer->isActive(); });
    };
    // The right size could be a passing one. Waiting until no timer is active and comparing again
    // shows that it lasts.
    QTRY_VERIFY(!rulesPending());
    QCOMPARE(info->contentSize(), settled);
}

void TestGetInfoWindow::changedTextsLeaveTheSizeAlone()
{
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(800, 400))));
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    // Already 2:1, so the proportions need no correction, and clearly smaller than the ideal 800 x
    // 400, so an unwanted zoom would show.
    info->widget()->resize(500, 250);
    QTRY_COMPARE(info->contentSize(), QSize(500, 250));
    gCurrentWorld->setName(QStringLiteral("Renamed"));
    gCurrentWorld->setDescription(QStringLiteral("New words"));
    info->updateDisplay();
    // Neither an update nor a second show may zoom back while the picture is the same.
    info->show();
    QCOMPARE(info->contentSize(), QSize(500, 250));
}

void TestGetInfoWindow::thePictureFillsTheWindowUnderTheText()
{
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(400, 200))));
    gCurrentWorld->setName(QStringLiteral("HOH"));
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    info->widget()->resize(300, 150);
    QTRY_COMPARE(info->contentSize(), QSize(300, 150));
    const QImage shot = info->widget()->grab().toImage();
    // A grab is in device pixels, so this and the points below count on a pixel ratio of 1.
    QCOMPARE(shot.size(), QSize(300, 150));
    // Left half red, right half blue, corner to corner: the picture scaled to the window.
    QCOMPARE(QColor(shot.pixel(2, 148)).red() > 150, true);
    QCOMPARE(QColor(shot.pixel(297, 2)).blue() > 150, true);
    // At 300 wide the halves meet at x = 150. Points ten pixels to either side would catch a
    // drawing that is shifted or not scaled.
    QCOMPARE(QColor(shot.pixel(140, 148)).red() > 150, true);
    QCOMPARE(QColor(shot.pixel(160, 148)).blue() > 150, true);
    QVERIFY(whitePixels(shot, QRect(0, 0, 300, 35)) > 30);  // the name over it
}

void TestGetInfoWindow::theInfoButtonScrollsTheTextOutAndIn()
{
    gCurrentWorld->setName(QStringLiteral("HOH"));
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    auto* button = qobject_cast<QToolButton*>(info->myGetControlByID("INFO", 2));
    QVERIFY(button);
    QVERIFY(!button->icon().isNull());
    // Proves that the text can be seen before the click; otherwise finding no white pixels later
    // would mean nothing.
    QVERIFY(whitePixels(info->widget()->grab().toImage(), QRect(0, 0, 500, 70)) > 100);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(info->textState().direction(), +1);
    QVERIFY(info->textState().position() > 0.0);  // the first step comes at once
    QTRY_VERIFY_WITH_TIMEOUT(!info->textState().textVisible(), 2000);
    // Position runs from 0.0, text in place, to 1.0, text fully out.
    QCOMPARE(info->textState().position(), 1.0);
    QCOMPARE(whitePixels(info->widget()->grab().toImage(), QRect(0, 0, 500, 70)), 0);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(info->textState().direction(), -1);
    // The text counts as visible as soon as it starts back, not just when it has arrived.
    QVERIFY(info->textState().textVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!info->textState().scrolling(), 2000);
    QCOMPARE(info->textState().position(), 0.0);
    QVERIFY(whitePixels(info->widget()->grab().toImage(), QRect(0, 0, 500, 70)) > 100);
}

void TestGetInfoWindow::aSecondClickReversesMidWay()
{
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    QVERIFY(info->handleCommand(fourCharCode("TINF")));
    // Far enough in for a jump to be noticed; the check after it makes sure that the scroll has
    // not already ended.
    QTRY_VERIFY_WITH_TIMEOUT(info->textState().position() > 0.2, 2000);
    const double where = info->textState().position();
    QVERIFY(where < 1.0);
    QVERIFY(info->handleCommand(fourCharCode("TINF")));
    QCOMPARE(info->textState().direction(), -1);
    // Compared exactly on purpose: no events run between reading the position and the command, and
    // turning round takes no step of its own, unlike the first click.
    QCOMPARE(info->textState().position(), where);  // no jump
    QTRY_VERIFY_WITH_TIMEOUT(!info->textState().scrolling(), 2000);
    QCOMPARE(info->textState().position(), 0.0);
    QVERIFY(info->textState().textVisible());

    // False tells the caller that the command is still unhandled.
    QVERIFY(!info->handleCommand(fourCharCode("open")));  // not the window's own
}

void TestGetInfoWindow::hidingPutsTheTextBackInPlace()
{
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    info->handleCommand(fourCharCode("TINF"));
    QTRY_VERIFY_WITH_TIMEOUT(!info->textState().textVisible(), 2000);
    info->hide();
    QVERIFY(!info->isVisible());
    // Checked while still hidden: hide() itself does the reset and does not leave it to the next
    // show().
    QVERIFY(info->textState().textVisible());
    QCOMPARE(info->textState().position(), 0.0);
    info->show();
    QVERIFY(info->textState().textVisible());
    QVERIFY(!info->textState().scrolling());

    info->handleCommand(fourCharCode("TINF"));
    QVERIFY(info->textState().scrolling());
    info->show();  // a second show resets too
    QVERIFY(!info->textState().scrolling());
    QCOMPARE(info->textState().position(), 0.0);
}

// Run once as it comes and once more on a 2x screen (QT_SCALE_FACTOR=2, see CMakeLists.txt).
void TestGetInfoWindow::drawsAtTheDevicePixelRatio()
{
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(writePicture(dir, QSize(400, 200))));
    gCurrentWorld->setName(QStringLiteral("HOH"));
    info->show();
    QVERIFY(QTest::qWaitForWindowExposed(info->widget()));
    const qreal ratio = info->widget()->devicePixelRatioF();
    // On the run with a scale factor this proves that the factor reached the window. Otherwise the
    // ratio is whatever the screen has.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // The contents are measured in logical pixels, so this size is the same at any ratio.
    QCOMPARE(info->contentSize(), QSize(400, 200));

    const QImage shot = info->widget()->grab().toImage();
    // At a ratio of 2 the grab is 800 x 400 pixels.
    QCOMPARE(shot.size(), (QSizeF(400, 200) * ratio).toSize());
    auto* text = info->widget()->findChild<InfoTextView*>();
    QVERIFY(text);
    // The text is drawn into a layer of its own, which needs the full resolution as well, or the
    // words would be enlarged from a smaller drawing.
    QCOMPARE(text->layer().devicePixelRatio(), ratio);
    QCOMPARE(text->layer().size(), shot.size());
    // The picture's halves meet in the middle at full resolution.
    const int middle = shot.width() / 2;
    // At a ratio of 2 the middle is x = 400, and the points are 398 and 402 in row 397, near the
    // bottom and away from the name.
    QVERIFY(QColor(shot.pixel(middle - 2, shot.height() - 3)).red() > 150);
    QVERIFY(QColor(shot.pixel(middle + 2, shot.height() - 3)).blue() > 150);
}

QTEST_MAIN(TestGetInfoWindow)
#include "tst_getinfowindow.moc"
