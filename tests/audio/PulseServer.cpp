/*
 * Runs a private PulseAudio server in a temporary folder and talks to it through the command line
 * tools. The server, the control calls and the recorder share one environment, built from the
 * folder's path, which leads them to the same socket and keeps them off the user's own settings.
 * The server has to be started before sinks are loaded or latencies read, and a recording needs
 * its sink to exist. Recordings collect raw bytes in a pending buffer, which the waiting and
 * taking methods consume sample by sample.
 */
#include "PulseServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Starts from the system environment so that PATH and the like stay, then replaces the folders
// PulseAudio looks in. The socket path must match the one start() passes to the server and the one
// address() returns.
QProcessEnvironment environmentFor(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + root + QStringLiteral("/native"));
    return env;
}

}  // namespace

QString PulseServer::missingTools()
{
    QStringList missing;
    for (const char* tool : {"pulseaudio", "pactl", "parec"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    }
    return missing.join(QStringLiteral(", "));
}

PulseServer::PulseServer() = default;

// The server ends in the body, while the temporary folder with its socket still exists; members
// are destroyed after it.
PulseServer::~PulseServer()
{
    stop();
}

void PulseServer::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        // A server that ignores the polite request for 3 s is killed, so that stop() returns and
        // start() can use the process object again.
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
}

QString PulseServer::address() const
{
    return QStringLiteral("unix:") + m_dir.path() + QStringLiteral("/native");
}

bool PulseServer::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    for (const char* sub : {"runtime", "config", "cache", "home"})
        QDir(m_dir.path()).mkpath(QLatin1String(sub));
    // The runtime folder has to be its owner's alone, as XDG_RUNTIME_DIR requires.
    QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Off the session bus: a server there takes the name of the session's one, and a second
    // server of ours on the same bus would refuse to run.
    QProcessEnvironment env = environmentFor(m_dir.path());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_server.setProcessEnvironment(env);
    // Both channels go into one, so the readAll() in the last error message holds what the server
    // logged as well as what it printed.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // No default script: only what is loaded here. The server itself moves the streams of a
    // sink that goes to the default sink, if one is left.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_dir.path() +
                        QStringLiteral("/native")});
    if (!m_server.waitForStarted(5000)) {
        *error = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // A started process doesn't have its socket yet, so the server counts as up only once a pactl
    // call gets through. The 10 s are looked at between calls, and one call may itself take up to
    // 5 s.
    while (waited.elapsed() < 10000) {
        if (pactl({QStringLiteral("info")}))
            return true;
        // A server that has already exited will not answer, so the wait ends early and its output
        // becomes the error.
        if (m_server.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);  // a server starting up: nothing to wait on but its socket
    }
    *error = QStringLiteral("pulseaudio did not answer: ") + QString::fromLocal8Bit(m_server.readAll());
    return false;
}

bool PulseServer::pactl(const QStringList& arguments, QByteArray* out) const
{
    QProcess process;
    QProcessEnvironment env = environmentFor(m_dir.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));  // its reports are read
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("pactl"), arguments);
    // A pactl that can't be started, one that hangs and one that reports an error all come out as
    // false; the caller's bytes are then left alone.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (out != nullptr)
        *out = process.readAllStandardOutput();
    return true;
}

QProcessEnvironment PulseServer::clientEnvironment() const
{
    return environmentFor(m_dir.path());
}

// The name goes into the module's arguments as it is, and those are separated by spaces, so it
// must not contain any. A recording of the sink takes the same name.
int PulseServer::loadNullSink(const QString& name, int rate)
{
    // Described by its name too, which is what a client lists it by.
    QStringList arguments{QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
                          QStringLiteral("sink_properties=device.description=") + name};
    if (rate > 0)
        arguments << QStringLiteral("rate=%1").arg(rate);
    QByteArray out;
    if (!pactl(arguments, &out))
        return -1;
    bool ok = false;
    // On success pactl prints the new module's index on a line of its own; that number is what
    // unloadModule() takes.
    const int index = out.trimmed().toInt(&ok);
    return ok ? index : -1;
}

bool PulseServer::unloadModule(int index)
{
    return pactl({QStringLiteral("unload-module"), QString::number(index)});
}

