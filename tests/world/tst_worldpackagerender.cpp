// vellisca-render: a world package rendered to a WAV file in virtual time.

#include "WorldSavingTestSupport.h"
#include "WorldTestSupport.h"
#include "TestTools.h"

#include "audio/AudioEngine.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the vellisca-render program as a child process and judges it from outside: by its exit
// code, by what it prints, and by the WAV file and the line-by-line JSON event log it leaves. One
// world package is built through World before the first test and shared by the tests that need an
// ordinary one; the others write their own into a scratch folder that is renewed before each test
// function and data row. The strictest tests read the samples and the log of the same run and
// match them frame by frame. Exit code 2 stands for a refused command line, 1 for a package or
// path that cannot be used.
extern char** environ;

using namespace savetest;

namespace {

// The limit for one wait on a child process. A run that overstays is killed and waited for again,
// so render() can take up to twice this long.
constexpr int kWaitMs = 60000;

// What one run left behind. The exit code starts at -1, which no normal exit gives on Unix, so a
// run that hung or crashed cannot match an expected 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The result of readWav(). The format fields may be filled even when the file is rejected later
// on, so valid has to be checked before the rest is used.
struct WavInfo {
    bool valid = false;
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    qint64 frames = 0;
    double peak = 0.0;
};

// Reads the format from its fixed place behind the RIFF header, then walks the chunks to the
// samples. Any early return leaves valid false, so a missing file, a short file and a wrong header
// all look the same to the caller.
WavInfo readWav(const QString& path)
{
    WavInfo info;
    const QByteArray bytes = readFile(path);
    // 44 bytes are the smallest complete header: 12 for RIFF and WAVE, 8 + 16 for the format
    // chunk, 8 for the data chunk's own header. Testing the length first also keeps the fixed
    // offsets below inside the buffer.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ")
        return info;
    const char* p = bytes.constData();
    // The format chunk's body begins at byte 20. The gap between the rate at 24 and the bits at 34
    // holds the byte rate and the block size, which are not checked here.
    info.format = qFromLittleEndian<quint16>(p + 20);
    info.channels = qFromLittleEndian<quint16>(p + 22);
    info.rate = qFromLittleEndian<quint32>(p + 24);
    info.bits = qFromLittleEndian<quint16>(p + 34);
    // The chunks after the format chunk, up to the samples.
    qint64 at = 20 + qint64(qFromLittleEndian<quint32>(p + 16));
    // Each step skips an 8-byte chunk header and the body it announces: with a 16-byte format
    // chunk the walk begins at 36, and a 4-byte chunk there moves it to 48. The position is 64
    // bits wide, so a huge announced size runs past the end and stops the loop instead of wrapping
    // round.
    while (at + 8 <= bytes.size() && bytes.mid(at, 4) != "data")
        at += 8 + qint64(qFromLittleEndian<quint32>(p + at + 4));
    // The walk ran off the end without meeting a data chunk.
    if (at + 8 > bytes.size())
        return info;
    const quint32 dataBytes = qFromLittleEndian<quint32>(p + at + 4);
    const qint64 samples = at + 8;
    // The announced size must reach exactly to the end of the file, so a header not brought up to
    // date after the last samples, or a file cut short, is rejected. Zero channels or bits would
    // make the division below meaningless.
    if (qint64(dataBytes) != bytes.size() - samples || info.channels == 0 || info.bits == 0)
        return info;
    // Stereo at 32 bits takes 2 * 32 / 8 = 8 bytes a frame, so 640000 bytes are 80000 frames.
    info.frames = qint64(dataBytes) / (info.channels * info.bits / 8);
    // Format 3 is IEEE float. For any other format the peak stays 0, and a test that asks for
    // audible sound fails.
    if (info.format == 3 && info.bits == 32) {
        for (qint64 i = samples; i + 4 <= bytes.size(); i += 4) {
            float sample;
            // Copied rather than cast, because the samples may begin at an offset that is not
            // aligned for a float.
            std::memcpy(&sample, p + i, 4);
            info.peak = std::max(info.peak, double(std::fabs(sample)));
        }
    }
    info.valid = true;
    return info;
}

}  // namespace

// Qt Test finds the private slots by name: initTestCase() runs once before everything, init()
// before every test function and every data row, and a slot ending in _data supplies the rows for
// the slot it is named after.
class TestWorldPackageRender final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void help();
    void version();
    void badArguments_data();
    void badArguments();
    void failures_data();
    void failures();
    void rendersTheRequestedLength_data();
    void rendersTheRequestedLength();
    void sameSeedSameFile();
    void eventsDescribeEveryPlay();
    void eventTimesAreTheAudioOnsets();
    void aVeryShortLoopIsAContinuousSound();
    void hostilePackage();
    void manyNamesLoadWithinAMemoryBound_data();
    void manyNamesLoadWithinAMemoryBound();
    void neverTouchesThePreferences();
    void progressOnlyOnATerminal();

