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
    void replacedFromItsOwnCallback();
    void destroyedInANestedEventLoop();
    void destroyingStopsIt();
    void skipsFiringsUntilResumed();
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
    // The callback goes on using what it captured after destroying its timer: ASan reports a
    // use after free if the running function died with the timer.
    std::unique_ptr<EventLoopTimer> timer;
    auto payload = std::make_shared<QString>(QStringLiteral("still here"));
    const std::weak_ptr<QString> watch = payload;
    int fired = 0;
    QString readAfterDestruction;
    timer = std::make_unique<EventLoopTimer>(0.0, 0.001, [&, payload] {
        ++fired;
        timer.reset();
        readAfterDestruction = *payload;
    });
    payload.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!timer, 5000);
    QCOMPARE(readAfterDestruction, QStringLiteral("still here"));
    QTest::qWait(50);
    QCOMPARE(fired, 1);
    // The callback and its captures go with the timer once the callback has returned.
    QVERIFY(watch.expired());
}

void TestEventLoopTimer::replacedFromItsOwnCallback()
{
    std::unique_ptr<EventLoopTimer> timer;
    int first = 0;
    int second = 0;
    timer = std::make_unique<EventLoopTimer>(0.0, 0.001, [&] {
        ++first;
        timer = std::make_unique<EventLoopTimer>(0.0, 0.001, [&] { ++second; });
    });
    QTRY_VERIFY_WITH_TIMEOUT(second >= 3, 5000);
    QCOMPARE(first, 1);
}

void TestEventLoopTimer::destroyedInANestedEventLoop()
{
    // The first firing spins an event loop of its own, in which the timer fires again and is
    // destroyed; the outer callback then returns into a timer that is gone.
    std::unique_ptr<EventLoopTimer> timer;
    int fired = 0;
    bool outerFinished = false;
    timer = std::make_unique<EventLoopTimer>(0.0, 0.001, [&] {
        const int level = ++fired;
        if (level == 1) {
            QTRY_VERIFY_WITH_TIMEOUT(!timer, 5000);
            outerFinished = true;
        } else {
            timer.reset();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(outerFinished, 5000);
    QTest::qWait(50);
    QCOMPARE(fired, 2);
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

// Skipped firings do not come, however the machine is loaded (a timer is never early); a
// resumed timer fires again on its schedule.
void TestEventLoopTimer::skipsFiringsUntilResumed()
{
    int fired = 0;
    std::unique_ptr<EventLoopTimer> timer;
    timer = std::make_unique<EventLoopTimer>(0.0, 0.01, [&] {
        if (++fired == 1)
            timer->skipFor(0.3);
    });
    QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 5000);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(200);
    if (clock.elapsed() < 290)
        QCOMPARE(fired, 1);
    QTRY_VERIFY_WITH_TIMEOUT(fired >= 3, 5000);

    timer->skipFor(100.0);
    const int before = fired;
    QTest::qWait(50);
    QVERIFY(fired <= before + 1);
    const int asleep = fired;
    timer->resume();
    QTRY_VERIFY_WITH_TIMEOUT(fired >= asleep + 2, 5000);
}

QTEST_GUILESS_MAIN(TestEventLoopTimer)
#include "tst_eventlooptimer.moc"
