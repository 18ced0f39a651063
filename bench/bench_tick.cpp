// tick_us_full_tables: the cost of one playback tick with full tables (100 movies, 50 groups,
// 50 environment sounds, 50 loop sounds), the schedule check included. Audio rendering is not
// part of the figure.

#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

bool writeWav(const QString& path, int rate, int frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (int i = 0; i < frames; ++i)
        out << qint16((i * 37) % 2000 - 1000);
    return true;
}

FileAlias aliasOf(const QString& path)
{
    FileRef ref;
    FileAlias alias;
    if (FileRef::fromPath(path, &ref) == status::kOK)
        FileAlias::make(ref, &alias);
    return alias;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int rate = 8000;
    AudioEngine::useOfflineOutput(rate);
    ManualClock clock;
    setEventClockSource(&clock);

    World world;
    srandom(1);
    for (int i = 0; i < 50; ++i) {
        const QString loop = dir.filePath(QStringLiteral("loop%1.wav").arg(i));
        const QString env = dir.filePath(QStringLiteral("env%1.wav").arg(i));
        writeWav(loop, rate, rate * 30);
        writeWav(env, rate, rate * 2);
        world.addLoopSound(aliasOf(loop));
        const quint32 group = world.addGroup(QString());
        const quint32 sound = world.addEnvironmentSound(aliasOf(env));
        world.setEnvironmentSoundGroupID(sound, group);
    }
    if (world.getNumMovies() != World::MAX_MOVIES || world.getNumGroups() != 50) {
        std::fprintf(stderr, "bench_tick: tables not full (%d movies)\n", world.getNumMovies());
        return 1;
    }
    world.start();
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
        if (i % 15 == 0)
            AudioEngine::renderOffline(block.data(), rate / 15);
        clock.advance(1.0 / 15.0 / 15.0);
        const auto start = std::chrono::steady_clock::now();
        world.moviesTaskTimer();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setEventClockSource(nullptr);
    std::printf("tick_us_full_tables: %.2f us\n", total / ticks * 1e6);
    return 0;
}
