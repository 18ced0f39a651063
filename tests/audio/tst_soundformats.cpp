// Every sound format users have: exact durations, done exactly at the last frame, and rendered
// output equal to the file's decoded samples; in memory and streamed.

#include "AudioTestSupport.h"
#include "TestTools.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace audiotest;

namespace {

constexpr int kEngineRate = 48000;
constexpr qint64 kFrames = 30011;  // about two thirds of a second; odd, so that no format's block fits it

// How a fixture is made from a 16-bit WAV source of `channels` channels at `rate`.
struct Recipe {
    QString tool;      // "ffmpeg", "sox", "file" (one in tests/data) or "" (the source itself)
    QStringList args;  // between input and output; for "file" its name
    QString suffix;
};

qint64 engineFrames(qint64 frames, int rate)
{
    return rate == kEngineRate ? frames : std::llround(double(frames) * kEngineRate / rate);
}

// Makes the fixture in `dir` once for each recipe and format; an empty string with `error` set
// when that failed. Fixtures are only read, so the rows in memory and streamed share them.
QString makeFixture(const QTemporaryDir& dir, const Recipe& recipe, int rate, int channels, qint64 frames, QString* error)
{
    if (recipe.tool == QLatin1String("file")) {
        const QString kept = QStringLiteral(VELLISCA_TEST_DATA_DIR "/") + recipe.args.value(0);
        if (!QFileInfo::exists(kept))
            *error = QStringLiteral("%1 is missing").arg(kept);
        return QFileInfo::exists(kept) ? kept : QString();
    }
    const QString key = QStringLiteral("%1-%2-%3-%4-%5")
                            .arg(recipe.tool, recipe.args.join(QLatin1Char('_')).remove(QLatin1Char(':')))
                            .arg(rate)
                            .arg(channels)
                            .arg(frames);
    const QString source = dir.filePath(key + QStringLiteral(".source.wav"));
    const QString target = recipe.tool.isEmpty() ? source : dir.filePath(key + QLatin1Char('.') + recipe.suffix);
    if (QFileInfo::exists(target))
        return target;
    if (!writeWav16(source, rate, channels, sine16(frames, channels, rate))) {
        *error = QStringLiteral("cannot write the source");
        return QString();
    }
    if (recipe.tool.isEmpty())
        return source;
    bool made = false;
    if (recipe.tool == QLatin1String("ffmpeg"))
        made = ffmpeg(QStringList{QStringLiteral("-i"), source} + recipe.args + QStringList{target}, error);
    else
        made = run(soxPath(), QStringList{source} + recipe.args + QStringList{target}, error);
    return made ? target : QString();
}

struct DurationRow {
    const char* name;
    const char* tool;
    QStringList args;
    const char* suffix;
    int rate;
    int channels;
    qint64 frames;
    bool exact;
};

QVector<DurationRow> durationRows()
{
    const QStringList mp3Cbr{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                             QStringLiteral("128k")};
    const QStringList mp3Vbr{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                             QStringLiteral("4")};
    const QStringList noHeader{QStringLiteral("-write_xing"), QStringLiteral("0")};
    return {
        {"wav 44.1 kHz mono 16-bit", "", {}, "wav", 44100, 1, kFrames, true},
        {"wav 48 kHz stereo float", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("pcm_f32le")}, "wav", 48000, 2, kFrames, true},
        {"wav 22.05 kHz stereo", "", {}, "wav", 22050, 2, kFrames, true},
        {"wav 96 kHz stereo 24-bit", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("pcm_s24le")}, "wav", 96000, 2, kFrames, true},
        {"wav 6 channels", "", {}, "wav", 48000, 6, kFrames, true},
        // ffmpeg pads a Wave64 data chunk to whole 8 bytes: the file holds more than the source.
        {"w64", "ffmpeg", {}, "w64", 44100, 2, kFrames, false},
        {"aiff", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16be")}, "aiff", 44100, 2, kFrames, true},
        {"aiff by sox", "sox", {}, "aiff", 32000, 1, kFrames, true},
        {"flac", "ffmpeg", {}, "flac", 44100, 2, kFrames, true},
        {"flac 96 kHz", "ffmpeg", {}, "flac", 96000, 2, kFrames, true},
        {"ogg vorbis", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, "ogg", 44100, 2, kFrames, true},
        {"ogg vorbis by sox", "sox", {}, "ogg", 32000, 1, kFrames, true},
        {"opus", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("libopus")}, "opus", 48000, 2, kFrames, true},
        {"mp3 cbr", "ffmpeg", mp3Cbr, "mp3", 44100, 2, kFrames, true},
        {"mp3 cbr without header frame", "ffmpeg", mp3Cbr + noHeader, "mp3", 44100, 2, kFrames, false},
        {"mp3 vbr", "ffmpeg", mp3Vbr, "mp3", 48000, 2, kFrames, true},
        {"mp3 vbr without header frame", "ffmpeg", mp3Vbr + noHeader, "mp3", 48000, 2, kFrames, false},
        {"mp3 22.05 kHz mono", "ffmpeg", mp3Vbr, "mp3", 22050, 1, kFrames, true},
        {"mp3 8 kHz mono", "ffmpeg", mp3Cbr.mid(0, 2) + QStringList{QStringLiteral("-b:a"), QStringLiteral("16k")}, "mp3", 8000, 1, kFrames, true},
        // Whether an AAC encoder states the exact length in the edit list depends on its version,
        // so this one is a file kept with the tests (one second, made by ffmpeg 5.1).
        {"aac in m4a", "file", {QStringLiteral("aac-48000-frames.m4a")}, "m4a", 48000, 2, 48000, true},
        {"aac adts", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")}, "aac", 44100, 2, kFrames, false},
        {"alac in m4a", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("alac")}, "m4a", 44100, 2, kFrames, true},
        {"caf pcm", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, "caf", 48000, 2, kFrames, true},
        {"caf alac", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("alac")}, "caf", 44100, 2, kFrames, true},
    };
}