QVector<double> PulseServer::streamLatenciesMs() const
{
    QByteArray out;
    // An empty result stands both for a failed call and for a server without streams.
    if (!pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}, &out))
        return {};
    // Each stream reports "Buffer Latency: N usec" and then "Sink Latency: N usec".
    QVector<double> latencies;
    // Negative means that no buffer line is waiting for its partner. A sink line counts only after
    // a buffer line, and the pair is then used up, so one stream's figures don't mix with the next
    // one's.
    double buffer = -1.0;
    for (const QByteArray& raw : out.split('\n')) {
        const QByteArray line = raw.trimmed();
        const auto usecOf = [&line](const char* key) {
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble();
        };
        if (line.startsWith("Buffer Latency:"))
            buffer = usecOf("Buffer Latency:");
        else if (line.startsWith("Sink Latency:") && buffer >= 0.0) {
            // Microseconds to milliseconds: a buffer of 25000 and a sink of 15000 give 40.0.
            latencies << (buffer + usecOf("Sink Latency:")) / 1000.0;
            buffer = -1.0;
        }
    }
    return latencies;
}

double PulseServer::mostStreamLatencyMs(int windowMs, const std::function<void()>& meanwhile) const
{
    double most = -1.0;
    QElapsedTimer timer;
    timer.start();
    do {
        const QVector<double> latencies = streamLatenciesMs();
        // Checked at every look: if the stream goes away or a second one appears halfway, the
        // maximum so far is dropped. The loop tests the time at its end, so even a window of 0
        // takes one look.
        if (latencies.size() != 1)
            return -1.0;
        most = std::max(most, latencies.front());
        if (meanwhile)
            meanwhile();
        QThread::msleep(20);
    } while (timer.elapsed() < windowMs);
    return most;
}

PulseServer::Recording::Recording(const PulseServer& server, const QString& sink)
{
    m_process.setProcessEnvironment(environmentFor(server.m_dir.path()));
    // PulseAudio names a sink's monitor source after the sink with ".monitor" added. The short
    // latency asks for small, frequent chunks, which keeps the times measured by waitForSound()
    // close to the sound.
    m_process.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), sink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                     QStringLiteral("--format=float32le"), QStringLiteral("--channels=1"), QStringLiteral("--rate=48000"),
                     QStringLiteral("--latency-msec=10")});
    m_process.waitForStarted(5000);
}

PulseServer::Recording::~Recording()
{
    // parec records until it is stopped, so it is killed and then waited for before its process
    // object goes.
    m_process.kill();
    m_process.waitForFinished(3000);
}

qint64 PulseServer::Recording::waitForSound(float level, int timeoutMs, const std::function<void()>& meanwhile)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Waits at most 20 ms, so that `meanwhile` keeps being called while nothing arrives.
        m_process.waitForReadyRead(20);
        m_pending += m_process.readAllStandardOutput();
        const qsizetype samples = m_pending.size() / 4;
        for (qsizetype i = 0; i < samples; ++i) {
            float s;
            std::memcpy(&s, m_pending.constData() + i * 4, 4);
            // On a hit the pending bytes stay, so the next takeSamples() returns this whole batch,
            // with the loud sample in it.
            if (std::fabs(s) > level)
                return timer.elapsed();
        }
        // Only whole samples go: of 4098 bytes, 4096 are removed and the last 2 wait for the rest
        // of their sample.
        m_pending.remove(0, samples * 4);
        if (meanwhile)
            meanwhile();
    }
    return -1;
}

QVector<float> PulseServer::Recording::takeSamples(int waitMs)
{
    // A single wait, then whatever is there: the result may be shorter than `waitMs` of sound, and
    // bytes of an unfinished sample stay for the next call.
    m_process.waitForReadyRead(waitMs);
    m_pending += m_process.readAllStandardOutput();
    QVector<float> samples(m_pending.size() / 4);
    if (samples.isEmpty())
        return samples;  // no frame yet: an empty vector has no data to copy into
    std::memcpy(samples.data(), m_pending.constData(), size_t(samples.size()) * 4);
    m_pending.remove(0, samples.size() * 4);
    return samples;
}

bool PulseServer::Recording::waitUntilRunning(int timeoutMs, const std::function<void()>& meanwhile)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        m_process.waitForReadyRead(20);
        // Any output will do, because the monitor delivers silence too once its sink runs. Both
        // this chunk and the pending bytes are dropped, so later calls see only what comes after.
        if (!m_process.readAllStandardOutput().isEmpty()) {
            m_pending.clear();
            return true;
        }
        if (meanwhile)
            meanwhile();
    }
    return false;
}
