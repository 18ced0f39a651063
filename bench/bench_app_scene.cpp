// The application at rest in a typical scene: the real vellisca binary (offscreen) plays a
// world of two continuous 60 s Ogg Vorbis streams (a loop sound and a lone environment sound
// that follows itself at once) and eight one-shots of 1 to 4 s every 1 to 6 s, all at 48 kHz,
// for 30 s counted from its first sound, into a null sink of a PulseAudio server of its own
// (SDL's dummy driver where PulseAudio is not installed, said on standard error). Its CPU time
// (every thread's, as the scheduler counts it), its memory and its number of threads are read
// from /proc.
// Then side by side through the same server, five pairs of 30 s one after the other: the
// application, and a GStreamer pipeline that decodes every file of the scene in a branch of
// its own into one mixer. app_scene_cpu_vs_gstreamer is the median of the pairs' ratios of
// CPU time; app_scene_system_cpu_vs_gstreamer the same with the sound server's CPU time during
// each side's window added to that side.
// The same five pairs for the player without windows (vellisca --headless) beside the pipeline:
// headless_scene_cpu_vs_gstreamer, the median of the CPU ratios; headless_scene_private_dirty_mb,
// the median of its private dirty memory at the end of each window; and
// headless_scene_private_dirty_vs_gstreamer, the median of the ratios of the two sides' private
// dirty memory. "bench_app_scene headless" measures only these.
// Targets: app_scene_private_dirty_mb < 14, app_scene_cpu_vs_gstreamer <= 0.2,
// app_scene_system_cpu_vs_gstreamer <= 0.35, headless_scene_cpu_vs_gstreamer <= 0.15,
// headless_scene_private_dirty_vs_gstreamer <= 1.5. RSS and PSS have none: they move with the
// libraries mapped and with what other programs share of them.

#include "BenchSupport.h"
#include "ProcessFigures.h"
#include "ScenePlayers.h"
#include "../tests/audio/PulseServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kSeconds = 30;
constexpr int kPairs = 5;

bool makeSound(const QString& path, double seconds, int frequency, int seed, bool vorbis)
{
    const QString source = QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds);
    const QString noise =
        QStringLiteral("anoisesrc=color=pink:sample_rate=48000:amplitude=0.1:duration=%1:seed=%2").arg(seconds).arg(seed);
    QStringList arguments{"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-f", "lavfi", "-i", noise,
                          "-filter_complex", "[0][1]amix=inputs=2,volume=0.5,aformat=channel_layouts=stereo"};
    if (vorbis)
        arguments << "-c:a" << "libvorbis" << "-q:a" << "4";
    else
        arguments << "-c:a" << "pcm_s16le";
    arguments << path;
    return bench::runProgram(QStringLiteral("ffmpeg"), arguments);
}

QByteArray soundEntry(const QString& file, int minInterval, int maxInterval)
{
    return QStringLiteral("\t\t<dict>\n"
                          "\t\t\t<key>File Name</key><string>%1</string>\n"
                          "\t\t\t<key>Group Index</key><integer>-1</integer>\n"
                          "\t\t\t<key>Minimum Interval</key><integer>%2</integer>\n"
                          "\t\t\t<key>Maximum Interval</key><integer>%3</integer>\n"
                          "\t\t\t<key>Minimum Volume</key><real>0.5</real>\n"
                          "\t\t\t<key>Maximum Volume</key><real>0.9</real>\n"
                          "\t\t</dict>\n")
        .arg(file)
        .arg(minInterval)
        .arg(maxInterval)
        .toUtf8();
}

// The scene's package in `folder`, made once.
QString makeWorld(const QString& folder)
{
    const QString package = folder + QStringLiteral("/Scene.vellisca");
    const QString stamp = package + QStringLiteral("/.complete");
    if (QFileInfo::exists(stamp))
        return package;
    QDir(package).removeRecursively();
    QDir().mkpath(package + QStringLiteral("/Loop Sounds"));
    QDir().mkpath(package + QStringLiteral("/Environment Sounds"));
    bool ok = makeSound(package + QStringLiteral("/Loop Sounds/Stream.ogg"), 60, 220, 1, true)
        && makeSound(package + QStringLiteral("/Environment Sounds/Ambience.ogg"), 60, 330, 2, true);
    QByteArray environment = soundEntry(QStringLiteral("Ambience.ogg"), 0, 0);
    for (int i = 0; i < 8 && ok; ++i) {
        const QString name = QStringLiteral("Shot %1.wav").arg(i + 1);
        ok = makeSound(package + QStringLiteral("/Environment Sounds/") + name, 1 + (i % 4), 440 + 50 * i, 10 + i, false);
        environment += soundEntry(name, 1, 6);
    }
    if (!ok)
        return QString();
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>Name</key><string>Scene</string>\n"
                             "\t<key>Loop Sounds</key>\n\t<array>\n"
                             "\t\t<dict><key>File Name</key><string>Stream.ogg</string><key>Volume</key><real>0.8</real></dict>\n"
                             "\t</array>\n"
                             "\t<key>Environment Sounds</key>\n\t<array>\n"
        + environment + "\t</array>\n</dict>\n</plist>\n";
    QFile data(package + QStringLiteral("/data.plist"));
    if (!data.open(QIODevice::WriteOnly) || data.write(plist) != plist.size())
        return QString();
    data.close();
    QFile(stamp).open(QIODevice::WriteOnly);
    return package;
}

