// The media controls as the desktop sees them: the real vellisca on the demo world, asked and
// told from outside with gdbus and dbus-send on the session bus of dbus-run-session. Without
// a bus the program runs as before and says nothing about it.

#include "DesktopTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

using desktoptest::Run;
using desktoptest::run;

namespace {

// Drives a running vellisca from outside through command line tools and checks the text they
// print, so D-Bus names, types and values are tested as another program meets them. gdbusCall and
// busProperty carry the requests to the player, nameHasOwner asks the bus daemon, and each
// Vellisca object is a child process with folders of its own. One such process lives from
// initTestCase to the quit test. Qt Test runs the slots in the order they are declared, and later
// ones build on state left by earlier ones: the volume, the open world and finally the quit. The
// test without a bus starts a separate process.
constexpr int kWaitMs = 15000;
constexpr char kService[] = "org.mpris.MediaPlayer2.vellisca";
constexpr char kPath[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";

// The arguments follow the method name in GVariant text form, so a variant is written with angle
// brackets, as in "<0.375>". A call that fails shows in the exit code of the result, which callers
// compare with 0.
Run gdbusCall(const QString& method, const QStringList& arguments = {})
{
    return run(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                                    QLatin1String(kService), QStringLiteral("--object-path"), QLatin1String(kPath),
                                                    QStringLiteral("--method"), method}
                                             + arguments);
}

// A property as gdbus prints it, e.g. "(<'Playing'>,)".
QString busProperty(const QString& interface, const QString& name)
{
    // Only the output is returned. A failed call therefore shows up as text that does not match in
    // the caller's comparison, not as an error of its own.
    return gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {interface, name}).out;
}

// The question goes to the bus daemon and not to vellisca, so it has an answer before the program
// has registered and after it has gone. Anything but a plain "(true,)" counts as no owner, a
// failed call included, so callers poll it.
bool nameHasOwner()
{
    const Run r = run(QStringLiteral("gdbus"),
                      {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), QStringLiteral("org.freedesktop.DBus"),
                       QStringLiteral("--object-path"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                       QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QLatin1String(kService)});
    return r.out == QLatin1String("(true,)");
}

// A file that cannot be opened reads as empty, which makes the callers' contains() checks fail.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A vellisca of its own: its own runtime, configuration and cache folders, no screen, no
// sound card.
class Vellisca final {
public:
    // The process is started here but not waited for; callers use waitForStarted before they rely
    // on it. A null busAddress keeps the session bus inherited from the test, while any other
    // string replaces it.
    explicit Vellisca(const QStringList& arguments, const QString& busAddress = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"run", "config", "cache"})
            QDir(m_dir.path()).mkpath(QLatin1String(folder));
        // The runtime folder is for its owner alone, as the XDG base directory rules require; Qt
        // complains about one with wider permissions.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        if (!busAddress.isNull())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        // Kept so that a second program can be started with the same runtime and configuration
        // folders.
        m_env = env;
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(VELLISCA_BINARY), arguments);
    }
    // The process has to be gone before the members are destroyed, because m_dir removes the
    // folders it works in. After a regular quit there is nothing left to do; otherwise it is
    // killed without a chance to save.
    ~Vellisca()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    QProcess& process() { return m_process; }
    // The environment it runs in, for a second start that is to reach it.
    QProcessEnvironment environment() const { return m_env; }
    // Lies below the XDG_CONFIG_HOME set in the constructor, so no preferences of the user are
    // read or changed.
    QString preferencesPath() const { return m_dir.filePath(QStringLiteral("config/vellisca/preferences.plist")); }
    QString runtimePath(const QString& name) const { return m_dir.filePath(QStringLiteral("run/") + name); }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_process;
};

}  // namespace

