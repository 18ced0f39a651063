/*
 * Checks whether a file counts as sound or as image, judged by its content first and by its name
 * only where the content says nothing. A table pairs file names with kinds of content; for each
 * row the test creates such a file in a new temporary folder, takes a FileRef to it and compares
 * both answers with the row. Common formats are made in the process with Qt and the WAVE writer,
 * the compressed ones with ffmpeg. A separate test covers refs that name no file or whose file has
 * been replaced.
 */
#include "platform/ContentType.h"

#include "TestTools.h"
#include "audio/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>

namespace {

// A mono 16-bit PCM WAVE file of a short tone.
bool writeWave(const QString& path)
{
    // 400 samples at 8000 Hz are 50 ms, or 22 periods of the 440 Hz tone. The peak of 8000 stays
    // well within the 16-bit range.
    constexpr int rate = 8000;
    QVector<qint16> samples(400);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    return WavWriter::writeFile(path, rate, 1, samples.constData(), samples.size()) == status::kOK;
}

// True only if every byte was accepted. Empty content works too: zero bytes written equal a size
// of zero, and the open alone creates the file.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Encodes a short tone with ffmpeg into `path` in the given container and codec.
bool encodeWithFfmpeg(const QString& path, const QString& format, const QString& codec, QString* error)
{
    // A missing ffmpeg is reported through `error` like a failed run, so the caller handles both
    // in one place.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("ffmpeg is not installed");
        return false;
    }
    QProcess process;
    // The container is named with -f because the target is called .dat, from which ffmpeg could
    // not tell it. The input is a generated sine, so no sample file is needed.
    process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                           QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=48000:duration=0.3"), QStringLiteral("-c:a"),
                           codec, QStringLiteral("-f"), format, path});
    // Covers a timeout or failed start, a crash and an error exit. The kill matters for the
    // timeout; on a process that has already ended it does nothing.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        *error = QStringLiteral("ffmpeg could not write %1/%2: %3")
                     .arg(format, codec, QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

}  // namespace

class TestContentType final : public QObject {
    Q_OBJECT

private slots:
    void conformance_data();
    void conformance();
    void invalidRef();
};

// The name is only the file name, while the kind selects what conformance() writes into it. The
// two flags are the expected answers for sound and for image.
void TestContentType::conformance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("image");

    // The same WAVE content under four names, one of them an image's and one without extension:
    // the answer must not change. The text and picture rows try the reverse, content that is no
    // sound under a sound's name.
    QTest::newRow("wave named .wav") << "tone.wav" << "wave" << true << false;
    QTest::newRow("wave named .txt") << "tone.txt" << "wave" << true << false;
    QTest::newRow("wave named .png") << "tone.png" << "wave" << true << false;
    QTest::newRow("wave without extension") << "tone" << "wave" << true << false;
    QTest::newRow("text named .wav") << "notes.wav" << "text" << false << false;
    QTest::newRow("text named .mp3") << "notes.mp3" << "text" << false << false;
    QTest::newRow("text named .png") << "notes.png" << "text" << false << false;
    QTest::newRow("text named .txt") << "notes.txt" << "text" << false << false;
    QTest::newRow("png named .png") << "picture.png" << "png" << false << true;
    QTest::newRow("png named .wav") << "picture.wav" << "png" << false << true;
    QTest::newRow("png without extension") << "picture" << "png" << false << true;
    QTest::newRow("jpeg named .txt") << "photo.txt" << "jpeg" << false << true;
    // Unlike unsigned bytes, an empty file does not fall back on its name: .wav does not make it a
    // sound.
    QTest::newRow("empty file named .wav") << "empty.wav" << "empty" << false << false;
    // Bytes without any signature say nothing; then the name decides.
    QTest::newRow("unsigned bytes named .wav") << "data.wav" << "noise" << true << false;
    QTest::newRow("unsigned bytes named .jpg") << "data.jpg" << "noise" << false << true;
    QTest::newRow("unsigned bytes named .bin") << "data.bin" << "noise" << false << false;
    // Motion JPEG is a video type whose ancestor is image/jpeg.
    QTest::newRow("unsigned bytes named .mjpg") << "data.mjpg" << "noise" << false << true;
    QTest::newRow("folder named .wav") << "folder.wav" << "folder" << false << false;
    // Opening a FIFO to read blocks until someone writes to it, and here nobody does. The answer
    // has to come without that, or the test would hang.
    QTest::newRow("fifo named .wav") << "pipe.wav" << "fifo" << false << false;
    // From here on the name .dat gives no hint, so the sound must be recognised from the content
    // alone.
    QTest::newRow("flac named .dat") << "tone.dat" << "flac" << true << false;
    QTest::newRow("ogg vorbis named .dat") << "tone.dat" << "vorbis" << true << false;
    QTest::newRow("ogg opus named .dat") << "tone.dat" << "opus" << true << false;
    QTest::newRow("mp3 named .dat") << "tone.dat" << "mp3" << true << false;
    QTest::newRow("aiff named .dat") << "tone.dat" << "aiff" << true << false;
    QTest::newRow("m4a named .dat") << "tone.dat" << "m4a" << true << false;
    // 3GPP is a video type with an audio/* alias.
    QTest::newRow("3gp sound named .dat") << "tone.dat" << "3gp" << true << false;
}

