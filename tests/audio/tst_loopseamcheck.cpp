// The loop-seam check on loop sounds made here: which ones click or gap where they loop, and
// what the check says about them.

#include "AudioTestSupport.h"
#include "audio/LoopSeamCheck.h"
#include "audio/LoopSeamChecker.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>

namespace {

// Synthesises mono sounds whose loop point is built to be smooth, clicking or gapped, writes them
// to a temporary directory and compares the loop-seam verdict with what was put in. Table rows
// carry the shape, length and file format together with the expected verdict, so one test body
// serves them all. Further tests feed in MP3s, unreadable paths and an asynchronous checker whose
// results arrive through the event loop. A sound is written as WAV first and goes through ffmpeg
// when another format is wanted.
constexpr int kRate = 44100;
constexpr double kFrequency = 441.0;  // 100 frames a cycle: whole cycles end at a zero crossing
constexpr qint64 kCycle = 100;

enum class Shape { ZeroCrossing, MidCycle, SilentEnd, SilentStart, Noise, BurstInMiddle };

// A mono sound of about `seconds`, shaped as named.
QVector<float> makeSound(Shape shape, double seconds)
{
    // Integer division drops a part cycle: 1.5 s is 66150 frames, so 661 cycles and 66100 frames.
    // The sample after the last would then be the zero the sound starts with.
    const qint64 cycles = qint64(seconds * kRate) / kCycle;
    qint64 frames = cycles * kCycle;
    // A quarter cycle is 25 frames, so the last sample is about 0.499 while the first is 0: that
    // is the step heard when the sound loops.
    if (shape == Shape::MidCycle || shape == Shape::BurstInMiddle)
        frames += kCycle / 4;  // ends on a crest
    QVector<float> out(static_cast<qsizetype>(frames));
    // The fixed seed gives the same noise on each run. Noise jumps widely between neighbouring
    // samples all along, so the jump at its join is nothing unusual and must not count as a click.
    QRandomGenerator noise(7);
    for (qint64 i = 0; i < frames; ++i) {
        out[qsizetype(i)] = shape == Shape::Noise
                                ? float(noise.bounded(1.0) - 0.5)
                                : float(0.5 * std::sin(2.0 * M_PI * kFrequency * double(i) / kRate));
    }
    // These steps are 1.9 high against about 0.5 at the join. Counted in the largest step, they
    // would keep the join from standing out.
    if (shape == Shape::BurstInMiddle) {
        // Full-scale steps far from both ends, where the check must not look.
        for (qint64 i = frames / 2; i < frames / 2 + 200; ++i)
            out[qsizetype(i)] = (i % 2 == 0) ? 0.95f : -0.95f;
    }
    // 44100 * 50 / 1000 is 2205 frames, the 0.050 s that the silence columns expect.
    const QVector<float> silence(qsizetype(kRate * 50 / 1000), 0.0f);
    if (shape == Shape::SilentEnd)
        out += silence;
    if (shape == Shape::SilentStart)
        out = silence + out;
    return out;
}

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once a
// row. The directory is shared by all tests, so the names of the sounds have to differ between
// them.
class TestLoopSeamCheck final : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void mp3Delay_data();
    void mp3Delay();
    void unreadableFiles();
    void checkerDeliversOnItsThread();

private:
    QString writeSound(const QString& name, Shape shape, double seconds, const QString& format);
    QTemporaryDir m_dir;
};

// Returns the path of the finished file, or an empty string if writing or encoding failed. For a
// format other than WAV the intermediate WAV stays beside the result.
QString TestLoopSeamCheck::writeSound(const QString& name, Shape shape, double seconds, const QString& format)
{
    const QString wav = m_dir.filePath(name + QStringLiteral(".wav"));
    if (!audiotest::writeWav16(wav, kRate, 1, makeSound(shape, seconds)))
        return {};
    if (format == QLatin1String("wav"))
        return wav;
    const QString other = m_dir.filePath(name + QLatin1Char('.') + format);
    QString error;
    if (!audiotest::ffmpeg({QStringLiteral("-i"), wav, other}, &error))
        return {};
    return other;
}