// The slots are a sequence: volumeBothWays leaves the volume at 0.375, playAndPause expects it
// unchanged, and quitEndsTheProcessWithPreferencesSaved looks for it in the saved file. A new slot
// must leave volume, world and playback as the next one expects them.
class TestMpris final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void identity();
    void metadataOfTheDemoWorld();
    void volumeBothWays();
    void playAndPause();
    void openingFromTheDesktopReachesTheRunningProgram();
    void quitEndsTheProcessWithPreferencesSaved();
    void withoutABusItRunsSilently();

private:
    // Shared by all the slots except withoutABusItRunsSilently. It still exists after the quit
    // test, with its process finished.
    std::unique_ptr<Vellisca> m_app;
};

void TestMpris::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    m_app = std::make_unique<Vellisca>(QStringList{QStringLiteral(VELLISCA_DEMO_WORLD)});
    QVERIFY(m_app->process().waitForStarted(kWaitMs));
    // A started process is not yet on the bus. The slots call the service without retrying, so the
    // name must have its owner first.
    QTRY_VERIFY_WITH_TIMEOUT(nameHasOwner(), kWaitMs);
}

void TestMpris::cleanupTestCase()
{
    // Ends the process here if a failed test left it running; when initTestCase stopped before
    // creating it, the pointer is null and nothing happens.
    m_app.reset();
}

void TestMpris::identity()
{
    const QString root = QStringLiteral("org.mpris.MediaPlayer2");
    QCOMPARE(busProperty(root, QStringLiteral("Identity")), QStringLiteral("(<'Vellisca'>,)"));
    QCOMPARE(busProperty(root, QStringLiteral("DesktopEntry")), QStringLiteral("(<'vellisca'>,)"));
    QCOMPARE(busProperty(root, QStringLiteral("CanQuit")), QStringLiteral("(<true>,)"));
    QCOMPARE(busProperty(root, QStringLiteral("CanRaise")), QStringLiteral("(<true>,)"));
    QCOMPARE(busProperty(QLatin1String(kPlayer), QStringLiteral("CanControl")), QStringLiteral("(<true>,)"));
    // The info window comes forward: the call succeeds.
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Raise")).exitCode, 0);
}

void TestMpris::metadataOfTheDemoWorld()
{
    const QString metadata = busProperty(QLatin1String(kPlayer), QStringLiteral("Metadata"));
    QVERIFY2(metadata.contains(QStringLiteral("'xesam:title': <'Evening Rain'>")), qPrintable(metadata));
    QVERIFY2(metadata.contains(QStringLiteral("'xesam:artist': <['The Vellisca developers']>")), qPrintable(metadata));
    // Built with QUrl so that characters that need escaping in the path of the source tree are
    // compared in the form a file URL gives them.
    const QString art = QUrl::fromLocalFile(QStringLiteral(VELLISCA_DEMO_WORLD "/Evening.jpg")).toString();
    QVERIFY2(metadata.contains(QStringLiteral("'mpris:artUrl': <'%1'>").arg(art)), qPrintable(metadata));
    QVERIFY2(metadata.contains(QStringLiteral("'mpris:trackid': <objectpath '/")), qPrintable(metadata));
    QCOMPARE(busProperty(QLatin1String(kPlayer), QStringLiteral("PlaybackStatus")), QStringLiteral("(<'Playing'>,)"));
}

void TestMpris::volumeBothWays()
{
    // The configuration folder is new, so this is the volume without any saved preferences.
    QCOMPARE(busProperty(QLatin1String(kPlayer), QStringLiteral("Volume")), QStringLiteral("(<1.0>,)"));
    // The first change goes through dbus-send, a second client with its own way of writing a typed
    // value. 0.375 is 3/8, which a double holds exactly, so it is printed back without rounding
    // digits.
    const Run set = run(QStringLiteral("dbus-send"),
                        {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + QLatin1String(kService),
                         QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                         QStringLiteral("string:") + QLatin1String(kPlayer), QStringLiteral("string:Volume"),
                         QStringLiteral("variant:double:0.375")});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    QCOMPARE(busProperty(QLatin1String(kPlayer), QStringLiteral("Volume")), QStringLiteral("(<0.375>,)"));
    // Beyond full volume is full volume.
    QCOMPARE(gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                       {QLatin1String(kPlayer), QStringLiteral("Volume"), QStringLiteral("<2.0>")})
                 .exitCode,
             0);
    QCOMPARE(busProperty(QLatin1String(kPlayer), QStringLiteral("Volume")), QStringLiteral("(<1.0>,)"));
    // Puts 0.375 back after the full volume above; the tests for pausing and for the saved
    // preferences depend on it.
    QCOMPARE(gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                       {QLatin1String(kPlayer), QStringLiteral("Volume"), QStringLiteral("<0.375>")})
                 .exitCode,
             0);
}

