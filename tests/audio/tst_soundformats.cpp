// Every sound format users have: exact durations, done exactly at the last frame, and rendered
// output equal to the file's decoded samples; in memory and streamed.

#include "AudioTestSupport.h"
#include "TestTools.h"

#include "audio/AudioEngine.h"
#include "audio/SoundDecoder.h"
#include "audio/SoundMovie.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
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
// A lossy sound held whole is kept in 16 bits: each sample up to half a step from its decoded
// float.
constexpr double kHeldLossyStep = 0.5 / 32768.0;

// How a fixture is made from a 16-bit WAV source of `channels` channels at `rate`.
struct Recipe {
    // "ffmpeg", "sox", "file" (one in tests/data), "" (the source itself), or an MP4 made by
    // ffmpeg and then changed: "ffmpeg-itunes" (gapless values in an iTunSMPB tag instead of
    // an edit list, every packet whole in the sample table, as iTunes writes them) or
    // "ffmpeg-edit" (an edit list that ends the sound at 300 ms).
    QString tool;
    QStringList args;  // between input and output; for "file" its name
    QString suffix;
};

// The offsets of the boxes along `path` in an MP4, outermost first; empty when one is missing.
QVector<qint64> mp4BoxPath(const QByteArray& bytes, const QList<QByteArray>& path)
{
    QVector<qint64> found;
    qint64 from = 0;
    qint64 end = bytes.size();
    for (const QByteArray& type : path) {
        qint64 at = from;
        for (;;) {
            if (at + 8 > end)
                return {};
            const qint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
            if (size < 8 || at + size > end)
                return {};
            if (bytes.mid(at + 4, 4) == type)
                break;
            at += size;
        }
        found << at;
        from = at + 8 + (type == "meta" ? 4 : 0);  // meta has a version and flags first
        end = at + qFromBigEndian<quint32>(bytes.constData() + at);
    }
    return found;
}

void putBe32(QByteArray* bytes, qint64 at, quint32 value)
{
    qToBigEndian(value, bytes->data() + at);
}

QByteArray mp4Box(const char* type, const QByteArray& contents)
{
    QByteArray box(8, '\0');
    putBe32(&box, 0, quint32(8 + contents.size()));
    box.replace(4, 4, type);
    return box + contents;
}

