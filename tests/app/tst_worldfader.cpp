// The gentle start and end of a world, in virtual time: a constant sound, so that the rendered
// samples are the fade itself.

#include "app/playback/WorldFader.h"

#include "../audio/AudioTestSupport.h"
#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/FileAlias.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int kRate = 12000;
constexpr float kLevel = 0.5f;
constexpr qint64 kTickFrames = kRate / 15;

}  // namespace

class TestWorldFader final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fadesInAndOut();
    void stopCalledOffByStart();
    void quitDuringALongFade();
    void joinedFadesRunBoth();
    void sleepFadeCalledOffAndRestored();
    void aWorldStartedFromSilenceIsHeardUnderTheFade_data();
    void aWorldStartedFromSilenceIsHeardUnderTheFade();

private:
    // Renders `seconds` tick by tick, re-checking the fader after each.
    QVector<float> run(double seconds);

    ManualClock m_clock{2000.0};
    QTemporaryDir m_dir;
    std::unique_ptr<SoundMovie> m_movie;
    WorldFader* m_fader = nullptr;
};

void TestWorldFader::init()
{
    m_clock.set(2000.0);
    setEventClockSource(&m_clock);
    // Without the limiter's look-ahead the curve is measured at its own frames.
    AudioLimits limits;
    limits.peakLimiter = false;
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limits), status::kOK);
    const QString path = m_dir.filePath(QStringLiteral("constant.wav"));
    if (!QFile::exists(path))
        QVERIFY(audiotest::writeWavFloat(path, kRate, 2, audiotest::constant(kRate * 60, 2, kLevel)));
    QCOMPARE(SoundMovie::createFromPath(path, &m_movie), status::kOK);
    m_fader = new WorldFader(this);
}

void TestWorldFader::cleanup()
{
    delete m_fader;
    m_movie.reset();
    AudioEngine::shutdown();
    setEventClockSource(nullptr);
}

QVector<float> TestWorldFader::run(double seconds)
{
    QVector<float> out;
    for (qint64 i = 0; i < std::llround(seconds * 15); ++i) {
        out += audiotest::render(kTickFrames);
        m_clock.advance(double(kTickFrames) / kRate);
        m_fader->recheck();
        moviesTask();
    }
    return out;
}

void TestWorldFader::fadesInAndOut()
{
    m_fader->startWithFadeIn([this] { m_movie->start(); });
    const QVector<float> in = run(3.0);
    // Starts from silence, no step anywhere, full level from 2 s on.
    QVERIFY(std::fabs(in[0]) < 1e-5);
    QVERIFY(audiotest::maxJump(in, 0) < kLevel * M_PI / (2.0 * 2.0 * kRate) * 1.01);
    QVERIFY(std::fabs(in[qsizetype(2 * (kRate - 1))] - kLevel * 0.5) < 1e-3);  // half-way at 1 s
    QCOMPARE(in[qsizetype(2 * 2 * kRate)], kLevel);
    QCOMPARE(in.back(), kLevel);

    bool stopped = false;
    m_fader->fadeOutThen([this, &stopped] {
        m_movie->stop();
        stopped = true;
    });
    QVERIFY(m_fader->isFadingOut());
    const QVector<float> out = run(1.0 - 1.0 / 15.0);
    QVERIFY(!stopped);
    QVERIFY(std::fabs(out.back()) < 0.01);  // a tick before the end: nearly silent
    const QVector<float> last = run(1.0 / 15.0 + 0.2);
    QVERIFY(stopped);
    QVERIFY(!m_fader->isFadingOut());
    QVERIFY(audiotest::maxJump(out + last, 0) < kLevel * M_PI / (2.0 * kRate) * 1.01);
    QCOMPARE(audiotest::peak(last.mid(2 * kTickFrames)), 0.0);
    QCOMPARE(m_movie->volume(), qint16(256));  // the movie's own volume never saw the fade

    // Left at full gain for what plays next without a fade of its own.
    QTRY_VERIFY_WITH_TIMEOUT((audiotest::render(64), AudioEngine::worldFadeGain() == 1.0f), 5000);
}

void TestWorldFader::stopCalledOffByStart()
{
    m_fader->startWithFadeIn([this] { m_movie->start(); });
    QVector<float> out = run(2.0);
    bool stopped = false;
    m_fader->fadeOutThen([&stopped] { stopped = true; });
    out += run(0.4);
    // Play again half-way through the fade: the stop does not come, the sound glides back up.
    int starts = 0;
    m_fader->startWithFadeIn([&starts] { ++starts; });
    QCOMPARE(starts, 1);
    out += run(3.0);
    QVERIFY(!stopped);
    QCOMPARE(out.back(), kLevel);
    QVERIFY(audiotest::maxJump(out, 0) < 1e-3);
}

void TestWorldFader::quitDuringALongFade()
{
    // The sleep timer's 30 s fade is under way; quitting fades on from there, within 1 s.
    m_fader->startWithFadeIn([this] { m_movie->start(); });
    run(2.0);
    m_fader->fadeOutOver(30.0);
    run(10.0);
    const float before = AudioEngine::worldFadeGain();
    QVERIFY(before > 0.5f && before < 0.9f);
    bool quit = false;
    const double asked = m_clock.now();
    m_fader->setFadeOutSeconds(5.0);
    m_fader->fadeOutThen([&quit] { quit = true; }, 1.0);
    QVector<float> out = run(1.0 + 1.0 / 15.0);
    QVERIFY(quit);
    QVERIFY(m_clock.now() - asked <= 1.0 + 1.0 / 15.0 + 1e-6);
    QVERIFY(std::fabs(out[qsizetype(2 * (kRate - 1))]) < 1e-6);
    QVERIFY(std::fabs(out[0] - kLevel * before) < 1e-3);  // no step where the quit took over
}

