/*
 * Checks the arithmetic that sizes the info window, with plain QSize values and no window. The
 * ideal size comes from the picture and the available screen; the other functions take that ideal
 * size, to keep a proposed size in its proportions, to find the minimum, or to do both and settle
 * on a final size. Tables of examples give the expected results, with fractions cut off instead of
 * rounded. The last test settles a size twice and expects no further change.
 */
#include "ui/info/InfoWindowSize.h"

#include <QtTest>

// The tests have no shared state: each row brings its own sizes, so a case can be added to a table
// without touching the others.
class TestInfoWindowSize final : public QObject {
    Q_OBJECT

private slots:
    void idealSize_data();
    void idealSize();
    void aspectRule_data();
    void aspectRule();
    void minimumNeverExceedsIdeal_data();
    void minimumNeverExceedsIdeal();
    void settledSize_data();
    void settledSize();
    void settlingAgainChangesNothing_data();
    void settlingAgainChangesNothing();
};

void TestInfoWindowSize::idealSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("ideal");

    // A picture that fits keeps its own size and is not enlarged to fill the screen. An invalid
    // QSize stands for a missing picture, which gives 500 x 300, or for a missing screen, which
    // gives no screen limit.
    QTest::newRow("picture on a large screen") << QSize(1000, 500) << QSize(1920, 1050) << QSize(1000, 500);
    QTest::newRow("no picture") << QSize() << QSize(1920, 1050) << QSize(500, 300);
    QTest::newRow("no picture, no screen") << QSize() << QSize() << QSize(500, 300);
    QTest::newRow("exactly the screen") << QSize(1280, 770) << QSize(1280, 770) << QSize(1280, 770);
    // Scaled down to the screen with the aspect kept (4:3 in 1280 x 770: the height decides).
    QTest::newRow("4000 x 3000 on 1280 x 770") << QSize(4000, 3000) << QSize(1280, 770) << QSize(1026, 770);
    // The width decides here: 6000 to 1200 is a fifth, so the height becomes 1000 / 5 = 200.
    QTest::newRow("wide panorama") << QSize(6000, 1000) << QSize(1200, 900) << QSize(1200, 200);
    QTest::newRow("tiny picture stays tiny") << QSize(40, 20) << QSize(1280, 770) << QSize(40, 20);
    QTest::newRow("no picture on a tiny screen") << QSize() << QSize(250, 300) << QSize(250, 150);
    // Without a screen, still no more than a signed 16-bit dimension holds.
    QTest::newRow("beyond 16 bits") << QSize(65534, 20000) << QSize() << QSize(32767, 10000);
    // Scaling by 1/30 would leave a height of 0.03, which truncates to 0. The result is held at
    // one pixel so that the size does not become empty.
    QTest::newRow("one pixel high strip") << QSize(30000, 1) << QSize(1000, 800) << QSize(1000, 1);
}

void TestInfoWindowSize::idealSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, available);
    QFETCH(QSize, ideal);
    QCOMPARE(InfoWindowSize::ideal(picture, available), ideal);
}

void TestInfoWindowSize::aspectRule_data()
{
    QTest::addColumn<QSize>("ideal");
    QTest::addColumn<QSize>("proposed");
    QTest::addColumn<QSize>("result");

    const QSize picture(1000, 500);
    // The side that is too long for the proportion is cut and the other is kept. At 2:1 a width of
    // 600 allows a height of 300, while a height of 300 allows a width of 600.
    QTest::newRow("600 x 600: height reduced") << picture << QSize(600, 600) << QSize(600, 300);
    QTest::newRow("300 x 600: height reduced") << picture << QSize(300, 600) << QSize(300, 150);
    QTest::newRow("900 x 300: width reduced") << picture << QSize(900, 300) << QSize(600, 300);
    QTest::newRow("already in proportion") << picture << QSize(800, 400) << QSize(800, 400);
    QTest::newRow("odd width truncated") << picture << QSize(601, 600) << QSize(601, 300);

    const QSize noPicture(500, 300);
    QTest::newRow("5:3, 400 x 400") << noPicture << QSize(400, 400) << QSize(400, 240);
    // 100 * 5 / 3 is 166.67, cut to 166. The height of 100 passes although it is under the usual
    // minimum of 150: this step looks at the proportion alone.
    QTest::newRow("5:3, 400 x 100") << noPicture << QSize(400, 100) << QSize(166, 100);
    QTest::newRow("5:3, truncated toward zero") << noPicture << QSize(401, 400) << QSize(401, 240);
}

void TestInfoWindowSize::aspectRule()
{
    QFETCH(QSize, ideal);
    QFETCH(QSize, proposed);
    QFETCH(QSize, result);
    QCOMPARE(InfoWindowSize::keepAspect(ideal, proposed), result);
}