void TestMpris::playAndPause()
{
    const auto status = [] { return busProperty(QLatin1String(kPlayer), QStringLiteral("PlaybackStatus")); };
    // The status is read once after each call, without a retry, so it has to be the new one by
    // then and cannot wait for a fade to end.
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Pause")).exitCode, 0);
    QCOMPARE(status(), QStringLiteral("(<'Paused'>,)"));
    // The master volume is not what the fade does to the sound.
    QCOMPARE(busProperty(QLatin1String(kPlayer), QStringLiteral("Volume")), QStringLiteral("(<0.375>,)"));
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Player.PlayPause")).exitCode, 0);
    QCOMPARE(status(), QStringLiteral("(<'Playing'>,)"));
    // Stop is expected to show as Paused, not as Stopped, and Play has to resume from there.
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Stop")).exitCode, 0);
    QCOMPARE(status(), QStringLiteral("(<'Paused'>,)"));
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Player.Play")).exitCode, 0);
    QCOMPARE(status(), QStringLiteral("(<'Playing'>,)"));
}

// The file manager's way: the desktop's own launcher (gio open) on a package's data.plist, with
// the launcher and file types installed, reaches the running program, which opens the world.
void TestMpris::openingFromTheDesktopReachesTheRunningProgram()
{
    QTemporaryDir dir;
    const QString share = dir.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(share + QStringLiteral("/applications")));
    QVERIFY(QDir().mkpath(share + QStringLiteral("/mime/packages")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
    QVERIFY(QFile::copy(QStringLiteral(VELLISCA_SOURCE_DIR "/resources/desktop/vellisca.desktop"),
                        share + QStringLiteral("/applications/vellisca.desktop")));
    QVERIFY(QFile::copy(QStringLiteral(VELLISCA_SOURCE_DIR "/resources/desktop/vellisca-mime.xml"),
                        share + QStringLiteral("/mime/packages/vellisca.xml")));
    // The databases are built only after both files are in place, since they are generated from
    // what the folders contain at that moment. Without them gio would not find the type or its
    // launcher.
    QCOMPARE(run(QStringLiteral("update-desktop-database"), {share + QStringLiteral("/applications")}).exitCode, 0);
    QCOMPARE(run(QStringLiteral("update-mime-database"), {share + QStringLiteral("/mime")}).exitCode, 0);

    // A second world: the demo under another name.
    const QString second = dir.filePath(QStringLiteral("Second.vellisca"));
    QCOMPARE(run(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(VELLISCA_DEMO_WORLD), second}).exitCode, 0);
    QFile plist(second + QStringLiteral("/data.plist"));
    QVERIFY(plist.open(QIODevice::ReadOnly));
    QByteArray text = plist.readAll();
    plist.close();
    // The new title is what tells the two worlds apart on the bus. If the old one were not found,
    // the text would stay as it is and the wait for "Second World" below would time out.
    text.replace("<string>Evening Rain</string>", "<string>Second World</string>");
    QVERIFY(plist.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(plist.write(text), text.size());
    plist.close();

    // Starting from the running program's environment gives the launched one the same runtime
    // folder and session bus, which is how it can find the first.
    QProcessEnvironment env = m_app->environment();
    // The test's own share folder comes before the system's, and the empty data home keeps the
    // user's own file associations out of the lookup.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), share + QStringLiteral(":/usr/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home")));
    // The folder of the tested binary leads the path, so a command looked up by name finds it
    // before an installed one.
    env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(VELLISCA_BINARY)).absolutePath() + QLatin1Char(':')
                                           + env.value(QStringLiteral("PATH")));
    // gio quotes the type with curly quotes only in a UTF-8 locale, which a fresh machine lacks.
    QProcessEnvironment gioEnv = env;
    gioEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const Run mime = run(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("application/x-vellisca-world-data")}, gioEnv);
    QVERIFY2(mime.out.contains(QStringLiteral("Default application for “application/x-vellisca-world-data”: vellisca.desktop")),
             qPrintable(mime.out));
    const Run open = run(QStringLiteral("gio"), {QStringLiteral("open"), second + QStringLiteral("/data.plist")}, env);
    QVERIFY2(open.exitCode == 0, qPrintable(open.err));
    // gio open can return before the world has changed, so the title is polled.
    QTRY_VERIFY_WITH_TIMEOUT(busProperty(QLatin1String(kPlayer), QStringLiteral("Metadata")).contains(QStringLiteral("'xesam:title': <'Second World'>")),
                             kWaitMs);
    QCOMPARE(m_app->process().state(), QProcess::Running);

    // And the media controls' own way back: OpenUri with the package's file URL.
    const QString demoUrl = QUrl::fromLocalFile(QStringLiteral(VELLISCA_DEMO_WORLD)).toString();
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Player.OpenUri"), {demoUrl}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(busProperty(QLatin1String(kPlayer), QStringLiteral("Metadata")).contains(QStringLiteral("'xesam:title': <'Evening Rain'>")),
                             kWaitMs);
    QCOMPARE(busProperty(QLatin1String(kPlayer), QStringLiteral("PlaybackStatus")), QStringLiteral("(<'Playing'>,)"));
}

