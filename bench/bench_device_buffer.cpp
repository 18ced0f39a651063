// The sound device's buffer, short against long: this process plays two streamed 60 s Ogg
// Vorbis sounds, each started again at its end, through its own PulseAudio output into a null sink of a server of
// its own, the short buffer (as while the editor is shown or a volume is changed) and the long
// one (as while the world only plays) taking turns, three pairs of 20 s. For each buffer: the
// CPU time of this process's threads and of the server's (as the scheduler counts it), and how
// often each wakes (voluntary context switches), the medians of the three windows. The playback
// tick is stood in for by one look at the engine a second, as the sleeping tick wakes while
// nothing is due. Then how soon a volume change is heard with each buffer: from the call (made
// as the shell makes it: while the buffer is long, it asks for the short one first) to the first
// louder samples that the sink's monitor delivers (recorded with 10 ms of latency), the median
// of five. Needs PulseAudio (says so and measures nothing without it).

#include "BenchSupport.h"
#include "ProcessFigures.h"
#include "../tests/audio/PulseServer.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSeconds = 20;
constexpr int kPairs = 3;
constexpr int kSettleSeconds = 2;

// Voluntary context switches of every thread of a process.
double wakeups(qint64 pid)
{
    double total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + '/' + tid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toDouble();
        }
    }
    return total;
}

std::vector<std::unique_ptr<SoundMovie>> movies;

// One look a second, as the sleeping tick's: the engine's task, and a sound that has ended starts
// again (a streamed sound does not repeat by itself).
void keepPlaying()
{
    moviesTask();
    for (auto& movie : movies) {
        if (movie->isDone()) {
            movie->goToBeginning();
            movie->start();
        }
    }
}

struct Window {
    double cpuPct = 0;
    double serverCpuPct = 0;
    double wakeups = 0;
    double serverWakeups = 0;
};