private:
    Run render(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // Usable only once init() has made the scratch folder. initTestCase() and the _data slots run
    // before that, so they must not call it.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // Holds the shared package and its source sounds. It lives as long as the test object, while
    // the scratch folder comes and goes.
    QTemporaryDir m_worlds;
    // Path of the shared package. Tests copy from it or render it but must not change it, since
    // later tests count on its volumes and intervals.
    QString m_package;
    // Behind a pointer so that init() can swap in a fresh folder; destroying the old QTemporaryDir
    // deletes its folder and contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Checks that the renderer can be run at all, then builds the shared package: two loops, a group
// of two sounds and one sound on its own. The numbers chosen here are the ones
// eventsDescribeEveryPlay() checks, so the two must be changed together.
void TestWorldPackageRender::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(VELLISCA_RENDER)).isExecutable(), VELLISCA_RENDER);
    QVERIFY(m_worlds.isValid());
    // Set before any World exists, so that adding sounds needs no audio device.
    QCOMPARE(AudioEngine::useOfflineOutput(8000), status::kOK);
    const QString sources = m_worlds.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(sources));
    // The sources have to be on disk before World is given them. Lengths in seconds matter later:
    // they set how many plays fit into a render of a given duration.
    QVERIFY(writeSound(sources + QStringLiteral("/wind.wav"), 2.0, 200));
    QVERIFY(writeSound(sources + QStringLiteral("/sea.wav"), 2.5, 250));
    QVERIFY(writeSound(sources + QStringLiteral("/bird.wav"), 0.3, 900));
    QVERIFY(writeSound(sources + QStringLiteral("/crow.wav"), 0.3, 700));
    QVERIFY(writeSound(sources + QStringLiteral("/drip.wav"), 0.2, 1200));

    World world;
    world.setName(QStringLiteral("Render Me"));
    // A cross-fade of 1 s makes the next loop start 1 s before the current one ends, so a 2 s loop
    // is followed after 1 s and a 2.5 s loop after 1.5 s.
    world.setLoopSoundsCrossFadeDuration(1);
    const quint32 birds = world.addGroup(QStringLiteral("Birds"));
    world.setGroupMinInterval(birds, 1);
    world.setGroupMaxInterval(birds, 2);
    const quint32 wind = world.addLoopSound(aliasOf(sources + QStringLiteral("/wind.wav")));
    const quint32 sea = world.addLoopSound(aliasOf(sources + QStringLiteral("/sea.wav")));
    const quint32 bird = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/bird.wav")));
    const quint32 crow = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/crow.wav")));
    const quint32 drip = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/drip.wav")));
    // An id of 0 means the sound was not taken; going on would produce a package with fewer sounds
    // than the tests expect.
    QVERIFY(wind && sea && bird && crow && drip);
    // Different volumes for the two loops, so that a log line carrying the wrong sound's volume is
    // noticed. Both are exact in binary and can be compared with ==.
    world.setLoopSoundVolume(wind, 0.5);
    world.setLoopSoundVolume(sea, 0.75);
    world.setEnvironmentSoundGroupID(bird, birds);
    world.setEnvironmentSoundGroupID(crow, birds);
    // The drip belongs to no group, so it has its own interval and its own volume range. Bird and
    // crow get no volume of their own and are expected in the log at 1.0.
    world.setEnvironmentSoundMinInterval(drip, 1);
    world.setEnvironmentSoundMaxInterval(drip, 3);
    world.setEnvironmentSoundMinVolume(drip, 0.2);
    world.setEnvironmentSoundMaxVolume(drip, 0.6);
    QCOMPARE(world.doSaveAs(refOf(m_worlds.path()), QStringLiteral("Render.vellisca")).status, status::kOK);
    m_package = m_worlds.filePath(QStringLiteral("Render.vellisca"));
}

// Gives each test function and each data row an empty folder, so an out.wav left by one row cannot
// satisfy or spoil the next row's check for it.
void TestWorldPackageRender::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
}

// Starts the renderer, waits for its end and collects both output streams. A run that exceeds the
// time limit gives back an untouched Run, with exit code -1 and no output, so the caller's exit
// code check reports it.
Run TestWorldPackageRender::render(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELLISCA_RENDER), arguments);
    Run run;
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        // Waits once more after the kill so that the process is gone before the QProcess object is
        // destroyed.
        process.waitForFinished(kWaitMs);
        return run;
    }
    // exitCode() means nothing after a crash, so a crash is turned into -1 as well.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Help that was asked for goes to standard output and counts as success. Only the presence of each