void TestInfoWindowSize::minimumNeverExceedsIdeal_data()
{
    QTest::addColumn<QSize>("ideal");
    QTest::addColumn<QSize>("minimum");

    // The minimum is 150 each way, lowered to the ideal size where that is smaller. The sides are
    // taken separately, so 400 x 90 gives 150 x 90, which need not have the picture's proportion.
    QTest::newRow("picture") << QSize(1000, 500) << QSize(150, 150);
    QTest::newRow("no picture") << QSize(500, 300) << QSize(150, 150);
    QTest::newRow("small picture") << QSize(100, 80) << QSize(100, 80);
    QTest::newRow("low picture") << QSize(400, 90) << QSize(150, 90);
}

void TestInfoWindowSize::minimumNeverExceedsIdeal()
{
    QFETCH(QSize, ideal);
    QFETCH(QSize, minimum);
    QCOMPARE(InfoWindowSize::minimum(ideal), minimum);
}

void TestInfoWindowSize::settledSize_data()
{
    QTest::addColumn<QSize>("ideal");
    QTest::addColumn<QSize>("proposed");
    QTest::addColumn<QSize>("settled");

    const QSize picture(1000, 500);
    QTest::newRow("600 x 600") << picture << QSize(600, 600) << QSize(600, 300);
    QTest::newRow("300 x 600") << picture << QSize(300, 600) << QSize(300, 150);
    // The ideal size is also the upper limit, so a window dragged larger comes back to it.
    QTest::newRow("beyond the ideal size") << picture << QSize(1400, 900) << QSize(1000, 500);
    // 200 x 100 would be the proportion, but 100 is below the minimum: the smallest 2:1 size.
    QTest::newRow("below the minimum height") << picture << QSize(200, 600) << QSize(300, 150);
    QTest::newRow("below the minimum both ways") << picture << QSize(10, 10) << QSize(300, 150);
    QTest::newRow("tall picture, too narrow") << QSize(500, 1000) << QSize(100, 900) << QSize(150, 300);
    // 333/1000 of 500 is 166.5, cut to 166. Working the width out again from 166 would give 498,
    // and the height from that 165, so a size already within a pixel has to be left alone.
    QTest::newRow("within a pixel stays") << QSize(1000, 333) << QSize(500, 166) << QSize(500, 166);
    QTest::newRow("no picture, 5:3") << QSize(500, 300) << QSize(300, 300) << QSize(300, 180);
    QTest::newRow("small picture, its own size") << QSize(100, 80) << QSize(150, 150) << QSize(100, 80);
}

void TestInfoWindowSize::settledSize()
{
    QFETCH(QSize, ideal);
    QFETCH(QSize, proposed);
    QFETCH(QSize, settled);
    QCOMPARE(InfoWindowSize::settled(ideal, proposed), settled);
}

void TestInfoWindowSize::settlingAgainChangesNothing_data()
{
    QTest::addColumn<QSize>("ideal");
    QTest::addColumn<QSize>("proposed");

    // These ideal sizes do not divide evenly, so truncation leaves a remainder that a second pass
    // could act on. The first row settles at 500 x 166.
    QTest::newRow("1000 x 333 from 500 x 500") << QSize(1000, 333) << QSize(500, 500);
    QTest::newRow("777 x 301 from 640 x 640") << QSize(777, 301) << QSize(640, 640);
    // The proposal is limited to the ideal width and then falls below the minimum width, so this
    // row goes through the enlarging step as well.
    QTest::newRow("333 x 1000 from 700 x 200") << QSize(333, 1000) << QSize(700, 200);
    QTest::newRow("4000 x 3000 scaled, from 999 x 1") << QSize(1026, 770) << QSize(999, 1);
}

// The window applies the rule after every resize, its own included: a settled size must be a
// fixed point, or the window would creep smaller.
void TestInfoWindowSize::settlingAgainChangesNothing()
{
    QFETCH(QSize, ideal);
    QFETCH(QSize, proposed);
    const QSize once = InfoWindowSize::settled(ideal, proposed);
    QCOMPARE(InfoWindowSize::settled(ideal, once), once);
    // Converted to double first, since whole-number division would turn 1000 / 333 into 3.
    const double aspect = double(ideal.width()) / ideal.height();
    // It is enough for one side to be within a pixel. For 500 x 166 the width is off by about 1.5,
    // as 166 * 3.003 is 498.5, but the height is off by only 0.5. The longer side magnifies what
    // was cut from the shorter one.
    QVERIFY2(std::abs(once.width() - aspect * once.height()) < 1.0 || std::abs(once.height() - once.width() / aspect) < 1.0,
             qPrintable(QStringLiteral("%1 x %2").arg(once.width()).arg(once.height())));
}

// No application object is created, as these calculations on sizes need neither a screen nor an
// event loop.
QTEST_APPLESS_MAIN(TestInfoWindowSize)
#include "tst_infowindowsize.moc"
