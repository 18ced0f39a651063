// The command line's requests against the real program: every request sent to a running
// Vellisca from a launch without a display, what --status then says, bad arguments, no
// Vellisca running, and a running Vellisca older than the requests. Each case has its own
// runtime, configuration and cache folders.

#include "AppTestSupport.h"

#include "app/remote/RemoteClient.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// Upper bound for the waits on a process or a status. The polling comparisons return as soon as
// they match, so its full length is spent only when something has gone wrong.
constexpr int kTimeoutMs = 20000;
const QString kDemoWorld = QStringLiteral(VELLISCA_DEMO_WORLD);

// One isolated world for the program: a launch finds a running instance only if both use the same
// runtime folder, so two Sessions never meet. The folders are deleted with the object, so it has
// to outlive the processes started on it.
struct Session {
    QTemporaryDir runtime, config, cache, worlds;

    // The running Vellisca's: a screen of its own, no sound card.
    QProcessEnvironment instanceEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("XDG_CACHE_HOME", cache.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        return env;
    }
    // A request's: no display at all.
    QProcessEnvironment requestEnvironment() const
    {
        QProcessEnvironment env = instanceEnvironment();
        // Built on the instance's environment so that the runtime folder, and with it the socket,
        // stays the same. The offscreen platform goes as well as the displays, so a request cannot
        // lean on it.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        return env;
    }
    QString socketPath() const { return runtime.filePath("vellisca.socket"); }
    QString world(const QString& name) const { return worlds.filePath(name + ".vellisca"); }
};

// What one finished launch left behind. The exit codes the tests expect are 0 for done, 1 for
// refused by the instance, 2 for bad arguments, 3 for no instance running and 4 for an instance
// that does not know the request.
struct Run {
    int exitCode = -1;  // -1: it did not end, or crashed
    QString out;
    QString err;
};

// Runs the program to its end and blocks meanwhile. Both outputs are trimmed, so comparisons do
// not depend on a final newline.
Run request(const Session& session, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(session.requestEnvironment());
    process.start(QStringLiteral(VELLISCA_BINARY), arguments);
    Run run;
    // Also false when the program could not be started. Either way the caller gets the untouched
    // Run, with exit code -1 and no text; the second wait keeps the QProcess from being destroyed
    // while its child still runs.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1
    // and cannot pass for 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Folds a failure into the returned text instead of failing the test. A polling comparison can
// therefore start before the instance listens: it sees "exit 3: ..." at first, tries again, and
// shows that text if time runs out. Each try is a whole launch of the program.
QString statusOf(const Session& session)
{
    const Run run = request(session, {"--status"});
    return run.exitCode == 0 ? run.out : QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err);
}

// Returns without waiting, so callers check waitForStarted() and then poll the status until the
// instance answers. The caller owns the process; if a test returns early, destroying the QProcess
// kills the child.
std::unique_ptr<QProcess> startInstance(const Session& session, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(session.instanceEnvironment());
    // The instance's error output appears in the test's own, where it helps to explain a failure.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(VELLISCA_BINARY), arguments);
    return process;
}

// Tries to connect rather than looking for the file, since a socket file can outlast the process
// that made it. No request is sent.
bool socketAnswers(const Session& session)
{
    QLocalSocket socket;
    socket.connectToServer(session.socketPath());
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

// Asks with SIGTERM first, so the instance can end in its own way, and kills it only when the time
// runs out.
void endProcess(QProcess* process)
{
    // The state check is more than a shortcut: processId() is 0 once the process has ended, and
    // kill() with 0 would signal the test's whole process group.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process->processId()), SIGTERM);
    if (!process->waitForFinished(kTimeoutMs)) {
        process->kill();
        process->waitForFinished();
    }
}

// The first word of each entry is the option the error text must name in
// anOlderInstanceIsToldApart(). --open is left out because it succeeds in both cases that use this
// list: it starts an instance when none runs, and an older one knows it.
const QStringList kEveryRequest[] = {{"--play"},      {"--pause"},         {"--toggle"},  {"--volume", "50"},
                                     {"--volume-up"}, {"--volume-down"},   {"--sleep", "5"}, {"--status"},
                                     {"--status", "--json"}, {"--quit"}};

}  // namespace