struct OutputRow {
    const char* name;
    const char* tool;
    QStringList args;
    const char* suffix;
    int rate;
    int channels;
    bool lossless;
    double tolerance;
};

QVector<OutputRow> outputRows()
{
    return {
        {"wav 16-bit stereo", "", {}, "wav", 48000, 2, true, 0.0},
        {"wav 16-bit mono", "", {}, "wav", 48000, 1, true, 0.0},
        {"flac", "ffmpeg", {}, "flac", 48000, 2, true, 0.0},
        {"alac in m4a", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("alac")}, "m4a", 48000, 2, true, 0.0},
        {"mp3", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, "mp3", 48000, 2, false, 1e-6},
        {"ogg vorbis", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, "ogg", 48000, 2, false, 1e-6},
        // Resampled on the way in, as the ffmpeg tool resamples: the same resampler.
        {"wav 44.1 kHz resampled", "", {}, "wav", 44100, 2, false, 1e-5},
    };
}

struct Fixture {
    Recipe recipe;
    int rate;
    int channels;
    qint64 frames;
};

// Makes all ffmpeg fixtures of one source in one run of the tool (each run costs a fifth of a
// second just to start), then the rest one by one. makeFixture finds them made.
bool prepareFixtures(const QTemporaryDir& dir, const QVector<Fixture>& fixtures, QString* error)
{
    QMap<QString, QStringList> runs;  // source -> arguments
    QSet<QString> targets;
    for (const Fixture& f : fixtures) {
        if (f.recipe.tool != QLatin1String("ffmpeg"))
            continue;
        const QString key = QStringLiteral("%1-%2-%3-%4-%5")
                                .arg(f.recipe.tool, f.recipe.args.join(QLatin1Char('_')).remove(QLatin1Char(':')))
                                .arg(f.rate)
                                .arg(f.channels)
                                .arg(f.frames);
        const QString source = dir.filePath(QStringLiteral("batch-%1-%2-%3.wav").arg(f.rate).arg(f.channels).arg(f.frames));
        if (!QFileInfo::exists(source) && !writeWav16(source, f.rate, f.channels, sine16(f.frames, f.channels, f.rate))) {
            *error = QStringLiteral("cannot write a source");
            return false;
        }
        const QString target = dir.filePath(key + QLatin1Char('.') + f.recipe.suffix);
        if (!targets.contains(target))
            runs[source] += f.recipe.args + QStringList{target};
        targets.insert(target);
    }
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        if (!ffmpeg(QStringList{QStringLiteral("-i"), it.key()} + it.value(), error))
            return false;
    }
    for (const Fixture& f : fixtures) {
        if (makeFixture(dir, f.recipe, f.rate, f.channels, f.frames, error).isEmpty())
            return false;
    }
    return true;
}

}  // namespace

class TestSoundFormats final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void durations_data();
    void durations();
    void outputEqualsDecodedSamples_data();
    void outputEqualsDecodedSamples();
    void channelsAreMixedDown_data();
    void channelsAreMixedDown();

