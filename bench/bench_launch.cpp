// launch_to_sound_ms: from starting the real vellisca binary on examples/Demo.vellisca (empty
// configuration, offscreen platform) to the first block that is not silence handed to the sound
// output; target < 200. The output is a PulseAudio null sink of a server of our own where
// pulseaudio is installed, SDL's dummy driver otherwise (said on standard error).
// launch_to_window_ms: from starting it under Xvfb (xcb platform) to the end of the first paint
// of the info window; target < 200. Median of seven launches each, after one not counted. The
// program reports both moments itself when VELLISCA_TRACE_LAUNCH is set, as CLOCK_MONOTONIC
// times, and the end of each step of its launch on the way (printed on standard error).

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 7;

qint64 monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One launch in fresh configuration folders: milliseconds to the trace line starting with
// `marker` ("first-sound", "first-paint <ns> GetInfoWindow"), or -1.
double launch(const QString& folder, QProcessEnvironment environment, const QByteArray& marker, const QByteArray& suffix)
{
    static int count = 0;
    const QString home = QStringLiteral("%1/launch%2").arg(folder).arg(++count);
    for (const char* sub : {"run", "config", "cache"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(home));
    environment.insert(QStringLiteral("VELLISCA_TRACE_LAUNCH"), QStringLiteral("1"));

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setReadChannel(QProcess::StandardError);
    const qint64 start = monotonicNs();
    app.start(QStringLiteral(VELLISCA_BINARY), {QStringLiteral(VELLISCA_DEMO)});
    double ms = -1.0;
    QByteArray pending;
    QByteArray steps;
    while (ms < 0 && app.waitForReadyRead(5000)) {
        pending += app.readAllStandardError();
        qsizetype end;
        while (ms < 0 && (end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const QByteArray prefix = "vellisca-trace: " + marker + ' ';
            if (line.startsWith(prefix) && line.endsWith(suffix))
                ms = double(line.mid(prefix.size()).split(' ').value(0).toLongLong() - start) / 1e6;
            else if (line.startsWith("vellisca-trace: step "))
                steps += ' ' + line.split(' ').value(3) + ' ' +
                         QByteArray::number(double(line.split(' ').value(2).toLongLong() - start) / 1e6, 'f', 1);
            else if (line.startsWith("vellisca-trace: first-block "))
                std::fprintf(stderr, "bench_launch: first block asked at %.1f ms, %s blocks to the sound\n",
                             double(line.split(' ').value(2).toLongLong() - start) / 1e6, line.split(' ').value(3).constData());
        }
    }
    if (!steps.isEmpty())
        std::fprintf(stderr, "bench_launch: steps in ms:%s\n", steps.constData());
    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished();
    }
    return ms;
}

// The median of kRuns launches, after one not counted that fills the system's caches as an
// earlier start would; -1 when one of them never got there.
double medianLaunch(const QString& folder, const QProcessEnvironment& environment, const QByteArray& marker,
                    const QByteArray& suffix)
{
    launch(folder, environment, marker, suffix);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const double ms = launch(folder, environment, marker, suffix);
        if (ms < 0)
            return -1.0;
        std::fprintf(stderr, "bench_launch: %s at %.1f ms\n", marker.constData(), ms);
        times.push_back(ms);
    }
    return median(times);
}

// A PulseAudio server of our own with one null sink, for as long as it lives.
struct PulseServer {
    QProcess process;
    QProcess keepAwake;
    QString socket;
};

std::unique_ptr<PulseServer> startPulse(const QString& folder)
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulseaudio.isEmpty())
        return nullptr;
    auto server = std::make_unique<PulseServer>();
    server->socket = folder + QStringLiteral("/pulse.socket");
    QDir().mkpath(folder + QStringLiteral("/pulse-runtime"));
    QFile::setPermissions(folder + QStringLiteral("/pulse-runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/pulse-runtime"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/pulse-config"));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder + QStringLiteral("/pulse-runtime"));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), folder + QStringLiteral("/pulse-state"));
    server->process.setProcessEnvironment(environment);
    server->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->process.start(pulseaudio,
                          {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                           QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                           QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                           QStringLiteral("module-null-sink sink_name=bench rate=48000"), QStringLiteral("-L"),
                           QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(server->socket)});
    for (int i = 0; i < 200 && !QFile::exists(server->socket); ++i)
        QThread::msleep(10);
    if (!QFile::exists(server->socket)) {
        server->process.kill();
        server->process.waitForFinished();
        return nullptr;
    }
    // An idle null sink sleeps in blocks of two seconds and answers a new stream only when it
    // wakes; a sound card's sink does not. A silent stream of low latency keeps it running.
    const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
    if (pacat.isEmpty()) {
        server->process.kill();
        server->process.waitForFinished();
        return nullptr;
    }
    QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
    client.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server->socket);
    server->keepAwake.setProcessEnvironment(client);
    server->keepAwake.setStandardInputFile(QStringLiteral("/dev/zero"));
    server->keepAwake.start(pacat, {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--latency-msec=10"),
                                    QStringLiteral("--device=bench")});
    QThread::msleep(300);
    return server;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();

    std::unique_ptr<PulseServer> pulse = startPulse(dir.path());
    QProcessEnvironment soundEnvironment = base;
    soundEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (pulse) {
        soundEnvironment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
        soundEnvironment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulse->socket);
        std::fprintf(stderr, "bench_launch: sound to a PulseAudio null sink\n");
    } else {
        soundEnvironment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        std::fprintf(stderr, "bench_launch: no pulseaudio, sound to SDL's dummy driver\n");
    }
    const double sound = medianLaunch(dir.path(), soundEnvironment, "first-sound", QByteArray());
    if (sound < 0) {
        std::fprintf(stderr, "bench_launch: no first sound\n");
        return 1;
    }
    bench::figure("launch_to_sound_ms", sound, "ms");
    if (pulse) {
        pulse->keepAwake.kill();
        pulse->keepAwake.waitForFinished();
        pulse->process.terminate();
        pulse->process.waitForFinished();
    }

    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        std::fprintf(stderr, "bench_launch: needs Xvfb\n");
        return 1;
    }
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    while (!display.contains('\n') && server.waitForReadyRead(5000))
        display += server.readAllStandardOutput();
    if (!display.contains('\n')) {
        std::fprintf(stderr, "bench_launch: Xvfb did not start\n");
        return 1;
    }
    QProcessEnvironment windowEnvironment = base;
    windowEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    windowEnvironment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    windowEnvironment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    const double window = medianLaunch(dir.path(), windowEnvironment, "first-paint", " GetInfoWindow");
    if (window < 0) {
        std::fprintf(stderr, "bench_launch: the info window was not painted\n");
        return 1;
    }
    bench::figure("launch_to_window_ms", window, "ms");
    server.terminate();
    server.waitForFinished();
    return 0;
}