// option's name is checked, so the wording may change freely.
void TestWorldPackageRender::help()
{
    const Run run = render({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    for (const char* text : {"WORLD.vellisca", "-o", "--duration", "--seed", "--rate", "--events", "--version"})
        QVERIFY2(run.out.contains(text), run.out.constData());
}

// The version text is joined at compile time from adjacent literals, so VELLISCA_VERSION has to be
// a string literal. trimmed() drops the closing newline.
void TestWorldPackageRender::version()
{
    const Run run = render({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QByteArray("vellisca-render " VELLISCA_VERSION));
}

// The rows carry placeholders instead of paths because Qt Test calls this slot before init() has
// made the scratch folder, and each row then gets a folder of its own.
void TestWorldPackageRender::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");  // "PKG" stands for the package, "OUT" for the output
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList{} << "expected one world package";
    QTest::newRow("two packages") << QStringList{"PKG", "PKG", "-o", "OUT"} << "expected one world package";
    QTest::newRow("no output") << QStringList{"PKG"} << "no output file";
    QTest::newRow("output without a value") << QStringList{"PKG", "-o"} << "Missing value";
    QTest::newRow("unknown option") << QStringList{"PKG", "-o", "OUT", "--loud"} << "Unknown option";
    // Text that parses as a number may still be no duration: zero, a negative, nan, infinity and
    // 1e9 seconds must be refused just like "abc" and the empty string. The message has to name
    // the option at fault.
    for (const char* bad : {"0", "-3", "abc", "nan", "inf", "1e9", ""})
        QTest::addRow("duration %s", bad) << QStringList{"PKG", "-o", "OUT", "--duration", bad} << "--duration";
    // 999 and 800000 lie outside the accepted range; "44.1k" begins like a number but must not be
    // read as 44.
    for (const char* bad : {"999", "800000", "44.1k", "-8000"})
        QTest::addRow("rate %s", bad) << QStringList{"PKG", "-o", "OUT", "--rate", bad} << "--rate";
    // 99999999999 does not fit into 32 bits, so it has to be refused instead of being cut down to
    // some other seed.
    for (const char* bad : {"-1", "x", "99999999999"})
        QTest::addRow("seed %s", bad) << QStringList{"PKG", "-o", "OUT", "--seed", bad} << "--seed";
}

// Fills the real paths into the row's arguments, then expects exit code 2, the row's message on
// standard error and no output file: a command line must be refused before anything is written.
void TestWorldPackageRender::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("PKG"), m_package);
    arguments.replaceInStrings(QStringLiteral("OUT"), path(QStringLiteral("out.wav")));
    const Run run = render(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY(!QFile::exists(path(QStringLiteral("out.wav"))));
}

// Each row names a situation that failures() sets up, and a part of the message expected for it. A
// misspelled situation would match no branch there and render the ordinary package, which the exit
// code check then reports.
void TestWorldPackageRender::failures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such package") << "missing" << "no such file or folder";
    QTest::newRow("a folder that is not a package") << "plainFolder" << "not a world package";
    QTest::newRow("a plain file") << "plainFile" << "not a world package";
    QTest::newRow("a package without data.plist") << "noData" << ": not found (status -43)";
    QTest::newRow("data.plist a link") << "dataLink" << ": not a regular file (status -1302)";
    QTest::newRow("data.plist not a property list") << "garbage" << ": damaged property list (status -1)";
    QTest::newRow("output in a missing folder") << "outputFolderMissing" << "cannot write";
    QTest::newRow("output is a folder") << "outputIsFolder" << "cannot write";
    QTest::newRow("events in a missing folder") << "eventsFolderMissing" << "cannot write";
}

// Starts from a command line that would succeed and spoils one thing, so the exit code 1 can only
// come from that one change. The short duration and low rate keep a run cheap if it does get as
// far as rendering.
void TestWorldPackageRender::failures()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QString package = m_package;
    QString output = path(QStringLiteral("out.wav"));
    QStringList extra;
    if (situation == QLatin1String("missing")) {
        package = path(QStringLiteral("Missing.vellisca"));
    } else if (situation == QLatin1String("plainFolder")) {
        package = path(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(package));
        // The folder holds a real data.plist, so what makes it no package is its name without the
        // .vellisca ending, not its contents.
        QVERIFY(QFile::copy(m_package + QStringLiteral("/data.plist"), package + QStringLiteral("/data.plist")));
    } else if (situation == QLatin1String("plainFile")) {
        package = path(QStringLiteral("file.vellisca"));
        QVERIFY(writeFile(package, "not a folder"));
    } else if (situation == QLatin1String("noData")) {
        package = path(QStringLiteral("Empty.vellisca"));
        QVERIFY(QDir().mkpath(package));
    } else if (situation == QLatin1String("dataLink")) {
        package = path(QStringLiteral("Link.vellisca"));
        QVERIFY(QDir().mkpath(package));
        // The link leads to a sound data.plist, so the refusal is about the link itself and not
        // about what would be read through it.
        QVERIFY(QFile::link(m_package + QStringLiteral("/data.plist"), package + QStringLiteral("/data.plist")));
    } else if (situation == QLatin1String("garbage")) {
        package = path(QStringLiteral("Garbage.vellisca"));
        QVERIFY(QDir().mkpath(package));
        QVERIFY(writeFile(package + QStringLiteral("/data.plist"), "garbage"));
    } else if (situation == QLatin1String("outputFolderMissing")) {
        output = path(QStringLiteral("no such folder/out.wav"));
    } else if (situation == QLatin1String("outputIsFolder")) {
        output = path(QStringLiteral("a folder"));
        // A folder already stands where the output file should go.
        QVERIFY(QDir().mkpath(output));
    } else if (situation == QLatin1String("eventsFolderMissing")) {
        // The output path is fine in this case, and the check at the end still wants no out.wav: a
        // log that cannot be written must not leave a WAV file behind.
        extra << QStringLiteral("--events") << path(QStringLiteral("no such folder/events.jsonl"));
    }
    const Run run = render(QStringList{package, QStringLiteral("-o"), output, QStringLiteral("--duration"),
                                       QStringLiteral("1"), QStringLiteral("--rate"), QStringLiteral("8000")} +
                           extra);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY(!QFileInfo(path(QStringLiteral("out.wav"))).exists());
}

