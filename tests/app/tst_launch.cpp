// The real program, started as a user would: one instance per session, a second launch
// handing its paths over, a lock and socket left behind by a killed process, and the
// preferences kept when a signal ends the run.

#include "AppTestSupport.h"

#include "platform/FileRef.h"
#include "prefs/Preferences.h"
#include "ui/AppInfo.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int kStartTimeoutMs = 20000;

// The folders a run of the program keeps its state in, its own for each test.
struct Session {
    QTemporaryDir runtime, config, cache, worlds;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("XDG_CACHE_HOME", cache.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        return env;
    }
    QString socketPath() const { return runtime.filePath("vellisca.socket"); }
    QString lockPath() const { return runtime.filePath("vellisca.lock"); }
    QString preferencesPath() const { return config.filePath("vellisca/preferences.plist"); }
    QString world(const QString& name) const { return worlds.filePath(name + ".vellisca"); }
};

std::unique_ptr<QProcess> launch(const Session& session, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(session.environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(VELLISCA_BINARY), arguments);
    return process;
}

// Runs a launch that is to hand over and end; its exit code, or -1 when it did not end.
int runToEnd(const Session& session, const QStringList& arguments)
{
    auto process = launch(session, arguments);
    if (!process->waitForFinished(kStartTimeoutMs)) {
        process->kill();
        process->waitForFinished();
        return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

// True once a running instance listens on the session's socket.
bool socketAnswers(const Session& session)
{
    QLocalSocket socket;
    socket.connectToServer(session.socketPath());
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

QString lastPlayedPath(const Session& session)
{
    Preferences prefs(session.preferencesPath());
    prefs.loadPreferences();
    FileRef ref;
    if (prefs.getLastWorldAlias().resolve(&ref) != status::kOK)
        return QString();
    return ref.path();
}

}  // namespace

class TestLaunch final : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDisplay();
    void aSignalEndsTheRunAndKeepsThePreferences_data();
    void aSignalEndsTheRunAndKeepsThePreferences();
    void aSignalEndsTheRunWithADialogUp();
    void aSecondLaunchHandsItsPathToTheFirst();
    void aKilledInstanceLeavesNothingInTheWay();
};

void TestLaunch::helpAndVersionNeedNoDisplay()
{
    Session session;
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = session.environment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(VELLISCA_BINARY), {"--version"});
    QVERIFY(process->waitForFinished(kStartTimeoutMs));
    QCOMPARE(process->exitCode(), 0);
    // The same version as the about window shows.
    QCOMPARE(process->readAllStandardOutput().trimmed(), QByteArray("vellisca ") + appinfo::version);
    process->start(QStringLiteral(VELLISCA_BINARY), {"--help"});
    QVERIFY(process->waitForFinished(kStartTimeoutMs));
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(process->readAllStandardOutput().contains("world..."));
}

void TestLaunch::aSignalEndsTheRunAndKeepsThePreferences_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestLaunch::aSignalEndsTheRunAndKeepsThePreferences()
{
    QFETCH(int, signal);
    Session session;
    QVERIFY(apptest::writeWorldPackage(session.world("Rain"), "Rain"));
    auto first = launch(session, {session.world("Rain")});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(session.socketPath()), kStartTimeoutMs);
    // A launch without paths only brings the running one forward, and is answered.
    QCOMPARE(runToEnd(session, {}), 0);

    ::kill(pid_t(first->processId()), signal);
    QVERIFY(first->waitForFinished(kStartTimeoutMs));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(lastPlayedPath(session), QFileInfo(session.world("Rain")).canonicalFilePath());
    QVERIFY(!QFileInfo::exists(session.socketPath()));
}

void TestLaunch::aSignalEndsTheRunWithADialogUp()
{
    Session session;
    // No last world: the open dialog comes up, modal, and stays up.
    auto first = launch(session, {});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(socketAnswers(session), kStartTimeoutMs);
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(kStartTimeoutMs));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QVERIFY(QFileInfo::exists(session.preferencesPath()));
    QVERIFY(lastPlayedPath(session).isNull());
}

void TestLaunch::aSecondLaunchHandsItsPathToTheFirst()
{
    Session session;
    QVERIFY(apptest::writeWorldPackage(session.world("Rain"), "Rain"));
    QVERIFY(apptest::writeWorldPackage(session.world("Wind"), "Wind"));
    auto first = launch(session, {session.world("Rain")});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(session.socketPath()), kStartTimeoutMs);

    // Handed over as an absolute path, from another working folder, through its data.plist.
    auto second = std::make_unique<QProcess>();
    second->setProcessEnvironment(session.environment());
    second->setWorkingDirectory(session.worlds.path());
    second->start(QStringLiteral(VELLISCA_BINARY), {"Wind.vellisca/data.plist"});
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(kStartTimeoutMs));
    QCOMPARE(lastPlayedPath(session), QFileInfo(session.world("Wind")).canonicalFilePath());
}

void TestLaunch::aKilledInstanceLeavesNothingInTheWay()
{
    Session session;
    QVERIFY(apptest::writeWorldPackage(session.world("Rain"), "Rain"));
    QVERIFY(apptest::writeWorldPackage(session.world("Wind"), "Wind"));
    auto killed = launch(session, {session.world("Rain")});
    QVERIFY(killed->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(session.socketPath()), kStartTimeoutMs);
    killed->kill();
    QVERIFY(killed->waitForFinished());
    QVERIFY(QFileInfo::exists(session.lockPath()));
    QVERIFY(QFileInfo::exists(session.socketPath()));

    QVERIFY(!socketAnswers(session));
    auto first = launch(session, {session.world("Rain")});
    QVERIFY(first->waitForStarted());
    // The new one replaces the dead socket with its own; a later launch reaches it.
    QTRY_VERIFY_WITH_TIMEOUT(socketAnswers(session), kStartTimeoutMs);
    QCOMPARE(runToEnd(session, {session.world("Wind")}), 0);
    QCOMPARE(first->state(), QProcess::Running);
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(kStartTimeoutMs));
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(lastPlayedPath(session), QFileInfo(session.world("Wind")).canonicalFilePath());
}

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