Window measure(qint64 serverPid)
{
    const qint64 self = qint64(::getpid());
    bench::ProcessCpu cpu(self);
    bench::ProcessCpu server(serverPid);
    const double wakeupsFrom = wakeups(self);
    const double serverWakeupsFrom = wakeups(serverPid);
    const double from = bench::wallSeconds();
    for (int second = 0; second < kSeconds; ++second) {
        QThread::sleep(1);
        keepPlaying();
        cpu.sample();
        server.sample();
    }
    const double seconds = bench::wallSeconds() - from;
    Window w;
    w.cpuPct = 100.0 * cpu.seconds() / seconds;
    w.serverCpuPct = 100.0 * server.seconds() / seconds;
    w.wakeups = (wakeups(self) - wakeupsFrom) / seconds;
    w.serverWakeups = (wakeups(serverPid) - serverWakeupsFrom) / seconds;
    return w;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString missing = PulseServer::missingTools();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_device_buffer: not installed: %s, nothing measured\n", qPrintable(missing));
        return 0;
    }
    const QString folder = bench::inputsFolder() + QStringLiteral("/device-buffer");
    QDir().mkpath(folder);
    QStringList sounds;
    for (int i = 0; i < 2; ++i) {
        const QString path = folder + QStringLiteral("/stream%1.ogg").arg(i);
        if (!QFileInfo::exists(path) &&
            !bench::runProgram(QStringLiteral("ffmpeg"),
                               {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=60").arg(330 + 110 * i),
                                "-ac", "2", "-c:a", "libvorbis", "-q:a", "4", path})) {
            std::fprintf(stderr, "bench_device_buffer: could not make %s\n", qPrintable(path));
            return 1;
        }
        sounds << path;
    }

    PulseServer server;
    QString error;
    if (!server.start(&error) || server.loadNullSink(QStringLiteral("heard"), 48000) < 0) {
        std::fprintf(stderr, "bench_device_buffer: no sound server: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("PULSE_SERVER", server.address().toUtf8());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    {
        // The null sink renders its first block only after its latency.
        PulseServer::Recording heard(server, QStringLiteral("heard"));
        heard.waitUntilRunning(5000, {});
    }
    if (AudioEngine::useRealtimeOutput() != status::kOK || !AudioEngine::outputDescription().startsWith("pulseaudio")) {
        std::fprintf(stderr, "bench_device_buffer: not our PulseAudio output: %s\n",
                     qPrintable(AudioEngine::outputDescription()));
        return 1;
    }
    for (const QString& path : sounds) {
        std::unique_ptr<SoundMovie> movie;
        if (SoundMovie::createFromPath(path, &movie) != status::kOK) {
            std::fprintf(stderr, "bench_device_buffer: cannot play %s\n", qPrintable(path));
            return 1;
        }
        movie->setVolume(SoundMovie::volumeFor(0.3));
        movie->start();
        movies.push_back(std::move(movie));
    }

    std::vector<double> cpu[2], serverCpu[2], wake[2], serverWake[2];
    for (int pair = 0; pair < kPairs; ++pair) {
        for (const bool longBuffer : {false, true}) {
            AudioEngine::setResponsive(!longBuffer);
            // A long buffer applies only after the device's first seconds.
            for (int second = 0; second < kSettleSeconds + (pair == 0 && longBuffer ? 3 : 0); ++second) {
                QThread::sleep(1);
                keepPlaying();
            }
            const Window w = measure(server.processId());
            std::fprintf(stderr,
                         "bench_device_buffer: pair %d, %s buffer: %.3f %% + server %.3f %%, %.1f + %.1f wake-ups/s\n",
                         pair + 1, longBuffer ? "long" : "short", w.cpuPct, w.serverCpuPct, w.wakeups, w.serverWakeups);
            cpu[longBuffer].push_back(w.cpuPct);
            serverCpu[longBuffer].push_back(w.serverCpuPct);
            wake[longBuffer].push_back(w.wakeups);
            serverWake[longBuffer].push_back(w.serverWakeups);
        }
    }

    std::vector<double> changeMs[2];
    {
        PulseServer::Recording heard(server, QStringLiteral("heard"));
        for (int round = 0; round < 5; ++round) {
            for (const bool longBuffer : {false, true}) {
                AudioEngine::setResponsive(!longBuffer);
                for (auto& movie : movies)
                    movie->setVolume(SoundMovie::volumeFor(0.2));
                for (int second = 0; second < kSettleSeconds; ++second) {
                    QThread::sleep(1);
                    keepPlaying();
                }
                heard.takeSamples(0);
                // Both sines at 0.2 stay below this; at 0.8 either alone passes it within a cycle.
                constexpr float kLouder = 0.08f;
                const double from = bench::wallSeconds();
                AudioEngine::setResponsive(true);
                for (auto& movie : movies)
                    movie->setVolume(SoundMovie::volumeFor(0.8));
                double at = -1.0;
                while (at < 0.0 && bench::wallSeconds() - from < 2.0) {
                    for (const float sample : heard.takeSamples(5)) {
                        if (sample > kLouder || sample < -kLouder) {
                            at = bench::wallSeconds() - from;
                            break;
                        }
                    }
                }
                std::fprintf(stderr, "bench_device_buffer: volume change with the %s buffer heard after %.0f ms\n",
                             longBuffer ? "long" : "short", 1000.0 * at);
                if (at >= 0.0)
                    changeMs[longBuffer].push_back(1000.0 * at);
            }
        }
    }
    movies.clear();
    AudioEngine::shutdown();
    for (const bool longBuffer : {false, true}) {
        const QByteArray kind = longBuffer ? "long" : "short";
        bench::figure(("device_buffer_" + kind + "_cpu_pct").constData(), median(cpu[longBuffer]), "%");
        bench::figure(("device_buffer_" + kind + "_server_cpu_pct").constData(), median(serverCpu[longBuffer]), "%");
        bench::figure(("device_buffer_" + kind + "_wakeups_per_s").constData(), median(wake[longBuffer]), "/s");
        bench::figure(("device_buffer_" + kind + "_server_wakeups_per_s").constData(), median(serverWake[longBuffer]), "/s");
        if (!changeMs[longBuffer].empty())
            bench::figure(("device_buffer_" + kind + "_volume_change_ms").constData(), median(changeMs[longBuffer]), "ms");
    }
    return 0;
}
