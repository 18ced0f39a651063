// The real program, started as a user would: one instance per session, a second launch
// handing its paths over, a lock and socket left behind by a killed process, the runtime
// folder that another local user could reach, and the preferences kept when a signal ends the
// run.

#include "AppTestSupport.h"

#include "platform/FileRef.h"
#include "prefs/Preferences.h"
#include "ui/AppInfo.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool isKnownWorld(const Session& session, const QString& package)
{
    Preferences prefs(session.preferencesPath());
    prefs.loadPreferences();
    FileRef ref;
    return FileRef::fromPath(package, &ref) == status::kOK && prefs.isAKnownWorld(ref);
}

// Who the runtime-folder cases run as. As root the launches run as a user ID of their own, for
// root passes every permission check, and a second one is the other local user; neither needs
// an entry in the user database. Otherwise the launches run as this user, and the cases that
// need another one are skipped.
struct Users {
    uid_t launcher = ::geteuid();
    std::optional<uid_t> other;
};

Users testUsers()
{
    Users users;
    if (::geteuid() != 0)
        return users;
    std::vector<uid_t> unused;
    for (uid_t id = 61000; unused.size() < 2 && id < 62000; ++id) {
        if (!::getpwuid(id) && !::getgrgid(gid_t(id)))
            unused.push_back(id);
    }
    if (unused.size() == 2) {
        users.launcher = unused[0];
        users.other = unused[1];
    }
    return users;
}

void runAs(QProcess* process, uid_t user)
{
    if (user == ::geteuid())
        return;
    process->setChildProcessModifier([user] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(user)) != 0 || ::setuid(user) != 0)
            ::_exit(126);
    });
}

// `path` and everything in it become the user's.
bool giveTo(const QString& path, uid_t user)
{
    if (user == ::geteuid())
        return true;
    bool given = ::lchown(QFile::encodeName(path).constData(), user, gid_t(user)) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        given = ::lchown(QFile::encodeName(it.next()).constData(), user, gid_t(user)) == 0 && given;
    return given;
}

bool makeFolder(const QString& path, mode_t mode, uid_t owner)
{
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), mode) == 0 && ::chmod(native.constData(), mode) == 0 && giveTo(path, owner);
}

uid_t ownerOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Where a user's runtime folder is without XDG_RUNTIME_DIR: named as Qt names it, in `temp`.
QString fallbackRuntimeFolder(const QString& temp, uid_t user)
{
    const struct passwd* entry = ::getpwuid(user);
    return temp + QStringLiteral("/runtime-") + (entry ? QFile::decodeName(entry->pw_name) : QString::number(user));
}

