// The world fade: a gain over the whole mix, apart from each movie's volume. Rendered over a
// constant sound, the output is the gain itself, so the curve can be read off the samples.

#include "AudioTestSupport.h"
#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int kRate = 12000;
constexpr float kLevel = 0.5f;

// The gain the fade from `from` to `to` over `steps` frames has after `step` of them.
double expectedGain(double from, double to, qint64 step, qint64 steps)
{
    return from + (to - from) * (0.5 - 0.5 * std::cos(M_PI * double(step) / double(steps)));
}

}  // namespace

class TestWorldFade final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void curves_data();
    void curves();
    void reversedMidway();
    void blocksDoNotMatter();

private:
    QVector<float> renderInBlocks(qint64 frames, qint64 block);

    QTemporaryDir m_dir;
    std::unique_ptr<SoundMovie> m_movie;
};

void TestWorldFade::init()
{
    // Without the limiter's look-ahead the curve is measured at its own frames.
    AudioLimits limits;
    limits.peakLimiter = false;
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limits), status::kOK);
    const QString path = m_dir.filePath(QStringLiteral("constant.wav"));
    QVERIFY(audiotest::writeWavFloat(path, kRate, 2, audiotest::constant(kRate * 40, 2, kLevel)));
    QCOMPARE(SoundMovie::createFromPath(path, &m_movie), status::kOK);
    m_movie->start();
    audiotest::render(64);  // playing, at full level
}

void TestWorldFade::cleanup()
{
    m_movie.reset();
    AudioEngine::shutdown();
}

QVector<float> TestWorldFade::renderInBlocks(qint64 frames, qint64 block)
{
    QVector<float> out;
    for (qint64 done = 0; done < frames; done += block)
        out += audiotest::render(std::min(block, frames - done));
    return out;
}

void TestWorldFade::curves_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("seconds");

    QTest::newRow("fade in over 2 s") << 0.0 << 1.0 << 2.0;
    QTest::newRow("fade out over 1 s") << 1.0 << 0.0 << 1.0;
    QTest::newRow("sleep fade out over 30 s") << 1.0 << 0.0 << 30.0;
    QTest::newRow("fade in over one tick") << 0.0 << 1.0 << 1.0 / 15.0;
    QTest::newRow("fade out at once") << 1.0 << 0.0 << 0.0;
    QTest::newRow("fade in at once") << 0.0 << 1.0 << 0.0;
}

void TestWorldFade::curves()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, seconds);
    AudioEngine::setWorldFadeGain(float(from), 0.0);
    audiotest::render(16);
    QCOMPARE(AudioEngine::worldFadeGain(), float(from));

    AudioEngine::setWorldFadeGain(float(to), seconds);
    const qint64 steps = std::llround(seconds * kRate);
    const qint64 after = kRate / 2;
    const QVector<float> out = renderInBlocks(steps + after, 1000);
    double worstCurve = 0.0;
    for (qint64 i = 0; i < steps + after; ++i) {
        const double want = kLevel * (i < steps ? expectedGain(from, to, i + 1, steps) : to);
        worstCurve = std::max(worstCurve, std::fabs(out[qsizetype(2 * i)] - want));
        QCOMPARE(out[qsizetype(2 * i)], out[qsizetype(2 * i + 1)]);
    }
    QVERIFY2(worstCurve < 1e-6, qPrintable(QString::number(worstCurve)));
    // The end is exact: full level, or silence.
    QCOMPARE(double(out.back()), kLevel * to);
    QCOMPARE(AudioEngine::worldFadeGain(), float(to));
    if (steps > 0) {
        // No step where the fade begins or ends: the first and the last frames of the glide
        // move by far less than its steepest, mid-way frame.
        const double steepest = kLevel * M_PI / (2.0 * double(steps));
        QVERIFY(std::fabs(out[0] - kLevel * from) < steepest * 0.1);
        QVERIFY(std::fabs(out[qsizetype(2 * (steps - 1))] - kLevel * to) < steepest * 0.1);
        QVERIFY(audiotest::maxJump(out, 0) <= steepest * 1.001 + 1e-7);  // and a float's rounding
    }
}

void TestWorldFade::reversedMidway()
{
    // A fade out stopped half-way by a fade in glides on from where it was: no jump.
    AudioEngine::setWorldFadeGain(0.0f, 1.0);
    QVector<float> out = audiotest::render(kRate / 2);
    const float halfway = AudioEngine::worldFadeGain();
    QVERIFY(std::fabs(halfway - 0.5f) < 1e-3f);
    AudioEngine::setWorldFadeGain(1.0f, 2.0);
    out += audiotest::render(kRate * 2 + 100);
    QCOMPARE(double(out.back()), double(kLevel));
    QVERIFY(audiotest::maxJump(out, 0) <= kLevel * M_PI / (2.0 * kRate * 0.5));
    QCOMPARE(m_movie->volume(), qint16(256));  // the movie's own volume never saw it
}

void TestWorldFade::blocksDoNotMatter()
{
    AudioEngine::setWorldFadeGain(0.0f, 0.0);
    audiotest::render(10);
    AudioEngine::setWorldFadeGain(1.0f, 0.5);
    const QVector<float> whole = audiotest::render(kRate);
    AudioEngine::setWorldFadeGain(0.0f, 0.0);
    audiotest::render(10);
    AudioEngine::setWorldFadeGain(1.0f, 0.5);
    const QVector<float> pieces = renderInBlocks(kRate, 257);
    QCOMPARE(pieces, whole);
}

QTEST_GUILESS_MAIN(TestWorldFade)
#include "tst_worldfade.moc"
