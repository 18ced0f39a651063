// rss_100_movies_mb: resident memory of a process with 100 loaded five-minute movies (100
// different files), ten of them playing, in real-time playback (SDL's dummy device stands in
// for a sound card, so that no hardware is needed). Also the peak, and the process before
// anything was loaded.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What the resident memory is made of: file-backed pages (program and libraries) and anonymous
// ones (heap, stacks), from /proc/self/smaps_rollup, for the diagnostics.
void describeResident(const char* when)
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    double anonymous = 0.0;
    double rss = 0.0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const double mb = line.simplified().split(' ').value(1).toDouble() / 1024.0;
        if (line.startsWith("Rss:"))
            rss = mb;
        else if (line.startsWith("Anonymous:"))
            anonymous = mb;
    }
    std::fprintf(stderr, "bench_audio_memory: %s: %.1f MB resident, %.1f MB anonymous, %.1f MB of files\n", when, rss,
                 anonymous, rss - anonymous);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = bench::inputs(QStringLiteral("mp3"), 100);
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    AudioEngine::useRealtimeOutput();
    const double baseline = bench::residentMegabytes();
    describeResident("before the movies");

    std::vector<std::unique_ptr<SoundMovie>> movies;
    for (const QString& file : files) {
        std::unique_ptr<SoundMovie> movie;
        if (SoundMovie::createFromPath(file, &movie) != status::kOK) {
            std::fprintf(stderr, "bench_audio_memory: cannot load %s\n", qPrintable(file));
            return 1;
        }
        movies.push_back(std::move(movie));
    }
    for (int i = 0; i < 10; ++i)
        movies[size_t(i)]->start();
    // Five seconds of playback at the tick's pace, volumes moving.
    for (int tick = 0; tick < 75; ++tick) {
        std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 15));
        moviesTask();
        for (int i = 0; i < 10; ++i)
            movies[size_t(i)]->setVolume(qint16(200 + tick % 50));
    }
    int playing = 0;
    for (const auto& movie : movies)
        playing += movie->rate() != 0 ? 1 : 0;
    if (playing != 10) {
        std::fprintf(stderr, "bench_audio_memory: %d movies playing instead of 10\n", playing);
        return 1;
    }
    describeResident("with the movies");
    bench::figure("rss_100_movies_mb", bench::residentMegabytes(), "MB");
    bench::figure("rss_100_movies_peak_mb", bench::peakResidentMegabytes(), "MB");
    bench::figure("rss_before_movies_mb", baseline, "MB");
    std::fprintf(stderr, "bench_audio_memory: %s, %llu underruns\n", qPrintable(AudioEngine::outputDescription()),
                 (unsigned long long)AudioEngine::stats().underruns);
    movies.clear();
    AudioEngine::shutdown();
    return 0;
}
