// Files that are not sounds, or lie about themselves, or change while they play: the open
// fails with a status, or the playing movie ends as done. Never a crash, a hang or a stuck
// engine; and FFmpeg's complaints go to our log, not to the terminal.

#include "AudioTestSupport.h"
#include "TestTools.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QDataStream>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

using namespace audiotest;

namespace {

// The offline engine runs at this rate and nearly every file here is written at it, so a file's
// frame count can be compared directly with duration(), currentTime() and the number of frames
// rendered. The one sound written at another rate, 22050, is there to be refused as a replacement.
constexpr int kRate = 48000;

// The fields of a WAV format chunk, plus the stated size of the data chunk. The defaults describe
// what writeCraftedWav() really writes, 16-bit stereo at 48000, so a test changes only the field
// it wants to be false. dataBytes is never derived from the real frames: left at 0, it states an
// empty file.
struct WavHeader {
    quint16 format = 1;
    quint16 channels = 2;
    quint32 rate = 48000;
    quint16 bits = 16;
    quint32 dataBytes = 0;  // as stated
};

// A WAV whose header says what `header` says, followed by `frames` real frames of a tone.
bool writeCraftedWav(const QString& path, const WavHeader& header, qint64 frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Block align and byte rate follow from the header, so a false field stays consistent with
    // them: 1000 channels of 16 bits give an align of 2000, and 0 channels give 0. The sums are
    // 32-bit and wrap for extreme values.
    const quint16 align = quint16(header.channels * header.bits / 8);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + header.dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << header.format << header.channels << header.rate << quint32(header.rate * align) << align
        << header.bits;
    out.writeRawData("data", 4);
    out << header.dataBytes;
    // The body is 16-bit stereo whatever the header says. The amplitude of 0.4 keeps the scaled
    // samples near 13107 at most, well inside qint16.
    const QVector<float> tone = sine16(frames, 2, kRate, 0.4);
    for (qint64 i = 0; i < frames * 2; ++i)
        out << qint16(std::lround(tone[qsizetype(i)] * 32768.0f));
    return out.status() == QDataStream::Ok;
}

// Replaces any file already at the path, and counts a short write as a failure.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives an empty array when the file can't be opened, so callers that go on to patch the bytes
// first check that a marker was found.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The CRC of an Ogg page (polynomial 0x04c11db7, not reflected), with its CRC field zeroed.
quint32 oggCrc(const QByteArray& page)
{
    // Starts from 0 and has no final inversion, unlike the common zip CRC. Each byte enters at the
    // top: a single byte 0x01 becomes 0x01000000, seven shifts bring it to 0x80000000, and the
    // eighth shifts that bit out and leaves 0x04c11db7.
    quint32 crc = 0;
    for (char c : page) {
        crc ^= quint32(uchar(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Sets the granule position of the last page of an Ogg file, with a correct CRC.
bool setLastGranule(QByteArray* ogg, quint64 granule)
{
    // A page header has 27 fixed bytes: the granule position is at offset 6, the CRC at 22 and the
    // segment count at 26.
    const qsizetype at = ogg->lastIndexOf("OggS");
    if (at < 0 || at + 27 > ogg->size())
        return false;
    qToLittleEndian(granule, ogg->data() + at + 6);
    const int segments = uchar(ogg->at(at + 26));
    // The page is its header, a table with one length byte per segment, and the segments
    // themselves. Two segments of 255 and 10 bytes make 27 + 2 + 265 = 294 bytes.
    qsizetype size = 27 + segments;
    for (int i = 0; i < segments; ++i)
        size += uchar(ogg->at(at + 27 + i));
    // Copied only after the new granule is in place, since the CRC covers it. The CRC field is
    // zeroed in the copy alone; the result then goes into the file's own bytes. With a wrong CRC
    // the page would be dropped as damaged and its granule never looked at.
    QByteArray page = ogg->mid(at, size);
    qToLittleEndian(quint32(0), page.data() + 22);
    qToLittleEndian(oggCrc(page), ogg->data() + at + 22);
    return true;
}

// Sets the total sample count in a FLAC file's stream info.
bool setFlacTotal(QByteArray* flac, quint64 total)
{
    // The stream info must be the first metadata block, type 0; the top bit of the type byte only
    // marks the last block and is masked off.
    if (!flac->startsWith("fLaC") || (uchar(flac->at(4)) & 0x7F) != 0)
        return false;
    uchar* info = reinterpret_cast<uchar*>(flac->data()) + 8;
    // These eight bytes pack the rate (20 bits), channels (3), sample size (5) and total samples
    // (36). Only the low 36 bits are replaced, so the format stays as it was and a larger total
    // can't spill into it.
    quint64 packed = qFromBigEndian<quint64>(info + 10);
    packed = (packed & ~((quint64(1) << 36) - 1)) | (total & ((quint64(1) << 36) - 1));
    qToBigEndian(packed, info + 10);
    return true;
}

// Hands back the movie and the status together, so a test can check that a failure gives no movie
// and also which failure it was.
std::unique_ptr<SoundMovie> movieOf(const QString& path, Status* err)
{
    std::unique_ptr<SoundMovie> movie;
    *err = SoundMovie::createFromPath(path, &movie);
    return movie;
}

}  // namespace

// Qt Test runs each private slot as a test, except init(), which runs before every test and every
// data row, and the slots ending in _data, which supply the rows for the test of the same name.
class TestBadSoundFiles final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void refused_data();
    void refused();
    void unreadableFile();
    void openingTakesTooLong();
    void statedLengthsAreNotBelieved_data();
    void statedLengthsAreNotBelieved();
    void samplesThatAreNotNumbers();
    void fileGoneBeforeItsStreamOpens();
    void fileReplacedBeforeItsStreamOpens();
    void fileTruncatedWhileStreaming();
    void fileDeletedWhileStreamingPlaysOn();
    void ffmpegLogsToOurLog();
};

void TestBadSoundFiles::init()
{
    // Each test starts with a fresh offline engine without limits. Tests that need streaming, a
    // deadline or the limiter call useOfflineOutput() again with their own settings.
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, unlimited()), status::kOK);
    moviesTask();
}

void TestBadSoundFiles::refused_data()
{
    QTest::addColumn<QString>("kind");
    // 0: any failure; 1: a failure, or a movie that plays and ends as done.
    QTest::addColumn<int>("expected");
    // No branch of refused() creates a file for this kind, so the path doesn't exist when it is
    // opened.
    QTest::newRow("missing") << "missing" << int(status::kNotFound);
    QTest::newRow("empty") << "empty" << int(status::kBadSoundFile);
    QTest::newRow("folder") << "folder" << int(status::kBadSoundFile);
    QTest::newRow("named pipe") << "fifo" << int(status::kBadSoundFile);
    QTest::newRow("text") << "text" << int(status::kBadSoundFile);
    QTest::newRow("random bytes") << "random" << int(status::kBadSoundFile);
    QTest::newRow("wav without frames") << "wav-no-frames" << int(status::kBadSoundFile);
    QTest::newRow("wav cut in its header") << "wav-cut-header" << int(status::kBadSoundFile);
    QTest::newRow("wav at 4 GHz") << "wav-4ghz" << int(status::kBadSoundFile);
    QTest::newRow("wav at 0 Hz") << "wav-0hz" << int(status::kBadSoundFile);
    QTest::newRow("wav with 1000 channels") << "wav-1000ch" << int(status::kBadSoundFile);
    QTest::newRow("wav with 0 channels") << "wav-0ch" << int(status::kBadSoundFile);
    QTest::newRow("picture") << "png" << int(status::kBadSoundFile);
    QTest::newRow("video without sound") << "video" << int(status::kBadSoundFile);
    QTest::newRow("mp3 cut after 200 bytes") << "mp3-cut" << int(status::kBadSoundFile);
    // Random bytes hold chance frame headers that decode to noise.
    QTest::newRow("mp3 with a garbage body") << "mp3-garbage" << 1;
    QTest::newRow("flac without frames") << "flac-header-only" << int(status::kBadSoundFile);
    QTest::newRow("flac with corrupt frames") << "flac-corrupt" << int(status::kBadSoundFile);
    QTest::newRow("flac claiming 2^36 samples") << "flac-huge" << int(status::kBadSoundFile);
    QTest::newRow("ogg claiming ten days") << "ogg-huge" << int(status::kBadSoundFile);
    QTest::newRow("m4a with a billion-entry sample table") << "m4a-huge-table" << 0;
    QTest::newRow("m4a without its index") << "m4a-cut" << 0;
    // Containers that name other files or places are not sound containers here.
    QTest::newRow("playlist") << "playlist" << int(status::kBadSoundFile);
    QTest::newRow("concatenation script") << "concat" << int(status::kBadSoundFile);
}

void TestBadSoundFiles::refused()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name has no extension, so nothing but the content can tell the format.
    const QString path = dir.filePath(QStringLiteral("sound"));
    QString error;
    // Only these kinds need the ffmpeg program to make their file; the others are written by hand
    // and run without it.
    const bool needsFfmpeg = kind == QLatin1String("png") || kind == QLatin1String("video") || kind.startsWith(QLatin1String("mp3")) ||
                             kind.startsWith(QLatin1String("flac")) || kind.startsWith(QLatin1String("ogg")) ||
                             kind.startsWith(QLatin1String("m4a"));
    if (needsFfmpeg)
        VELLISCA_REQUIRE_TOOL(!ffmpegPath().isEmpty(), QStringLiteral("ffmpeg"), "ffmpeg");
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    QVERIFY(writeWav16(source, kRate, 2, sine16(24000, 2, kRate, 0.4)));
    // Encodes source.wav. ffmpeg takes the container from the target's extension, which is why the
    // targets below have names of their own and their bytes reach `path` afterwards.
    auto encode = [&](const QStringList& args, const QString& target) {
        return ffmpeg(QStringList{QStringLiteral("-i"), source} + args + QStringList{target}, &error);
    };