// A field of /proc/<pid>/status ("Threads", "VmHWM"), as a number.
double statusField(qint64 pid, const char* name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble();
    }
    return -1;
}

// The CPU time of a player and of the sound server over one window of kSeconds, and the
// player's memory at its end.
struct Window {
    double seconds = 0;
    double cpu = 0;
    double serverCpu = 0;
    int threads = 0;
    bench::ProcessMemory memory;
};

Window measure(qint64 pid, qint64 serverPid)
{
    bench::ProcessCpu cpu(pid);
    std::optional<bench::ProcessCpu> server;
    if (serverPid > 0)
        server.emplace(serverPid);
    const double wallStart = bench::wallSeconds();
    // Four samples a second, so that a thread that ends is counted nearly to its end.
    for (int quarter = 0; quarter < 4 * kSeconds; ++quarter) {
        QThread::msleep(250);
        cpu.sample();
        if (server)
            server->sample();
    }
    Window window;
    window.seconds = bench::wallSeconds() - wallStart;
    window.cpu = cpu.seconds();
    window.serverCpu = server ? server->seconds() : 0.0;
    window.threads = cpu.mostThreads();
    bench::readProcessMemory(pid, &window.memory);
    return window;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians of the pairs of sideBySide.
struct PairFigures {
    double cpu = 0;
    double systemCpu = 0;
    double privateDirty = 0;
    double privateDirtyRatio = 0;
};

// Pairs of windows of the application (without windows when `headless`) and of the pipeline,
// each started afresh and given two seconds to settle: the pairs' medians of the CPU ratio,
// without and with the server's time, and of the memory.
bool sideBySide(const QString& world, const PulseServer& server, const QProcessEnvironment& sound, bool headless,
                PairFigures* figures)
{
    QTemporaryDir gstCache;
    std::vector<double> ratios, systemRatios, dirty, dirtyRatios;
    for (int pair = 0; pair < kPairs; ++pair) {
        QString error;
        Window app, pipeline;
        {
            bench::AppPlayer player;
            if (!player.start(QStringLiteral(VELLISCA_BINARY), world, sound, &error, headless)) {
                std::fprintf(stderr, "bench_app_scene: %s\n", qPrintable(error));
                return false;
            }
            QThread::sleep(2);
            app = measure(player.pid(), server.processId());
        }
        {
            bench::PipelinePlayer player;
            if (!player.start(world, gstCache.path(), sound, &error)) {
                std::fprintf(stderr, "bench_app_scene: %s\n", qPrintable(error));
                return false;
            }
            QThread::sleep(2);
            pipeline = measure(player.pid(), server.processId());
        }
        std::fprintf(stderr,
                     "bench_app_scene: pair %d: vellisca%s %.3f %% + server %.3f %%, private dirty %.2f MB; "
                     "pipeline %.3f %% + server %.3f %%, private dirty %.2f MB\n",
                     pair + 1, headless ? " --headless" : "", 100.0 * app.cpu / app.seconds,
                     100.0 * app.serverCpu / app.seconds, app.memory.privateDirty, 100.0 * pipeline.cpu / pipeline.seconds,
                     100.0 * pipeline.serverCpu / pipeline.seconds, pipeline.memory.privateDirty);
        ratios.push_back((app.cpu / app.seconds) / (pipeline.cpu / pipeline.seconds));
        systemRatios.push_back(((app.cpu + app.serverCpu) / app.seconds) /
                               ((pipeline.cpu + pipeline.serverCpu) / pipeline.seconds));
        dirty.push_back(app.memory.privateDirty);
        dirtyRatios.push_back(app.memory.privateDirty / pipeline.memory.privateDirty);
    }
    figures->cpu = median(ratios);
    figures->systemCpu = median(systemRatios);
    figures->privateDirty = median(dirty);
    figures->privateDirtyRatio = median(dirtyRatios);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString world = makeWorld(bench::inputsFolder() + QStringLiteral("/app-scene"));
    if (world.isEmpty()) {
        std::fprintf(stderr, "bench_app_scene: could not make the scene's sounds\n");
        return 1;
    }

    QProcessEnvironment sound = QProcessEnvironment::systemEnvironment();
    PulseServer server;
    QString error;
    const QString missing = PulseServer::missingTools();
    bool pulse = missing.isEmpty() && server.start(&error) && server.loadNullSink(QStringLiteral("scene"), 48000) >= 0;
    if (pulse) {
        sound.insert(QStringLiteral("PULSE_SERVER"), server.address());
        sound.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
        std::fprintf(stderr, "bench_app_scene: sound to a PulseAudio null sink\n");
    } else {
        sound.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        std::fprintf(stderr, "bench_app_scene: no PulseAudio server (%s), sound to SDL's dummy driver\n",
                     qPrintable(missing.isEmpty() ? error : QStringLiteral("not installed: ") + missing));
    }

    const bool onlyHeadless = app.arguments().contains(QStringLiteral("headless"));
    auto headlessFigures = [&] {
        if (!pulse || !bench::PipelinePlayer::available()) {
            std::fprintf(stderr, "bench_app_scene: no PulseAudio server or no gst-launch-1.0, no headless figures\n");
            return !onlyHeadless;
        }
        PairFigures figures;
        if (!sideBySide(world, server, sound, true, &figures))
            return false;
        bench::figure("headless_scene_cpu_vs_gstreamer", figures.cpu, "x");
        bench::figure("headless_scene_system_cpu_vs_gstreamer", figures.systemCpu, "x");
        bench::figure("headless_scene_private_dirty_mb", figures.privateDirty, "MB");
        bench::figure("headless_scene_private_dirty_vs_gstreamer", figures.privateDirtyRatio, "x");
        return true;
    };
    if (onlyHeadless)
        return headlessFigures() ? 0 : 1;

    bench::AppPlayer player;
    if (!player.start(QStringLiteral(VELLISCA_BINARY), world, sound, &error)) {
        std::fprintf(stderr, "bench_app_scene: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 pid = player.pid();
    const Window window = measure(pid, 0);
    const double peakKilobytes = statusField(pid, "VmHWM");
    bench::ProcessMemory memory;
    const bool memoryRead = bench::readProcessMemory(pid, &memory);
    {
        // app_scene_wakeups_per_s: how often the scene wakes the application, over 10 s more of
        // it: the voluntary context switches of every thread (each a sleep that ended), all
        // together; each thread's on standard error, the main thread as "main".
        auto switches = [pid] {
            QMap<QString, double> byThread;
            const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
            for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile comm(tasks + '/' + tid + QStringLiteral("/comm"));
                const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : tid;
                const double count = statusField(tid.toLongLong(), "voluntary_ctxt_switches");
                if (count >= 0)
                    byThread[(tid.toLongLong() == pid ? QStringLiteral("main") : name) + ' ' + tid] = count;
            }
            return byThread;
        };
        const QMap<QString, double> before = switches();
        const double from = bench::wallSeconds();
        QThread::sleep(10);
        const QMap<QString, double> after = switches();
        const double seconds = bench::wallSeconds() - from;
        double total = 0.0;
        for (auto it = after.begin(); it != after.end(); ++it) {
            const double rate = (it.value() - before.value(it.key(), 0.0)) / seconds;
            total += rate;
            std::fprintf(stderr, "bench_app_scene: wake-ups of %s: %.1f /s\n", qPrintable(it.key()), rate);
        }
        bench::figure("app_scene_wakeups_per_s", total, "/s");
    }

    player.stop();

    bench::figure("app_scene_cpu_pct", 100.0 * window.cpu / window.seconds, "%");
    bench::figure("app_scene_rss_mb", peakKilobytes / 1024.0, "MB");
    if (memoryRead) {
        bench::figure("app_scene_pss_mb", memory.pss, "MB");
        bench::figure("app_scene_private_dirty_mb", memory.privateDirty, "MB");
    }
    bench::figure("app_scene_threads", window.threads, "threads");

    if (!pulse)
        return 0;
    if (!bench::PipelinePlayer::available()) {
        std::fprintf(stderr, "bench_app_scene: no gst-launch-1.0, nothing side by side\n");
        return 0;
    }
    PairFigures figures;
    if (!sideBySide(world, server, sound, false, &figures))
        return 1;
    bench::figure("app_scene_cpu_vs_gstreamer", figures.cpu, "x");
    bench::figure("app_scene_system_cpu_vs_gstreamer", figures.systemCpu, "x");
    return headlessFigures() ? 0 : 1;
}
