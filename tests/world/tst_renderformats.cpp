// vellisca-render's formats and progress: FLAC beside WAV from the same seed, one progress
// line per percent, and a render stopped by a signal leaves no file.

#include "WorldTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Result of one run of the render tool. exitCode keeps its -1 after a timeout and is set to -1
// after a crash, so a comparison with 0 or 2 fails in both cases.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run render(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELLISCA_RENDER), arguments);
    Run run;
    // False here means either that 60 s have passed or that the tool could not be started. The
    // second wait lets the killed child end before the QProcess is destroyed, and the Run goes
    // back with -1 and empty output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // exitCode() has a meaning only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A missing or unreadable file gives an empty array, the same as an empty file. The refused rows
// of formatFromTheOptionOrTheName rely on it.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The tests drive the tool as a separate process and judge it by exit code, output and files. The
// package is built once in initTestCase and only read afterwards. Most tests go through render(),
// which blocks until the tool ends; the signal test needs its own QProcess to act in the middle of
// a run.
class TestRenderFormats final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void flacFromTheSameSeedIsTheSameFile();
    void formatFromTheOptionOrTheName_data();
    void formatFromTheOptionOrTheName();
    void progressLines();
    void stoppedBySignalLeavesNoFile_data();
    void stoppedBySignalLeavesNoFile();

private:
    QTemporaryDir m_dir;
    QString m_package;
};

// Qt Test runs this once before the other tests, and a failure here keeps them from running. The
// two sounds must exist before the package is built from their paths.
void TestRenderFormats::initTestCase()
{
    const QString loop = m_dir.filePath(QStringLiteral("tone.wav"));
    const QString env = m_dir.filePath(QStringLiteral("noise.wav"));
    QVERIFY(worldtest::writeToneWav(loop, 44100, 44100 * 2, 220.0, 0.5));
    QVERIFY(worldtest::writeNoiseWav(env, 44100, 22050, 3, 0.3));
    m_package = m_dir.filePath(QStringLiteral("Small.vellisca"));
    QVERIFY(worldtest::writeSimplePackage(m_package, loop, env));
}

void TestRenderFormats::flacFromTheSameSeedIsTheSameFile()
{
    const QString a = m_dir.filePath(QStringLiteral("a.flac"));
    const QString b = m_dir.filePath(QStringLiteral("b.flac"));
    const QString other = m_dir.filePath(QStringLiteral("c.flac"));
    // 50 s is longer than the longest gap of 40 s between environment sounds, which leaves room
    // for the seed to show in the output.
    QCOMPARE(render({m_package, QStringLiteral("-o"), a, QStringLiteral("--duration"), QStringLiteral("50"),
                     QStringLiteral("--seed"), QStringLiteral("7")}).exitCode, 0);
    QCOMPARE(render({m_package, QStringLiteral("-o"), b, QStringLiteral("--duration"), QStringLiteral("50"),
                     QStringLiteral("--seed"), QStringLiteral("7")}).exitCode, 0);
    QCOMPARE(render({m_package, QStringLiteral("-o"), other, QStringLiteral("--duration"), QStringLiteral("50"),
                     QStringLiteral("--seed"), QStringLiteral("8")}).exitCode, 0);
    // contents() is empty for a missing file, so two missing files would compare equal. The magic
    // bytes of the first file rule that out.
    QVERIFY(contents(a).startsWith("fLaC"));
    QVERIFY(contents(a) == contents(b));
    // Another seed, other times for the environment sounds (20 to 40 s apart): another file.
    QVERIFY(contents(a) != contents(other));
}

// The rows fix the order of choice: --format wins over the name, the suffix counts in either case,
// and an unknown suffix means WAV. Exit code 2 goes with an empty magic, since no output is
// expected.
void TestRenderFormats::formatFromTheOptionOrTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("by name: .flac") << "x.flac" << QStringList() << 0 << QByteArray("fLaC");
    QTest::newRow("by name: .FLAC") << "x.FLAC" << QStringList() << 0 << QByteArray("fLaC");
    QTest::newRow("by name: .wav") << "x.wav" << QStringList() << 0 << QByteArray("RIFF");
    QTest::newRow("by name: other") << "x.snd" << QStringList() << 0 << QByteArray("RIFF");
    QTest::newRow("--format flac") << "x.snd" << QStringList{"--format", "flac"} << 0 << QByteArray("fLaC");
    QTest::newRow("--format wav over .flac") << "x.flac" << QStringList{"--format", "wav"} << 0 << QByteArray("RIFF");
    QTest::newRow("--format mp3") << "x.mp3" << QStringList{"--format", "mp3"} << 2 << QByteArray();
    QTest::newRow("FLAC above its rate") << "x.flac" << QStringList{"--rate", "700000"} << 2 << QByteArray();
    // The rate just refused for FLAC passes here, so the limit belongs to the format and not to
    // --rate. 0.01 s is 7000 frames, which keeps the file small.
    QTest::newRow("WAV at that rate") << "x.wav" << QStringList{"--rate", "700000", "--duration", "0.01"} << 0
                                      << QByteArray("RIFF");
    // RIFF sizes are 32-bit, which ends a WAV near 4.29 GB. At 48 kHz with two 4-byte floats per
    // frame, 20000 s would need 7.68 GB.
    QTest::newRow("WAV longer than its sizes can say") << "x.wav" << QStringList{"--duration", "20000"} << 2
                                                       << QByteArray();
}