// Qt Test runs the slots in the order they are declared, and many share one instance, so the order
// matters. statusAsJson() leaves the volume at 71 and the timer off, which the slots after it
// expect, and quitEndsTheRun() comes last because it ends that instance.
class TestCommandLine final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requests_data();
    void requests();
    void statusAsJson();
    void openGoesToTheRunningInstance();
    void requestsItDoesNotKnowAreTold();
    void badArguments_data();
    void badArguments();
    void withoutARunningInstance();
    void aHeadlessInstanceWithNothingToPlay();
    void anOlderInstanceIsToldApart();
    void quitEndsTheRun();

private:
    Session m_session;
    // Declared after the session so that it is destroyed first, while the instance's folders still
    // exist.
    std::unique_ptr<QProcess> m_instance;
};

// A started process is not yet a listening one, so the first status is polled. It also fixes the
// starting point for the first row of requests(): playing, volume 100, no timer.
void TestCommandLine::initTestCase()
{
    m_instance = startInstance(m_session, {kDemoWorld});
    QVERIFY(m_instance->waitForStarted(kTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(m_session), QStringLiteral("Evening Rain: playing, volume 100, sleep timer off"),
                              kTimeoutMs);
}

void TestCommandLine::cleanupTestCase()
{
    endProcess(m_instance.get());
}

// In order, on the one running instance: each row starts from where the one before left it.
void TestCommandLine::requests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("status");
    const QString world = QStringLiteral("Evening Rain: ");
    // Pausing twice stays paused, which tells --pause apart from --toggle.
    QTest::newRow("pause") << QStringList{"--pause"} << world + "paused, volume 100, sleep timer off";
    QTest::newRow("pause again") << QStringList{"--pause"} << world + "paused, volume 100, sleep timer off";
    QTest::newRow("play") << QStringList{"--play"} << world + "playing, volume 100, sleep timer off";
    QTest::newRow("toggle to paused") << QStringList{"--toggle"} << world + "paused, volume 100, sleep timer off";
    QTest::newRow("toggle to playing") << QStringList{"--toggle"} << world + "playing, volume 100, sleep timer off";
    QTest::newRow("volume 40") << QStringList{"--volume", "40"} << world + "playing, volume 40, sleep timer off";
    // A level is not one percent: from 40 one step up gives 54, and one step down has to return to
    // exactly 40.
    QTest::newRow("volume up a level") << QStringList{"--volume-up"} << world + "playing, volume 54, sleep timer off";
    QTest::newRow("volume down a level") << QStringList{"--volume-down"} << world + "playing, volume 40, sleep timer off";
    QTest::newRow("volume=0") << QStringList{"--volume=0"} << world + "playing, volume 0, sleep timer off";
    QTest::newRow("volume down below 0") << QStringList{"--volume-down"} << world + "playing, volume 0, sleep timer off";
    QTest::newRow("volume 100") << QStringList{"--volume", "100"} << world + "playing, volume 100, sleep timer off";
    QTest::newRow("volume up above 100") << QStringList{"--volume-up"} << world + "playing, volume 100, sleep timer off";
    // The status is read by a second launch, when slightly less than 30 minutes remain. The row
    // holds only if the remainder is not rounded down to 29.
    QTest::newRow("sleep 30") << QStringList{"--sleep", "30"} << world + "playing, volume 100, sleep timer 30 min left";
    // The new length replaces the one still running: 90 minutes left, not 120.
    QTest::newRow("sleep 90 starts over") << QStringList{"--sleep", "90"}
                                          << world + "playing, volume 100, sleep timer 90 min left";
    QTest::newRow("sleep 0 cancels") << QStringList{"--sleep", "0"} << world + "playing, volume 100, sleep timer off";
}

