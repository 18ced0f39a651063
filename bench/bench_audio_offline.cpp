// offline_mix_vs_ffmpeg_amix, offline_mix_vs_sox: wall time of our offline render of 20 MP3
// files mixed for 60 s into a 16-bit WAV file (opening them included), divided by that of
// `ffmpeg -filter_complex amix` on one thread and of `sox -m`, on the same inputs, in the same
// run, alternating, median of three each. Also the three times themselves, and the processor
// time of our render (its streams are decoded side by side on helper threads); target for
// offline_mix_vs_ffmpeg_amix < 0.15.
// offline_mix_cpu_vs_decode: the processor time of our render divided by that of only decoding
// the same 20 files for 60 s with the same decoder (the same FFmpeg calls, one thread, nothing
// mixed), least of three each: what mixing and streaming add to decoding; target <= 1.3.
// offline_mix_cpu_vs_parallel_decode: the same, against the same decoding spread over as many
// threads as the render has helpers, each decoding whole files: on a machine whose cores slow
// down while many of them are busy, what is left is what our streaming adds.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "audio/AudioEngineState.h"
#include "audio/SoundDecoder.h"
#include "audio/SoundMovie.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;  // the inputs' rate: nobody resamples
constexpr int kSeconds = 60;

double gOurCpu = 0.0;  // processor time of our last render, all its threads

double processCpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double ours(const QStringList& files, const QString& target)
{
    const double cpuStart = processCpuSeconds();
    const double start = bench::wallSeconds();
    AudioEngine::shutdown();
    AudioEngine::useOfflineOutput(kRate);
    std::vector<std::unique_ptr<SoundMovie>> movies;
    for (const QString& file : files) {
        std::unique_ptr<SoundMovie> movie;
        if (SoundMovie::createFromPath(file, &movie) != status::kOK) {
            std::fprintf(stderr, "bench_audio_offline: cannot load %s\n", qPrintable(file));
            std::exit(1);
        }
        movie->setVolume(256 / 20);
        movie->start();
        movies.push_back(std::move(movie));
    }
    if (AudioEngine::renderOfflineToWav(target, qint64(kSeconds) * kRate, AudioEngine::WavFormat::Int16) != status::kOK) {
        std::fprintf(stderr, "bench_audio_offline: render failed\n");
        std::exit(1);
    }
    movies.clear();
    gOurCpu = processCpuSeconds() - cpuStart;
    return bench::wallSeconds() - start;
}

// Decodes kSeconds of every file, one after the other, into a block buffer.
void decodeAll(const QStringList& files)
{
    std::vector<float> block(4096 * 2);
    for (const QString& file : files) {
        std::unique_ptr<SoundDecoder> decoder;
        if (SoundDecoder::open(QFile::encodeName(file), kRate, &decoder) != status::kOK) {
            std::fprintf(stderr, "bench_audio_offline: cannot decode %s\n", qPrintable(file));
            std::exit(1);
        }
        decoder->setOutputLength(qint64(kSeconds) * kRate);
        while (decoder->read(block.data(), 4096) > 0) {
        }
        if (decoder->framesRead() != qint64(kSeconds) * kRate) {
            std::fprintf(stderr, "bench_audio_offline: %s decoded short\n", qPrintable(file));
            std::exit(1);
        }
    }
}

double decodeOnlyCpu(const QStringList& files)
{
    const double cpuStart = processCpuSeconds();
    decodeAll(files);
    return processCpuSeconds() - cpuStart;
}

double decodeInParallelCpu(const QStringList& files, int threads)
{
    const double cpuStart = processCpuSeconds();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&files, threads, t] {
            QStringList mine;
            for (qsizetype i = t; i < files.size(); i += threads)
                mine << files[i];
            decodeAll(mine);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return processCpuSeconds() - cpuStart;
}

double timed(const QString& program, const QStringList& arguments)
{
    const double start = bench::wallSeconds();
    if (!bench::runProgram(program, arguments)) {
        std::fprintf(stderr, "bench_audio_offline: %s failed\n", qPrintable(program));
        std::exit(1);
    }
    return bench::wallSeconds() - start;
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
    const QStringList files = bench::inputs(QStringLiteral("mp3"), 20);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (ffmpeg.isEmpty() || sox.isEmpty()) {
        std::fprintf(stderr, "bench_audio_offline: needs ffmpeg and sox\n");
        return 1;
    }
    QTemporaryDir dir;
    QStringList ffmpegArgs{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-filter_complex_threads"), QStringLiteral("1")};
    for (const QString& file : files)
        ffmpegArgs << QStringLiteral("-threads") << QStringLiteral("1") << QStringLiteral("-i") << file;
    ffmpegArgs << QStringLiteral("-filter_complex")
               << QStringLiteral("amix=inputs=%1:duration=longest").arg(files.size()) << QStringLiteral("-t")
               << QString::number(kSeconds) << QStringLiteral("-threads") << QStringLiteral("1")
               << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le") << dir.filePath(QStringLiteral("ffmpeg.wav"));
    QStringList soxArgs{QStringLiteral("-q"), QStringLiteral("-m")};
    soxArgs << files << QStringLiteral("-b") << QStringLiteral("16") << dir.filePath(QStringLiteral("sox.wav"))
            << QStringLiteral("trim") << QStringLiteral("0") << QString::number(kSeconds);

    std::vector<double> our, theirs, soxs;
    double ourCpu = 1e9;
    double decodeCpu = 1e9;
    double parallelCpu = 1e9;
    const int helpers = AudioEngineState::offlineHelperCount();
    for (int run = 0; run < 3; ++run) {
        our.push_back(ours(files, dir.filePath(QStringLiteral("ours.wav"))));
        ourCpu = std::min(ourCpu, gOurCpu);
        decodeCpu = std::min(decodeCpu, decodeOnlyCpu(files));
        parallelCpu = std::min(parallelCpu, decodeInParallelCpu(files, helpers));
        theirs.push_back(timed(ffmpeg, ffmpegArgs));
        soxs.push_back(timed(sox, soxArgs));
    }
    const double a = median(our);
    const double b = median(theirs);
    const double c = median(soxs);
    bench::figure("offline_mix_vs_ffmpeg_amix", a / b, "x");
    bench::figure("offline_mix_vs_sox", a / c, "x");
    bench::figure("offline_mix_20x60s_s", a, "s");
    // Offline, streams decode side by side on helper threads; this is the work in all of them.
    bench::figure("offline_mix_20x60s_cpu_s", ourCpu, "s");
    bench::figure("decode_20x60s_cpu_s", decodeCpu, "s");
    bench::figure("offline_mix_cpu_vs_decode", ourCpu / decodeCpu, "x");
    bench::figure("decode_20x60s_parallel_cpu_s", parallelCpu, "s");
    bench::figure("offline_mix_cpu_vs_parallel_decode", ourCpu / parallelCpu, "x");
    bench::figure("ffmpeg_amix_20x60s_s", b, "s");
    bench::figure("sox_mix_20x60s_s", c, "s");
    AudioEngine::shutdown();
    return 0;
}