void TestRenderFormats::formatFromTheOptionOrTheName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, magic);
    // A new directory for each row, because names repeat: an x.flac left by one row could
    // otherwise pass for the output of a row that must write none.
    QTemporaryDir out;
    QStringList arguments{m_package, QStringLiteral("-o"), out.filePath(name)};
    // Rows that bring their own duration are left alone, so the option is never given twice.
    if (!options.contains(QStringLiteral("--duration")))
        arguments << QStringLiteral("--duration") << QStringLiteral("1");
    const Run run = render(arguments + options);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QCOMPARE(contents(out.filePath(name)).left(4), magic);
    if (exitCode == 2)
        QVERIFY2(run.err.contains("see --help"), run.err.constData());
}

void TestRenderFormats::progressLines()
{
    const QString out = m_dir.filePath(QStringLiteral("progress.wav"));
    const Run run = render({m_package, QStringLiteral("-o"), out, QStringLiteral("--duration"), QStringLiteral("7"),
                            QStringLiteral("--progress")});
    QCOMPARE(run.exitCode, 0);
    QStringList expected;
    for (int percent = 1; percent <= 100; ++percent)
        expected << QStringLiteral("%1%").arg(percent);
    // SkipEmptyParts drops the empty piece after the last newline. The comparison then wants
    // exactly 100 lines in order, starting at 1%, with none skipped or repeated.
    QCOMPARE(QString::fromLatin1(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    // Without the option, nothing on standard output.
    QCOMPARE(render({m_package, QStringLiteral("-o"), out, QStringLiteral("--duration"), QStringLiteral("1")}).out,
             QByteArray());
}

void TestRenderFormats::stoppedBySignalLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("seconds");
    // By the same sum 10000 s is 3.84 GB, which a WAV can still hold, so the render starts instead
    // of being refused and is long enough for the signal to arrive in time.
    QTest::newRow("WAV, SIGTERM") << "long.wav" << int(SIGTERM) << "10000";
    // FLAC has no 4 GB limit: longer than a WAV can hold at 48 kHz.
    QTest::newRow("FLAC, SIGTERM") << "long.flac" << int(SIGTERM) << "20000";
    QTest::newRow("FLAC, SIGINT") << "long.flac" << int(SIGINT) << "20000";
}

void TestRenderFormats::stoppedBySignalLeavesNoFile()
{
    QFETCH(QString, name);
    QFETCH(int, signal);
    QFETCH(QString, seconds);
    QTemporaryDir out;
    QProcess process;
    process.start(QStringLiteral(VELLISCA_RENDER), {m_package, QStringLiteral("-o"), out.filePath(name),
                                                    QStringLiteral("--duration"), seconds,
                                                    QStringLiteral("--progress")});
    QVERIFY(process.waitForStarted());
    // Under way: the first percent is out.
    QTRY_VERIFY_WITH_TIMEOUT((process.waitForReadyRead(100), process.bytesAvailable() > 0 ||
                                                                   process.state() != QProcess::Running),
                             30000);
    // The wait above also ends when the tool has exited, so this tells an early failure from a
    // render under way. It must stand before the kill: processId() is 0 for a process that is
    // gone, and kill() with 0 signals the test's own process group.
    QCOMPARE(process.state(), QProcess::Running);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30000));
    // The tool has to catch the signal and leave by itself. Death by the signal's default action
    // would be reported as CrashExit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(process.readAllStandardError().contains("stopped"));
    // Hidden entries are listed too, so a temporary file with a leading dot would also be found.
    QCOMPARE(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestRenderFormats)
#include "tst_renderformats.moc"