void TestWorldFader::joinedFadesRunBoth()
{
    m_fader->startWithFadeIn([this] { m_movie->start(); });
    run(2.0);
    QStringList steps;
    m_fader->fadeOutThen([&steps] { steps << QStringLiteral("stop"); });
    run(0.5);
    m_fader->fadeOutThen([&steps] { steps << QStringLiteral("open"); });
    run(0.4);
    QVERIFY(steps.isEmpty());
    run(0.2);
    QCOMPARE(steps, (QStringList{QStringLiteral("stop"), QStringLiteral("open")}));
    run(1.0);
    QCOMPARE(steps.size(), 2);
}

void TestWorldFader::sleepFadeCalledOffAndRestored()
{
    m_fader->startWithFadeIn([this] { m_movie->start(); });
    QVector<float> out = run(2.0);
    // Called off half-way: back up from where it is, without a step.
    m_fader->fadeOutOver(4.0);
    out += run(2.0);
    const float halfway = AudioEngine::worldFadeGain();
    QVERIFY2(halfway > 0.2f && halfway < 0.9f, qPrintable(QString::number(halfway)));
    QVERIFY(!m_fader->isFadingOut());
    m_fader->fadeBackIn();
    out += run(2.5);
    QCOMPARE(out.back(), kLevel);
    QVERIFY(audiotest::maxJump(out, 0) < 1e-3);

    // A fade out with something to follow is neither drawn out by the sleep fade nor called
    // off with it.
    bool stopped = false;
    m_fader->fadeOutThen([this, &stopped] {
        m_movie->stop();
        stopped = true;
    });
    run(0.4);
    m_fader->fadeOutOver(30.0);
    m_fader->fadeBackIn();
    QVERIFY(m_fader->isFadingOut());
    const QVector<float> rest = run(0.6 - 1.0 / 15.0);
    QVERIFY(!stopped);
    QVERIFY(std::fabs(rest.back()) < 0.01);  // a tick before the end: nearly silent
    run(2.0 / 15.0);
    QVERIFY(stopped);

    // Silent with nothing to play: full gain again when asked, at once; but not while the
    // stops of a fade out that has just ended still ramp.
    run(0.2);
    m_fader->fadeOutOver(0.5);
    run(1.0);
    audiotest::render(64);
    QCOMPARE(AudioEngine::worldFadeGain(), 0.0f);
    m_fader->restoreGain();
    audiotest::render(64);
    QCOMPARE(AudioEngine::worldFadeGain(), 1.0f);
    m_fader->fadeOutThen(nullptr, 0.0);
    QVERIFY(!m_fader->isFadingOut());
    m_fader->restoreGain();
    audiotest::render(64);
    QCOMPARE(AudioEngine::worldFadeGain(), 0.0f);
    run(WorldFader::kRestoreDelaySeconds + 1.0 / 15.0);
    audiotest::render(64);
    QCOMPARE(AudioEngine::worldFadeGain(), 1.0f);
}

void TestWorldFader::aWorldStartedFromSilenceIsHeardUnderTheFade_data()
{
    QTest::addColumn<double>("fadeIn");
    QTest::addColumn<qint32>("crossFade");
    QTest::newRow("fade-in 2 s, cross-fade 5 s") << 2.0 << 5;
    QTest::newRow("fade-in 0.5 s, cross-fade 1 s") << 0.5 << 1;
    QTest::newRow("no fade-in") << 0.0 << 5;
}

// Started from silence under a fade-in, the world's first loop is under way when the start
// returns and is heard from its first frame as the fade rises, sample for sample as the plain
// sound under the same fade; without a fade-in, and for a later start without the fader, it
// waits for the playback timer as the design has it.
void TestWorldFader::aWorldStartedFromSilenceIsHeardUnderTheFade()
{
    QFETCH(double, fadeIn);
    QFETCH(qint32, crossFade);

    World world;
    gCurrentWorld = &world;
    QVERIFY(world.addLoopSound(FileAlias::ofPath(m_dir.filePath(QStringLiteral("constant.wav")))) != 0);
    world.setLoopSoundsCrossFadeDuration(crossFade);
    m_fader->setFadeInSeconds(fadeIn);
    auto firstLoopBegun = [&world] {
        const SoundMovie& movie = *world.getMovieSlot(0).movie;
        return movie.rate() != 0 || movie.isArmed();
    };

    m_fader->startWithFadeIn([] { gCurrentWorld->start(); });
    QCOMPARE(firstLoopBegun(), fadeIn > 0.0);
    if (fadeIn > 0.0) {
        const QVector<float> heard = run(fadeIn + 0.5);
        world.stop();
        audiotest::render(kRate / 10);
        m_fader->startWithFadeIn([this] { m_movie->start(); });
        const QVector<float> plain = run(fadeIn + 0.5);
        m_movie->stop();
        QCOMPARE(heard.size(), plain.size());
        QVERIFY(heard[2] != 0.0f);
        for (qsizetype i = 0; i < heard.size(); ++i) {
            if (heard[i] != plain[i])
                QFAIL(qPrintable(QStringLiteral("sample %1: %2, the sound alone %3").arg(i).arg(heard[i]).arg(plain[i])));
        }
    }
    world.stop();
    world.start();
    QVERIFY(!firstLoopBegun());
    world.stop();
    gCurrentWorld = nullptr;
}

QTEST_GUILESS_MAIN(TestWorldFader)
#include "tst_worldfader.moc"
