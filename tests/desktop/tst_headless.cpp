// The player without windows as it is meant to run: the real vellisca --headless on the demo
// world with no display at all (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM), playing
// through a PulseAudio server of the test's own into a null sink whose monitor the test
// records, with folders of its own. It is heard; --status names the world; --pause is heard as
// silence; playerctl, as desktops' media keys and widgets ask, finds it on the session bus and
// plays, pauses, sets the volume and reads the metadata; it stays the one instance; SIGTERM
// ends it and the preferences are kept. A world archive given to it is unpacked among the
// user's worlds and plays. Runs under dbus-run-session.

#include "../audio/PulseServer.h"
#include "DesktopTestSupport.h"
#include "TestTools.h"
#include "platform/FileRef.h"
#include "prefs/Preferences.h"
#include "world/WorldArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

using desktoptest::Run;
using desktoptest::run;

namespace {

constexpr int kWaitMs = 20000;
constexpr float kSoundLevel = 0.003f;  // the demo's loops lie far above this
const QString kDemoWorld = QStringLiteral(VELLISCA_DEMO_WORLD);
const QString kWorldName = QStringLiteral("Evening Rain");

}  // namespace

class TestHeadless final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void playsWithoutADisplay();
    void playsAWorldArchive();
    void playsOnTheChosenDevice();

private:
    QProcessEnvironment environment() const;
    Run vellisca(const QStringList& arguments) const { return run(QStringLiteral(VELLISCA_BINARY), arguments, environment(), kWaitMs); }
    Run playerctl(const QStringList& arguments) const
    {
        return run(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=vellisca")} + arguments, environment(), kWaitMs);
    }
    QString status() const
    {
        const Run r = vellisca({QStringLiteral("--status")});
        return r.exitCode == 0 ? r.out : QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err);
    }
    // Nothing louder than kSoundLevel for `ms`, after `settleMs` to let a fade end.
    bool silentFor(int settleMs, int ms);

    QTemporaryDir m_dir;
    PulseServer m_server;
    std::unique_ptr<PulseServer::Recording> m_recording;
    std::unique_ptr<PulseServer::Recording> m_chosen;  // a second sink, chosen in the preferences
    QProcess m_app;
};

QProcessEnvironment TestHeadless::environment() const
{
    QProcessEnvironment env = m_server.clientEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

bool TestHeadless::silentFor(int settleMs, int ms)
{
    m_recording->waitForSound(2.0f, settleMs, nullptr);  // only drains what arrives
    return m_recording->waitForSound(kSoundLevel, ms, nullptr) < 0;
}

void TestHeadless::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
    VELLISCA_REQUIRE_TOOL(!QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty(), "playerctl", "playerctl");
    QVERIFY(m_dir.isValid());
    for (const char* folder : {"run", "config", "cache", "home"})
        QVERIFY(QDir(m_dir.path()).mkpath(QLatin1String(folder)));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY(m_server.loadNullSink(QStringLiteral("heard"), 48000) >= 0);
    m_recording = std::make_unique<PulseServer::Recording>(m_server, QStringLiteral("heard"));
    QVERIFY(m_recording->waitUntilRunning(kWaitMs, nullptr));
    QVERIFY(m_server.loadNullSink(QStringLiteral("chosen"), 48000) >= 0);
    m_chosen = std::make_unique<PulseServer::Recording>(m_server, QStringLiteral("chosen"));
    QVERIFY(m_chosen->waitUntilRunning(kWaitMs, nullptr));
}

void TestHeadless::cleanupTestCase()
{
    if (m_app.state() != QProcess::NotRunning) {
        m_app.kill();
        m_app.waitForFinished(kWaitMs);
    }
    m_recording.reset();
    m_chosen.reset();
}

