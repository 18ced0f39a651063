// load_hostile_peak_mb: the peak resident size (VmHWM, as wait4 reports it when the process
// ends) of vellisca-render loading a hostile world and rendering one second of it: 2000 names
// in data.plist, each a copy of a ten-second silent FLAC of about 10 KB (a 19 MB package).
// Target < 200. load_hostile_seconds: the wall time of that run, the load bounded by its
// 10 s deadline.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; main passes it to posix_spawn so that the render
// inherits the environment.
extern char** environ;

namespace {

constexpr int kNames = 2000;

// Encodes the silence once and copies that file under every name. `package` is set only once
// ffmpeg has succeeded; a false return can leave a half-made package in the folder, which goes
// with main's temporary folder.
bool makeWorld(const QString& folder, QString* package)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString silence = folder + QStringLiteral("/silence.flac");
    if (ffmpeg.isEmpty() ||
        QProcess::execute(ffmpeg, {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo",
                                   "-t", "10", "-c:a", "flac", silence}) != 0)
        return false;
    *package = folder + QStringLiteral("/Hostile.vellisca");
    QByteArray loops, environment;
    for (int i = 0; i < kNames; ++i) {
        // Even numbers go to the loop table and odd ones to the environment table: s0.flac is a
        // loop, s1.flac an environment sound, 1000 of each.
        const bool loop = i % 2 == 0;
        const QString name = QStringLiteral("s%1.flac").arg(i);
        const QString table = *package + (loop ? QStringLiteral("/Loop Sounds/") : QStringLiteral("/Environment Sounds/"));
        // mkpath also succeeds on a folder that exists, so it can run each round. QFile::copy
        // refuses to overwrite, so the names must differ within a table.
        if (!QDir().mkpath(table) || !QFile::copy(silence, table + name))
            return false;
        (loop ? loops : environment) += "<dict><key>File Name</key><string>" + name.toUtf8() + "</string></dict>";
    }
    QFile data(*package + QStringLiteral("/data.plist"));
    // The destructor of `data` closes and flushes the file on return, before main starts the
    // render.
    return data.open(QIODevice::WriteOnly) &&
           data.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Loop Sounds</key>"
                      "<array>" + loops + "</array><key>Environment Sounds</key><array>" + environment +
                      "</array></dict></plist>\n") > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString package;
    if (!dir.isValid() || !makeWorld(dir.path(), &package)) {
        std::fprintf(stderr, "bench_load_hostile: cannot make the world (is ffmpeg installed?)\n");
        return EXIT_FAILURE;
    }
    const QByteArray program = QByteArrayLiteral(VELLISCA_RENDER);
    const QByteArray packageArg = QFile::encodeName(package);
    const QByteArray outputArg = QFile::encodeName(dir.filePath(QStringLiteral("out.wav")));
    // The array borrows the bytes of the three QByteArrays above, which must outlive the spawn.
    // The null entry ends the list.
    char* args[] = {const_cast<char*>(program.constData()), const_cast<char*>("--duration"), const_cast<char*>("1"),
                    const_cast<char*>("-o"), const_cast<char*>(outputArg.constData()),
                    const_cast<char*>(packageArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Taken before the spawn, so the seconds include process start and the rendering as well as
    // the load.
    const double started = bench::wallSeconds();
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), &actions, nullptr, args, environ) != 0) {
        std::fprintf(stderr, "bench_load_hostile: cannot start %s\n", program.constData());
        return EXIT_FAILURE;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage = {};
    // wait4 reports the usage of this child alone; getrusage with RUSAGE_CHILDREN would also count
    // the ffmpeg run in makeWorld. `status` is decoded only when the wait returned this child.
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_load_hostile: the render failed\n");
        return EXIT_FAILURE;
    }
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.0.
    bench::figure("load_hostile_peak_mb", double(usage.ru_maxrss) / 1024.0, "MB");
    bench::figure("load_hostile_seconds", bench::wallSeconds() - started, "s");
    return EXIT_SUCCESS;
}
