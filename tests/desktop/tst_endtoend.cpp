// The whole program as a user meets it: the real vellisca on the demo world with an empty
// configuration, playing through a PulseAudio server of the test's own into a null sink whose
// monitor the test records. Sound within 5 s, never silent for more than one tick while the
// loops play, the volume set over MPRIS heard, Pause heard as silence, SIGTERM a clean quit
// that leaves the demo world as the last played one. Runs under dbus-run-session.

#include "DesktopTestSupport.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "prefs/Preferences.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <signal.h>

namespace {

constexpr int kRate = 48000;
constexpr int kTickFrames = kRate / 15;
constexpr int kWaitMs = 20000;
// An RMS of a thousandth of full scale, about 33 steps of a 16-bit sample.
constexpr double kSilenceDb = -60.0;

// Levels of consecutive tick-long windows (dBFS) of interleaved 16-bit stereo.
std::vector<double> tickLevels(const QByteArray& pcm, qint64 firstFrame, qint64 lastFrame)
{
    std::vector<double> levels;
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    // A window that would run past lastFrame is dropped: 28800 frames give 9 levels, and 30000
    // still 9. The bounds are not checked against pcm, so the caller first waits until that much
    // is recorded.
    for (qint64 start = firstFrame; start + kTickFrames <= lastFrame; start += kTickFrames) {
        double sum = 0.0;
        for (qint64 i = 2 * start; i < 2 * (start + kTickFrames); ++i)
            sum += double(s[i]) * double(s[i]);
        // Mean square of both channels against full scale. The 1e-20 keeps the logarithm finite,
        // so digital silence reads -200 dB; a constant 16384 reads about -6 dB.
        levels.push_back(10.0 * std::log10(sum / (2.0 * kTickFrames) / (32768.0 * 32768.0) + 1e-20));
    }
    return levels;
}

// The level below which a fraction `q` of the ticks lie. A low one follows the loops, which
// always sound, and not a thunder that happens to fall into the window.
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    // The index is cut down to a whole number: ten levels and q = 0.2 give 0.2 * 9 = 1.8, so v[1],
    // the second lowest. An empty list counts as silence.
    return v.empty() ? -200.0 : v[std::size_t(q * double(v.size() - 1))];
}

QProcessEnvironment environmentWith(const QHash<QString, QString>& values)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

void stopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

}  // namespace

// The server and the recorder run from initTestCase to cleanupTestCase, and m_recording keeps
// growing between them. Its length in frames is the clock of the test: moments such as the launch
// or the pause are noted as frame counts and later used as offsets into the same buffer.
class TestEndToEnd final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoWorldThroughASoundServer();

private:
    // Two channels of 16 bits make 4 bytes a frame; a half-received frame is not counted.
    qint64 recordedFrames() const { return m_recording.size() / 4; }
    bool mpris(const QStringList& arguments);

    QTemporaryDir m_dir;
    QProcessEnvironment m_pulseEnv;
    QProcess m_pulse;
    QProcess m_recorder;
    QByteArray m_recording;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    QVERIFY(m_dir.isValid());
    for (const char* folder : {"pulse-runtime", "pulse-state", "pulse-config", "run", "config", "cache"})
        QVERIFY(QDir(m_dir.path()).mkpath(QLatin1String(folder)));
    for (const char* folder : {"pulse-runtime", "run"})
        QFile::setPermissions(m_dir.filePath(QLatin1String(folder)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = m_dir.filePath(QStringLiteral("pulse.socket"));
    // Server, pactl, parec and the program build on this environment. PULSE_SERVER leads clients
    // to the socket in m_dir, and the other paths keep the user's own sound server and its
    // settings out of the test.
    m_pulseEnv = environmentWith({{QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("pulse-runtime"))},
                                  {QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("pulse-config"))},
                                  {QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("pulse-runtime"))},
                                  {QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("pulse-state"))},
                                  {QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket}});
    m_pulse.setProcessEnvironment(m_pulseEnv);
    m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n skips the default start script, so the two -L modules are what gets loaded. The negative
    // idle time keeps the server from quitting while no client is connected.
    m_pulse.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
                   QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=vellisca_test rate=%1").arg(kRate),
                   QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    QVERIFY(m_pulse.waitForStarted(kWaitMs));
    // A started server may not listen yet, so pactl is asked again until it gets an answer.
    QTRY_VERIFY_WITH_TIMEOUT(desktoptest::run(QStringLiteral("pactl"), {QStringLiteral("info")}, m_pulseEnv).exitCode == 0, kWaitMs);

    m_recorder.setProcessEnvironment(m_pulseEnv);
    // The lambda runs from the event loop, so m_recording grows during QTest::qWait and the QTRY
    // macros but not during a blocking call such as desktoptest::run.
    connect(&m_recorder, &QProcess::readyReadStandardOutput, this, [this] { m_recording += m_recorder.readAllStandardOutput(); });
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=vellisca_test.monitor"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10")});
    QVERIFY(m_recorder.waitForStarted(kWaitMs));
    // The monitor streams silence as soon as the recording runs.
    QTRY_VERIFY_WITH_TIMEOUT(recordedFrames() > kTickFrames, kWaitMs);
}

void TestEndToEnd::cleanupTestCase()
{
    stopProcess(m_recorder);
    stopProcess(m_pulse);
}

