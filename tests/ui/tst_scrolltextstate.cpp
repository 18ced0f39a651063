/*
 * Checks the state that scrolls a text out of view and back, driven step by step without a timer
 * or a window. The position runs from 0.0, in place, to 1.0, out of view; the direction is +1 on
 * the way out, -1 on the way in and 0 at rest. toggle() starts a scroll or turns a running one
 * round, step() moves it by one frame and reset() puts the text back in place. Steps are added up
 * in floating point, so the tests allow one step more or less where they count them.
 */
#include "ui/info/ScrollTextState.h"

#include <QtTest>

namespace {

// Steps until the scroll ends; the count, or -1 when it runs on past 40 steps.
int stepsToEnd(ScrollTextState& state)
{
    // A whole way takes 30 or 31 steps, so 40 is enough for a scroll that ends, and one that does
    // not gives -1 instead of hanging the test.
    for (int steps = 1; steps <= 40; ++steps) {
        state.step();
        if (!state.scrolling())
            return steps;
    }
    return -1;
}

}  // namespace

class TestScrollTextState final : public QObject {
    Q_OBJECT

private slots:
    void startsInPlace();
    void theTimingIsOneThirdOfASecond();
    void scrollsOutAndBackIn();
    void reversalMidWayGoesOnFromWhereItIs_data();
    void reversalMidWayGoesOnFromWhereItIs();
    void reversalAtTheFirstAndLastStep();
    void resetReturnsToPlaceFromEveryState_data();
    void resetReturnsToPlaceFromEveryState();
    void stepWhileStillDoesNothing();
};

void TestScrollTextState::startsInPlace()
{
    const ScrollTextState state;
    QVERIFY(state.textVisible());
    QCOMPARE(state.position(), 0.0);
    QCOMPARE(state.direction(), 0);
    QVERIFY(!state.scrolling());
}

void TestScrollTextState::theTimingIsOneThirdOfASecond()
{
    QCOMPARE(ScrollTextState::SCROLL_TEXT_NUM_FRAMES, 30.0);
    QCOMPARE(ScrollTextState::SCROLL_TEXT_DURATION, 0.3333333333333333);
    // 30 frames in a third of a second make 90 steps a second.
    QCOMPARE(ScrollTextState::STEP_INTERVAL * 90.0, 1.0);
}

void TestScrollTextState::scrollsOutAndBackIn()
{
    ScrollTextState state;
    state.toggle();  // in place -> scrolling out
    QCOMPARE(state.direction(), +1);
    QVERIFY(state.textVisible());
    QCOMPARE(state.position(), 0.0);

    double last = state.position();
    for (int i = 0; i < 15; ++i) {
        state.step();
        QVERIFY(state.position() > last);
        last = state.position();
    }
    // Fifteen steps of one thirtieth are half the way; the tolerance takes up the rounding of the
    // sum.
    QVERIFY(qAbs(state.position() - 0.5) < 1e-9);

    // Thirty steps span the way; rounding may ask for one more before the end is passed.
    const int rest = stepsToEnd(state);
    QVERIFY2(rest == 15 || rest == 16, qPrintable(QString::number(rest)));
    QCOMPARE(state.position(), 1.0);  // clamped
    QCOMPARE(state.direction(), 0);
    QVERIFY(!state.textVisible());  // out of view

    state.toggle();  // out of view -> scrolling in, from the top
    QVERIFY(state.textVisible());
    QCOMPARE(state.direction(), -1);
    QCOMPARE(state.position(), 1.0);
    const int in = stepsToEnd(state);
    QVERIFY2(in == 30 || in == 31, qPrintable(QString::number(in)));
    QCOMPARE(state.position(), 0.0);
    QVERIFY(state.textVisible());  // in place
}

