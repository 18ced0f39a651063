// A world rendered for export: the same 30 s written as float WAV and as 24-bit FLAC, and the
// FLAC, decoded by the ffmpeg tool, equal to the WAV within 24-bit quantisation.

#include "WorldTestSupport.h"
#include "../audio/AudioTestSupport.h"

#include "audio/FlacWriter.h"
#include "audio/WavWriter.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

namespace {

// Divisible by 15, so one tick is a whole 3200 frames.
constexpr int kRate = 48000;
constexpr double kSeconds = 30.0;
// Signed 24-bit samples run from -8388608 to 8388607, so -1.0 can be stored exactly while the
// highest value is one step below 1.0.
constexpr double kQuantum = 1.0 / 8388608.0;  // one 24-bit step

}  // namespace

// The tests share no state, and each works in its own temporary directory. The two that decode
// FLAC need ffmpeg and skip without it; flacBlocksDoNotMatter only compares bytes and runs
// anywhere.
class TestWorldExport final : public QObject {
    Q_OBJECT

private slots:
    void flacMatchesWav();
    void flacBlocksDoNotMatter();
    void flacClipsAndFailsCleanly();
};

// The world is rendered once into memory and the same samples go to both writers. Both files are
// then decoded by the same outside tool, so a difference between them comes from the writers and
// not from a second rendering.
void TestWorldExport::flacMatchesWav()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    QTemporaryDir dir;
    const QString loop = dir.filePath(QStringLiteral("tone.wav"));
    const QString env = dir.filePath(QStringLiteral("noise.wav"));
    QVERIFY(worldtest::writeToneWav(loop, 44100, 44100 * 3, 330.0, 0.6));
    QVERIFY(worldtest::writeNoiseWav(env, 44100, 44100 * 2, 11, 0.4));
    const QString package = dir.filePath(QStringLiteral("Small.vellisca"));
    QVERIFY(worldtest::writeSimplePackage(package, loop, env));

    QVector<float> rendered;
    {
        worldtest::VirtualPlayback playback(kRate);
        playback.setKeepOutput(true);
        // Declared after the playback, so the world is destroyed first, while the playback still
        // exists.
        World world;
        FileRef ref;
        QCOMPARE(FileRef::fromPath(package, &ref), status::kOK);
        QCOMPARE(world.loadFromPackage(ref), status::kOK);
        world.start();
        // 30 s at 15 ticks per second are 450 ticks. At 3200 frames each they give the 1440000
        // frames checked below.
        playback.ticks(world, int(kSeconds * 15));
        world.stop();
        rendered = playback.output();
    }
    // The samples are interleaved stereo, two floats to a frame. The writers count in frames,
    // which is why offsets into the data are doubled.
    const qint64 frames = rendered.size() / 2;
    QCOMPARE(frames, qint64(kSeconds * kRate));

    const QString wavPath = dir.filePath(QStringLiteral("out.wav"));
    const QString flacPath = dir.filePath(QStringLiteral("out.flac"));
    WavWriter wav(wavPath, kRate, WavWriter::Format::Float32);
    FlacWriter flac(flacPath, kRate);
    QCOMPARE(wav.open(), status::kOK);
    QCOMPARE(flac.open(), status::kOK);
    // In tick-sized blocks, as the render tool writes them.
    for (qint64 at = 0; at < frames; at += kRate / 15) {
        const qint64 count = std::min<qint64>(kRate / 15, frames - at);
        QCOMPARE(wav.write(rendered.constData() + at * 2, count), status::kOK);
        QCOMPARE(flac.write(rendered.constData() + at * 2, count), status::kOK);
    }
    QVERIFY(!QFile::exists(flacPath));  // nothing at the target before the commit
    QCOMPARE(wav.commit(), status::kOK);
    QCOMPARE(flac.commit(), status::kOK);
    // 24 bits against 32 make the FLAC about a quarter smaller before any compression, so this is
    // a loose check.
    QVERIFY(QFile(flacPath).size() < QFile(wavPath).size());

    QVector<float> fromWav, fromFlac;
    QString error;
    QVERIFY2(audiotest::decodeWithFfmpeg(wavPath, &fromWav, 0, &error), qPrintable(error));
    QVERIFY2(audiotest::decodeWithFfmpeg(flacPath, &fromFlac, 0, &error), qPrintable(error));
    // The loop below indexes both decoded arrays with one counter, so their lengths must agree
    // first.
    QCOMPARE(fromFlac.size(), fromWav.size());
    QCOMPARE(fromWav.size(), rendered.size());
    // The peak is measured beside the error because two silent files would also match perfectly.
    double peak = 0.0, worst = 0.0;
    for (qsizetype i = 0; i < fromWav.size(); ++i) {
        peak = std::max(peak, double(std::fabs(fromWav[i])));
        worst = std::max(worst, double(std::fabs(fromFlac[i] - fromWav[i])));
    }
    QVERIFY2(peak > 0.2, qPrintable(QString::number(peak)));  // the world was heard
    // Rounding to the nearest step is off by at most half a step, about 6e-8, while cutting off
    // could miss by nearly a whole one. The 1e-9 is slack for the arithmetic. The bound holds only
    // while the signal stays below full scale, since clipping adds a larger error.
    QVERIFY2(worst <= kQuantum / 2 + 1e-9, qPrintable(QString::number(worst / kQuantum) + " steps"));

    // The stream header states the exact length and 24 bits.
    QProcess probe;
    // duration_ts counts in units of the stream's time base, which is one sample for FLAC, so the
    // expected value is the frame count 1440000 and not a time in seconds.
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=bits_per_raw_sample,duration_ts,sample_rate,channels"),
                                            QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), flacPath});
    QVERIFY(probe.waitForFinished(30000));
    const QString info = QString::fromUtf8(probe.readAllStandardOutput());
    QVERIFY2(info.contains(QStringLiteral("bits_per_raw_sample=24")), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("duration_ts=%1").arg(frames)), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("sample_rate=%1").arg(kRate)), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("channels=2")), qPrintable(info));
}

