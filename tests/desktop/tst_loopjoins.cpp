// The real vellisca on a world of one 3 s loop with no cross-fade, each play through a PulseAudio
// server of its own into a 48 kHz null sink whose monitor the test records for two minutes.
// The loop is quiet noise that is never silent with one sharp marker near its end, so every
// cycle is found in the recording to the frame: consecutive cycles lie exactly 3 s of output
// apart, a second copy on top shows as a second marker (or one of twice the level) and as a
// cycle unlike the others, a gap as silence. A 48 kHz loop and a 44.1 kHz one (132300 frames,
// exactly 144000 at the output) play side by side. Runs under dbus-run-session.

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

namespace {

constexpr int kOutputRate = 48000;
constexpr qint64 kCycleFrames = 3 * kOutputRate;
constexpr qint64 kJoinTolerance = 2;
constexpr double kRecordSeconds = 122.0;
constexpr double kWorldFadeInSeconds = 2.0;
constexpr int kWaitMs = 20000;

// The loop's content: noise between these magnitudes with random signs, and the marker, one
// sample a tenth of a second before the loop's end. The noise never comes near the marker's
// half, even doubled; nothing in a window of kSilenceWindow frames is ever below kSilenceRms.
constexpr float kNoiseLow = 0.005f;
constexpr float kNoiseHigh = 0.02f;
constexpr float kMarker = 0.5f;
constexpr float kMarkerThreshold = kMarker / 2;
constexpr qint64 kMarkerOffset = kCycleFrames - kOutputRate / 10;
// Above-threshold samples this close together belong to one marker (and its copies).
constexpr qint64 kMarkerSpan = 400;
constexpr qint64 kSilenceWindow = 64;
constexpr double kSilenceRms = 0.002;
// A cycle differs from the reference one by at most this much of its level (RMS): a gap of
// about 60 frames or any second copy goes beyond it.
constexpr double kCycleTolerance = 0.02;

QByteArray loopWav(int rate)
{
    const qint64 frames = 3 * qint64(rate);
    const qint64 marker = frames - rate / 10;
    QByteArray data(int(frames * 2), Qt::Uninitialized);
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> magnitude(kNoiseLow, kNoiseHigh);
    std::bernoulli_distribution negative(0.5);
    for (qint64 i = 0; i < frames; ++i) {
        float v = magnitude(random);
        if (negative(random))
            v = -v;
        if (i == marker)
            v = kMarker;
        qToLittleEndian(qint16(std::lround(v * 32767.0f)), data.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    u32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    return wav + data;
}

// Written as text, independent of the application's writer.
bool writeWorld(const QString& package, int rate)
{
    if (!QDir().mkpath(package + QStringLiteral("/Loop Sounds")) || !QDir().mkpath(package + QStringLiteral("/Environment Sounds")))
        return false;
    QFile wav(package + QStringLiteral("/Loop Sounds/loop.wav"));
    if (!wav.open(QIODevice::WriteOnly) || wav.write(loopWav(rate)) < 0 || !wav.flush())
        return false;
    QFile data(package + QStringLiteral("/data.plist"));
    return data.open(QIODevice::WriteOnly) &&
           data.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\"><dict>\n"
                      "<key>Name</key><string>Joins</string>\n"
                      "<key>Environment Sound Groups</key><array/>\n"
                      "<key>Loop Sounds Crossfade Duration</key><integer>0</integer>\n"
                      "<key>Loop Sounds</key><array><dict><key>File Name</key><string>loop.wav</string>"
                      "<key>Volume</key><real>1</real></dict></array>\n"
                      "<key>Environment Sounds</key><array/>\n"
                      "</dict></plist>\n") > 0 &&
           data.flush();
}

struct Measured {
    std::vector<qint64> markers;  // recording frame of each cycle's marker
    qint64 minSpacing = 0;
    qint64 maxSpacing = 0;
    QStringList faults;
};

// Every cycle in `heard` (mono, kOutputRate) from `from` on, found by its marker.
Measured measure(const std::vector<float>& heard, qint64 from)
{
    Measured m;
    const qint64 n = qint64(heard.size());
    // Times from the launch.
    auto at = [from](qint64 frame) { return QString::number(double(frame - from) / kOutputRate, 'f', 3) + QStringLiteral(" s"); };
    auto fault = [&m](const QString& text) {
        if (m.faults.size() < 12)
            m.faults << text;
    };

    // Markers: groups of loud samples; more than one run of them in a group is a second copy.
    for (qint64 i = from; i < n; ++i) {
        if (std::fabs(heard[size_t(i)]) <= kMarkerThreshold)
            continue;
        std::vector<qint64> peaks;
        qint64 last = i;
        for (qint64 j = i; j < n && j <= last + kMarkerSpan; ++j) {
            if (std::fabs(heard[size_t(j)]) <= kMarkerThreshold)
                continue;
            if (peaks.empty() || j > last + 1)
                peaks.push_back(j);
            else if (std::fabs(heard[size_t(j)]) > std::fabs(heard[size_t(peaks.back())]))
                peaks.back() = j;
            last = j;
        }
        const qint64 peak = peaks.front();
        m.markers.push_back(peak);
        if (peaks.size() > 1)
            fault(QStringLiteral("cycle %1 (marker at %2): a second copy %3 frames from it")
                      .arg(m.markers.size() - 1).arg(at(peak)).arg(peaks[1] - peak));
        // At the loop's own level: an empty configuration plays at full volume, and the limiter
        // leaves the sound alone below its ceiling.
        const double db = 20.0 * std::log10(std::fabs(heard[size_t(peak)]) / kMarker);
        if (std::fabs(db) > 1.0)
            fault(QStringLiteral("cycle %1 (marker at %2): marker at %3 dB").arg(m.markers.size() - 1).arg(at(peak)).arg(db, 0, 'f', 1));
        i = last + kMarkerSpan;
    }
    if (m.markers.size() < 2) {
        fault(QStringLiteral("%1 markers heard").arg(m.markers.size()));
        return m;
    }

    // The joins.
    m.minSpacing = m.maxSpacing = m.markers[1] - m.markers[0];
    for (size_t k = 1; k < m.markers.size(); ++k) {
        const qint64 spacing = m.markers[k] - m.markers[k - 1];
        m.minSpacing = std::min(m.minSpacing, spacing);
        m.maxSpacing = std::max(m.maxSpacing, spacing);
        if (std::abs(spacing - kCycleFrames) > kJoinTolerance)
            fault(QStringLiteral("join %1 (at %2): cycles %3 frames apart").arg(k).arg(at(m.markers[k] - kMarkerOffset)).arg(spacing));
    }
    // Still playing at the end: no cycle missing after the last one heard.
    if (n - m.markers.back() > kCycleFrames + kJoinTolerance)
        fault(QStringLiteral("no cycle after the one of the marker at %1: %2 frames to the end")
                  .arg(at(m.markers.back())).arg(n - m.markers.back()));

    // Silence once the world's fade-in is over, up to the end of the last cycle heard.
    const qint64 quietFrom = std::max<qint64>(from, m.markers.front() - kMarkerOffset + qint64(kWorldFadeInSeconds * kOutputRate));
    const qint64 quietTo = std::min(n, m.markers.back() - kMarkerOffset + kCycleFrames);
    qint64 silentSince = -1;
    qint64 silentUntil = -1;
    for (qint64 w = quietFrom; w + kSilenceWindow <= quietTo; w += kSilenceWindow / 2) {
        double sum = 0.0;
        for (qint64 t = w; t < w + kSilenceWindow; ++t)
            sum += double(heard[size_t(t)]) * heard[size_t(t)];
        if (std::sqrt(sum / kSilenceWindow) < kSilenceRms) {
            if (silentSince < 0)
                silentSince = w;
            silentUntil = w + kSilenceWindow;
        } else if (silentSince >= 0) {
            fault(QStringLiteral("silent from %1 for at least %2 frames").arg(at(silentSince)).arg(silentUntil - silentSince));
            silentSince = -1;
        }
    }
    if (silentSince >= 0)
        fault(QStringLiteral("silent from %1 to the end").arg(at(silentSince)));

    // Every cycle after the fade-in as the first of them, frame for frame.
    size_t first = 0;
    while (first < m.markers.size() && m.markers[first] - kMarkerOffset < quietFrom)
        ++first;
    if (first >= m.markers.size() || m.markers[first] - kMarkerOffset + kCycleFrames > n)
        return m;
    const qint64 reference = m.markers[first] - kMarkerOffset;
    double level = 0.0;
    for (qint64 t = 0; t < kCycleFrames; ++t)
        level += double(heard[size_t(reference + t)]) * heard[size_t(reference + t)];
    for (size_t k = first + 1; k < m.markers.size(); ++k) {
        const qint64 start = m.markers[k] - kMarkerOffset;
        if (start + kCycleFrames > n)
            break;
        double diff = 0.0;
        for (qint64 t = 0; t < kCycleFrames; ++t) {
            const double d = double(heard[size_t(start + t)]) - heard[size_t(reference + t)];
            diff += d * d;
        }
        const double off = std::sqrt(diff / std::max(level, 1e-12));
        if (off > kCycleTolerance)
            fault(QStringLiteral("cycle %1 (from %2) differs from cycle %3 by %4 % of its level")
                      .arg(k).arg(at(start)).arg(first).arg(100.0 * off, 0, 'f', 1));
    }
    return m;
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