void TestLoopSeamCheck::verdicts_data()
{
    // Rows are filled by position, so the order of these columns must match the order of the
    // values streamed in below, while QFETCH looks them up by name.
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("clicks");
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<double>("silenceAtStart");
    QTest::addColumn<double>("silenceAtEnd");

    struct Sound {
        const char* name;
        Shape shape;
        bool clicks;
        bool gaps;
        double silenceAtStart;
        double silenceAtEnd;
    };
    const Sound sounds[] = {
        {"sine cut at a zero crossing", Shape::ZeroCrossing, false, false, 0.0, 0.0},
        {"sine cut mid-cycle", Shape::MidCycle, true, false, 0.0, 0.0},
        {"50 ms of silence at its end", Shape::SilentEnd, false, true, 0.0, 0.050},
        {"50 ms of silence at its start", Shape::SilentStart, false, true, 0.050, 0.0},
        {"noise", Shape::Noise, false, false, 0.0, 0.0},
    };
    // Short sounds are read whole; long ones at their ends only, by seeking (WAV by position,
    // FLAC by its frame headers).
    const struct {
        const char* name;
        double seconds;
        const char* format;
    } files[] = {{"1.5 s WAV", 1.5, "wav"}, {"6 s WAV", 6.0, "wav"}, {"6 s FLAC", 6.0, "flac"}};
    // Five sounds in three kinds of file make fifteen rows. The row's name later becomes the
    // file's name, so it has to stay unique.
    for (const auto& file : files) {
        for (const Sound& sound : sounds) {
            QTest::addRow("%s, %s", sound.name, file.name)
                << int(sound.shape) << file.seconds << QString::fromLatin1(file.format) << sound.clicks << sound.gaps
                << sound.silenceAtStart << sound.silenceAtEnd;
        }
    }
    QTest::newRow("sine cut mid-cycle with a burst in its middle, 60 s FLAC")
        << int(Shape::BurstInMiddle) << 60.0 << QStringLiteral("flac") << true << false << 0.0 << 0.0;
}

void TestLoopSeamCheck::verdicts()
{
    QFETCH(int, shape);
    QFETCH(double, seconds);
    QFETCH(QString, format);
    QFETCH(bool, clicks);
    QFETCH(bool, gaps);
    QFETCH(double, silenceAtStart);
    QFETCH(double, silenceAtEnd);
    const QString path = writeSound(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
                                    Shape(shape), seconds, format);
    QVERIFY2(!path.isEmpty(), "the sound could not be made");

    const LoopSeam seam = loopseam::check(QFile::encodeName(path));
    QCOMPARE(seam.status, status::kOK);
    QVERIFY2(seam.clicks == clicks, qPrintable(seam.reason));
    QVERIFY2(seam.gaps == gaps, qPrintable(seam.reason));
    // A sound that could be read warns for a click or a gap and nothing else; one that could not
    // be read warns as well, as unreadableFiles() checks.
    QCOMPARE(seam.warns(), clicks || gaps);
    // To the millisecond: a sine's own zero crossing is a frame of silence, no more.
    QVERIFY2(std::fabs(seam.silenceAtStart - silenceAtStart) < 0.001, qPrintable(QString::number(seam.silenceAtStart)));
    // The tolerance of 0.001 s is 44 frames, against 2205 frames of added silence.
    QVERIFY2(std::fabs(seam.silenceAtEnd - silenceAtEnd) < 0.001, qPrintable(QString::number(seam.silenceAtEnd)));
    if (gaps)
        QVERIFY2(seam.reason.contains(QStringLiteral("50 ms")), qPrintable(seam.reason));
    if (clicks) {
        QVERIFY2(seam.reason.contains(QStringLiteral("click")), qPrintable(seam.reason));
        // A crest against a 441 Hz sine's steepest step: about 1 / (2 pi 441 / 44100) = 16 times.
        QVERIFY2(seam.joinStep > 10.0 * seam.largestStep, qPrintable(seam.reason));
    }
    if (!clicks && !gaps)
        QCOMPARE(seam.reason, QStringLiteral("Its end joins its start smoothly."));
}