// A program of another local user, or of the launching one (LaunchPeer.cpp).
class Peer final {
public:
    explicit Peer(uid_t user) : m_user(user) {}
    ~Peer()
    {
        if (m_listener.state() != QProcess::NotRunning) {
            m_listener.kill();
            m_listener.waitForFinished();
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Listens on `socket` until the object goes; with `lock`, first leaves there a lock naming
    // its process.
    bool listen(const QString& socket, const QString& lock = QString())
    {
        runAs(&m_listener, m_user);
        QStringList arguments{QStringLiteral("listen"), socket};
        if (!lock.isEmpty())
            arguments.append(lock);
        m_listener.start(QStringLiteral(LAUNCH_PEER), arguments);
        return m_listener.waitForReadyRead(kStartTimeoutMs) && m_listener.readLine().trimmed() == "listening";
    }
    // Whether a launch sent the listener anything.
    bool heardARequest()
    {
        if (m_listener.state() != QProcess::NotRunning)
            m_heard += m_listener.readAllStandardOutput();
        return m_heard.contains("received");
    }
    // Hands `path` to the instance at `socket`: "answered" or "refused".
    QByteArray send(const QString& socket, const QString& path)
    {
        QProcess sender;
        runAs(&sender, m_user);
        sender.start(QStringLiteral(LAUNCH_PEER), {QStringLiteral("send"), socket, path});
        if (!sender.waitForFinished(kStartTimeoutMs))
            return "did not end";
        return sender.readAllStandardOutput().trimmed();
    }

private:
    uid_t m_user;
    QProcess m_listener;
    QByteArray m_heard;
};

// A run of the program as `user`, from `workingFolder`, with its standard error kept.
std::unique_ptr<QProcess> launchAs(uid_t user, const QProcessEnvironment& environment, const QString& workingFolder,
                                   const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingFolder);
    runAs(process.get(), user);
    process->start(QStringLiteral(VELLISCA_BINARY), arguments);
    return process;
}

bool socketAnswersAt(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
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
    void aKilledRunHasKeptItsPreferences();
    void runtimeFolders_data();
    void runtimeFolders();
    void anotherUsersRequestIsRefused();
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

// The worlds a run opened are on disk while it runs, so a kill -9 (a crash, a power cut) loses
// neither of them.
void TestLaunch::aKilledRunHasKeptItsPreferences()
{
    Session session;
    QVERIFY(apptest::writeWorldPackage(session.world("Rain"), "Rain"));
    QVERIFY(apptest::writeWorldPackage(session.world("Wind"), "Wind"));
    auto first = launch(session, {session.world("Rain")});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(socketAnswers(session), kStartTimeoutMs);
    QCOMPARE(runToEnd(session, {session.world("Wind")}), 0);
    const QString wind = QFileInfo(session.world("Wind")).canonicalFilePath();
    QTRY_VERIFY_WITH_TIMEOUT(lastPlayedPath(session) == wind, kStartTimeoutMs);

    first->kill();
    QVERIFY(first->waitForFinished());
    QCOMPARE(first->exitStatus(), QProcess::CrashExit);
    QVERIFY(isKnownWorld(session, session.world("Rain")));
    QVERIFY(isKnownWorld(session, session.world("Wind")));
    QCOMPARE(lastPlayedPath(session), wind);
}

void TestLaunch::runtimeFolders_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("needsOtherUser");
    // primary: it runs as the single instance and a later launch hands over to it; alone: it
    // runs without one and says so; refused: it ends, naming the process in the way.
    QTest::addColumn<QString>("outcome");
    QTest::newRow("XDG_RUNTIME_DIR unset") << "unset" << false << "primary";
    QTest::newRow("XDG_RUNTIME_DIR unset, another user made its folder first")
        << "fallbackTaken" << true << "alone";
    QTest::newRow("XDG_RUNTIME_DIR unset, another user made its folder, a lock and a socket first")
        << "fallbackTakenPlanted" << true << "alone";
    QTest::newRow("XDG_RUNTIME_DIR unset, another user's link in place of its folder")
        << "fallbackLink" << true << "alone";
    QTest::newRow("another user's socket planted") << "plantedSocket" << true << "primary";
    QTest::newRow("a planted lock naming another user's live process, and its socket")
        << "plantedLockAndSocket" << true << "primary";
    QTest::newRow("a planted lock naming a live process, no socket") << "plantedLock" << false << "primary";
    QTest::newRow("a lock held by a process that does not listen") << "heldLock" << false << "refused";
    QTest::newRow("a folder of the wrong owner") << "wrongOwner" << true << "alone";
    QTest::newRow("a folder of the wrong mode") << "wrongMode" << false << "alone";
}

void TestLaunch::runtimeFolders()
{
    QFETCH(QString, situation);
    QFETCH(bool, needsOtherUser);
    QFETCH(QString, outcome);
    const Users users = testUsers();
    if (needsOtherUser && !users.other)
        QSKIP("another local user needs the test to run as root");
    const uid_t me = users.launcher;

    Session session;
    QVERIFY(apptest::writeWorldPackage(session.world("Rain"), "Rain"));
    QVERIFY(apptest::writeWorldPackage(session.world("Wind"), "Wind"));
    QTemporaryDir home;
    for (const QTemporaryDir* folder : {&session.runtime, &session.config, &session.cache, &session.worlds, &home})
        QVERIFY(giveTo(folder->path(), me));
    // What /tmp is to the users of a machine: the temporary folder and where the launch starts.
    QTemporaryDir sharedTemp;
    const QString shared = sharedTemp.path();
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    QProcessEnvironment env = session.environment();
    env.insert("TMPDIR", shared);
    env.insert("HOME", home.path());

    QString runtime = session.runtime.path();
    std::unique_ptr<Peer> other;
    QString othersFolder;
    if (users.other) {
        other = std::make_unique<Peer>(*users.other);
        othersFolder = shared + QStringLiteral("/other");
        QVERIFY(makeFolder(othersFolder, 0700, *users.other));
    }
    std::unique_ptr<Peer> sameUser;
    std::unique_ptr<QLockFile> held;

    if (situation.startsWith(QLatin1String("unset")) || situation.startsWith(QLatin1String("fallback"))) {
        env.remove("XDG_RUNTIME_DIR");
        runtime = fallbackRuntimeFolder(shared, me);
    }
    if (situation == QLatin1String("fallbackTaken") || situation == QLatin1String("fallbackTakenPlanted")) {
        QVERIFY(makeFolder(runtime, 0700, *users.other));
        // Where a lock and a socket went without a runtime folder: the working folder and the
        // temporary folder.
        QVERIFY(other->listen(shared + QStringLiteral("/vellisca.socket"),
                              situation == QLatin1String("fallbackTakenPlanted") ? shared + QStringLiteral("/vellisca.lock")
                                                                                 : QString()));
    } else if (situation == QLatin1String("fallbackLink")) {
        // To a folder of the launching user's own, private; the link's owner may turn it
        // elsewhere at any time.
        QVERIFY(QFile::link(session.runtime.path(), runtime));
        QVERIFY(giveTo(runtime, *users.other));
    } else if (situation == QLatin1String("plantedSocket") || situation == QLatin1String("plantedLockAndSocket")) {
        const bool withLock = situation == QLatin1String("plantedLockAndSocket");
        QVERIFY(other->listen(othersFolder + QStringLiteral("/s"), withLock ? othersFolder + QStringLiteral("/l") : QString()));
        // Only root can put them into a private folder: moved there, they stand for whatever
        // another user leaves where a launch looks.
        QVERIFY(QFile::rename(othersFolder + QStringLiteral("/s"), runtime + QStringLiteral("/vellisca.socket")));
        if (withLock)
            QVERIFY(QFile::rename(othersFolder + QStringLiteral("/l"), runtime + QStringLiteral("/vellisca.lock")));
    } else if (situation == QLatin1String("plantedLock")) {
        // Named as a process of the launching user's own, whose name matches: to Qt, alive.
        sameUser = std::make_unique<Peer>(me);
        QVERIFY(sameUser->listen(home.path() + QStringLiteral("/elsewhere.socket"), runtime + QStringLiteral("/vellisca.lock")));
    } else if (situation == QLatin1String("heldLock")) {
        held = std::make_unique<QLockFile>(runtime + QStringLiteral("/vellisca.lock"));
        QVERIFY(held->tryLock(0));
    } else if (situation == QLatin1String("wrongOwner")) {
        QVERIFY(giveTo(runtime, *users.other));
    } else if (situation == QLatin1String("wrongMode")) {
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0755) == 0);
    }
    const QString socket = runtime + QStringLiteral("/vellisca.socket");

    auto first = launchAs(me, env, shared, {session.world("Rain")});
    QVERIFY(first->waitForStarted());
    QByteArray errors;
    if (outcome == QLatin1String("primary")) {
        QTRY_VERIFY_WITH_TIMEOUT(first->state() != QProcess::Running || (ownerOf(socket) == me && socketAnswersAt(socket)),
                                 kStartTimeoutMs);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(ownerOf(runtime), me);
        QCOMPARE(modeOf(runtime) & 07777, mode_t(0700));
        auto second = launchAs(me, env, shared, {session.world("Wind")});
        QVERIFY(second->waitForFinished(kStartTimeoutMs));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
    } else if (outcome == QLatin1String("alone")) {
        QTRY_VERIFY_WITH_TIMEOUT(first->state() != QProcess::Running
                                     || (errors += first->readAllStandardError()).contains("No private runtime folder"),
                                 kStartTimeoutMs);
        QCOMPARE(first->state(), QProcess::Running);
    } else {
        QVERIFY(first->waitForFinished(kStartTimeoutMs));
        errors = first->readAllStandardError();
        QCOMPARE(first->exitCode(), 1);
        QVERIFY2(errors.contains("process " + QByteArray::number(qint64(::getpid()))) && errors.contains("cannot be reached"),
                 errors.constData());
    }
    if (first->state() == QProcess::Running) {
        ::kill(pid_t(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(kStartTimeoutMs));
        QCOMPARE(first->exitCode(), 0);
        const QString last = outcome == QLatin1String("primary") ? session.world("Wind") : session.world("Rain");
        QCOMPARE(lastPlayedPath(session), QFileInfo(last).canonicalFilePath());
    }

    // Nothing was handed to the other user, and the launches left nothing in the shared folder
    // but private folders (Qt makes a runtime folder there, too, when it has none).
    if (other)
        QVERIFY(!other->heardARequest());
    QDirIterator entries(shared, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (ownerOf(entry) == me)
            QVERIFY2(modeOf(entry) == (S_IFDIR | 0700), qPrintable(entry));
    }
}