// Runs once for each row. The effect is read back through a separate launch, so it is the
// instance's state that is checked and not what the request claimed.
void TestCommandLine::requests()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, status);
    const Run run = request(m_session, arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    // A request that succeeds prints nothing; only --status writes to standard output.
    QCOMPARE(run.out, QString());
    QCOMPARE(statusOf(m_session), status);
    QCOMPARE(m_instance->state(), QProcess::Running);
}

void TestCommandLine::statusAsJson()
{
    QCOMPARE(request(m_session, {"--sleep", "45"}).exitCode, 0);
    QCOMPARE(request(m_session, {"--volume", "71"}).exitCode, 0);
    const Run run = request(m_session, {"--status", "--json"});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject status = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.out));
    QCOMPARE(status.value("world").toString(), QStringLiteral("Evening Rain"));
    QCOMPARE(status.value("package").toString(), QFileInfo(kDemoWorld).canonicalFilePath());
    QCOMPARE(status.value("state").toString(), QStringLiteral("playing"));
    // The default of -1 keeps a missing or non-numeric value from passing for a real number.
    QCOMPARE(status.value("volume").toInt(-1), 71);
    const int left = status.value("sleepSeconds").toInt(-1);
    // 45 minutes are 2700 seconds. Anything above 2640 passes, which leaves almost a minute for
    // the launches between setting the timer and reading it.
    QVERIFY2(left > 44 * 60 && left <= 45 * 60, qPrintable(run.out));
    QCOMPARE(request(m_session, {"--sleep", "0"}).exitCode, 0);
    const QJsonObject off = QJsonDocument::fromJson(request(m_session, {"--status", "--json"}).out.toUtf8()).object();
    // With the timer off the key is still there and holds null, so a reader can tell "off" from a
    // field that is absent.
    QVERIFY(off.contains("sleepSeconds"));
    QVERIFY(off.value("sleepSeconds").isNull());
}

void TestCommandLine::openGoesToTheRunningInstance()
{
    QVERIFY(apptest::writeWorldPackage(m_session.world("Quiet"), "Quiet"));
    const Run open = request(m_session, {"--open", m_session.world("Quiet")});
    QVERIFY2(open.exitCode == 0, qPrintable(open.err));
    // Polled, because the request may end before the new world is playing. The volume of 71
    // carries over from one world to the next.
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(m_session), QStringLiteral("Quiet: playing, volume 71, sleep timer off"), kTimeoutMs);

    // Relative, through its data.plist, from another working folder.
    QProcess process;
    // Started by hand because request() cannot set a working folder. The relative name has to be
    // resolved against this launch's folder, not the instance's.
    process.setProcessEnvironment(m_session.requestEnvironment());
    process.setWorkingDirectory(QFileInfo(kDemoWorld).absolutePath());
    process.start(QStringLiteral(VELLISCA_BINARY), {"--open", QFileInfo(kDemoWorld).fileName() + "/data.plist"});
    QVERIFY(process.waitForFinished(kTimeoutMs));
    QCOMPARE(process.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(m_session), QStringLiteral("Evening Rain: playing, volume 71, sleep timer off"),
                              kTimeoutMs);
}