bool TestEndToEnd::mpris(const QStringList& arguments)
{
    // --print-reply makes dbus-send wait for the answer, so an error or a missing service shows in
    // the exit code.
    return desktoptest::run(QStringLiteral("dbus-send"),
                            QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                        QStringLiteral("--dest=org.mpris.MediaPlayer2.vellisca"), QStringLiteral("/org/mpris/MediaPlayer2")}
                                + arguments)
               .exitCode
        == 0;
}

void TestEndToEnd::demoWorldThroughASoundServer()
{
    const QString demo = QStringLiteral(VELLISCA_DEMO_WORLD);
    // Starts from the server's environment to keep PULSE_SERVER, then swaps in separate folders so
    // that the program finds no earlier preferences.
    QProcessEnvironment env = m_pulseEnv;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    const qint64 launch = recordedFrames();
    app.start(QStringLiteral(VELLISCA_BINARY), {demo});
    QVERIFY(app.waitForStarted(kWaitMs));
    // Seconds count from launch, not from the call. Waiting through qWait lets the recording grow;
    // the deadline ends the wait if the recorder stalls, and the last comparison then returns
    // false.
    auto recordUntil = [&](double seconds) {
        QDeadlineTimer deadline(kWaitMs);
        while (recordedFrames() < launch + qint64(seconds * kRate) && !deadline.hasExpired())
            QTest::qWait(20);
        return recordedFrames() >= launch + qint64(seconds * kRate);
    };

    // Ten seconds as it starts.
    QVERIFY(recordUntil(10.0));
    const std::vector<double> first = tickLevels(m_recording, launch, launch + 10 * kRate);
    const auto sounding = std::find_if(first.begin(), first.end(), [](double db) { return db > kSilenceDb; });
    QVERIFY2(sounding != first.end(), "no sound in ten seconds");
    // Ten seconds make 150 ticks; a first sound in tick 30 means 2.0 s.
    const double startSeconds = double(sounding - first.begin()) / 15.0;
    qInfo("first sound %.2f s after launch", startSeconds);
    QVERIFY2(startSeconds < 5.0, qPrintable(QString::number(startSeconds)));
    int silentRun = 0;
    int longestSilence = 0;
    // Counts quiet ticks in a row: sound, quiet, sound passes with 1, while two quiet neighbours
    // give 2 and fail.
    for (auto it = sounding; it != first.end(); ++it) {
        silentRun = *it > kSilenceDb ? 0 : silentRun + 1;
        longestSilence = std::max(longestSilence, silentRun);
    }
    QVERIFY2(longestSilence <= 1, qPrintable(QString::number(longestSilence)));
    // Leaves out the first second of sound. The check above keeps the start below tick 75, so the
    // offset of 15 stays inside the 150 ticks.
    const double before = quantile(std::vector<double>(sounding + 15, first.end()), 0.2);
    qInfo("tick level (20th percentile) %.1f dBFS", before);

    // A quarter of the volume from the desktop's media controls: 12 dB down.
    QVERIFY(mpris({QStringLiteral("org.freedesktop.DBus.Properties.Set"), QStringLiteral("string:org.mpris.MediaPlayer2.Player"),
                   QStringLiteral("string:Volume"), QStringLiteral("variant:double:0.25")}));
    // desktoptest::run turns no event loop, so sound that arrived meanwhile is not counted yet and
    // the mark lies slightly early. The half second skipped below leaves room for this and for
    // sound still buffered on the way.
    const qint64 volumeSet = recordedFrames();
    QVERIFY(recordUntil(double(volumeSet - launch) / kRate + 4.0));
    const double after = quantile(tickLevels(m_recording, volumeSet + kRate / 2, volumeSet + 4 * kRate), 0.2);
    qInfo("after the volume change %.1f dBFS", after);
    // 20 * log10(0.25) is -12 dB; 5 dB either way allow for the changing sound of the world.
    QVERIFY2(before - after > 7.0 && before - after < 17.0, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));

    // Pause: faded out within its second, then silent.
    QVERIFY(mpris({QStringLiteral("org.mpris.MediaPlayer2.Player.Pause")}));
    const qint64 paused = recordedFrames();
    QVERIFY(recordUntil(double(paused - launch) / kRate + 2.0));
    // The window starts 1.4 s after the mark, the second of fading plus a reserve for delay, and
    // lasts 0.6 s, which is 9 ticks.
    const std::vector<double> pause = tickLevels(m_recording, paused + qint64(1.4 * kRate), paused + 2 * kRate);
    QVERIFY(!pause.empty());
    QVERIFY2(*std::max_element(pause.begin(), pause.end()) < kSilenceDb,
             qPrintable(QString::number(*std::max_element(pause.begin(), pause.end()))));

    // SIGTERM: a quit that keeps the preferences.
    ::kill(pid_t(app.processId()), SIGTERM);
    QVERIFY(app.waitForFinished(kWaitMs));
    // A process ended by an unhandled SIGTERM would report CrashExit, so this shows that the
    // program caught the signal and left by itself.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    Preferences prefs(m_dir.filePath(QStringLiteral("config/vellisca/preferences.plist")));
    prefs.loadPreferences();
    FileRef last;
    QCOMPARE(prefs.getLastWorldAlias().resolve(&last), status::kOK);
    FileRef expected;
    QCOMPARE(FileRef::fromPath(demo, &expected), status::kOK);
    QCOMPARE(last.path(), expected.path());
    QCOMPARE(prefs.getMasterVolume(), 0.25);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
