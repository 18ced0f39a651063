// tick_us_full_tables: the cost of one playback tick with full tables (100 movies, 50 groups,
// 50 environment sounds, 50 loop sounds), the schedule check included. Audio rendering is not
// part of the figure.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int rate = 8000;
    AudioEngine::useOfflineOutput(rate);
    ManualClock clock;
    // The world's time then moves only through clock.advance(), so simulated seconds pass as fast
    // as the loops run.
    setEventClockSource(&clock);

    World world;
    // A fixed seed, so that random choices don't differ from run to run.
    world.seedRandom(1);
    for (int i = 0; i < 50; ++i) {
        const QString loop = dir.filePath(QStringLiteral("loop%1.wav").arg(i));
        const QString env = dir.filePath(QStringLiteral("env%1.wav").arg(i));
        // 30 s of mono at 8000 Hz, 240000 frames; the environment sound below gets 2 s.
        bench::writeSawtoothWav(loop, rate, 1, rate * 30, 37, 1000);
        bench::writeSawtoothWav(env, rate, 1, rate * 2, 37, 1000);
        world.addLoopSound(FileAlias::ofPath(loop));
        const quint32 group = world.addGroup(QString());
        const quint32 sound = world.addEnvironmentSound(FileAlias::ofPath(env));
        world.setEnvironmentSoundGroupID(sound, group);
    }
    if (world.getNumMovies() != World::MAX_MOVIES || world.getNumGroups() != 50) {
        std::fprintf(stderr, "bench_tick: tables not full (%d movies)\n", world.getNumMovies());
        return 1;
    }
    world.start();
    // 8000 / 15 truncates to 533 frames a step; the buffer has room for 534 of two samples, 1068
    // floats.
    std::vector<float> block(size_t(rate / 15 + 1) * 2);
    // Warm up with real playback, so that movies are playing and fading.
    for (int i = 0; i < 15 * 40; ++i) {
        AudioEngine::renderOffline(block.data(), rate / 15);
        clock.advance(1.0 / 15.0);
        world.moviesTaskTimer();
    }

    const int ticks = 20000;
    double total = 0.0;
    for (int i = 0; i < ticks; ++i) {
        // Fifteen ticks of 1/225 s make 1/15 s, so one block every fifteenth tick keeps the audio
        // level with the clock.
        if (i % 15 == 0)
            AudioEngine::renderOffline(block.data(), rate / 15);
        clock.advance(1.0 / 15.0 / 15.0);
        // Rendering and the clock's advance stay outside the timed span.
        const auto start = std::chrono::steady_clock::now();
        world.moviesTaskTimer();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The clock is a local of main, so its pointer must not stay installed after it is gone.
    setEventClockSource(nullptr);
    // The mean, not the worst tick: 0.5 s in total would print 25.00 us.
    std::printf("tick_us_full_tables: %.2f us\n", total / ticks * 1e6);
    return 0;
}