// Changes an AAC in M4A written by the ffmpeg tool (its moov last, so no sample moves) as
// `tool` says; `frames` is the length of the sound encoded.
bool reworkMp4(const QString& path, const QString& tool, qint64 frames, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    const QList<QByteArray> trak{"moov", "trak"};
    if (tool == QLatin1String("ffmpeg-edit")) {
        const QVector<qint64> elst = mp4BoxPath(bytes, trak + QList<QByteArray>{"edts", "elst"});
        if (elst.isEmpty()) {
            *error = QStringLiteral("no edit list");
            return false;
        }
        putBe32(&bytes, elst.last() + 16, 300);  // the first edit's length, in the movie's milliseconds
    } else {
        const QVector<qint64> stts = mp4BoxPath(bytes, trak + QList<QByteArray>{"mdia", "minf", "stbl", "stts"});
        const QVector<qint64> ilst = mp4BoxPath(bytes, {"moov", "udta", "meta", "ilst"});
        if (stts.isEmpty() || ilst.isEmpty() || ilst.first() + qFromBigEndian<quint32>(bytes.constData() + ilst.first()) != bytes.size()) {
            *error = QStringLiteral("not the M4A the ffmpeg tool writes");
            return false;
        }
        const quint32 entries = qFromBigEndian<quint32>(bytes.constData() + stts.last() + 12);
        putBe32(&bytes, stts.last() + 16 + qint64(entries - 1) * 8 + 4, 1024);
        const qint64 packets = [&] {
            qint64 sum = 0;
            for (quint32 i = 0; i < entries; ++i)
                sum += qFromBigEndian<quint32>(bytes.constData() + stts.last() + 16 + i * 8);
            return sum;
        }();
        const qint64 priming = 1024;  // the ffmpeg tool's AAC encoder delay
        const QByteArray smpb = QStringLiteral(" 00000000 %1 %2 %3 00000000 00000000")
                                    .arg(priming, 8, 16, QLatin1Char('0'))
                                    .arg(packets * 1024 - priming - frames, 8, 16, QLatin1Char('0'))
                                    .arg(frames, 16, 16, QLatin1Char('0'))
                                    .toUpper()
                                    .toLatin1();
        const QByteArray tag = mp4Box("----", mp4Box("mean", QByteArray(4, '\0') + "com.apple.iTunes") +
                                                  mp4Box("name", QByteArray(4, '\0') + "iTunSMPB") +
                                                  mp4Box("data", QByteArray::fromHex("0000000100000000") + smpb));
        const qint64 ilstEnd = ilst.last() + qFromBigEndian<quint32>(bytes.constData() + ilst.last());
        bytes.insert(ilstEnd, tag);
        for (qint64 box : ilst)
            putBe32(&bytes, box, qFromBigEndian<quint32>(bytes.constData() + box) + quint32(tag.size()));
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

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
    if (recipe.tool == QLatin1String("ffmpeg")) {
        made = ffmpeg(QStringList{QStringLiteral("-i"), source} + recipe.args + QStringList{target}, error);
    } else if (recipe.tool.startsWith(QLatin1String("ffmpeg-"))) {
        QStringList args = recipe.args;
        if (recipe.tool == QLatin1String("ffmpeg-itunes"))
            args << QStringLiteral("-use_editlist") << QStringLiteral("0");
        made = ffmpeg(QStringList{QStringLiteral("-i"), source} + args + QStringList{target}, error) &&
               reworkMp4(target, recipe.tool, frames, error);
    } else {
        made = run(soxPath(), QStringList{source} + recipe.args + QStringList{target}, error);
    }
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
    qint64 cutTo = 0;   // when set, the file states that its sound ends here
    qint64 longBy = 0;  // the duration may exceed the expected one by up to this
};

// An MP3 that states no gapless values plays up to this many frames longer than the sound
// encoded: the padding at its end that is not silent.
constexpr qint64 kUnstatedMp3Padding = 1151;

QVector<DurationRow> durationRows()
{
    const QStringList mp3Cbr{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                             QStringLiteral("128k")};
    const QStringList mp3Vbr{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                             QStringLiteral("4")};
    const QStringList noHeader{QStringLiteral("-write_xing"), QStringLiteral("0")};
    const QStringList aac{QStringLiteral("-c:a"), QStringLiteral("aac")};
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
        {"mp3 cbr without header frame", "ffmpeg", mp3Cbr + noHeader, "mp3", 44100, 2, kFrames, true, 0, kUnstatedMp3Padding},
        {"mp3 vbr", "ffmpeg", mp3Vbr, "mp3", 48000, 2, kFrames, true},
        {"mp3 vbr without header frame", "ffmpeg", mp3Vbr + noHeader, "mp3", 48000, 2, kFrames, true, 0, kUnstatedMp3Padding},
        {"mp3 22.05 kHz mono", "ffmpeg", mp3Vbr, "mp3", 22050, 1, kFrames, true},
        {"mp3 8 kHz mono", "ffmpeg", mp3Cbr.mid(0, 2) + QStringList{QStringLiteral("-b:a"), QStringLiteral("16k")}, "mp3", 8000, 1, kFrames, true},
        // Whether an AAC encoder states the exact length in the edit list depends on its version,
        // so this one is a file kept with the tests (one second, made by ffmpeg 5.1).
        {"aac in m4a", "file", {QStringLiteral("aac-48000-frames.m4a")}, "m4a", 48000, 2, 48000, true},
        {"aac in m4a, 44.1 kHz", "ffmpeg", aac, "m4a", 44100, 2, kFrames, true},
        {"aac in m4a, 48 kHz mono", "ffmpeg", aac, "m4a", 48000, 1, kFrames, true},
        {"aac in m4a, iTunSMPB", "ffmpeg-itunes", aac, "m4a", 44100, 2, kFrames, true},
        {"aac in m4a, cut short by its edit list", "ffmpeg-edit", aac, "m4a", 44100, 2, kFrames, true, 13230},
        {"aac adts", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")}, "aac", 44100, 2, kFrames, false},
        {"alac in m4a", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("alac")}, "m4a", 44100, 2, kFrames, true},
        {"alac in m4a, 48 kHz", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("alac")}, "m4a", 48000, 2, kFrames, true},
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
        // The AAC decoder's frames, its priming left out as FFmpeg leaves it out, to the last one.
        {"aac in m4a", "ffmpeg", {QStringLiteral("-c:a"), QStringLiteral("aac")}, "m4a", 48000, 2, false, 1e-6},
        {"aac in m4a, iTunSMPB", "ffmpeg-itunes", {QStringLiteral("-c:a"), QStringLiteral("aac")}, "m4a", 48000, 2, false, 1e-6},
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
    void unstatedMp3Padding_data();
    void unstatedMp3Padding();
    void mixdownLevels_data();
    void mixdownLevels();
    void loudMixdownIsLimited();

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
    QTest::addColumn<qint64>("longBy");
    QTest::addColumn<bool>("streamed");

    const QVector<DurationRow> rows = durationRows();
    for (bool streamed : {false, true}) {
        for (const DurationRow& row : rows) {
            QTest::addRow("%s, %s", row.name, streamed ? "streamed" : "in memory")
                << QString::fromLatin1(row.tool) << row.args << QString::fromLatin1(row.suffix) << row.rate << row.channels
                << row.frames << (row.cutTo > 0 ? row.cutTo : row.exact ? row.frames : qint64(-1)) << row.longBy
                << streamed;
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
    QFETCH(qint64, longBy);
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
    const qint64 duration = movie->duration();
    if (longBy == 0)
        QCOMPARE(duration, expected);
    else
        QVERIFY2(duration >= expected && duration <= expected + longBy,
                 qPrintable(QStringLiteral("%1 frames, the sound encoded %2").arg(duration).arg(expected)));

    // Done exactly when the last frame has been played: not one frame before.
    const qint64 length = engineFrames(duration, rate);
    movie->start();
    const qint64 rendered = renderUntilDone(*movie, length - 1, 997);
    QCOMPARE(rendered, length - 1);
    QVERIFY(!movie->isDone());
    QVERIFY(movie->rate() != 0);
    QVERIFY(movie->currentTime() < duration);
    render(1);
    moviesTask();
    QVERIFY(movie->isDone());
    QCOMPARE(movie->rate(), 0);
    QCOMPARE(movie->currentTime(), duration);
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
    if (!lossless && !streamed)
        tolerance += kHeldLossyStep;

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
            if (rate == kEngineRate)
                QVERIFY2(decodeWithFfmpeg(path, &expected, 0, &error), qPrintable(error));
            else
                QVERIFY2(decodeResampledWithFfmpeg(path, rate, kEngineRate, &expected, &error), qPrintable(error));
            decoded.insert(path, expected);
        }
        expected = decoded.value(path);
        // The ffmpeg tool may end a block early or late for Ogg Vorbis (its cut at the end
        // misses); the frames it has must be ours.
        QVERIFY(expected.size() >= (length - 2048) * 2);
    }
    // A resampled sound rings on for a few frames after its last.
    const qint64 ring = SoundDecoder::ringFrames(rate, kEngineRate);
    expected.resize(std::min(expected.size(), qsizetype((length + ring) * 2)));

    movie->setVolume(256);
    movie->start();
    QVector<float> played;
    renderUntilDone(*movie, length + 4096, 1000, &played);
    QVERIFY(movie->isDone());
    QVERIFY(played.size() >= length * 2);
    // After the last frame and its ring: silence.
    for (qsizetype i = qsizetype((length + ring) * 2); i < played.size(); ++i)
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

namespace {

// Two tones that are whole periods over `frames`: the sound of a gapless loop.
QVector<float> periodic(qint64 frames, int rate)
{
    QVector<float> out(qsizetype(frames * 2));
    const double cycles[2] = {std::round(440.0 * frames / rate), std::round(660.0 * frames / rate)};
    for (qint64 i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c)
            out[qsizetype(i * 2 + c)] = float(0.5 * std::sin(2.0 * M_PI * cycles[c] * double(i) / double(frames)));
    }
    return out;
}

// Frames below -90 dBFS on both channels at the start (or the end) of `stereo`, up to `most`.
qint64 silentRun(const QVector<float>& stereo, bool atEnd, qint64 most)
{
    const qint64 frames = stereo.size() / 2;
    qint64 run = 0;
    while (run < std::min(frames, most)) {
        const qint64 at = atEnd ? frames - 1 - run : run;
        if (std::fabs(stereo[qsizetype(at * 2)]) >= 3.1622777e-5f || std::fabs(stereo[qsizetype(at * 2 + 1)]) >= 3.1622777e-5f)
            break;
        ++run;
    }
    return run;
}

}  // namespace