    if (kind == QLatin1String("empty")) {
        QVERIFY(writeBytes(path, QByteArray()));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        // Opening a pipe for reading normally blocks until someone opens it for writing, and
        // nobody does here: an open that didn't look at the file's type could hang instead of
        // failing.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("text")) {
        QVERIFY(writeBytes(path, QByteArray("This is not a sound.\n").repeated(100)));
    } else if (kind == QLatin1String("playlist")) {
        QVERIFY(writeBytes(path, QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:9/a.mp3\n"
                                            "#EXT-X-ENDLIST\n")));
    } else if (kind == QLatin1String("concat")) {
        // The script names source.wav, which exists and is a good sound, so the refusal can only
        // come from the script itself and not from a missing target.
        QVERIFY(writeBytes(path, QByteArray("ffconcat version 1.0\nfile '") + QFile::encodeName(source) + "'\n"));
    } else if (kind == QLatin1String("random")) {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run. The arithmetic wraps at 32 bits, and the
        // top byte is taken because the low bits of such a generator repeat after short periods.
        quint32 x = 12345;
        for (char& c : bytes)
            c = char((x = x * 1664525u + 1013904223u) >> 24);
        QVERIFY(writeBytes(path, bytes));
    } else if (kind == QLatin1String("wav-no-frames")) {
        // This kind and the next must be tested before the general "wav-" branch, whose last case
        // would otherwise take them for the file with 0 channels.
        QVERIFY(writeCraftedWav(path, WavHeader{}, 0));
    } else if (kind == QLatin1String("wav-cut-header")) {
        QVERIFY(writeCraftedWav(path, WavHeader{}, 100));
        // 30 bytes are the 12 of the RIFF header, the 8 that begin the format chunk and 10 of its
        // 16: the cut falls in the middle of the byte rate.
        QVERIFY(writeBytes(path, readBytes(path).left(30)));
    } else if (kind.startsWith(QLatin1String("wav-"))) {
        WavHeader header;
        // The right size for the 4800 frames written below, at 4 bytes each, so the rate or
        // channel count is the only lie in the header.
        header.dataBytes = 4 * 4800;
        if (kind == QLatin1String("wav-4ghz"))
            header.rate = 4000000000u;
        else if (kind == QLatin1String("wav-0hz"))
            header.rate = 0;
        else if (kind == QLatin1String("wav-1000ch"))
            header.channels = 1000;
        else
            header.channels = 0;
        QVERIFY(writeCraftedWav(path, header, 4800));
    } else if (kind == QLatin1String("png")) {
        // One still picture, written under a .png name for ffmpeg's sake and then renamed. FFmpeg
        // can read it, but it has no audio stream; the same goes for the video below.
        const QString png = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY2(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("color=red:s=16x16"), QStringLiteral("-frames:v"), QStringLiteral("1"), png},
                        &error),
                 qPrintable(error));
        QVERIFY(QFile::rename(png, path));
    } else if (kind == QLatin1String("video")) {
        const QString video = dir.filePath(QStringLiteral("video.mp4"));
        QVERIFY2(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("testsrc=s=64x64:d=0.2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), video},
                        &error),
                 qPrintable(error));
        QVERIFY(QFile::rename(video, path));
    } else if (kind.startsWith(QLatin1String("mp3"))) {
        const QString mp3 = dir.filePath(QStringLiteral("s.mp3"));
        VELLISCA_VERIFY_ENCODED(encode({QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, mp3), error);
        QByteArray bytes = readBytes(mp3);
        if (kind == QLatin1String("mp3-cut")) {
            bytes = bytes.left(200);
        } else {
            // Keep the tags and the info frame, scramble everything after.
            quint32 x = 99;
            for (qsizetype i = 1200; i < bytes.size(); ++i)
                bytes[i] = char((x = x * 1664525u + 1013904223u) >> 24);
        }
        QVERIFY(writeBytes(path, bytes));
    } else if (kind.startsWith(QLatin1String("flac"))) {
        const QString flac = dir.filePath(QStringLiteral("s.flac"));
        VELLISCA_VERIFY_ENCODED(encode({}, flac), error);
        QByteArray bytes = readBytes(flac);
        if (kind == QLatin1String("flac-header-only")) {
            // The marker (4 bytes), a block header (4) and the stream info (34) make 42: a valid
            // description of a sound with no frame after it.
            bytes = bytes.left(42);
        } else if (kind == QLatin1String("flac-corrupt")) {
            // 0xFF 0xF8 begins a frame of a fixed-block-size stream. Starting 20 bytes later
            // spares the first frame's header, which has at most 16 bytes, so the file is still
            // recognised as FLAC. From there on, any run of 37 bytes holds a changed one, and a
            // XOR with 0x5A always changes the byte.
            const qsizetype firstFrame = bytes.indexOf(QByteArray("\xff\xf8", 2));
            QVERIFY(firstFrame > 0);
            for (qsizetype i = firstFrame + 20; i < bytes.size(); i += 37)
                bytes[i] = char(bytes[i] ^ 0x5A);
        } else {
            // The largest total the 36-bit field can hold, about 16.6 days at 48000, for half a
            // second of real sound.
            QVERIFY(setFlacTotal(&bytes, (quint64(1) << 36) - 1));
        }
        QVERIFY(writeBytes(path, bytes));
    } else if (kind == QLatin1String("ogg-huge")) {
        const QString ogg = dir.filePath(QStringLiteral("s.ogg"));
        VELLISCA_VERIFY_ENCODED(encode({QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, ogg), error);
        QByteArray bytes = readBytes(ogg);
        // A Vorbis granule position counts samples, so the last page's position gives the stream's
        // length. Ten days are 41,472,000,000 samples, too many for 32 bits, hence the widening
        // before the first multiplication.
        QVERIFY(setLastGranule(&bytes, quint64(kRate) * 3600 * 24 * 10));
        QVERIFY(writeBytes(path, bytes));
    } else if (kind.startsWith(QLatin1String("m4a"))) {
        const QString m4a = dir.filePath(QStringLiteral("s.m4a"));
        VELLISCA_VERIFY_ENCODED(encode({QStringLiteral("-c:a"), QStringLiteral("aac")}, m4a), error);
        QByteArray bytes = readBytes(m4a);
        if (kind == QLatin1String("m4a-cut")) {
            // ffmpeg writes the index at the end: without it nothing can be found.
            const qsizetype moov = bytes.indexOf("moov");
            QVERIFY(moov > 4);
            // A box starts with its 4-byte size, just before its name, so the cut removes the
            // whole index and leaves no stray size behind.
            bytes = bytes.left(moov - 4);
        } else {
            const qsizetype stsz = bytes.indexOf("stsz");
            QVERIFY(stsz > 0);
            // After the name come version and flags (4 bytes), the common sample size (4) and then
            // the entry count, at offset 12. At 4 bytes an entry, 0x3FFFFFFF entries would need
            // almost 4 GiB, so the count must not be trusted for an allocation.
            qToBigEndian(quint32(0x3FFFFFFF), bytes.data() + stsz + 12);
        }
        QVERIFY(writeBytes(path, bytes));
    }

    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(path, &err);
    // A garbage mp3 may open or not. If it opens it must still come to an end within ten seconds
    // of output; if not, the branch below asks for a failure status.
    if (expected == 1 && movie != nullptr) {
        movie->start();
        renderUntilDone(*movie, 10 * kRate);
        QVERIFY(movie->isDone());
    } else {
        QVERIFY(movie == nullptr);
        // 0 and 1 are taken by the loose expectations; any other value is a status that must match
        // exactly.
        if (expected > 1 || expected < 0)
            QCOMPARE(int(err), expected);
        else
            QVERIFY(err != status::kOK);
    }
    // The engine is unharmed.
    QVERIFY(writeWav16(source, kRate, 2, sine16(1000, 2, kRate, 0.4)));
    movie = movieOf(source, &err);
    QCOMPARE(err, status::kOK);
    movie->start();
    // The sound ends inside a rendered block, so its 1000 frames count as 1024. An exact count
    // also shows that nothing left over from the refused file holds the engine up.
    QCOMPARE(renderUntilDone(*movie, 10000), qint64(1024));
}

void TestBadSoundFiles::unreadableFile()
{
    // File permissions don't stop root, so the open would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(1000, 2, kRate)));
    // An empty set of permissions takes away the owner's right to read as well. The file is a good
    // WAV, so the refusal must be about access and not about its content.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    Status err = status::kOK;
    QVERIFY(movieOf(path, &err) == nullptr);
    QCOMPARE(err, status::kPermissionDenied);
}

void TestBadSoundFiles::openingTakesTooLong()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(4800, 2, kRate)));
    AudioLimits limits = unlimited();
    limits.openDeadlineSeconds = 0.0;  // every open is past its deadline at once
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limits), status::kOK);
    Status err = status::kOK;
    QVERIFY(movieOf(path, &err) == nullptr);
    QCOMPARE(err, status::kSoundTimeout);
    // The same file opens once the limits are lifted, which shows that the deadline alone caused
    // the failure.
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, unlimited()), status::kOK);
    QVERIFY(movieOf(path, &err) != nullptr);
    QCOMPARE(err, status::kOK);
}