void TestContentType::conformance()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, audio);
    QFETCH(bool, image);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(name);
    QString error;
    if (kind == QLatin1String("wave")) {
        QVERIFY(writeWave(path));
    } else if (kind == QLatin1String("text")) {
        QVERIFY(writeFile(path, "Rain on the roof, wind in the pines.\nA second line of plain words.\n"));
    } else if (kind == QLatin1String("png") || kind == QLatin1String("jpeg")) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The format is passed explicitly, because QImage would otherwise take it from the
        // extension, which in some rows is wrong or absent.
        QVERIFY2(picture.save(path, kind == QLatin1String("png") ? "PNG" : "JPEG"), "no image writer");
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(path, QByteArray()));
    } else if (kind == QLatin1String("noise")) {
        // The values start 11, 48, 85. As 37 is odd, every 256 steps run through all 256 byte
        // values once, so the 4096 bytes hold each of them 16 times.
        QByteArray noise;
        for (int i = 0; i < 4096; ++i)  // control bytes among them, so it is not text either
            noise += char((i * 37 + 11) & 0xFF);
        QVERIFY(writeFile(path, noise));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(tmp.path()).mkdir(name));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        // Maps the kind to ffmpeg's container and codec. The two are separate because Vorbis and
        // Opus share the Ogg container, while m4a and 3gp share the AAC codec.
        static const QHash<QString, QPair<QString, QString>> encodings = {
            {QStringLiteral("flac"), {QStringLiteral("flac"), QStringLiteral("flac")}},
            {QStringLiteral("vorbis"), {QStringLiteral("ogg"), QStringLiteral("libvorbis")}},
            {QStringLiteral("opus"), {QStringLiteral("ogg"), QStringLiteral("libopus")}},
            {QStringLiteral("mp3"), {QStringLiteral("mp3"), QStringLiteral("libmp3lame")}},
            {QStringLiteral("aiff"), {QStringLiteral("aiff"), QStringLiteral("pcm_s16be")}},
            {QStringLiteral("m4a"), {QStringLiteral("ipod"), QStringLiteral("aac")}},
            {QStringLiteral("3gp"), {QStringLiteral("3gp"), QStringLiteral("aac")}},
        };
        // Looking up an unknown key in a const QHash gives an empty pair; a mistyped kind is
        // caught here instead of being passed to ffmpeg.
        QVERIFY(encodings.contains(kind));
        VELLISCA_REQUIRE_TOOL(encodeWithFfmpeg(path, encodings[kind].first, encodings[kind].second, &error), error,
                              "ffmpeg");
    }

    FileRef ref;
    // The ref is taken after the file has been made, and this must succeed for the folder and the
    // FIFO too.
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    QCOMPARE(conformsToAudio(ref), audio);
    QCOMPARE(conformsToImage(ref), image);
}

void TestContentType::invalidRef()
{
    QVERIFY(!conformsToAudio(FileRef()));
    QVERIFY(!conformsToImage(FileRef()));

    // A ref whose file has since been replaced names nothing, whatever now stands there.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeFile(path, "plain text, not a sound\n"));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    // The new file is written beside the old one and renamed into place, and the old one stays on
    // disk as .old. They are thus two different files, which overwriting the content would not
    // give.
    QVERIFY(writeWave(path + QStringLiteral(".new")));
    QVERIFY(QFile::rename(path, path + QStringLiteral(".old")));
    QVERIFY(QFile::rename(path + QStringLiteral(".new"), path));
    QVERIFY(!conformsToAudio(ref));
    FileRef fresh;
    // A ref taken now, to the same path, is a sound. The refusal above therefore comes from the
    // old ref and not from the file that stands there.
    QCOMPARE(FileRef::fromPath(path, &fresh), status::kOK);
    QVERIFY(conformsToAudio(fresh));
}

QTEST_GUILESS_MAIN(TestContentType)
#include "tst_contenttype.moc"