void TestWorldPackageRender::rendersTheRequestedLength_data()
{
    QTest::addColumn<QString>("duration");  // empty: the default
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("10 s at 8000 Hz") << "10" << 8000 << qint64(80000);
    QTest::newRow("half a second") << "0.5" << 8000 << qint64(4000);
    // 1.01 s at 11025 Hz is 11135.25 frames, expected as 11135. Rendering in whole ticks would
    // overshoot or fall short, so the last one has to be cut to length.
    QTest::newRow("a tick does not divide it") << "1.01" << 11025 << qint64(11135);
    QTest::newRow("default 60 s") << "" << 8000 << qint64(480000);
}

// Renders the shared package at the row's rate and length and checks header and frame count
// exactly. The row with an empty duration leaves the option out, which tests the default of 60 s:
// 60 * 8000 = 480000 frames.
void TestWorldPackageRender::rendersTheRequestedLength()
{
    QFETCH(QString, duration);
    QFETCH(int, rate);
    QFETCH(qint64, frames);
    QStringList arguments{m_package, QStringLiteral("-o"), path(QStringLiteral("out.wav")), QStringLiteral("--rate"),
                          QString::number(rate)};
    if (!duration.isEmpty())
        arguments << QStringLiteral("--duration") << duration;
    const Run run = render(arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const WavInfo wav = readWav(path(QStringLiteral("out.wav")));
    QVERIFY(wav.valid);
    QCOMPARE(wav.format, quint16(3));
    QCOMPARE(wav.channels, quint16(2));
    QCOMPARE(wav.bits, quint16(32));
    QCOMPARE(wav.rate, quint32(rate));
    QCOMPARE(wav.frames, frames);
    // A file of the right length could still be silence, so some sample has to rise above 0.01;
    // the limiter must keep all of them within 1.0.
    QVERIFY2(wav.peak > 0.01, qPrintable(QString::number(wav.peak)));
    QVERIFY(wav.peak <= 1.0);
}

// The seed alone decides the random choices: equal seeds have to give files equal to the last
// byte, and different seeds different ones. 12 s leave room for enough random pauses and volumes
// to tell two seeds apart.
void TestWorldPackageRender::sameSeedSameFile()
{
    auto renderWithSeed = [this](const QString& seed, const QString& name) {
        const Run run = render({m_package, QStringLiteral("-o"), path(name), QStringLiteral("--rate"),
                                QStringLiteral("8000"), QStringLiteral("--duration"), QStringLiteral("12"),
                                QStringLiteral("--seed"), seed});
        // A failed run gives an empty array, which the check on the first file catches before
        // anything is compared with it.
        return run.exitCode == 0 ? readFile(path(name)) : QByteArray();
    };
    const QByteArray first = renderWithSeed(QStringLiteral("7"), QStringLiteral("a.wav"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(renderWithSeed(QStringLiteral("7"), QStringLiteral("b.wav")), first);
    QVERIFY(renderWithSeed(QStringLiteral("8"), QStringLiteral("c.wav")) != first);
    // The default seed is a fixed one.
    const Run run = render({m_package, QStringLiteral("-o"), path(QStringLiteral("d.wav")), QStringLiteral("--rate"),
                            QStringLiteral("8000"), QStringLiteral("--duration"), QStringLiteral("12")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(renderWithSeed(QStringLiteral("1"), QStringLiteral("e.wav")), readFile(path(QStringLiteral("d.wav"))));
}

// Renders 20 s of the shared package and checks each log line by itself, then counts the plays of
// each kind against what the intervals allow.
void TestWorldPackageRender::eventsDescribeEveryPlay()
{
    const double seconds = 20.0;
    // The package may also be named by its data.plist, as file managers do.
    const Run run = render({m_package + QStringLiteral("/data.plist"), QStringLiteral("-o"), path(QStringLiteral("out.wav")),
                            QStringLiteral("--rate"), QStringLiteral("8000"), QStringLiteral("--duration"),
                            QString::number(seconds), QStringLiteral("--events"), path(QStringLiteral("events.jsonl"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QByteArray> lines = readFile(path(QStringLiteral("events.jsonl"))).split('\n');
    // split() gives one element more than there are newlines, the last one empty, so more than 3
    // elements mean at least 3 events.
    QVERIFY(lines.size() > 3);
    QVERIFY(lines.last().isEmpty());  // every line ends in a newline

    double previous = -1.0;
    int loops = 0, birds = 0, drips = 0;
    // Stops one short of the end to leave out the empty piece behind the last newline.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), line.constData());
        const QJsonObject event = document.object();
        // QJsonObject keeps its keys sorted, so the list here is alphabetical whatever order the
        // line has. That the line itself begins with the time is checked on the raw text below.
        QCOMPARE(event.keys(), (QStringList{QStringLiteral("end"), QStringLiteral("file"), QStringLiteral("group"),
                                            QStringLiteral("kind"), QStringLiteral("time"), QStringLiteral("volume")}));
        QVERIFY2(line.startsWith("{\"time\": "), line.constData());
        const double time = event.value(QStringLiteral("time")).toDouble(-1.0);
        // Equal times are allowed, since two sounds may begin on the same frame, but the log must
        // never step back or reach the end of the render.
        QVERIFY2(time >= previous && time < seconds, line.constData());
        // A time is a whole frame of the file.
        QVERIFY2(std::fabs(time * 8000.0 - std::round(time * 8000.0)) < 1e-6, line.constData());
        previous = time;
        const QString kind = event.value(QStringLiteral("kind")).toString();
        const QString file = event.value(QStringLiteral("file")).toString();
        // A volume that is missing or no number becomes -1, which fails every volume check below.
        const double volume = event.value(QStringLiteral("volume")).toDouble(-1.0);
        if (kind == QLatin1String("loop")) {
            ++loops;
            QVERIFY(event.value(QStringLiteral("group")).isNull());
            QVERIFY2((file == QLatin1String("wind.wav") && volume == 0.5) || (file == QLatin1String("sea.wav") && volume == 0.75),
                     line.constData());
            // The first loop begins the render, heard after the limiter's 5 ms.
            if (i == 0)
                QCOMPARE(time, 0.005);
        } else {
            QCOMPARE(kind, QStringLiteral("environment"));
            if (file == QLatin1String("drip.wav")) {
                ++drips;
                QVERIFY(event.value(QStringLiteral("group")).isNull());
                QVERIFY2(volume >= 0.2 && volume <= 0.6, line.constData());
            } else {
                ++birds;
                QVERIFY2(file == QLatin1String("bird.wav") || file == QLatin1String("crow.wav"), line.constData());
                QCOMPARE(event.value(QStringLiteral("group")).toString(), QStringLiteral("Birds"));
                QCOMPARE(volume, 1.0);
            }
        }
    }
    // 2 to 2.5 s loops with a 1 s cross-fade; a group every 1 to 2 s after each play; a drip
    // every 1 to 3 s.
    QVERIFY2(loops >= 8 && loops <= 21, qPrintable(QString::number(loops)));
    // The slowest case is a 0.3 s sound and a 2 s pause, 2.3 s a round and about 8 rounds in 20 s;
    // the drip's is 0.2 s and 3 s, about 6 rounds. Both lower bounds leave some slack.
    QVERIFY2(birds >= 6, qPrintable(QString::number(birds)));
    QVERIFY2(drips >= 4, qPrintable(QString::number(drips)));
}

// Each line's time is when its play is heard: the first frames of sound after silence in the file
// are exactly the times of the log, and the pauses between them are the rule's, to the frame.
void TestWorldPackageRender::eventTimesAreTheAudioOnsets()
{
    // No --rate is given below, so this has to equal the renderer's default rate; otherwise frames
    // and logged times would not line up.
    constexpr int kRate = 48000;
    const QString sources = path(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(sources));
    // Half-second sounds of a constant level, 2 s apart: onsets stand out of silence. Two
    // plays that begin on one frame would be one onset: the lone sound's plays lie 5 frames
    // further apart with every play, the group's 0 or 17, so within the render they never do,
    // whatever is drawn.
    QVERIFY(worldtest::writeConstantWav(sources + QStringLiteral("/a.wav"), kRate, kRate / 2, 8192));
    QVERIFY(worldtest::writeConstantWav(sources + QStringLiteral("/b.wav"), kRate, kRate / 2 + 17, 4096));
    QVERIFY(worldtest::writeConstantWav(sources + QStringLiteral("/lone.wav"), kRate, kRate / 4 + 5, 2048));
    {
        World world;
        const quint32 group = world.addGroup(QStringLiteral("Drops"));
        // Minimum and maximum are equal, so the pause is fixed and only the choice between the two
        // sounds is left to chance.
        world.setGroupMinInterval(group, 2);
        world.setGroupMaxInterval(group, 2);
        const quint32 a = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/a.wav")));
        const quint32 b = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/b.wav")));
        const quint32 lone = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/lone.wav")));
        QVERIFY(a && b && lone);
        world.setEnvironmentSoundGroupID(a, group);
        world.setEnvironmentSoundGroupID(b, group);
        world.setEnvironmentSoundMinInterval(lone, 3);
        world.setEnvironmentSoundMaxInterval(lone, 3);
        QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Onsets.vellisca")).status, status::kOK);
    }
    const Run run = render({path(QStringLiteral("Onsets.vellisca")), QStringLiteral("-o"), path(QStringLiteral("out.wav")),
                            QStringLiteral("--duration"), QStringLiteral("30"), QStringLiteral("--events"),
                            path(QStringLiteral("events.jsonl"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    const QByteArray bytes = readFile(path(QStringLiteral("out.wav")));
    // The samples follow the 4-byte name and the 4-byte size. If "data" were not found, indexOf()
    // would give -1 and the sum 7, which the next check rejects.
    const qsizetype data = bytes.indexOf("data") + 8;
    QVERIFY(data > 8);
    const qint64 frames = (bytes.size() - data) / 8;
    // Reads the left channel only: a frame is 8 bytes, two floats, with the left one first.
    auto left = [&](qint64 frame) {
        float sample;
        std::memcpy(&sample, bytes.constData() + data + frame * 8, 4);
        return sample;
    };
    // Onsets of the group and of the lone sound apart: levels 0.25 or 0.125 are the group's,
    // 0.0625 the lone sound's, and sums of the two tell both.
    QVector<qint64> onsets;
    // Begins at 1 because each frame is compared with the one before. Only rises count; a sound
    // that ends makes the level fall and is passed over.
    for (qint64 f = 1; f < frames; ++f) {
        if (left(f) != left(f - 1) && left(f) > left(f - 1))
            onsets << f;
    }
    QVector<qint64> logged;
    const QList<QByteArray> lines = readFile(path(QStringLiteral("events.jsonl"))).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const double time = QJsonDocument::fromJson(line).object().value(QStringLiteral("time")).toDouble(-1.0);
        // Rounded rather than cut off, because a time printed in decimals may come out a hair
        // below its frame once multiplied.
        logged << std::llround(time * kRate);
    }
    // Without a lower bound two empty lists would be equal and the test would prove nothing. In 30
    // s the group plays about 12 times and the lone sound about 9.
    QVERIFY2(logged.size() >= 15, qPrintable(QString::number(logged.size())));
    std::sort(logged.begin(), logged.end());
    // Every play heard is logged at its first frame, and every line is a play heard.
    QCOMPARE(logged, onsets);
    // The group's plays 2.5 s apart (a half-second sound, a 2 s pause), b's 17 frames longer.
    QVector<qint64> group;
    for (const qint64 onset : onsets) {
        // A step of exactly 0.0625 is the lone sound; anything else is one of the group's two.
        if (left(onset) - left(onset - 1) != 0.0625f)
            group << onset;
    }
    for (qsizetype i = 1; i < group.size(); ++i) {
        const qint64 gap = group[i] - group[i - 1];
        // 5 * 48000 / 2 = 120000 frames: 24000 of sound and 96000 of pause. After b it is 120017,
        // so the pause is shown to run from the end of the play and not from its start.
        QVERIFY2(gap == 5 * kRate / 2 || gap == 5 * kRate / 2 + 17, qPrintable(QString::number(gap)));
    }
}

// A loop of ten frames, one period of a tone, is that tone without a break for the whole render,
// and the log counts every one of its plays.
void TestWorldPackageRender::aVeryShortLoopIsAContinuousSound()
{
    constexpr int kRate = 48000;
    constexpr qint64 kPeriod = 10;
    const QString sources = path(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(sources));
    // At 48000 Hz ten frames are one full period of a 4800 Hz tone, so the end of one play joins
    // the start of the next without a step.
    QVERIFY(worldtest::writeToneWav(sources + QStringLiteral("/tone.wav"), kRate, kPeriod, double(kRate) / kPeriod, 0.5));
    {
        // A sound of a few frames needs an engine at its own rate to be taken.
        QCOMPARE(AudioEngine::useOfflineOutput(kRate), status::kOK);
        World world;
        QVERIFY(world.addLoopSound(aliasOf(sources + QStringLiteral("/tone.wav"))));
        // With no cross-fade each play begins on the frame after the last one's end; any overlap
        // would change the samples.
        world.setLoopSoundsCrossFadeDuration(0);
        QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Tone.vellisca")).status, status::kOK);
    }
    const double seconds = 20.0;
    const Run run = render({path(QStringLiteral("Tone.vellisca")), QStringLiteral("-o"), path(QStringLiteral("out.wav")),
                            QStringLiteral("--duration"), QString::number(seconds), QStringLiteral("--events"),
                            path(QStringLiteral("events.jsonl"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    const QByteArray bytes = readFile(path(QStringLiteral("out.wav")));
    const qsizetype data = bytes.indexOf("data") + 8;
    const qint64 frames = (bytes.size() - data) / 8;
    QCOMPARE(frames, qint64(seconds * kRate));
    auto left = [&](qint64 frame) {
        float sample;
        std::memcpy(&sample, bytes.constData() + data + frame * 8, 4);
        return sample;
    };
    // After the limiter's look-ahead, the period over and over, to the bit.
    const qint64 latency = kRate / 200;
    float period[kPeriod];
    for (qint64 k = 0; k < kPeriod; ++k)
        period[k] = left(latency + k);
    // Silence would repeat perfectly too. Two tenths into a sine of height 0.5 the value is about
    // 0.476, so 0.4 shows that the tone is really there.
    QVERIFY(std::fabs(period[2]) > 0.4f);
    qint64 off = 0;
    // Differences are counted instead of stopping at the first, so a failure shows whether one
    // seam is off or the whole render.
    for (qint64 f = latency; f < frames; ++f)
        off += left(f) != period[(f - latency) % kPeriod];
    QCOMPARE(off, qint64(0));

    qint64 plays = 0;
    double previous = -1.0;
    for (const QByteArray& line : readFile(path(QStringLiteral("events.jsonl"))).split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        const double time = event.value(QStringLiteral("time")).toDouble();
        // Each run of plays begins where the last one ended.
        if (previous >= 0.0)
            QCOMPARE(std::llround((time - previous) * kRate) % kPeriod, 0LL);
        previous = time;
        // One line may stand for a whole run of plays and carry their number; a line without it
        // counts as one.
        plays += event.value(QStringLiteral("plays")).toInt(1);
    }
    // Rounded up, since a last play cut off by the end of the render counts as well: (960000 - 240
    // + 9) / 10 = 95976.
    QCOMPARE(plays, (frames - latency + kPeriod - 1) / kPeriod);
}

// A package no one here wrote: volumes that are not numbers or far out of range, and a hundred
// sounds naming one file that is no sound. It renders; the file is named once; the events log
// stays JSON.
void TestWorldPackageRender::hostilePackage()
{
    const QString package = path(QStringLiteral("Hostile.vellisca"));
    QVERIFY(QDir().mkpath(package + QStringLiteral("/Loop Sounds")));
    QVERIFY(QDir().mkpath(package + QStringLiteral("/Environment Sounds")));
    QVERIFY(QFile::copy(m_package + QStringLiteral("/Loop Sounds/wind.wav"), package + QStringLiteral("/Loop Sounds/wind.wav")));
    QVERIFY(QFile::copy(m_package + QStringLiteral("/Environment Sounds/drip.wav"),
                        package + QStringLiteral("/Environment Sounds/drip.wav")));
    QFile broken(package + QStringLiteral("/Environment Sounds/broken.wav"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // 4096 bytes of the letter x: the file exists and can be read, but no audio format begins like
    // that.
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    QString entries;
    for (int i = 0; i < 100; ++i)
        entries += QStringLiteral("<dict><key>File Name</key><string>broken.wav</string></dict>");
    // The minimum interval is the lowest 32-bit integer and lies below the maximum only in name of
    // order; negating it or subtracting from it would overflow. The volumes are finite doubles
    // whose difference, 2e308, is not.
    const QString plist = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        "<key>Loop Sounds</key><array><dict><key>File Name</key><string>wind.wav</string>"
        "<key>Volume</key><real>nan</real></dict></array>\n"
        "<key>Environment Sounds</key><array><dict><key>File Name</key><string>drip.wav</string>"
        "<key>Minimum Volume</key><real>-1e308</real><key>Maximum Volume</key><real>1e308</real>"
        "<key>Minimum Interval</key><integer>-2147483648</integer><key>Maximum Interval</key><integer>1</integer></dict>%1"
        "</array>\n</dict></plist>\n").arg(entries);
    QFile data(package + QStringLiteral("/data.plist"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(plist.toUtf8());
    data.close();

    const Run run = render({package, QStringLiteral("-o"), path(QStringLiteral("out.wav")), QStringLiteral("--rate"),
                            QStringLiteral("8000"), QStringLiteral("--duration"), QStringLiteral("5"),
                            QStringLiteral("--events"), path(QStringLiteral("events.jsonl"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A hundred entries fail for the same file, yet standard error may name it once only, so that
    // a large package cannot flood the terminal.
    QCOMPARE(run.err.count("broken.wav"), 1);
    QVERIFY(run.err.contains("left out"));
    const QList<QByteArray> lines = readFile(path(QStringLiteral("events.jsonl"))).split('\n');
    int drips = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
        QVERIFY2(error.error == QJsonParseError::NoError, lines[i].constData());
        const QJsonValue volume = document.object().value(QStringLiteral("volume"));
        // isDouble() also fails for a volume that is missing or null. The loop's nan and the
        // drip's range of 1e308 both have to be brought into 0 to 1 before they reach the log.
        QVERIFY2(volume.isDouble() && volume.toDouble() >= 0.0 && volume.toDouble() <= 1.0, lines[i].constData());
        drips += document.object().value(QStringLiteral("file")).toString() == QStringLiteral("drip.wav");
    }
    // With no pause, the drip plays again and again.
    QVERIFY2(drips >= 3, qPrintable(QString::number(drips)));
}

void TestWorldPackageRender::manyNamesLoadWithinAMemoryBound_data()
{
    QTest::addColumn<int>("names");
    QTest::newRow("300 names") << 300;
    QTest::newRow("2000 names") << 2000;
}

// A package of a few hundred KB naming thousands of copies of a ten-second silent FLAC (a
// kilobyte or two each): each table takes 50 of them, the sounds held whole share the engine's
// ceiling, and the renderer's peak resident size (its VmHWM, as wait4 reports it at its end)
// stays far below what decoding them all would take (3.8 MB each).
void TestWorldPackageRender::manyNamesLoadWithinAMemoryBound()
{
    QFETCH(int, names);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(VELLISCA_UNDER_TSAN)
    QSKIP("a sanitizer's shadow memory is no measure of the program's own");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Clang announces the sanitizer through __has_feature instead of a macro. The test is nested
    // because a compiler without __has_feature could not even parse it in the #elif line.
    QSKIP("a sanitizer's shadow memory is no measure of the program's own");
#endif
#endif
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    VELLISCA_REQUIRE_TOOL(!ffmpeg.isEmpty(), QStringLiteral("ffmpeg"), "ffmpeg");
    const QString silence = path(QStringLiteral("silence.flac"));
    QCOMPARE(QProcess::execute(ffmpeg, {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                        "anullsrc=r=44100:cl=stereo", "-t", "10", "-c:a", "flac", silence}),
             0);
    const QString package = path(QStringLiteral("Many.vellisca"));
    QByteArray loops, environment;
    for (int i = 0; i < names; ++i) {
        const bool loop = i % 2 == 0;
        const QString name = QStringLiteral("s%1.flac").arg(i);
        const QString folder = package + (loop ? QStringLiteral("/Loop Sounds/") : QStringLiteral("/Environment Sounds/"));
        // mkpath() also succeeds when the folder is already there, so calling it for each name
        // does no harm.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(silence, folder + name));
        (loop ? loops : environment) += "<dict><key>File Name</key><string>" + name.toUtf8() + "</string></dict>";
    }
    QFile data(package + QStringLiteral("/data.plist"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Loop Sounds</key><array>" +
               loops + "</array><key>Environment Sounds</key><array>" + environment + "</array></dict></plist>\n");
    data.close();

    // These arrays own the text that argv points to, so they have to live until the child has been
    // started.
    const QByteArray program = QByteArrayLiteral(VELLISCA_RENDER);
    const QByteArray packageArg = QFile::encodeName(package);
    const QByteArray outputArg = QFile::encodeName(path(QStringLiteral("out.wav")));
    // posix_spawn() takes pointers to non-const text but does not write through them, and the list
    // must end in a null pointer.
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--duration"), const_cast<char*>("1"),
                    const_cast<char*>("-o"), const_cast<char*>(outputArg.constData()),
                    const_cast<char*>(packageArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The messages about sounds left out are of no use here and would fill the test's own output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn() returns the error number itself and leaves 0 for success. The child gets this
    // process's environment.
    QCOMPARE(posix_spawn(&child, program.constData(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage = {};
    // wait4() reports the usage of this one child. QProcess would collect the child itself, and
    // the figure for all children together would mix in ffmpeg and earlier renders.
    QCOMPARE(::wait4(child, &status, 0, &usage), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Linux gives ru_maxrss in kilobytes.
    const double peakMb = double(usage.ru_maxrss) / 1024.0;
    qInfo("peak resident size %.1f MB", peakMb);
    // Fifty sounds from each of two tables would still be 100 * 3.8 = 380 MB if all were held
    // decoded, so the limit on names alone does not pass; the shared ceiling has to work too.
    QVERIFY2(peakMb < 250.0, qPrintable(QStringLiteral("peak %1 MB").arg(peakMb)));
}

// Points the home and the XDG folders into the scratch folder, so that anything the renderer
// stores for its user shows up there, and renders normally otherwise.
void TestWorldPackageRender::neverTouchesThePreferences()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    // Only the home folder is made beforehand. The others must not exist afterwards, so even
    // creating an empty settings folder is noticed.
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    const Run run = render({m_package, QStringLiteral("-o"), path(QStringLiteral("out.wav")), QStringLiteral("--rate"),
                            QStringLiteral("8000"), QStringLiteral("--duration"), QStringLiteral("2")},
                           environment);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(QDir(path(QStringLiteral("home"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("config"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("data"))));
    QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    // The full listing also covers the cache folder, which has no check of its own, and any
    // temporary file left beside the output. It is sorted first so that the order of the folder
    // listing does not matter.
    QCOMPARE(entries, (QStringList{QStringLiteral("home"), QStringLiteral("out.wav")}));
}

// Runs the same command twice: once with pipes, where standard error has to stay empty, and once
// inside a terminal, where the progress bar has to appear.
void TestWorldPackageRender::progressOnlyOnATerminal()
{
    const QStringList arguments{m_package, QStringLiteral("-o"), path(QStringLiteral("out.wav")), QStringLiteral("--rate"),
                                QStringLiteral("8000"), QStringLiteral("--duration"), QStringLiteral("3")};
    const Run quiet = render(arguments);
    QCOMPARE(quiet.exitCode, 0);
    QVERIFY2(quiet.err.isEmpty(), quiet.err.constData());

    // Under a pseudo-terminal (script from util-linux) the bar is drawn and ends at 100 %.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    VELLISCA_REQUIRE_TOOL(!script.isEmpty(), QStringLiteral("script(1), to give the tool a terminal,"), "util-linux");
    QStringList quoted;
    for (const QString& a : QStringList{QStringLiteral(VELLISCA_RENDER)} + arguments)
        quoted << QLatin1Char('\'') + QString(a).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    QProcess process;
    // -q drops script's own messages, -e passes on the exit code of the command, -c gives the
    // command, and the recording goes to /dev/null.
    process.start(script, {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), quoted.join(QLatin1Char(' ')),
                           QStringLiteral("/dev/null")});
    QVERIFY(process.waitForFinished(kWaitMs));
    // On a terminal standard output and standard error arrive as one stream, so the bar is found
    // here although the quiet run checks standard error.
    const QByteArray terminal = process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(terminal.contains("100%"), terminal.constData());
    QVERIFY2(terminal.contains("3.0 / 3.0 s"), terminal.constData());
}

QTEST_GUILESS_MAIN(TestWorldPackageRender)
#include "tst_worldpackagerender.moc"