void TestSoundFormats::unstatedMp3Padding_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rate");
    // Frames dropped at the start: the usual encoder and decoder delay, or -1 for only the
    // silent ones.
    QTest::addColumn<qint64>("leading");
    QTest::addColumn<bool>("streamed");
    for (bool streamed : {false, true}) {
        const char* how = streamed ? "streamed" : "in memory";
        QTest::addRow("a gapless loop, 48 kHz, %s", how) << QStringLiteral("loop") << 48000 << qint64(1105) << streamed;
        QTest::addRow("a gapless loop, 44.1 kHz, %s", how) << QStringLiteral("loop") << 44100 << qint64(1105) << streamed;
        // Frames cut from a longer MP3 made without the bit reservoir, so that the first one
        // decodes: sound from the decoder's first frames to the last.
        QTest::addRow("starts and ends with sound, %s", how) << QStringLiteral("middle") << 48000 << qint64(-1) << streamed;
        // The first second of a longer MP3: its encoder's delay, and sound up to its last frame.
        QTest::addRow("ends with sound, %s", how) << QStringLiteral("start") << 48000 << qint64(1105) << streamed;
        // With an info frame FFmpeg trims exactly what it states, and nothing else goes: not
        // even the silence the sound itself begins and ends with.
        QTest::addRow("info frame, silence at both ends, %s", how) << QStringLiteral("info") << 44100 << qint64(0) << streamed;
    }
}