void TestScrollTextState::reversalMidWayGoesOnFromWhereItIs_data()
{
    QTest::addColumn<bool>("outward");
    QTest::addColumn<int>("stepsBefore");

    QTest::newRow("scrolling out, after 10 steps") << true << 10;
    QTest::newRow("scrolling out, after 29 steps") << true << 29;
    QTest::newRow("scrolling in, after 10 steps") << false << 10;
    QTest::newRow("scrolling in, after 20 steps") << false << 20;
}

void TestScrollTextState::reversalMidWayGoesOnFromWhereItIs()
{
    QFETCH(bool, outward);
    QFETCH(int, stepsBefore);

    ScrollTextState state;
    // A scroll inward has to begin out of view, so the text is first taken the whole way out.
    if (!outward) {
        state.toggle();
        QVERIFY(stepsToEnd(state) > 0);
        QVERIFY(!state.textVisible());
    }
    state.toggle();
    for (int i = 0; i < stepsBefore; ++i)
        state.step();
    const double where = state.position();
    // The reversal must happen between the ends: 29 steps out, for example, stand at about 0.97.
    QVERIFY(where > 0.0 && where < 1.0);

    state.toggle();  // the second click: reversed, no jump
    QCOMPARE(state.direction(), outward ? -1 : +1);
    QCOMPARE(state.position(), where);
    QVERIFY(state.textVisible());

    state.step();
    QVERIFY(outward ? state.position() < where : state.position() > where);
    // The added 1 is the step taken just above. After 10 steps outward the way back should take 10
    // as well, give or take one for rounding.
    const int back = stepsToEnd(state) + 1;
    QVERIFY2(qAbs(back - stepsBefore) <= 1, qPrintable(QString::number(back)));
    QCOMPARE(state.position(), outward ? 0.0 : 1.0);
    QCOMPARE(state.textVisible(), outward);
}

void TestScrollTextState::reversalAtTheFirstAndLastStep()
{
    ScrollTextState state;
    state.toggle();
    state.toggle();  // reversed before any step: straight back in place
    QCOMPARE(state.direction(), -1);
    // The position is still 0.0 with the direction inward, so the first step finds the end reached
    // and stops there.
    QCOMPARE(stepsToEnd(state), 1);
    QCOMPARE(state.position(), 0.0);
    QVERIFY(state.textVisible());

    state.toggle();
    state.toggle();
    state.toggle();  // three clicks: outward again
    // Three toggles give +1, -1 and +1 again, all without a step.
    QCOMPARE(state.direction(), +1);
}

void TestScrollTextState::resetReturnsToPlaceFromEveryState_data()
{
    QTest::addColumn<int>("toggles");
    QTest::addColumn<int>("steps");

    QTest::newRow("scrolling out") << 1 << 5;
    QTest::newRow("out of view") << 1 << 40;
    QTest::newRow("scrolling in") << 2 << 5;
}

void TestScrollTextState::resetReturnsToPlaceFromEveryState()
{
    QFETCH(int, toggles);
    QFETCH(int, steps);
    ScrollTextState state;
    for (int t = 0; t < toggles; ++t) {
        state.toggle();
        // The steps are counted anew for each toggle and end early once the text rests: of the 40
        // in the "out of view" row 30 or 31 are taken.
        for (int i = 0; i < steps && state.scrolling(); ++i)
            state.step();
    }
    state.reset();
    QVERIFY(state.textVisible());
    QCOMPARE(state.position(), 0.0);
    QCOMPARE(state.direction(), 0);
}

void TestScrollTextState::stepWhileStillDoesNothing()
{
    ScrollTextState state;
    // A step at rest must not move the text: first in place, then below at the far end, where 1.0
    // has to stay 1.0.
    state.step();
    QCOMPARE(state.position(), 0.0);
    QVERIFY(state.textVisible());
    state.toggle();
    QVERIFY(stepsToEnd(state) > 0);
    state.step();
    QCOMPARE(state.position(), 1.0);
    QVERIFY(!state.textVisible());
}

QTEST_APPLESS_MAIN(TestScrollTextState)
#include "tst_scrolltextstate.moc"
