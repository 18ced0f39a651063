// The output's peak limiter on its own: it passes what stays below the ceiling bit for bit, it
// keeps everything else under it by its gain (not by the clamp behind it), lowers that gain in
// time and smoothly, holds it between the peaks of a low note, and gives the same result
// however a run of frames is cut into calls.

#include "audio/PeakLimiter.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;

// Runs `in` through a fresh limiter in blocks of the given sizes, round and round.
std::vector<float> limited(const std::vector<float>& in, const std::vector<qint64>& blocks)
{
    PeakLimiter limiter(kRate);
    std::vector<float> out = in;
    qint64 done = 0;
    const qint64 frames = qint64(in.size() / 2);
    for (size_t b = 0; done < frames; ++b) {
        const qint64 count = std::min(blocks[b % blocks.size()], frames - done);
        limiter.process(out.data() + done * 2, count);
        done += count;
    }
    return out;
}

std::vector<float> sine(qint64 frames, double frequency, double amplitude)
{
    std::vector<float> out(size_t(frames) * 2);
    for (qint64 i = 0; i < frames; ++i)
        out[size_t(2 * i)] = out[size_t(2 * i + 1)] = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / kRate));
    return out;
}

float loudestOf(const std::vector<float>& samples)
{
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    return loudest;
}

// Samples the clamp behind the gain had to cut: the gain alone keeps a hair below the ceiling,
// so only the clamp gives the ceiling itself.
qint64 pinnedOf(const std::vector<float>& samples)
{
    return std::count_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) == PeakLimiter::kCeiling; });
}

struct Fundamental {
    double amplitude;
    double distortion;  // everything else, relative to it (harmonics and noise)
};

// The sine of `frequency` in the left channel over frames [from, from + count), by its DFT bin,
// and what is left once it is taken away. `count` must hold a whole number of periods, so that
// the bin is exactly the sine's least-squares fit.
Fundamental fundamentalOf(const std::vector<float>& stereo, qint64 from, qint64 count, double frequency)
{
    double re = 0, im = 0;
    for (qint64 i = 0; i < count; ++i) {
        const double w = 2.0 * M_PI * frequency * double(i) / kRate;
        re += stereo[size_t(2 * (from + i))] * std::sin(w);
        im += stereo[size_t(2 * (from + i))] * std::cos(w);
    }
    const double a = 2.0 * re / double(count), b = 2.0 * im / double(count);
    double signal = 0, rest = 0;
    for (qint64 i = 0; i < count; ++i) {
        const double w = 2.0 * M_PI * frequency * double(i) / kRate;
        const double fit = a * std::sin(w) + b * std::cos(w);
        const double y = stereo[size_t(2 * (from + i))];
        signal += fit * fit;
        rest += (y - fit) * (y - fit);
    }
    return {std::hypot(a, b), std::sqrt(rest / signal)};
}

}  // namespace

class TestPeakLimiter final : public QObject {
    Q_OBJECT

private slots:
    void passesQuietSoundUntouched();
    void holdsTheCeiling_data();
    void holdsTheCeiling();
    void lowersTheGainInTimeAndHoldsIt();
    void keepsALoudSineClean_data();
    void keepsALoudSineClean();
};

void TestPeakLimiter::passesQuietSoundUntouched()
{
    // Noise just below the ceiling: delayed by the look-ahead, otherwise bit for bit.
    std::vector<float> in(96000 * 2);
    quint32 state = 12345;
    for (float& s : in) {
        state = state * 1664525u + 1013904223u;
        s = (float(state >> 8) / float(1u << 24) * 2.0f - 1.0f) * 0.988f;
    }
    const std::vector<float> out = limited(in, {1, 333, 4096, 7, 1024});
    const PeakLimiter reference(kRate);
    const size_t latency = size_t(reference.latencyFrames()) * 2;
    QCOMPARE(reference.latencyFrames(), 240);
    QVERIFY(std::all_of(out.begin(), out.begin() + qsizetype(latency), [](float s) { return s == 0.0f; }));
    QVERIFY(std::equal(out.begin() + qsizetype(latency), out.end(), in.begin()));
}

void TestPeakLimiter::holdsTheCeiling_data()
{
    QTest::addColumn<std::vector<qint64>>("blocks");
    QTest::newRow("1") << std::vector<qint64>{1};
    QTest::newRow("7") << std::vector<qint64>{7};
    QTest::newRow("256") << std::vector<qint64>{256};
    QTest::newRow("4093") << std::vector<qint64>{4093};
    QTest::newRow("mixed") << std::vector<qint64>{1, 7, 1021, 64, 333};
}