// An MP3 without gapless values loses the delay and padding its encoder and decoder add where
// they hold no sound: a loop then joins at most kUnstatedMp3Padding frames late, never early.
// What the movie plays, in memory and streamed, is the decoder's sound after what was dropped.
void TestSoundFormats::unstatedMp3Padding()
{
    QFETCH(QString, kind);
    QFETCH(int, rate);
    QFETCH(qint64, leading);
    QFETCH(bool, streamed);

    const QString dir = m_fixtures.path();
    const QString path = QStringLiteral("%1/unstated-%2-%3.mp3").arg(dir, kind).arg(rate);
    const qint64 frames = rate;  // the loop's length: one second
    QString error;
    if (!QFileInfo::exists(path)) {
        const QString source = QStringLiteral("%1/unstated-%2-%3.wav").arg(dir, kind).arg(rate);
        const QStringList lame{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k")};
        const QStringList noHeader{QStringLiteral("-write_xing"), QStringLiteral("0")};
        if (kind == QLatin1String("loop")) {
            QVERIFY(writeWav16(source, rate, 2, periodic(frames, rate)));
            VELLISCA_VERIFY_ENCODED(ffmpeg(QStringList{QStringLiteral("-i"), source} + lame + noHeader + QStringList{path}, &error), error);
        } else if (kind == QLatin1String("info")) {
            const QVector<float> silence(qsizetype(frames / 10 * 2), 0.0f);
            QVERIFY(writeWav16(source, rate, 2, silence + periodic(frames - frames / 5, rate) + silence));
            VELLISCA_VERIFY_ENCODED(ffmpeg(QStringList{QStringLiteral("-i"), source} + lame + QStringList{path}, &error), error);
        } else {
            const QString whole = source + QStringLiteral(".mp3");
            QVERIFY(writeWav16(source, rate, 2, periodic(3 * frames, rate)));
            QStringList encode = QStringList{QStringLiteral("-i"), source} + lame;
            if (kind == QLatin1String("middle"))
                encode << QStringLiteral("-reservoir") << QStringLiteral("0");
            VELLISCA_VERIFY_ENCODED(ffmpeg(encode + QStringList{whole}, &error), error);
            const QString from = kind == QLatin1String("middle") ? QStringLiteral("1") : QStringLiteral("0");
            QVERIFY2(ffmpeg(QStringList{QStringLiteral("-ss"), from, QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-i"), whole,
                                        QStringLiteral("-c"), QStringLiteral("copy")} +
                                noHeader + QStringList{path},
                            &error),
                     qPrintable(error));
        }
    }

    // What the ffmpeg tool decodes, less what the rule drops.
    QVector<float> decoded;
    QVERIFY2(decodeWithFfmpeg(path, &decoded, 0, &error), qPrintable(error));
    if (leading < 0)
        leading = silentRun(decoded, false, 1105);
    const qint64 trailing = kind == QLatin1String("info") ? 0 : silentRun(decoded, true, 1152);
    const qint64 expected = kind == QLatin1String("info") ? frames : decoded.size() / 2 - leading - trailing;
    if (kind == QLatin1String("middle")) {
        QVERIFY2(leading < 256 && trailing == 0, qPrintable(QStringLiteral("%1 %2").arg(leading).arg(trailing)));
    } else if (kind == QLatin1String("start")) {
        QCOMPARE(trailing, qint64(0));
    }

    QCOMPARE(AudioEngine::useOfflineOutput(kEngineRate, limitsFor(streamed)), status::kOK);
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    QCOMPARE(movie->duration(), expected);
    if (kind == QLatin1String("loop"))
        QVERIFY2(expected >= frames && expected <= frames + kUnstatedMp3Padding, qPrintable(QString::number(expected - frames)));

    const qint64 length = engineFrames(expected, rate);
    const qint64 ring = SoundDecoder::ringFrames(rate, kEngineRate);
    QVector<float> reference;
    if (rate == kEngineRate)
        QVERIFY2(decodeWithFfmpeg(path, &reference, 0, &error), qPrintable(error));
    else
        QVERIFY2(decodeResampledWithFfmpeg(path, rate, kEngineRate, &reference, &error), qPrintable(error));
    // What follows the last frame kept (the trimmed padding, resampled) is its ring.
    reference = reference.mid(qsizetype(engineFrames(leading, rate) * 2), qsizetype((length + ring) * 2));
    QCOMPARE(reference.size(), qsizetype((length + ring) * 2));
    movie->setVolume(256);
    movie->start();
    QVector<float> played;
    renderUntilDone(*movie, length + 4096, 1000, &played);
    QVERIFY(movie->isDone());
    QCOMPARE(played.size() / 2 >= length, true);
    for (qsizetype i = qsizetype((length + ring) * 2); i < played.size(); ++i)
        QCOMPARE(played[i], 0.0f);
    played.resize(reference.size());
    const double difference = maxDifference(played, reference);
    const double tolerance = (rate == kEngineRate ? 1e-6 : 1e-5) + (streamed ? 0.0 : kHeldLossyStep);
    if (difference > tolerance)
        keepActual(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), played, kEngineRate);
    QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("largest difference %1").arg(difference)));
}