void TestWorldExport::flacBlocksDoNotMatter()
{
    // One signal written whole and in odd pieces: the same file, byte for byte.
    QTemporaryDir dir;
    QVector<float> signal(2 * 30011);
    // The amplitude stays within 0.7, so clipping plays no part in this comparison.
    for (qsizetype i = 0; i < signal.size(); ++i)
        signal[i] = float(0.7 * std::sin(double(i) * 0.013) * std::cos(double(i) * 0.0007));
    const QString whole = dir.filePath(QStringLiteral("whole.flac"));
    const QString pieces = dir.filePath(QStringLiteral("pieces.flac"));
    {
        FlacWriter writer(whole, 44100);
        QCOMPARE(writer.open(), status::kOK);
        QCOMPARE(writer.write(signal.constData(), signal.size() / 2), status::kOK);
        QCOMPARE(writer.commit(), status::kOK);
    }
    {
        FlacWriter writer(pieces, 44100);
        QCOMPARE(writer.open(), status::kOK);
        // The sizes fall just below, just above and on multiples of 4096, and the 0 requires an
        // empty write to succeed without changing the file. One round is 16388 frames; in the
        // second the last piece is cut from 8192 to 5427 to end at 30011.
        const qint64 sizes[] = {1, 4095, 4097, 0, 3, 8192};
        qint64 at = 0;
        for (int i = 0; at < signal.size() / 2; ++i) {
            const qint64 count = std::min<qint64>(sizes[i % 6], signal.size() / 2 - at);
            QCOMPARE(writer.write(signal.constData() + at * 2, count), status::kOK);
            at += count;
        }
        QCOMPARE(writer.commit(), status::kOK);
    }
    QFile a(whole), b(pieces);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Keeps two empty or nearly empty files from passing as equal.
    QVERIFY(a.size() > 1000);
    QVERIFY(a.readAll() == b.readAll());
}

void TestWorldExport::flacClipsAndFailsCleanly()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clipped.flac"));
    // Four stereo frames: values beyond full scale, both ends of the scale, NaN, a plain value and
    // both zeros.
    const float samples[] = {1.5f, -1.5f, 1.0f, -1.0f, NAN, 0.25f, 0.0f, -0.0f};
    {
        FlacWriter writer(path, 48000);
        QCOMPARE(writer.open(), status::kOK);
        QCOMPARE(writer.write(samples, 4), status::kOK);
        QCOMPARE(writer.commit(), status::kOK);
    }
    QVector<float> decoded;
    QString error;
    QVERIFY2(audiotest::decodeWithFfmpeg(path, &decoded, 0, &error), qPrintable(error));
    // 8388607/8388608 fits the 24-bit significand of a float, so the expected value is exact. Both
    // 1.5 and 1.0 end here, -1.5 ends at -1.0, and NaN becomes silence.
    const float top = float(1.0 - kQuantum);
    const QVector<float> expected = {top, -1.0f, top, -1.0f, 0.0f, 0.25f, 0.0f, 0.0f};
    QCOMPARE(decoded, expected);

    // A folder that does not exist, a rate FLAC cannot state, a writer dropped before commit:
    // no file.
    FlacWriter nowhere(dir.filePath(QStringLiteral("missing/out.flac")), 48000);
    // Any failure will do for the missing folder, while the rate below must give kParamError.
    QVERIFY(nowhere.open() != status::kOK);
    FlacWriter tooFast(dir.filePath(QStringLiteral("fast.flac")), 700000);
    QCOMPARE(tooFast.open(), status::kParamError);
    {
        // The inner scope runs the destructor before the check below. Samples have been accepted
        // by then, so the writer has something to discard.
        FlacWriter dropped(dir.filePath(QStringLiteral("dropped.flac")), 48000);
        QCOMPARE(dropped.open(), status::kOK);
        QCOMPARE(dropped.write(samples, 4), status::kOK);
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dropped.flac"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fast.flac"))));
}

QTEST_GUILESS_MAIN(TestWorldExport)
#include "tst_worldexport.moc"