void TestMpris::quitEndsTheProcessWithPreferencesSaved()
{
    QCOMPARE(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Quit")).exitCode, 0);
    QVERIFY(m_app->process().waitForFinished(kWaitMs));
    QCOMPARE(m_app->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app->process().exitCode(), 0);
    // The daemon drops the name when it notices the closed connection, which may be shortly after
    // the process has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!nameHasOwner(), kWaitMs);
    const QByteArray prefs = readFile(m_app->preferencesPath());
    // Matches the file's exact layout, newline and tab included, with the volume set over the bus
    // in volumeBothWays.
    QVERIFY2(prefs.contains("<key>Master Volume</key>\n\t<real>0.375</real>"), prefs.constData());
    QVERIFY(prefs.contains("<key>Last Played</key>"));
}

void TestMpris::withoutABusItRunsSilently()
{
    QTemporaryDir nowhere;
    // The address names a socket in an empty temporary folder, so connecting to the bus must fail.
    Vellisca app({QStringLiteral(VELLISCA_DEMO_WORLD)},
                 QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")));
    QVERIFY(app.process().waitForStarted(kWaitMs));
    // Running: the single-instance socket is there. The world opens from the event loop's
    // first round, before the signal is handled.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(app.runtimePath(QStringLiteral("vellisca.socket"))), kWaitMs);
    QCOMPARE(app.process().state(), QProcess::Running);
    ::kill(pid_t(app.process().processId()), SIGTERM);
    // An exit code of 0 shows that the signal led to an orderly quit.
    QVERIFY(app.process().waitForFinished(kWaitMs));
    QCOMPARE(app.process().exitCode(), 0);
    const QString err = QString::fromUtf8(app.process().readAllStandardError());
    // The address itself contains "no-bus", so a message that merely quotes it is caught too.
    QVERIFY2(!err.contains(QLatin1String("bus"), Qt::CaseInsensitive), qPrintable(err));
    QVERIFY(readFile(app.preferencesPath()).contains("<key>Last Played</key>"));
}

QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