// Speaks to the socket directly, since the command line would turn such requests away with exit
// code 2 before sending them. Delivery tells whether an answer came at all, and the outcome what
// the instance made of the request.
void TestCommandLine::requestsItDoesNotKnowAreTold()
{
    const remote::Endpoint endpoint = remote::endpointIn(m_session.runtime.path());
    QString error;
    remote::Request unknownVerb;
    unknownVerb.verb = QStringLiteral("rewind");
    remote::Answer answer;
    QCOMPARE(remote::ask(endpoint, unknownVerb, &answer, &error), remote::Delivery::Answered);
    QCOMPARE(answer.outcome, remote::Answer::Outcome::Unknown);

    // A verb it knows, in a version after its own: what it would mean there is not known here.
    remote::Request later;
    later.verb = QLatin1String(remote::kPause);
    // The verb is a known one, so the version alone must cause the Unknown. The status below,
    // still playing, shows that the pause was not carried out.
    later.version = remote::PROTOCOL_VERSION + 1;
    QCOMPARE(remote::ask(endpoint, later, &answer, &error), remote::Delivery::Answered);
    QCOMPARE(answer.outcome, remote::Answer::Outcome::Unknown);
    QCOMPARE(statusOf(m_session), QStringLiteral("Evening Rain: playing, volume 71, sleep timer off"));

    // Arguments out of range are refused by the instance too, not only by the launch.
    remote::Request loud;
    loud.verb = QLatin1String(remote::kVolume);
    loud.arguments.insert(QStringLiteral("percent"), 250);
    QCOMPARE(remote::ask(endpoint, loud, &answer, &error), remote::Delivery::Answered);
    QCOMPARE(answer.outcome, remote::Answer::Outcome::Refused);
    QCOMPARE(statusOf(m_session), QStringLiteral("Evening Rain: playing, volume 71, sleep timer off"));
}

void TestCommandLine::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Only a part of the error output: badArguments() looks for it anywhere in the text.
    QTest::addColumn<QString>("says");
    QTest::newRow("volume above 100") << QStringList{"--volume", "101"} << "--volume takes a whole number from 0 to 100";
    QTest::newRow("volume not a number") << QStringList{"--volume", "loud"} << "--volume takes a whole number";
    QTest::newRow("volume a fraction") << QStringList{"--volume", "4.5"} << "--volume takes a whole number";
    QTest::newRow("volume without a value") << QStringList{"--volume"} << "Missing value after '--volume'";
    QTest::newRow("sleep negative") << QStringList{"--sleep", "-1"} << "--sleep takes a whole number of minutes";
    // A day has 1440 minutes, so 1441 is the first value past the limit.
    QTest::newRow("sleep beyond a day") << QStringList{"--sleep", "1441"} << "--sleep takes a whole number of minutes";
    QTest::newRow("two requests") << QStringList{"--pause", "--play"} << "one request at a time";
    QTest::newRow("json alone") << QStringList{"--json"} << "--json goes with --status";
    QTest::newRow("json with another request") << QStringList{"--pause", "--json"} << "--json goes with --status";
    QTest::newRow("a world with a request") << QStringList{"--status", "Rain.vellisca"} << "--status takes no world";
    QTest::newRow("an unknown option") << QStringList{"--pause", "--rewind"} << "Unknown option 'rewind'";
    QTest::newRow("headless with a request") << QStringList{"--headless", "--pause"} << "--headless takes no request";
}

void TestCommandLine::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    // The running instance is never asked.
    const Run run = request(m_session, arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QVERIFY2(run.err.contains("Usage:"), qPrintable(run.err));
    // A refused line is refused as a whole: with "--pause --play", for example, the pause must not
    // get through before the error.
    QCOMPARE(statusOf(m_session), QStringLiteral("Evening Rain: playing, volume 71, sleep timer off"));
}