void TestBadSoundFiles::statedLengthsAreNotBelieved_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("frames");  // what the file really holds
    QTest::newRow("wav claiming 2^31 frames") << "wav-huge" << qint64(4800);
    QTest::newRow("wav claiming more than the file") << "wav-more" << qint64(10000);
    QTest::newRow("aiff claiming 2^31 frames") << "aiff-huge" << qint64(4800);
    QTest::newRow("wav cut mid-frame") << "wav-cut-frame" << qint64(4800);
}

void TestBadSoundFiles::statedLengthsAreNotBelieved()
{
    QFETCH(QString, kind);
    QFETCH(qint64, frames);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound"));
    if (kind == QLatin1String("wav-huge")) {
        WavHeader header;
        // 0xFFFFFFF0 bytes would be 1,073,741,820 frames of 4 bytes. The RIFF size, 36 more, wraps
        // to 20, so neither stated size fits the file.
        header.dataBytes = 0xFFFFFFF0u;
        QVERIFY(writeCraftedWav(path, header, frames));
    } else if (kind == QLatin1String("wav-more")) {
        WavHeader header;
        header.dataBytes = 4 * 1000000;
        QVERIFY(writeCraftedWav(path, header, frames));
    } else if (kind == QLatin1String("wav-cut-frame")) {
        WavHeader header;
        header.dataBytes = 4 * 10000;
        // One frame more than expected is written so that the cut below spoils that one: 4801
        // frames less 3 bytes leave 4800 whole frames and a stray byte, which must not count as a
        // frame.
        QVERIFY(writeCraftedWav(path, header, frames + 1));
        QVERIFY(writeBytes(path, readBytes(path).chopped(3)));  // the last frame loses 3 of its 4 bytes
    } else {
        // AIFF: a COMM chunk claiming 2^31 - 1 frames, and the real ones.
        QByteArray aiff;
        QDataStream out(&aiff, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::BigEndian);
        const quint32 dataBytes = quint32(frames * 4);
        out.writeRawData("FORM", 4);
        // The form type (4), the COMM chunk (8 + 18), the head of the SSND chunk (8 + 8) and the
        // samples. All sizes here are true; only the frame count in COMM is not.
        out << quint32(4 + 26 + 16 + dataBytes);
        out.writeRawData("AIFFCOMM", 8);
        out << quint32(18) << quint16(2) << quint32(0x7FFFFFFF) << quint16(16);
        // 48000 as an 80-bit extended float.
        out << quint16(0x400E) << quint64(quint64(48000) << 48);
        out.writeRawData("SSND", 4);
        out << quint32(8 + dataBytes) << quint32(0) << quint32(0);
        const QVector<float> tone = sine16(frames, 2, kRate, 0.4);
        for (float s : tone)
            out << qint16(std::lround(s * 32768.0f));
        QVERIFY(writeBytes(path, aiff));
    }
    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(path, &err);
    QCOMPARE(err, status::kOK);
    // The length must already be the real one when the movie is opened, not corrected once
    // playback runs out of data.
    QCOMPARE(movie->duration(), frames);
    movie->start();
    // Rendering goes in blocks of 100 frames, so the expected count is rounded up to a whole
    // block: (4800 + 99) / 100 * 100 = 4800. All the rows hold multiples of 100, so not even one
    // block too many is accepted.
    QCOMPARE(renderUntilDone(*movie, 100000, 100), (frames + 99) / 100 * 100);
    QVERIFY(movie->isDone());
    QCOMPARE(movie->currentTime(), frames);
}