void TestPeakLimiter::holdsTheCeiling()
{
    QFETCH(std::vector<qint64>, blocks);
    // Over a quiet sine: a burst far above full scale, a single-sample spike, two peaks closer
    // than the hold and a loud low note, then quiet again.
    std::vector<float> in = sine(192000, 440.0, 0.2);
    for (qint64 i = 10000; i < 20000; ++i)
        in[size_t(2 * i)] *= 40.0f;
    in[size_t(2 * 50000 + 1)] = 8.0f;
    in[size_t(2 * 60000)] = 3.0f;
    in[size_t(2 * 61440 + 1)] = -5.0f;
    const std::vector<float> low = sine(20000, 30.0, 1.5);
    std::copy(low.begin(), low.end(), in.begin() + 2 * 70000);

    const std::vector<float> whole = limited(in, {qint64(in.size() / 2)});
    const std::vector<float> cut = limited(in, blocks);
    QVERIFY(cut == whole);
    const float loudest = loudestOf(cut);
    QVERIFY2(loudest <= PeakLimiter::kCeiling, qPrintable(QString::number(loudest, 'g', 9)));
    QVERIFY(loudest > 0.98f);
    QCOMPARE(pinnedOf(cut), 0);
    // Long after the last loud frame (hold and a dozen release times), the gain is back at 1
    // and the sine passes unchanged.
    const qint64 latency = PeakLimiter(kRate).latencyFrames();
    for (qint64 i = 168000; i < 192000; ++i)
        QCOMPARE(cut[size_t(2 * i)], in[size_t(2 * (i - latency))]);
}

void TestPeakLimiter::lowersTheGainInTimeAndHoldsIt()
{
    // Constant levels, so that the output shows the gain frame by frame: the right channel is
    // -0.25 throughout, the left 0.5 but for one spike of 8 at frame `spike`.
    const qint64 frames = 3 * kRate;
    const qint64 spike = 10000;
    std::vector<float> in(size_t(frames) * 2);
    for (qint64 i = 0; i < frames; ++i) {
        in[size_t(2 * i)] = 0.5f;
        in[size_t(2 * i + 1)] = -0.25f;
    }
    in[size_t(2 * spike)] = 8.0f;
    const std::vector<float> out = limited(in, {512});
    const qint64 latency = PeakLimiter(kRate).latencyFrames();
    const qint64 hold = std::lround(kRate * PeakLimiter::kHoldSeconds);
    const auto gain = [&](qint64 frame) { return out[size_t(2 * frame + 1)] / -0.25f; };

    // Nothing changes before the spike enters the look-ahead.
    for (qint64 i = latency; i < spike; ++i) {
        QCOMPARE(out[size_t(2 * i)], 0.5f);
        QCOMPARE(gain(i), 1.0f);
    }
    // When it leaves, the gain is down to what it needs: the spike is lowered, not clamped.
    const qint64 leaves = spike + latency;
    const float least = gain(leaves);
    QVERIFY2(8.0f * least <= PeakLimiter::kCeiling && 8.0f * least > 0.98f, qPrintable(QString::number(least, 'g', 9)));
    QCOMPARE(out[size_t(2 * leaves)], 8.0f * least);
    // Down there smoothly, spread over the look-ahead rather than in a step.
    const float step = (1.0f - least) / float(latency + 1);
    for (qint64 i = latency; i + 1 < frames; ++i)
        QVERIFY2(std::fabs(gain(i + 1) - gain(i)) <= step * 1.01f, qPrintable(QString::number(i)));
    // Held through the hold, then back up, never down again, and at 1 for good.
    for (qint64 i = leaves; i <= leaves + hold; ++i)
        QVERIFY2(gain(i) <= least * (1.0f + 1e-6f), qPrintable(QString::number(i)));
    QVERIFY(gain(leaves + hold + kRate / 10) > least + 0.5f * (1.0f - least));
    for (qint64 i = leaves; i + 1 < frames; ++i)
        QVERIFY(gain(i + 1) >= gain(i));
    QCOMPARE(gain(frames - 1), 1.0f);
    // Both channels get the same gain.
    for (qint64 i = latency; i < frames; ++i) {
        if (i != leaves)
            QCOMPARE(out[size_t(2 * i)], 0.5f * gain(i));
    }
}

void TestPeakLimiter::keepsALoudSineClean_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("amplitude");
    // Just over the ceiling, and far over it as loud thunder gets. The low notes are those
    // whose peaks lie further apart than the look-ahead.
    for (double amplitude : {0.99, 2.0}) {
        for (double frequency : {20.0, 30.0, 50.0, 100.0, 440.0, 1000.0, 5000.0})
            QTest::addRow("%g Hz at %g", frequency, amplitude) << frequency << amplitude;
    }
}

void TestPeakLimiter::keepsALoudSineClean()
{
    QFETCH(double, frequency);
    QFETCH(double, amplitude);
    const std::vector<float> out = limited(sine(2 * kRate, frequency, amplitude), {1024});
    const float loudest = loudestOf(out);
    QVERIFY2(loudest <= PeakLimiter::kCeiling, qPrintable(QString::number(loudest, 'g', 9)));
    // The second second: the gain has long settled, and it holds whole periods of every
    // frequency above.
    const Fundamental f = fundamentalOf(out, kRate, kRate, frequency);
    qInfo("distortion of a %g sine at %g Hz: %.3g %%", amplitude, frequency, f.distortion * 100.0);
    QVERIFY2(f.distortion < 0.001, qPrintable(QString::number(f.distortion)));
    // Lowered to the ceiling, not further.
    QVERIFY2(f.amplitude > 0.98 && f.amplitude <= PeakLimiter::kCeiling, qPrintable(QString::number(f.amplitude, 'g', 9)));
}

QTEST_GUILESS_MAIN(TestPeakLimiter)
#include "tst_peaklimiter.moc"
