/*
 * Checks that the event clock reads a replaceable source: null selects the system clock, while a
 * ManualClock gives back exactly the time set on it. The source is shared by the whole process, so
 * each test sets the one it needs first.
 */
#include "platform/EventClock.h"

#include <QtTest>

class TestEventClock final : public QObject {
    Q_OBJECT

private slots:
    void systemClockIsMonotonic();
    void manualClockReplacesSystemClock();
    void tickCountFollowsTheSystemClock();
};

void TestEventClock::systemClockIsMonotonic()
{
    setEventClockSource(nullptr);
    double previous = currentEventTime();
    QVERIFY(previous > 0.0);
    for (int i = 0; i < 100000; ++i) {
        const double now = currentEventTime();
        QVERIFY(now >= previous);
        previous = now;
    }
}

void TestEventClock::manualClockReplacesSystemClock()
{
    ManualClock clock(50.0);
    setEventClockSource(&clock);
    QCOMPARE(currentEventTime(), 50.0);
    clock.advance(1.0 / 15.0);
    QCOMPARE(currentEventTime(), 50.0 + 1.0 / 15.0);
    clock.set(7.25);
    QCOMPARE(currentEventTime(), 7.25);
    setEventClockSource(nullptr);
    QVERIFY(currentEventTime() != 7.25);
}

void TestEventClock::tickCountFollowsTheSystemClock()
{
    setEventClockSource(nullptr);
    const quint32 before = tickCount();
    // Ticks run at 60 a second, so 2.5 s is about tick 150; the check allows less than one second
    // of drift.
    const double expected = currentEventTime() * 60.0;
    QVERIFY(qAbs(double(before) - expected) < 60.0);
}

QTEST_GUILESS_MAIN(TestEventClock)
#include "tst_eventclock.moc"