void TestBadSoundFiles::samplesThatAreNotNumbers()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate), status::kOK);  // with the output's limiter
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("float.wav"));
    QVector<float> samples = sine(4800, 2, kRate, 0.4);
    // The steps of 7 and 11 are odd, so the bad values move between the two interleaved channels
    // and leave good samples around them.
    for (qsizetype i = 0; i < samples.size(); i += 7)
        samples[i] = std::numeric_limits<float>::quiet_NaN();
    // Odd indices, the second channel, get infinity, and even ones, the first, get a huge finite
    // value. Some replace a NaN: index 14 is reached by both loops and ends as -1e38.
    for (qsizetype i = 3; i < samples.size(); i += 11)
        samples[i] = i % 2 ? std::numeric_limits<float>::infinity() : -1e38f;
    QVERIFY(writeWavFloat(path, kRate, 2, samples));
    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(path, &err);
    QCOMPARE(err, status::kOK);
    movie->start();
    // The output comes late by latencyFrames(), so that many more frames are rendered to bring out
    // the sound's last samples too.
    const QVector<float> out = render(4800 + AudioEngine::latencyFrames());
    for (float s : out)
        QVERIFY2(std::isfinite(s) && std::fabs(s) < 1.0f, qPrintable(QString::number(s)));
    moviesTask();
    QVERIFY(movie->isDone());
}

