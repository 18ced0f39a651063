// The real vellisca on a world of one 3 s loop with no cross-fade, each play through a PulseAudio
// server of its own into a 48 kHz null sink whose monitor the test records for two minutes.
// The loop is quiet noise that is never silent with one sharp marker near its end, so every
// cycle is found in the recording to the frame: consecutive cycles lie exactly 3 s of output
// apart, a second copy on top shows as a second marker (or one of twice the level) and as a
// cycle unlike the others, a gap as silence. A 48 kHz loop and a 44.1 kHz one (132300 frames,
// exactly 144000 at the output) play side by side. Runs under dbus-run-session.

#include "LoopJoins.h"
#include "PulseServer.h"
#include "TestTools.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <signal.h>
#include <vector>

using namespace loopjoins;

namespace {

constexpr double kRecordSeconds = 122.0;
constexpr int kWaitMs = 20000;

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

// One play: a world package, a sound server with its null sink, a recording of the sink's
// monitor into a file, and the application with folders of its own.
class LoopPlay final {
public:
    explicit LoopPlay(int sourceRate) : m_sourceRate(sourceRate) {}
    ~LoopPlay() { stop(); }
    LoopPlay(const LoopPlay&) = delete;
    LoopPlay& operator=(const LoopPlay&) = delete;

    int sourceRate() const { return m_sourceRate; }
    QString recordingPath() const { return m_dir.filePath(QStringLiteral("heard.f32")); }
    qint64 framesHeard() const { return QFileInfo(recordingPath()).size() / 4; }
    qint64 launchFrame() const { return m_launch; }
    bool appRunning() const { return m_app.state() != QProcess::NotRunning; }
    void keepFiles() { m_dir.setAutoRemove(false); }

    bool startRecording(QString* error);
    bool launch(QString* error);
    bool quitApp();
    qint64 quitFrame() const { return m_quitFrame; }
    void stop();
    std::vector<float> heard() const;

private:
    int m_sourceRate;
    QTemporaryDir m_dir;
    PulseServer m_server;
    QProcess m_recorder;
    QProcess m_app;
    qint64 m_launch = 0;
    qint64 m_quitFrame = 0;
};

bool LoopPlay::startRecording(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!writeWorld(m_dir.filePath(QStringLiteral("Joins.vellisca")), m_sourceRate)) {
        *error = QStringLiteral("cannot write the world");
        return false;
    }
    if (!m_server.start(error))
        return false;
    if (m_server.loadNullSink(QStringLiteral("heard"), kOutputRate) < 0) {
        *error = QStringLiteral("cannot load the null sink");
        return false;
    }
    m_recorder.setProcessEnvironment(m_server.clientEnvironment());
    m_recorder.setStandardOutputFile(recordingPath());
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=heard.monitor"), QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                      QStringLiteral("--rate=%1").arg(kOutputRate), QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
    if (!m_recorder.waitForStarted(kWaitMs)) {
        *error = QStringLiteral("parec: ") + m_recorder.errorString();
        return false;
    }
    return true;
}

bool LoopPlay::launch(QString* error)
{
    for (const char* folder : {"run", "config", "cache", "home"})
        QDir(m_dir.path()).mkpath(QLatin1String(folder));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = m_server.clientEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    m_app.setProcessEnvironment(env);
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
    m_launch = framesHeard();
    m_app.start(QStringLiteral(VELLISCA_BINARY), {m_dir.filePath(QStringLiteral("Joins.vellisca"))});
    if (!m_app.waitForStarted(kWaitMs)) {
        *error = QStringLiteral("vellisca: ") + m_app.errorString();
        return false;
    }
    return true;
}

bool LoopPlay::quitApp()
{
    if (m_app.state() == QProcess::NotRunning)
        return false;
    // A quit by signal fades the world out: what is heard from here on is not the loop's level.
    m_quitFrame = framesHeard();
    ::kill(pid_t(m_app.processId()), SIGTERM);
    return m_app.waitForFinished(kWaitMs) && m_app.exitStatus() == QProcess::NormalExit && m_app.exitCode() == 0;
}

void LoopPlay::stop()
{
    stopProcess(m_app);
    stopProcess(m_recorder);
    m_server.stop();
}

std::vector<float> LoopPlay::heard() const
{
    QFile file(recordingPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(size_t(bytes.size() / 4));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 4);
    return samples;
}

}  // namespace

class TestLoopJoins final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneLoopJoinsItselfToTheFrame();
};

void TestLoopJoins::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
}

void TestLoopJoins::oneLoopJoinsItselfToTheFrame()
{
    std::vector<std::unique_ptr<LoopPlay>> plays;
    for (const int rate : {48000, 44100}) {
        plays.push_back(std::make_unique<LoopPlay>(rate));
        QString error;
        QVERIFY2(plays.back()->startRecording(&error), qPrintable(QStringLiteral("%1 Hz: %2").arg(rate).arg(error)));
    }
    // A null sink just loaded renders its first block only after its latency; the application
    // starts once the monitor runs, so that its stream is not held up behind that block.
    for (const auto& play : plays)
        QTRY_VERIFY_WITH_TIMEOUT(play->framesHeard() > 0, kWaitMs);
    for (const auto& play : plays) {
        QString error;
        QVERIFY2(play->launch(&error), qPrintable(error));
    }

    QDeadlineTimer deadline(qint64(kRecordSeconds * 1000) + 30000);
    auto enough = [&plays] {
        for (const auto& play : plays) {
            if (play->framesHeard() < play->launchFrame() + qint64(kRecordSeconds * kOutputRate))
                return false;
        }
        return true;
    };
    while (!enough() && !deadline.hasExpired()) {
        for (const auto& play : plays)
            QVERIFY2(play->appRunning(), qPrintable(QStringLiteral("%1 Hz: vellisca ended").arg(play->sourceRate())));
        QTest::qWait(200);
    }
    QVERIFY2(enough(), "the recordings did not reach their length");

    QStringList faults;
    for (const auto& play : plays) {
        QVERIFY2(play->quitApp(), qPrintable(QStringLiteral("%1 Hz: no clean quit").arg(play->sourceRate())));
        play->stop();
        std::vector<float> heard = play->heard();
        heard.resize(std::min(heard.size(), size_t(play->quitFrame())));
        const Measured m = measure(heard, play->launchFrame());
        qInfo("%d Hz loop: %d joins, %lld to %lld frames apart; first marker %.3f s after launch", play->sourceRate(),
              int(m.markers.size()) - 1, m.minSpacing, m.maxSpacing,
              m.markers.empty() ? -1.0 : double(m.markers.front() - play->launchFrame()) / kOutputRate);
        if (!m.markers.empty() && m.markers.front() - play->launchFrame() > 10 * kOutputRate)
            faults << QStringLiteral("%1 Hz: no marker within 10 s of the launch").arg(play->sourceRate());
        for (const QString& fault : m.faults)
            faults << QStringLiteral("%1 Hz: %2").arg(play->sourceRate()).arg(fault);
        if (!m.faults.isEmpty()) {
            play->keepFiles();
            faults << QStringLiteral("%1 Hz: recording (mono float, %2 Hz, launch at frame %3) kept at %4")
                          .arg(play->sourceRate()).arg(kOutputRate).arg(play->launchFrame()).arg(play->recordingPath());
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestLoopJoins)
#include "tst_loopjoins.moc"