void TestLaunch::anotherUsersRequestIsRefused()
{
    const Users users = testUsers();
    if (!users.other)
        QSKIP("another local user needs the test to run as root");
    Session session;
    for (const char* name : {"Rain", "Wind", "Snow"})
        QVERIFY(apptest::writeWorldPackage(session.world(name), name));
    QTemporaryDir home;
    for (const QTemporaryDir* folder : {&session.runtime, &session.config, &session.cache, &session.worlds, &home})
        QVERIFY(giveTo(folder->path(), users.launcher));
    QProcessEnvironment env = session.environment();
    env.insert("HOME", home.path());
    auto first = launchAs(users.launcher, env, session.worlds.path(), {session.world("Rain")});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(ownerOf(session.socketPath()) == users.launcher, kStartTimeoutMs);

    // The folder keeps the other user away from the socket; opened up, the running one still
    // takes requests from its own user only.
    QVERIFY(::chmod(QFile::encodeName(session.runtime.path()).constData(), 0711) == 0);
    QVERIFY(::chmod(QFile::encodeName(session.socketPath()).constData(), 0777) == 0);
    Peer other(*users.other);
    QCOMPARE(other.send(session.socketPath(), session.world("Wind")), QByteArray("refused"));
    Peer same(users.launcher);
    QCOMPARE(same.send(session.socketPath(), session.world("Snow")), QByteArray("answered"));

    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(kStartTimeoutMs));
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(lastPlayedPath(session), QFileInfo(session.world("Snow")).canonicalFilePath());
    QVERIFY(!isKnownWorld(session, session.world("Wind")));
}

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