void TestBadSoundFiles::fileGoneBeforeItsStreamOpens()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(72000, 2, kRate, 0.4)));
    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(path, &err);
    QCOMPARE(err, status::kOK);
    movie->start();
    // Removed after the movie was opened but before anything is rendered, so the beginning is in
    // memory while the rest still has to come from the path.
    QVERIFY(QFile::remove(path));
    // The decoded beginning plays, then the movie ends: done, short of its stated length.
    const qint64 rendered = renderUntilDone(*movie, 72000, 256);
    QVERIFY(movie->isDone());
    QCOMPARE(movie->rate(), 0);
    // 2400 frames, 0.05 seconds, are all that was decoded before the file went. The time stays at
    // what was really played and doesn't jump to the stated duration.
    QCOMPARE(movie->currentTime(), qint64(2400));
    QVERIFY(rendered < 72000);
}

void TestBadSoundFiles::fileReplacedBeforeItsStreamOpens()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    const QString other = dir.filePath(QStringLiteral("other.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(72000, 2, kRate, 0.4)));
    // Another rate, channel count and length: a stream that took this file for the first one would
    // play wrong sound.
    QVERIFY(writeWav16(other, 22050, 1, sine16(100000, 1, 22050, 0.4)));
    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(path, &err);
    QCOMPARE(err, status::kOK);
    movie->start();
    // rename() replaces the file in one step, so the path always leads to a valid sound and
    // opening it again succeeds. Only a comparison with what was opened before can tell the
    // difference.
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    renderUntilDone(*movie, 72000, 256);
    QVERIFY(movie->isDone());
    // The same 2400 frames as when the file is gone: not a frame of the replacement is played.
    QCOMPARE(movie->currentTime(), qint64(2400));
}

void TestBadSoundFiles::fileTruncatedWhileStreaming()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    const qint64 frames = 4 * kRate;
    QVERIFY(writeWav16(path, kRate, 2, sine16(frames, 2, kRate, 0.4)));
    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(path, &err);
    QCOMPARE(err, status::kOK);
    movie->start();
    // A fifth of a second is rendered first, so that the stream is open and running when its file
    // shrinks.
    render(kRate / 5);
    // A second of the file is left; the stream has read past it already.
    QVERIFY(::truncate(QFile::encodeName(path).constData(), 44 + kRate * 4) == 0);
    renderUntilDone(*movie, frames, 1024);
    QVERIFY(movie->isDone());
    // Bounds and not an exact frame, since the end depends on how far the stream had read ahead
    // when the file was cut.
    QVERIFY(movie->currentTime() < frames);
    QVERIFY(movie->currentTime() > kRate / 5);
}

