// The sleep timer in virtual time: the event clock moved by ticks of 1/15 s, the timer
// re-checked after each, and in one case the world's sound itself, faded by it, rendered.

#include "app/playback/SleepTimer.h"

#include "../audio/AudioTestSupport.h"
#include "app/playback/WorldFader.h"
#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr double kTick = 1.0 / 15.0;

// What the timer said, and when.
struct Record {
    double fadeAt = -1.0;
    double fadeSeconds = -1.0;
    double expiredAt = -1.0;
    int fades = 0;
    int expiries = 0;
    int cancels = 0;
};

void watch(SleepTimer& timer, const ManualClock& clock, Record* record)
{
    QObject::connect(&timer, &SleepTimer::fadeStarted, &timer, [record, &clock](double seconds) {
        record->fadeAt = clock.now();
        record->fadeSeconds = seconds;
        ++record->fades;
    });
    QObject::connect(&timer, &SleepTimer::expired, &timer, [record, &clock] {
        record->expiredAt = clock.now();
        ++record->expiries;
    });
    QObject::connect(&timer, &SleepTimer::fadeCancelled, &timer, [record] { ++record->cancels; });
}

// Moves the clock by `seconds` in ticks, re-checking after each.
void runTicks(SleepTimer& timer, ManualClock& clock, double seconds)
{
    const qint64 ticks = std::llround(seconds / kTick);
    for (qint64 i = 0; i < ticks; ++i) {
        clock.advance(kTick);
        timer.recheck();
    }
}

}  // namespace

class TestSleepTimer final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void runsOut_data();
    void runsOut();
    void restartedMidway();
    void restartedOrCancelledMidFade();
    void noBurstAfterSleep();
    void remainingText_data();
    void remainingText();
    void firesOnItsOwn();
    void fadesTheWorldToSilence();

private:
    ManualClock m_clock{5000.0};
};

void TestSleepTimer::init()
{
    m_clock.set(5000.0);
    setEventClockSource(&m_clock);
}

void TestSleepTimer::cleanup()
{
    setEventClockSource(nullptr);
}

void TestSleepTimer::runsOut_data()
{
    QTest::addColumn<double>("seconds");
    for (int minutes : SleepTimer::kPresetMinutes)
        QTest::addRow("%d min", minutes) << minutes * 60.0;
    QTest::newRow("custom 7 min 20 s") << 440.0;
    QTest::newRow("custom 20 s, shorter than the fade") << 20.0;
    QTest::newRow("custom, exactly the fade") << 30.0;
    QTest::newRow("custom, two ticks") << 2 * kTick;
    QTest::newRow("the longest") << SleepTimer::kMaxSeconds;
}

void TestSleepTimer::runsOut()
{
    QFETCH(double, seconds);
    SleepTimer timer;
    Record record;
    watch(timer, m_clock, &record);
    QSignalSpy running(&timer, &SleepTimer::runningChanged);
    const double start = m_clock.now();
    timer.start(seconds);
    QVERIFY(timer.isRunning());
    QCOMPARE(timer.chosenSeconds(), seconds);
    QCOMPARE(running.count(), 1);

    // Long stretches in big steps (as a clock that counted a suspend would jump), the last
    // minute tick by tick.
    const double bigSteps = std::max(0.0, seconds - 60.0);
    for (double done = 0.0; done + 600.0 < bigSteps; done += 600.0) {
        m_clock.advance(600.0);
        timer.recheck();
    }
    m_clock.set(start + std::max(0.0, seconds - 60.0));
    timer.recheck();
    QCOMPARE(record.expiries, 0);
    runTicks(timer, m_clock, std::min(seconds, 60.0) + 2 * kTick);

    QCOMPARE(record.fades, 1);
    QCOMPARE(record.expiries, 1);
    const double end = start + seconds;
    // The fade ends at the set time, to within a tick; it lasts the fade's length, or the whole
    // time when that is shorter.
    QVERIFY2(std::fabs(record.fadeAt + record.fadeSeconds - end) <= kTick + 1e-6,
             qPrintable(QStringLiteral("fade from %1 for %2 s").arg(record.fadeAt - start).arg(record.fadeSeconds)));
    QVERIFY(record.fadeSeconds <= std::min(seconds, SleepTimer::kDefaultFadeSeconds) + 1e-6);
    QVERIFY(record.fadeSeconds >= std::min(seconds, SleepTimer::kDefaultFadeSeconds) - kTick - 1e-6);
    QVERIFY2(record.expiredAt >= end - 1e-6 && record.expiredAt <= end + kTick + 1e-6,
             qPrintable(QString::number(record.expiredAt - end)));
    QVERIFY(!timer.isRunning());
    QCOMPARE(timer.remainingText(), QString());
    QCOMPARE(running.count(), 2);
}