namespace {

double rmsDb(const QVector<float>& stereo, int channel)
{
    double sum = 0.0;
    for (qsizetype i = channel; i < stereo.size(); i += 2)
        sum += double(stereo[i]) * stereo[i];
    return 10.0 * std::log10(sum / double(stereo.size() / 2));
}

// A WAV of `layout` (as the ffmpeg tool names layouts) with a tone of its own in every channel.
bool writeLayoutTones(const QString& path, const QString& layout, int channels, double amplitude, QString* error)
{
    QStringList tones;
    for (int c = 0; c < channels; ++c)
        tones << QStringLiteral("%1*sin(2*PI*%2*t)").arg(amplitude).arg(220 + 110 * c);
    return ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("aevalsrc=%1:s=48000:d=0.5:c=%2").arg(tones.join(QLatin1Char('|')), layout),
                   QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path},
                  error);
}

}  // namespace

void TestSoundFormats::mixdownLevels_data()
{
    QTest::addColumn<QString>("layout");  // empty: a WAV without a channel mask
    QTest::addColumn<int>("channels");
    QTest::newRow("mono") << QStringLiteral("mono") << 1;
    QTest::newRow("stereo") << QStringLiteral("stereo") << 2;
    QTest::newRow("3.0") << QStringLiteral("3.0") << 3;
    QTest::newRow("quad") << QStringLiteral("quad") << 4;
    QTest::newRow("5.0") << QStringLiteral("5.0") << 5;
    QTest::newRow("5.1") << QStringLiteral("5.1") << 6;
    QTest::newRow("5.1 (side)") << QStringLiteral("5.1(side)") << 6;
    QTest::newRow("7.1") << QStringLiteral("7.1") << 8;
    QTest::newRow("6 channels without a mask") << QString() << 6;
}