void TestBadSoundFiles::fileDeletedWhileStreamingPlaysOn()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    const qint64 frames = 3 * kRate;
    QVERIFY(writeWav16(path, kRate, 2, sine16(frames, 2, kRate, 0.4)));
    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(path, &err);
    QCOMPARE(err, status::kOK);
    movie->start();
    // Unlike in fileGoneBeforeItsStreamOpens(), rendering begins before the file is removed, and
    // so the stream has it open by then. A removed file's data stays until its last descriptor is
    // closed.
    render(1024);
    // The stream holds the file open: the sound plays to its end.
    QVERIFY(QFile::remove(path));
    renderUntilDone(*movie, 2 * frames, 1024);
    QVERIFY(movie->isDone());
    QCOMPARE(movie->currentTime(), frames);
}

namespace {

// A global, because a Qt message handler is a plain function and can't carry a pointer to the
// test.
QStringList gFfmpegMessages;

// Keeps only the messages of FFmpeg's category; others are dropped while it is installed. The
// category is a C string, so it is wrapped to compare its text and not its address.
void collectMessages(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QByteArray(context.category) == "vellisca.audio.ffmpeg")
        gFfmpegMessages.append(message);
}

}  // namespace

void TestBadSoundFiles::ffmpegLogsToOurLog()
{
    VELLISCA_REQUIRE_TOOL(!ffmpegPath().isEmpty(), QStringLiteral("ffmpeg"), "ffmpeg");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    QVERIFY(writeWav16(source, kRate, 2, sine16(24000, 2, kRate, 0.4)));
    const QString flac = dir.filePath(QStringLiteral("s.flac"));
    QString error;
    QVERIFY2(ffmpeg({QStringLiteral("-i"), source, flac}, &error), qPrintable(error));
    QByteArray bytes = readBytes(flac);
    const qsizetype firstFrame = bytes.indexOf(QByteArray("\xff\xf8", 2));
    QVERIFY(firstFrame > 0);
    // The same damage as in the "flac-corrupt" row: the file is recognised as FLAC, and its frames
    // then give the decoder something to complain about.
    for (qsizetype i = firstFrame + 20; i < bytes.size(); i += 37)
        bytes[i] = char(bytes[i] ^ 0x5A);
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.flac"));
    QVERIFY(writeBytes(corrupt, bytes));

    // Nothing reaches the terminal...
    const QString captured = dir.filePath(QStringLiteral("stderr.txt"));
    // Descriptor 2 itself is redirected, since a C library writes to it without passing through
    // Qt's messages. The copy is kept to restore it.
    const int saved = ::dup(2);
    const int capture = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(saved >= 0 && capture >= 0);
    ::dup2(capture, 2);
    ::close(capture);
    // Nothing is checked until descriptor 2 is back: a failing check returns from the function at
    // once and would leave standard error going to the file for the tests that follow.
    Status err = status::kOK;
    std::unique_ptr<SoundMovie> movie = movieOf(corrupt, &err);
    ::dup2(saved, 2);
    ::close(saved);
    QCOMPARE(err, status::kBadSoundFile);
    QCOMPARE(readBytes(captured), QByteArray());

    // ...while our log, when asked for, has FFmpeg's complaints.
    gFfmpegMessages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("vellisca.audio.ffmpeg.debug=true"));
    // Installed only around the second open. As above, the handler and the filter rules are
    // restored before the checks, which may return early.
    const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
    movie = movieOf(corrupt, &err);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(err, status::kBadSoundFile);
    QVERIFY(!gFfmpegMessages.isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBadSoundFiles)
#include "tst_badsoundfiles.moc"
