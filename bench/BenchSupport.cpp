/*
 * Finds input files through an environment variable, reads clocks and /proc, runs child programs
 * and prints results on stdout. Missing inputs end the process with status 2, while failed memory
 * readings return -1 and failed programs or WAV writes return false. Nothing is kept between
 * calls, so callers time work by subtracting two clock readings.
 */
#include "BenchSupport.h"

#include "audio/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace bench {

FileRef refOf(const QString& path)
{
    FileRef ref;
    FileRef::fromPath(path, &ref);
    return ref;
}

QString inputsFolder()
{
    const QString folder = qEnvironmentVariable("VELLISCA_BENCH_INPUTS");
    if (folder.isEmpty()) {
        std::fprintf(stderr, "VELLISCA_BENCH_INPUTS is not set: run the benchmarks through bench/run\n");
        std::exit(2);
    }
    return folder;
}

QStringList inputs(const QString& kind, int count)
{
    const QDir dir(inputsFolder() + QLatin1Char('/') + kind);
    QStringList files;
    // Sorting by name makes the cut to `count` below pick the same files on each run over an
    // unchanged folder.
    for (const QString& name : dir.entryList({QStringLiteral("*.") + kind}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    if (files.size() < count) {
        std::fprintf(stderr, "need %d %s inputs in %s, found %d\n", count, qPrintable(kind), qPrintable(dir.path()),
                     int(files.size()));
        std::exit(2);
    }
    return files.mid(0, count);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuSeconds()
{
    timespec now;
    // Counts the calling thread alone; work handed to other threads does not show here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

namespace {

double statusMegabytes(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The kernel gives these values in kB: "VmRSS:  2048 kB" leaves "2048" after the key,
        // hence 2.0.
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

}  // namespace

double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM:");
}

void figure(const char* name, double value, const char* unit)
{
    std::printf("%s: %.6g %s\n", name, value, unit);
    std::fflush(stdout);
}

bool runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child's output would otherwise mix with the figure lines; its errors still show.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Allows 10 s to start and 10 minutes to finish; on a timeout, destroying `process` kills the
    // child.
    if (!process.waitForStarted(10000) || !process.waitForFinished(600000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool writeSawtoothWav(const QString& path, int rate, int channels, int frames, int step, int amplitude)
{
    std::vector<qint16> samples(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i) {
        // With step 3 and amplitude 4 the samples run -4, -1, 2, -3; the peak is at most amplitude
        // - 1. Widening `i` keeps the product from overflowing int.
        const qint16 v = qint16((qint64(i) * step) % (2 * amplitude) - amplitude);
        std::fill_n(samples.begin() + qsizetype(i) * channels, channels, v);
    }
    return WavWriter::writeFile(path, rate, channels, samples.data(), frames) == status::kOK;
}

}  // namespace bench