void TestSleepTimer::restartedMidway()
{
    SleepTimer timer;
    Record record;
    watch(timer, m_clock, &record);
    const double start = m_clock.now();
    timer.start(15 * 60.0);
    m_clock.advance(10 * 60.0);
    timer.recheck();
    timer.start(15 * 60.0);  // chosen again: from now
    QCOMPARE(timer.remainingSeconds(), 15 * 60.0);
    m_clock.set(start + 24 * 60.0);
    timer.recheck();
    QCOMPARE(record.fades, 0);
    QCOMPARE(record.expiries, 0);
    runTicks(timer, m_clock, 60.0 + kTick);
    QCOMPARE(record.expiries, 1);
    QVERIFY(std::fabs(record.expiredAt - (start + 25 * 60.0)) <= kTick + 1e-6);
    QCOMPARE(record.cancels, 0);
}

void TestSleepTimer::restartedOrCancelledMidFade()
{
    SleepTimer timer;
    Record record;
    watch(timer, m_clock, &record);
    timer.start(60.0);
    runTicks(timer, m_clock, 45.0);
    QVERIFY(timer.isFading());
    QCOMPARE(record.fades, 1);

    // Chosen again during the fade: the fade is called off, the time starts over.
    timer.start(60.0);
    QCOMPARE(record.cancels, 1);
    QVERIFY(!timer.isFading());
    runTicks(timer, m_clock, 40.0);
    QCOMPARE(record.fades, 2);

    // Cancelled during the fade (as quitting does): called off, and nothing more comes.
    timer.cancel();
    QCOMPARE(record.cancels, 2);
    QVERIFY(!timer.isRunning());
    runTicks(timer, m_clock, 60.0);
    QCOMPARE(record.expiries, 0);
    QCOMPARE(record.fades, 2);

    // A cancel with no fade under way calls nothing off.
    timer.start(600.0);
    timer.cancel();
    QCOMPARE(record.cancels, 2);
}

void TestSleepTimer::noBurstAfterSleep()
{
    SleepTimer timer;
    Record record;
    watch(timer, m_clock, &record);
    timer.start(15 * 60.0);
    runTicks(timer, m_clock, 60.0);
    // The machine sleeps: the event clock stands still, while the timer's own firing (and a
    // resume notice) come at once on waking.
    for (int i = 0; i < 50; ++i)
        timer.recheck();
    QCOMPARE(record.fades, 0);
    QVERIFY(std::fabs(timer.remainingSeconds() - 14 * 60.0) < 1e-6);

    // A clock that did count the sleep, far past the end: one fade (at once) and one expiry.
    m_clock.advance(3600.0);
    for (int i = 0; i < 50; ++i)
        timer.recheck();
    QCOMPARE(record.fades, 1);
    QCOMPARE(record.fadeSeconds, 0.0);
    QCOMPARE(record.expiries, 1);
}

void TestSleepTimer::remainingText_data()
{
    QTest::addColumn<double>("chosen");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QString>("text");
    QTest::newRow("90 min, just started") << 5400.0 << 0.0 << QStringLiteral("90 min");
    QTest::newRow("a part of a minute counts as one") << 5400.0 << 1.0 << QStringLiteral("90 min");
    QTest::newRow("a whole minute gone") << 5400.0 << 60.0 << QStringLiteral("89 min");
    QTest::newRow("61 s left") << 900.0 << 839.0 << QStringLiteral("2 min");
    QTest::newRow("60 s left") << 900.0 << 840.0 << QStringLiteral("60 s");
    QTest::newRow("a tick left") << 900.0 << 900.0 - kTick << QStringLiteral("1 s");
}

