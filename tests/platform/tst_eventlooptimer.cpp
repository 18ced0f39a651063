#include "platform/EventLoopTimer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

class TestEventLoopTimer final : public QObject {
    Q_OBJECT

private slots:
    void firstFiringComesAtOnce();
    void keepsItsRateOnAverage();
    void destroyedFromItsOwnCallback();
    void destroyingStopsIt();
};

void TestEventLoopTimer::firstFiringComesAtOnce()
{
    int fired = 0;
    EventLoopTimer timer(0.0, 10.0, [&] { ++fired; });
    // A zero first delay fires on the next pass of the event loop, long before the interval.
    QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 5000);
}

void TestEventLoopTimer::keepsItsRateOnAverage()
{
    // Firings are aimed at start + n x interval and late ones are not repeated, so the count
    // never runs ahead of the exact number, however the 1/15 s interval is rounded to Qt's
    // whole milliseconds; a busy machine can only lower it.
    int fired = 0;
    QElapsedTimer clock;
    clock.start();
    EventLoopTimer timer(0.0, 1.0 / 15.0, [&] { ++fired; });
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 2000, 10000);
    const double expected = double(clock.elapsed()) / 1000.0 * 15.0;
    QVERIFY2(fired <= int(expected) + 2, qPrintable(QStringLiteral("%1 firings, %2 expected").arg(fired).arg(expected)));
    QVERIFY2(fired >= 3, qPrintable(QString::number(fired)));
}

void TestEventLoopTimer::destroyedFromItsOwnCallback()
{
    std::unique_ptr<EventLoopTimer> timer;
    int fired = 0;
    timer = std::make_unique<EventLoopTimer>(0.0, 0.001, [&] {
        ++fired;
        timer.reset();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!timer, 5000);
    QTest::qWait(50);
    QCOMPARE(fired, 1);
}

void TestEventLoopTimer::destroyingStopsIt()
{
    int fired = 0;
    {
        EventLoopTimer timer(0.0, 0.001, [&] { ++fired; });
        QTRY_VERIFY_WITH_TIMEOUT(fired >= 3, 5000);
    }
    const int atDestruction = fired;
    QTest::qWait(50);
    QCOMPARE(fired, atDestruction);
}

QTEST_GUILESS_MAIN(TestEventLoopTimer)
#include "tst_eventlooptimer.moc"