// Every layout plays at the level of the ffmpeg tool's float downmix (its matrix, not scaled
// down to keep the sum within full scale); mono plays at its own level on both sides.
void TestSoundFormats::mixdownLevels()
{
    QFETCH(QString, layout);
    QFETCH(int, channels);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tones.wav"));
    QString error;
    if (layout.isEmpty())
        QVERIFY(writeWav16(path, kEngineRate, channels, sine16(24000, channels, kEngineRate, 0.2)));
    else
        VELLISCA_VERIFY_ENCODED(writeLayoutTones(path, layout, channels, 0.2, &error), error);

    QVector<float> expected;
    QVERIFY2(decodeWithFfmpeg(path, &expected, 0, &error), qPrintable(error));
    if (channels == 1) {
        // The tool spreads mono over both sides at -3 dB; ours plays it at its own level on each.
        for (float& sample : expected)
            sample *= float(M_SQRT2);
    }

    QCOMPARE(AudioEngine::useOfflineOutput(kEngineRate, unlimited()), status::kOK);
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    const qint64 frames = movie->duration();
    QCOMPARE(frames * 2, qint64(expected.size()));
    movie->start();
    const QVector<float> played = render(frames);
    for (int channel = 0; channel < 2; ++channel) {
        const double ours = rmsDb(played, channel);
        const double theirs = rmsDb(expected, channel);
        QVERIFY2(std::fabs(ours - theirs) <= 0.5,
                 qPrintable(QStringLiteral("channel %1: %2 dB, the ffmpeg tool %3 dB").arg(channel).arg(ours).arg(theirs)));
    }
}

// A mixdown louder than full scale goes to the output's peak limiter like any loud mix.
void TestSoundFormats::loudMixdownIsLimited()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loud.wav"));
    QString error;
    VELLISCA_VERIFY_ENCODED(writeLayoutTones(path, QStringLiteral("5.1"), 6, 0.9, &error), error);
    QCOMPARE(AudioEngine::useOfflineOutput(kEngineRate, AudioLimits()), status::kOK);
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();
    const QVector<float> played = render(movie->duration() + AudioEngine::latencyFrames());
    QVERIFY2(peak(played) <= 1.0, qPrintable(QStringLiteral("peak %1").arg(peak(played))));
    // Limited, not scaled down beforehand: the loudest moments still reach the ceiling.
    QVERIFY2(peak(played) > 0.9, qPrintable(QStringLiteral("peak %1").arg(peak(played))));
}

QTEST_GUILESS_MAIN(TestSoundFormats)
#include "tst_soundformats.moc"