void TestLoopSeamCheck::mp3Delay_data()
{
    QTest::addColumn<bool>("infoFrame");
    QTest::newRow("with an info frame") << true;
    QTest::newRow("without one") << false;
}

// An MP3's encoder and decoder delay is no part of the join the movie plays, whether the file
// states it or not: the check measures what plays.
void TestLoopSeamCheck::mp3Delay()
{
    QFETCH(bool, infoFrame);
    const QString wav = writeSound(QStringLiteral("delay"), Shape::ZeroCrossing, 1.5, QStringLiteral("wav"));
    QVERIFY(!wav.isEmpty());
    // The flag becomes 1 or 0 in the name, so the two rows encode to separate files.
    const QString mp3 = m_dir.filePath(QStringLiteral("delay-%1.mp3").arg(infoFrame));
    QStringList args{QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("libmp3lame")};
    // This makes ffmpeg's MP3 muxer leave out the Xing/Info header, the place where the delay
    // would be stated.
    if (!infoFrame)
        args << QStringLiteral("-write_xing") << QStringLiteral("0");
    QString error;
    VELLISCA_VERIFY_ENCODED(audiotest::ffmpeg(args + QStringList{mp3}, &error), error);
    const LoopSeam seam = loopseam::check(QFile::encodeName(mp3));
    QCOMPARE(seam.status, status::kOK);
    // The source starts without padding, so silence here would be codec delay left in: a typical
    // 1105 frames would show as 25 ms.
    QVERIFY2(seam.silenceAtStart < 0.001, qPrintable(seam.reason));
}

void TestLoopSeamCheck::unreadableFiles()
{
    const QString text = m_dir.filePath(QStringLiteral("not-a-sound.wav"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF, but nothing after it");
    file.close();

    // One path exists but holds no sound, the other was never created. Both must warn, and the
    // reason must quote the status number.
    for (const QString& path : {text, m_dir.filePath(QStringLiteral("missing.wav"))}) {
        const LoopSeam seam = loopseam::check(QFile::encodeName(path));
        QVERIFY2(seam.status != status::kOK, qPrintable(path));
        QVERIFY(seam.warns());
        QVERIFY2(seam.reason.contains(QString::number(seam.status)), qPrintable(seam.reason));
    }
}

void TestLoopSeamCheck::checkerDeliversOnItsThread()
{
    const QStringList paths = {writeSound(QStringLiteral("async-smooth"), Shape::ZeroCrossing, 3.0, QStringLiteral("wav")),
                               writeSound(QStringLiteral("async-click"), Shape::MidCycle, 3.0, QStringLiteral("wav")),
                               writeSound(QStringLiteral("async-gap"), Shape::SilentEnd, 3.0, QStringLiteral("wav"))};
    LoopSeamChecker checker;
    QHash<QString, bool> warned;
    // With this object as context, a signal from another thread is queued to the test's thread. A
    // failed QCOMPARE returns from the lambda before the insert, so the wait below would then time
    // out.
    connect(&checker, &LoopSeamChecker::checked, this, [&](const QString& path, const LoopSeam& seam) {
        QCOMPARE(QThread::currentThread(), thread());
        warned.insert(path, seam.warns());
    });
    for (const QString& path : paths)
        checker.check(path);
    // No event loop has run since the checks were asked for, so no queued result can have arrived:
    // all three must still count as pending, even if the work itself is finished.
    QCOMPARE(checker.pending(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(warned.size(), 3, 10000);
    QCOMPARE(checker.pending(), 0);
    QCOMPARE(warned.value(paths[0]), false);
    QCOMPARE(warned.value(paths[1]), true);
    QCOMPARE(warned.value(paths[2]), true);

    // Destroyed with checks queued: nothing is delivered afterwards, nothing crashes.
    auto early = std::make_unique<LoopSeamChecker>();
    QSignalSpy spy(early.get(), &LoopSeamChecker::checked);
    // Eight checks over three files ask for the same path repeatedly: the first two three times,
    // the last twice.
    for (int i = 0; i < 8; ++i)
        early->check(paths[i % 3]);
    early.reset();
    QTest::qWait(50);
}

QTEST_GUILESS_MAIN(TestLoopSeamCheck)
#include "tst_loopseamcheck.moc"