void TestCommandLine::withoutARunningInstance()
{
    // Its runtime folder has no socket, so the shared instance, still running on m_session, is not
    // found from here.
    Session empty;
    for (const QStringList& arguments : kEveryRequest) {
        const Run run = request(empty, arguments);
        QVERIFY2(run.exitCode == 3, qPrintable(arguments.join(' ') + QStringLiteral(": exit %1").arg(run.exitCode)));
        QVERIFY2(run.err.contains("no Vellisca is running"), qPrintable(run.err));
        // A script that reads --status gets nothing on standard output, only the exit code and the
        // error text.
        QVERIFY(run.out.isEmpty());
    }
    // --open starts one, which is then the running instance.
    auto started = startInstance(empty, {"--open", kDemoWorld});
    QVERIFY(started->waitForStarted(kTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(empty), QStringLiteral("Evening Rain: playing, volume 100, sleep timer off"),
                              kTimeoutMs);
    // Reaches the instance that --open started and leaves the shared one alone, which later slots
    // still need.
    QCOMPARE(request(empty, {"--quit"}).exitCode, 0);
    QVERIFY(started->waitForFinished(kTimeoutMs));
    QCOMPARE(started->exitCode(), 0);
}

void TestCommandLine::aHeadlessInstanceWithNothingToPlay()
{
    // No world named and none played before: it waits for one, and Play says why it cannot.
    Session session;
    auto headless = startInstance(session, {"--headless"});
    QVERIFY(headless->waitForStarted(kTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(session), QStringLiteral("No world: stopped, volume 100, sleep timer off"), kTimeoutMs);
    const Run play = request(session, {"--play"});
    QCOMPARE(play.exitCode, 1);
    QVERIFY2(play.err.contains("no sound that can play"), qPrintable(play.err));
    QCOMPARE(request(session, {"--toggle"}).exitCode, 1);
    // A toggle that was refused must not leave the state changed: still stopped.
    QCOMPARE(statusOf(session), QStringLiteral("No world: stopped, volume 100, sleep timer off"));

    // Opening a world is enough to make the waiting instance play; no --play follows.
    const Run open = request(session, {"--open", kDemoWorld});
    QVERIFY2(open.exitCode == 0, qPrintable(open.err));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(session), QStringLiteral("Evening Rain: playing, volume 100, sleep timer off"),
                              kTimeoutMs);
    QCOMPARE(request(session, {"--quit"}).exitCode, 0);
    QVERIFY(headless->waitForFinished(kTimeoutMs));
    QCOMPARE(headless->exitCode(), 0);
}

// LAUNCH_PEER stands in for the older instance on this session's socket. Exit code 4 has to stay
// distinct from 3, because here something does answer and the remedy is a restart.
void TestCommandLine::anOlderInstanceIsToldApart()
{
    Session session;
    QProcess older;
    older.start(QStringLiteral(LAUNCH_PEER), {"older", session.socketPath()});
    // The peer prints "listening" when it is ready. A request sent earlier could find no socket
    // and end with 3 instead of 4.
    QVERIFY(older.waitForReadyRead(kTimeoutMs));
    QCOMPARE(older.readLine().trimmed(), QByteArray("listening"));
    for (const QStringList& arguments : kEveryRequest) {
        const Run run = request(session, arguments);
        QVERIFY2(run.exitCode == 4, qPrintable(arguments.join(' ') + QStringLiteral(": exit %1 %2").arg(run.exitCode).arg(run.err)));
        QVERIFY2(run.err.contains(QStringLiteral("does not know %1").arg(arguments.constFirst())), qPrintable(run.err));
        QVERIFY2(run.err.contains("restart the running Vellisca"), qPrintable(run.err));
    }
    // Opening it knows.
    QCOMPARE(request(session, {"--open", kDemoWorld}).exitCode, 0);
    older.kill();
    older.waitForFinished();
}

// Checks the end from three sides: the process exits normally with 0, its socket no longer accepts
// a connection, and a new launch reports that no instance runs. cleanupTestCase() then finds
// nothing left to stop.
void TestCommandLine::quitEndsTheRun()
{
    const Run run = request(m_session, {"--quit"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(m_instance->waitForFinished(kTimeoutMs));
    QCOMPARE(m_instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_instance->exitCode(), 0);
    QVERIFY(!socketAnswers(m_session));
    QCOMPARE(request(m_session, {"--status"}).exitCode, 3);
}

// The test itself runs without a GUI application, so it needs no display either; only the
// instances it starts are given a platform.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
