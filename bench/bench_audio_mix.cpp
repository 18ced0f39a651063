// mix_cpu_per_voice_1, _10, _100: CPU seconds the mixer spends per second of audio, per playing
// voice, with 1, 10 and 100 voices. Sounds are held in memory (nothing is decoded while
// measuring), voices start at different times so that each reads its own part of memory, and
// every voice's volume changes fifteen times a second, as the playback tick does it; target for
// 100 voices < 0.00003.
// mix_plain_sum_per_voice_100: the memory-bound limit beside it: the same 100 voices as a plain
// sum (out += in, no gain, no mixer) of buffers of the same sizes and the same staggered
// positions, in the same CPU-seconds per audio-second per voice.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "audio/WavWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;  // a typical device block
constexpr double kMeasuredSeconds = 4.0;

bool writeNoise(const QString& path, qint64 frames, quint32 seed)
{
    std::vector<qint16> samples(size_t(frames) * 2);
    quint32 x = seed;
    for (qint16& s : samples) {
        x = x * 1664525u + 1013904223u;
        s = qint16(int(x >> 16) % 160 - 80);  // quiet: a hundred of them stay below full scale
    }
    return WavWriter::writeFile(path, kRate, 2, samples.data(), frames) == status::kOK;
}

double measure(const QStringList& files, int voices)
{
    std::vector<std::unique_ptr<SoundMovie>> movies;
    for (int i = 0; i < voices; ++i) {
        std::unique_ptr<SoundMovie> movie;
        if (SoundMovie::createFromPath(files[i % files.size()], &movie) != status::kOK) {
            std::fprintf(stderr, "bench_audio_mix: cannot load %s\n", qPrintable(files[i % files.size()]));
            std::exit(1);
        }
        movies.push_back(std::move(movie));
    }
    std::vector<float> block(size_t(kBlock) * 2);
    // Staggered starts, not measured.
    const qint64 stagger = std::max<qint64>(kBlock, qint64(4.0 * kRate / voices) / kBlock * kBlock);
    for (auto& movie : movies) {
        movie->setVolume(200);
        movie->start();
        for (qint64 done = 0; done < stagger && voices > 1; done += kBlock)
            AudioEngine::renderOffline(block.data(), kBlock);
    }
    const qint64 blocks = qint64(kMeasuredSeconds * kRate) / kBlock;
    const qint64 blocksPerTick = kRate / 15 / kBlock;
    // The clock is read around the whole run: reading a thread's CPU clock is a system call,
    // dearer than mixing a block for one voice. Posting the volume changes is in it, a few
    // nanoseconds each.
    const double before = bench::threadCpuSeconds();
    for (qint64 b = 0; b < blocks; ++b) {
        if (b % blocksPerTick == 0) {
            const qint16 volume = (b / blocksPerTick) % 2 == 0 ? 180 : 200;
            for (auto& movie : movies)
                movie->setVolume(volume);
        }
        AudioEngine::renderOffline(block.data(), kBlock);
    }
    const double cpu = bench::threadCpuSeconds() - before;
    moviesTask();
    for (auto& movie : movies) {
        if (movie->isDone() || movie->rate() == 0) {
            std::fprintf(stderr, "bench_audio_mix: a voice stopped before the end of the measurement\n");
            std::exit(1);
        }
    }
    return cpu / (double(blocks * kBlock) / kRate) / voices;
}

// Built as the mixer's kernels are: vectorised, for AVX2 where the processor has it.
__attribute__((target_clones("avx2", "default"), optimize("O3"))) void plainSum(float* __restrict out,
                                                                               const float* __restrict in, int samples)
{
    for (int i = 0; i < samples; ++i)
        out[i] += in[i];
}

// 100 voices over 20 buffers of 9.5 s at kRate (the movies above share one per file), each voice
// starting at its own staggered position, summed plainly into one block.
double measurePlainSum(int voices)
{
    const qint64 length = qint64(9.5 * kRate);
    std::vector<std::vector<float>> buffers(20);
    quint32 x = 1;
    for (auto& buffer : buffers) {
        buffer.resize(size_t(length) * 2);
        for (float& sample : buffer) {
            x = x * 1664525u + 1013904223u;
            sample = float(int(x >> 16) % 160 - 80) / 32768.0f;
        }
    }
    const qint64 stagger = std::max<qint64>(kBlock, qint64(4.0 * kRate / voices) / kBlock * kBlock);
    std::vector<qint64> positions(static_cast<size_t>(voices));
    for (int v = 0; v < voices; ++v)
        positions[size_t(v)] = stagger * (voices - 1 - v);
    std::vector<float> block(size_t(kBlock) * 2);
    const qint64 blocks = qint64(kMeasuredSeconds * kRate) / kBlock;
    const double before = bench::threadCpuSeconds();
    for (qint64 b = 0; b < blocks; ++b) {
        std::fill(block.begin(), block.end(), 0.0f);
        float* __restrict out = block.data();
        for (int v = 0; v < voices; ++v) {
            const float* __restrict in = buffers[size_t(v) % buffers.size()].data() + (positions[size_t(v)] % (length - kBlock)) * 2;
            plainSum(out, in, kBlock * 2);
            positions[size_t(v)] += kBlock;
        }
    }
    const double cpu = bench::threadCpuSeconds() - before;
    volatile float sink = block[0];
    (void)sink;
    return cpu / (double(blocks * kBlock) / kRate) / voices;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        const QString path = dir.filePath(QStringLiteral("noise%1.wav").arg(i));
        // 9.5 s: held whole in memory (the short-sound limit is 10 s).
        if (!writeNoise(path, qint64(9.5 * kRate), quint32(i + 1))) {
            std::fprintf(stderr, "bench_audio_mix: cannot write inputs\n");
            return 1;
        }
        files << path;
    }
    AudioEngine::useOfflineOutput(kRate);
    for (int voices : {1, 10, 100}) {
        double best = 1e9;
        // The least of five runs: other processes only ever add to a run's time.
        for (int run = 0; run < 5; ++run)
            best = std::min(best, measure(files, voices));
        const QByteArray name = "mix_cpu_per_voice_" + QByteArray::number(voices);
        bench::figure(name.constData(), best, "s/s");
    }
    double best = 1e9;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, measurePlainSum(100));
    bench::figure("mix_plain_sum_per_voice_100", best, "s/s");
    return 0;
}