void TestHeadless::playsWithoutADisplay()
{
    m_app.setProcessEnvironment(environment());
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
    m_app.start(QStringLiteral(VELLISCA_BINARY), {QStringLiteral("--headless"), kDemoWorld});
    QVERIFY(m_app.waitForStarted(kWaitMs));

    // Heard, and told of.
    const qint64 heardAfter = m_recording->waitForSound(kSoundLevel, kWaitMs, nullptr);
    QVERIFY2(heardAfter >= 0, "no sound");
    qInfo("first sound %lld ms after the start", heardAfter);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kWorldName + QStringLiteral(": playing, volume 100, sleep timer off"), kWaitMs);

    // The one instance: a second player of its own is refused, and the first plays on.
    const Run second = vellisca({QStringLiteral("--headless"), kDemoWorld});
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(QStringLiteral("running already")), qPrintable(second.err));
    QCOMPARE(m_app.state(), QProcess::Running);

    // Paused from the command line: faded out within its second, then silent.
    QCOMPARE(vellisca({QStringLiteral("--pause")}).exitCode, 0);
    QCOMPARE(status(), kWorldName + QStringLiteral(": paused, volume 100, sleep timer off"));
    QVERIFY2(silentFor(1500, 2000), "sound while paused");

    // The media controls as a desktop's client sees them.
    QCOMPARE(playerctl({QStringLiteral("status")}).out, QStringLiteral("Paused"));
    QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}).out, kWorldName);
    QVERIFY(!playerctl({QStringLiteral("metadata"), QStringLiteral("artist")}).out.isEmpty());
    QCOMPARE(playerctl({QStringLiteral("play-pause")}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("status")}).out, QStringLiteral("Playing"), kWaitMs);
    QVERIFY2(m_recording->waitForSound(kSoundLevel, 4000, nullptr) >= 0, "no sound after play-pause");
    QCOMPARE(playerctl({QStringLiteral("volume"), QStringLiteral("0.25")}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kWorldName + QStringLiteral(": playing, volume 25, sleep timer off"), kWaitMs);
    QCOMPARE(playerctl({QStringLiteral("volume")}).out.toDouble(), 0.25);
    QCOMPARE(playerctl({QStringLiteral("play-pause")}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(status(), kWorldName + QStringLiteral(": paused, volume 25, sleep timer off"), kWaitMs);
    QVERIFY2(silentFor(1500, 1500), "sound after play-pause paused");
    QCOMPARE(vellisca({QStringLiteral("--play")}).exitCode, 0);
    QVERIFY2(m_recording->waitForSound(kSoundLevel, 4000, nullptr) >= 0, "no sound after --play");

    // SIGTERM: the world fades out, and the preferences keep the world and the volume.
    ::kill(pid_t(m_app.processId()), SIGTERM);
    QVERIFY(m_app.waitForFinished(kWaitMs));
    QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app.exitCode(), 0);
    QCOMPARE(vellisca({QStringLiteral("--status")}).exitCode, 3);
    Preferences prefs(m_dir.filePath(QStringLiteral("config/vellisca/preferences.plist")));
    prefs.loadPreferences();
    FileRef last;
    QCOMPARE(prefs.getLastWorldAlias().resolve(&last), status::kOK);
    QCOMPARE(last.path(), QFileInfo(kDemoWorld).canonicalFilePath());
    QCOMPARE(prefs.getMasterVolume(), 0.25);
}

void TestHeadless::playsAWorldArchive()
{
    FileRef demo, folder;
    QCOMPARE(FileRef::fromPath(kDemoWorld, &demo), status::kOK);
    QCOMPARE(FileRef::fromPath(m_dir.path(), &folder), status::kOK);
    QCOMPARE(worldarchive::writeArchive(demo, kWorldName, folder, QStringLiteral("Shared.vellisca-world")), status::kOK);

    m_app.setProcessEnvironment(environment());
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
    m_app.start(QStringLiteral(VELLISCA_BINARY), {QStringLiteral("--headless"), m_dir.filePath(QStringLiteral("Shared.vellisca-world"))});
    QVERIFY(m_app.waitForStarted(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(status(), kWorldName + QStringLiteral(": playing, volume 25, sleep timer off"), kWaitMs);
    QVERIFY2(m_recording->waitForSound(kSoundLevel, kWaitMs, nullptr) >= 0, "no sound from the unpacked world");
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("home/.local/share/vellisca/worlds/Evening Rain.vellisca/data.plist"))));

    QCOMPARE(vellisca({QStringLiteral("--quit")}).exitCode, 0);
    QVERIFY(m_app.waitForFinished(kWaitMs));
    QCOMPARE(m_app.exitCode(), 0);
}

void TestHeadless::playsOnTheChosenDevice()
{
    {
        Preferences prefs(m_dir.filePath(QStringLiteral("config/vellisca/preferences.plist")));
        prefs.loadPreferences();
        prefs.setOutputDevice(QStringLiteral("chosen"));
        QVERIFY(prefs.savePreferences());
    }
    m_app.setProcessEnvironment(environment());
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
    m_app.start(QStringLiteral(VELLISCA_BINARY), {QStringLiteral("--headless"), kDemoWorld});
    QVERIFY(m_app.waitForStarted(kWaitMs));
    QVERIFY2(m_chosen->waitForSound(kSoundLevel, kWaitMs, nullptr) >= 0, "no sound on the chosen device");
    QVERIFY2(silentFor(500, 2000), "sound on the default device too");
    QCOMPARE(vellisca({QStringLiteral("--quit")}).exitCode, 0);
    QVERIFY(m_app.waitForFinished(kWaitMs));
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