private:
    QTemporaryDir m_fixtures;
};

void TestSoundFormats::initTestCase()
{
    VELLISCA_REQUIRE_TOOL(!ffmpegPath().isEmpty(), QStringLiteral("ffmpeg"), "ffmpeg");
    QVERIFY(m_fixtures.isValid());
    QVector<Fixture> fixtures;
    for (const DurationRow& row : durationRows()) {
        if (QLatin1String(row.tool) != QLatin1String("sox") || !soxPath().isEmpty())
            fixtures.append({Recipe{QString::fromLatin1(row.tool), row.args, QString::fromLatin1(row.suffix)}, row.rate, row.channels, row.frames});
    }
    for (const OutputRow& row : outputRows())
        fixtures.append({Recipe{QString::fromLatin1(row.tool), row.args, QString::fromLatin1(row.suffix)}, row.rate, row.channels, kFrames});
    QString error;
    VELLISCA_VERIFY_ENCODED(prepareFixtures(m_fixtures, fixtures, &error), error);
}

void TestSoundFormats::durations_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("frames");
    // The frames the file holds: the generated count where the format states it exactly,
    // -1 where it does not, in which case what the ffmpeg tool decodes is the truth.
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("streamed");

    const QVector<DurationRow> rows = durationRows();
    for (bool streamed : {false, true}) {
        for (const DurationRow& row : rows) {
            QTest::addRow("%s, %s", row.name, streamed ? "streamed" : "in memory")
                << QString::fromLatin1(row.tool) << row.args << QString::fromLatin1(row.suffix) << row.rate << row.channels
                << row.frames << (row.exact ? row.frames : qint64(-1)) << streamed;
        }
    }
}

void TestSoundFormats::durations()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, suffix);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(qint64, frames);
    QFETCH(qint64, expected);
    QFETCH(bool, streamed);
    if (tool == QLatin1String("sox"))
        VELLISCA_REQUIRE_TOOL(!soxPath().isEmpty(), QStringLiteral("sox"), "sox");

    QString error;
    const QString path = makeFixture(m_fixtures, Recipe{tool, args, suffix}, rate, channels, frames, &error);
    VELLISCA_VERIFY_ENCODED(!path.isEmpty(), error);
    if (expected < 0) {
        // The rows in memory and streamed share the fixture, and so its decode.
        static QHash<QString, qint64> decoded;
        if (!decoded.contains(path))
            decoded.insert(path, framesDecodedByFfmpeg(path, &error));
        expected = decoded.value(path);
        QVERIFY2(expected > 0, qPrintable(error));
    }

    QCOMPARE(AudioEngine::useOfflineOutput(kEngineRate, limitsFor(streamed)), status::kOK);
    std::unique_ptr<SoundMovie> movie;
    const Status err = SoundMovie::createFromPath(path, &movie);
    QVERIFY2(err == status::kOK, qPrintable(QStringLiteral("status %1").arg(err)));
    QCOMPARE(movie->timeScale(), rate);
    QCOMPARE(movie->duration(), expected);

    // Done exactly when the last frame has been played: not one frame before.
    const qint64 length = engineFrames(expected, rate);
    movie->start();
    const qint64 rendered = renderUntilDone(*movie, length - 1, 997);
    QCOMPARE(rendered, length - 1);
    QVERIFY(!movie->isDone());
    QVERIFY(movie->rate() != 0);
    QVERIFY(movie->currentTime() < expected);
    render(1);
    moviesTask();
    QVERIFY(movie->isDone());
    QCOMPARE(movie->rate(), 0);
    QCOMPARE(movie->currentTime(), expected);
    QCOMPARE(AudioEngine::stats().underruns, quint64(0));
}

void TestSoundFormats::outputEqualsDecodedSamples_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // Compared with the samples written (lossless formats) or with the ffmpeg tool's decode.
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("streamed");

    const QVector<OutputRow> rows = outputRows();
    for (bool streamed : {false, true}) {
        for (const OutputRow& row : rows) {
            QTest::addRow("%s, %s", row.name, streamed ? "streamed" : "in memory")
                << QString::fromLatin1(row.tool) << row.args << QString::fromLatin1(row.suffix) << row.rate << row.channels
                << row.lossless << row.tolerance << streamed;
        }
    }
}

