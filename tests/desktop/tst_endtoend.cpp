// The whole program as a user meets it: the real vellisca on the demo world with an empty
// configuration, playing through a PulseAudio server of the test's own into a null sink whose
// monitor the test records. Sound within 5 s, never silent for more than one tick while the
// loops play, the volume set over MPRIS heard, Pause heard as silence and Play as sound again,
// SIGTERM a quit that fades the world out rather than cutting it off and leaves the demo world
// as the last played one. Runs under dbus-run-session.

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
#include <cstdlib>
#include <cstring>
#include <signal.h>

namespace {

constexpr int kRate = 48000;
constexpr int kTickFrames = kRate / 15;
constexpr int kWaitMs = 20000;
// An RMS of a thousandth of full scale, about 33 steps of a 16-bit sample.
constexpr double kSilenceDb = -60.0;

// Levels of consecutive windows (dBFS, a tick long unless told) of interleaved 16-bit stereo.
std::vector<double> tickLevels(const QByteArray& pcm, qint64 firstFrame, qint64 lastFrame, qint64 window = kTickFrames)
{
    std::vector<double> levels;
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    for (qint64 start = firstFrame; start + window <= lastFrame; start += window) {
        double sum = 0.0;
        for (qint64 i = 2 * start; i < 2 * (start + window); ++i)
            sum += double(s[i]) * double(s[i]);
        levels.push_back(10.0 * std::log10(sum / (2.0 * window) / (32768.0 * 32768.0) + 1e-20));
    }
    return levels;
}

// The largest step between two consecutive samples of one channel in the frames
// [firstFrame, lastFrame).
double largestStep(const QByteArray& pcm, qint64 firstFrame, qint64 lastFrame)
{
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    int largest = 0;
    for (qint64 i = 2 * std::max<qint64>(firstFrame, 1); i < 2 * lastFrame; ++i)
        largest = std::max(largest, std::abs(int(s[i]) - int(s[i - 2])));
    return largest / 32768.0;
}

// One past the last frame in [firstFrame, lastFrame) with a sample above `threshold` (16-bit
// units); firstFrame when there is none.
qint64 soundEnd(const QByteArray& pcm, qint64 firstFrame, qint64 lastFrame, int threshold)
{
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    for (qint64 frame = lastFrame - 1; frame >= firstFrame; --frame) {
        if (std::abs(int(s[2 * frame])) > threshold || std::abs(int(s[2 * frame + 1])) > threshold)
            return frame + 1;
    }
    return firstFrame;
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
    const double startSeconds = double(sounding - first.begin()) / 15.0;
    qInfo("first sound %.2f s after launch", startSeconds);
    QVERIFY2(startSeconds < 5.0, qPrintable(QString::number(startSeconds)));
    int silentRun = 0;
    int longestSilence = 0;
    for (auto it = sounding; it != first.end(); ++it) {
        silentRun = *it > kSilenceDb ? 0 : silentRun + 1;
        longestSilence = std::max(longestSilence, silentRun);
    }
    QVERIFY2(longestSilence <= 1, qPrintable(QString::number(longestSilence)));
    const double before = quantile(std::vector<double>(sounding + 15, first.end()), 0.2);
    qInfo("tick level (20th percentile) %.1f dBFS", before);

    // A quarter of the volume from the desktop's media controls: 12 dB down.
    QVERIFY(mpris({QStringLiteral("org.freedesktop.DBus.Properties.Set"), QStringLiteral("string:org.mpris.MediaPlayer2.Player"),
                   QStringLiteral("string:Volume"), QStringLiteral("variant:double:0.25")}));
    const qint64 volumeSet = recordedFrames();
    QVERIFY(recordUntil(double(volumeSet - launch) / kRate + 4.0));
    const double after = quantile(tickLevels(m_recording, volumeSet + kRate / 2, volumeSet + 4 * kRate), 0.2);
    qInfo("after the volume change %.1f dBFS", after);
    QVERIFY2(before - after > 7.0 && before - after < 17.0, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));

    // Pause: faded out within its second, then silent.
    QVERIFY(mpris({QStringLiteral("org.mpris.MediaPlayer2.Player.Pause")}));
    const qint64 paused = recordedFrames();
    QVERIFY(recordUntil(double(paused - launch) / kRate + 2.0));
    const std::vector<double> pause = tickLevels(m_recording, paused + qint64(1.4 * kRate), paused + 2 * kRate);
    QVERIFY(!pause.empty());
    QVERIFY2(*std::max_element(pause.begin(), pause.end()) < kSilenceDb,
             qPrintable(QString::number(*std::max_element(pause.begin(), pause.end()))));

    // Play: heard again, faded in over two seconds.
    QVERIFY(mpris({QStringLiteral("org.mpris.MediaPlayer2.Player.Play")}));
    const qint64 played = recordedFrames();
    QVERIFY(recordUntil(double(played - launch) / kRate + 4.0));
    const qint64 signalled = recordedFrames();
    const double music = quantile(tickLevels(m_recording, signalled - 2 * kRate, signalled), 0.2);
    qInfo("after Play %.1f dBFS", music);
    QVERIFY2(std::fabs(music - after) < 4.0, qPrintable(QStringLiteral("%1 -> %2").arg(after).arg(music)));
    const double musicStep = largestStep(m_recording, signalled - 2 * kRate, signalled);

    // SIGTERM: a quit that fades the world out over its second, then keeps the preferences.
    // The recording goes on meanwhile (a wait that held the event loop would let it overrun).
    ::kill(pid_t(app.processId()), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(app.state() == QProcess::NotRunning, kWaitMs);
    QVERIFY(recordUntil(double(recordedFrames() - launch) / kRate + 0.5));
    // Where the sound ended: 40 dB under the music, the last hundredth of the fade's gain.
    const int threshold = int(32768.0 * std::pow(10.0, (music - 40.0) / 20.0));
    const qint64 end = soundEnd(m_recording, signalled, recordedFrames(), threshold);
    const double lasted = double(end - signalled) / kRate;
    qInfo("sound ended %.2f s after SIGTERM", lasted);
    QVERIFY2(lasted > 0.6 && lasted < 1.6, qPrintable(QString::number(lasted)));
    // Falling over that second, not at its end: the loops' level (the low ticks, which events
    // do not lift) at least 10 dB lower in its second half than in its first, and near silence
    // in the last tenth, also measured on the loops (in 20 ms windows: a thunder that falls
    // there is louder than the loops by far more than the fade has left). (Along a raised
    // cosine: about -3, -20 and -35 dB.)
    const double firstHalf = quantile(tickLevels(m_recording, end - kRate, end - kRate / 2), 0.2);
    const double secondHalf = quantile(tickLevels(m_recording, end - kRate / 2, end), 0.2);
    const double lastTenth = quantile(tickLevels(m_recording, end - kRate / 10, end, kRate / 50), 0.2);
    qInfo("fading: %.1f, %.1f, %.1f dBFS", firstHalf, secondHalf, lastTenth);
    QVERIFY2(firstHalf - secondHalf > 10.0 && music - lastTenth > 20.0,
             qPrintable(QStringLiteral("%1: %2 %3 %4").arg(music).arg(firstHalf).arg(secondHalf).arg(lastTenth)));
    // No cut: around the end, steps a small part of the music's own.
    const double endStep = largestStep(m_recording, end - kRate / 20, end + kRate / 20);
    qInfo("largest step: music %.4f, around the end %.4f", musicStep, endStep);
    QVERIFY2(endStep < musicStep * 0.1, qPrintable(QStringLiteral("%1 of %2").arg(endStep).arg(musicStep)));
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