void TestSleepTimer::remainingText()
{
    QFETCH(double, chosen);
    QFETCH(double, elapsed);
    QFETCH(QString, text);
    SleepTimer timer;
    QSignalSpy changed(&timer, &SleepTimer::remainingTextChanged);
    timer.start(chosen);
    m_clock.advance(elapsed);
    timer.recheck();
    QCOMPARE(timer.remainingText(), text);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toString(), text);
}

void TestSleepTimer::firesOnItsOwn()
{
    // On the real clock, with no one re-checking: the timer's own firings bring the fade and
    // the end.
    setEventClockSource(nullptr);
    SleepTimer timer;
    timer.setFadeSeconds(0.2);
    QSignalSpy fade(&timer, &SleepTimer::fadeStarted);
    QSignalSpy expired(&timer, &SleepTimer::expired);
    const double start = currentEventTime();
    timer.start(0.5);
    QTRY_COMPARE_WITH_TIMEOUT(fade.count(), 1, 5000);
    QVERIFY(currentEventTime() - start >= 0.3 - 0.001);
    QTRY_COMPARE_WITH_TIMEOUT(expired.count(), 1, 5000);
    QVERIFY(currentEventTime() - start >= 0.5 - 0.001);
    QCOMPARE(fade.count(), 1);
}

void TestSleepTimer::fadesTheWorldToSilence()
{
    // The timer as the application wires it without its pause: its fade is the world fade, its
    // end stops the sound. Rendered in virtual time, one tick of audio before each re-check.
    constexpr int kRate = 12000;
    // Without the limiter's look-ahead the curve is measured at its own frames.
    AudioLimits limits;
    limits.peakLimiter = false;
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limits), status::kOK);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("constant.wav"));
    QVERIFY(audiotest::writeWavFloat(path, kRate, 2, audiotest::constant(kRate * 120, 2, 0.5f)));
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();

    SleepTimer timer;
    WorldFader fader;
    connect(&timer, &SleepTimer::fadeStarted, &fader, &WorldFader::fadeOutOver);
    connect(&timer, &SleepTimer::expired, &fader, [&fader, &movie] { fader.fadeOutThen([&movie] { movie->stop(); }, 0.0); });
    const double start = m_clock.now();
    timer.start(45.0);
    QVector<float> out;
    qint64 remainder = 0;
    while (m_clock.now() < start + 50.0) {
        const qint64 units = kRate + remainder;
        remainder = units % 15;
        const qint64 frames = units / 15;
        out += audiotest::render(frames);
        m_clock.advance(double(frames) / kRate);
        timer.recheck();
        fader.recheck();
        moviesTask();
    }
    const qint64 setFrame = qint64(45.0 * kRate);
    const qint64 tick = kRate / 15;
    // Full level until the fade, silence from the set time (within a tick) on, and stopped.
    QCOMPARE(double(out[qsizetype(2 * (setFrame - 31 * kRate))]), 0.5);
    QVERIFY(std::fabs(out[qsizetype(2 * (setFrame - 15 * kRate))]) > 0.1);
    for (qint64 i = setFrame + tick; i < out.size() / 2; ++i)
        QCOMPARE(out[qsizetype(2 * i)], 0.0f);
    QVERIFY(std::fabs(out[qsizetype(2 * (setFrame - tick))]) < 1e-3);
    QVERIFY(audiotest::maxJump(out, 0) < 1e-3);
    QCOMPARE(movie->rate(), 0);
    QCOMPARE(movie->volume(), qint16(256));
    // Full gain again, for whatever plays next.
    audiotest::render(64);
    QCOMPARE(AudioEngine::worldFadeGain(), 1.0f);
    movie.reset();
    AudioEngine::shutdown();
}

QTEST_GUILESS_MAIN(TestSleepTimer)
#include "tst_sleeptimer.moc"