void TestSoundFormats::outputEqualsDecodedSamples()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, suffix);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, lossless);
    QFETCH(double, tolerance);
    QFETCH(bool, streamed);

    QString error;
    const QString path = makeFixture(m_fixtures, Recipe{tool, args, suffix}, rate, channels, kFrames, &error);
    VELLISCA_VERIFY_ENCODED(!path.isEmpty(), error);

    QCOMPARE(AudioEngine::useOfflineOutput(kEngineRate, limitsFor(streamed)), status::kOK);
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    const qint64 length = engineFrames(movie->duration(), rate);

    QVector<float> expected;
    if (lossless) {
        const QVector<float> written = sine16(kFrames, channels, rate);
        for (qint64 i = 0; i < kFrames; ++i) {
            expected.append(written[qsizetype(i * channels)]);
            expected.append(written[qsizetype(i * channels + channels - 1)]);
        }
    } else {
        static QHash<QString, QVector<float>> decoded;
        if (!decoded.contains(path)) {
            QVERIFY2(decodeWithFfmpeg(path, &expected, rate == kEngineRate ? 0 : kEngineRate, &error), qPrintable(error));
            decoded.insert(path, expected);
        }
        expected = decoded.value(path);
        // The ffmpeg tool may end a block early or late for Ogg Vorbis (its cut at the end
        // misses); the frames it has must be ours.
        QVERIFY(expected.size() >= (length - 2048) * 2);
        expected.resize(std::min(expected.size(), qsizetype(length * 2)));
    }

    movie->setVolume(256);
    movie->start();
    QVector<float> played;
    renderUntilDone(*movie, length + 4096, 1000, &played);
    QVERIFY(movie->isDone());
    QVERIFY(played.size() >= length * 2);
    // After the last frame: silence.
    for (qsizetype i = qsizetype(length * 2); i < played.size(); ++i)
        QCOMPARE(played[i], 0.0f);
    played.resize(expected.size());
    const double difference = maxDifference(played, expected);
    if (difference > tolerance)
        keepActual(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), played, kEngineRate);
    QVERIFY2(difference >= 0.0 && difference <= tolerance, qPrintable(QStringLiteral("largest difference %1").arg(difference)));
}

void TestSoundFormats::channelsAreMixedDown_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("loud");  // the one channel that carries the signal
    QTest::addColumn<int>("side");  // -1: left only, 1: right only, 0: both equally
    QTest::newRow("mono") << 1 << 0 << 0;
    QTest::newRow("5.1, front left") << 6 << 0 << -1;
    QTest::newRow("5.1, front right") << 6 << 1 << 1;
    QTest::newRow("5.1, centre") << 6 << 2 << 0;
    QTest::newRow("5.1, back left") << 6 << 4 << -1;
    // Four channels without a channel mask are FFmpeg's 4.0: the fourth is back centre.
    QTest::newRow("4.0, back centre") << 4 << 3 << 0;
    QTest::newRow("12 channels, no standard layout") << 12 << 7 << 0;
}

void TestSoundFormats::channelsAreMixedDown()
{
    QFETCH(int, channels);
    QFETCH(int, loud);
    QFETCH(int, side);
    QTemporaryDir dir;
    const qint64 frames = 4800;
    QVector<float> samples(qsizetype(frames * channels), 0.0f);
    for (qint64 i = 0; i < frames; ++i)
        samples[qsizetype(i * channels + loud)] = 0.5f;
    const QString path = dir.filePath(QStringLiteral("channels.wav"));
    QVERIFY(writeWav16(path, kEngineRate, channels, samples));
    QCOMPARE(AudioEngine::useOfflineOutput(kEngineRate, unlimited()), status::kOK);
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    QCOMPARE(movie->duration(), frames);
    movie->start();
    QVector<float> out(qsizetype(frames * 2));
    QCOMPARE(AudioEngine::renderOffline(out.data(), frames), status::kOK);
    const float left = out[200];
    const float right = out[201];
    QVERIFY2(left <= 0.5f && right <= 0.5f, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    if (side < 0) {
        QVERIFY(left > 0.1f);
        QCOMPARE(right, 0.0f);
    } else if (side > 0) {
        QCOMPARE(left, 0.0f);
        QVERIFY(right > 0.1f);
    } else {
        QVERIFY(left > 0.01f);
        QCOMPARE(left, right);
    }
    // Mono at full level on both sides.
    if (channels == 1)
        QCOMPARE(left, 0.5f);
}

QTEST_GUILESS_MAIN(TestSoundFormats)
#include "tst_soundformats.moc"
