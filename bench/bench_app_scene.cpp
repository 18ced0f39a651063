// The application at rest in a typical scene: the real vellisca binary (offscreen, SDL's dummy
// audio driver) plays a world of two continuous 60 s Ogg Vorbis streams (a loop sound and a
// lone environment sound that follows itself at once) and eight one-shots of 1 to 4 s every
// 1 to 6 s, all at 48 kHz, for 30 s counted from its first sound. CPU time, the peak resident
// memory and the number of threads are read from /proc.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kSeconds = 30;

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

// User and system CPU time of a process, in seconds.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString world = makeWorld(bench::inputsFolder() + QStringLiteral("/app-scene"));
    if (world.isEmpty()) {
        std::fprintf(stderr, "bench_app_scene: could not make the scene's sounds\n");
        return 1;
    }

    QTemporaryDir runtime, config, cache;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));

    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(QStringLiteral(VELLISCA_BINARY), {world});
    if (!player.waitForStarted())
        return 1;
    // The knock must come second: started together, it can take the lock first and become
    // the running instance itself. The player listens once it holds the lock.
    const QString socket = runtime.filePath(QStringLiteral("vellisca.socket"));
    for (int waited = 0; !QFileInfo::exists(socket) && waited < 30000; waited += 10) {
        if (player.waitForFinished(10)) {
            std::fprintf(stderr, "bench_app_scene: the application ended at start\n");
            return 1;
        }
    }
    // A second launch is answered only by a running event loop, which has opened the world
    // and started its playback before it reads the request: from here the scene sounds.
    QProcess knock;
    knock.setProcessEnvironment(env);
    knock.start(QStringLiteral(VELLISCA_BINARY), {});
    if (!knock.waitForFinished(30000) || knock.exitCode() != 0) {
        std::fprintf(stderr, "bench_app_scene: the application did not answer\n");
        player.kill();
        return 1;
    }

    const qint64 pid = player.processId();
    const double cpuStart = processCpuSeconds(pid);
    const double wallStart = bench::wallSeconds();
    double threads = statusField(pid, "Threads");
    for (int second = 0; second < kSeconds; ++second) {
        QThread::sleep(1);
        threads = std::max(threads, statusField(pid, "Threads"));
    }
    const double cpu = processCpuSeconds(pid) - cpuStart;
    const double wall = bench::wallSeconds() - wallStart;
    const double peakKilobytes = statusField(pid, "VmHWM");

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

    ::kill(pid_t(pid), SIGTERM);
    if (!player.waitForFinished(10000))
        player.kill();

    bench::figure("app_scene_cpu_pct", 100.0 * cpu / wall, "%");
    bench::figure("app_scene_rss_mb", peakKilobytes / 1024.0, "MB");
    bench::figure("app_scene_threads", threads, "threads");
    return 0;
}
