// The world package with full sound tables: 50 loop sounds (the five-minute MP3 inputs of
// bench/run) and 50 environment sounds (short WAV files, 1 to 4 s, made here).
//
//   load_100_sounds_s   seconds to load the package, every sound opened as a movie; target < 0.2
//   save_vs_cp_ratio    the time to save the world over its old package (Save: the new package
//                       written and put in place, then taken in as the world), divided by the
//                       time of `cp -r` of the same package, the two taking turns; target < 0.7
//
// Also shown: how the save divides into writing (up to its last file operation) and what
// follows it (save_reload_s: taking the saved package in, which reads no sound again).
// The median of several runs each. Before every load the engine has let go of the sounds of the
// previous one, as the ticks of a playing application make it do.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/MoreFilesX.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;


// Lets the engine free what disposed movies held.
void settle()
{
    for (int i = 0; i < 4; ++i)
        moviesTask();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int fail(const char* message)
{
    std::fprintf(stderr, "bench_package: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList loops = bench::inputs(QStringLiteral("mp3"), 50);
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail("no temporary folder");
    const QString sources = dir.filePath(QStringLiteral("environment"));
    QDir().mkpath(sources);
    QStringList environment;
    for (int i = 0; i < 50; ++i) {
        environment << sources + QStringLiteral("/sound %1.wav").arg(i);
        if (!bench::writeSawtoothWav(environment.last(), 44100, 2, 44100 * (1 + i % 4), 7 + i, 2000))
            return fail("could not write the environment sounds");
    }

    AudioEngine::useOfflineOutput(48000);
    const QString package = dir.filePath(QStringLiteral("Full.vellisca"));
    {
        World world;
        for (int i = 0; i < 50; ++i) {
            world.addLoopSound(FileAlias::ofPath(loops[i]));
            world.addEnvironmentSound(FileAlias::ofPath(environment[i]));
        }
        if (world.getNumLoopSounds() != 50 || world.getNumEnvironmentSounds() != 50)
            return fail("not every sound could be added");
        world.setName(QStringLiteral("Full"));
        if (world.doSaveAs(bench::refOf(dir.path()), QStringLiteral("Full.vellisca")).status != status::kOK)
            return fail("the first save failed");
    }

    std::vector<double> loads;
    for (int run = 0; run < kRuns; ++run) {
        settle();
        World world;
        const double start = bench::wallSeconds();
        const Status err = world.loadFromPackage(bench::refOf(package));
        loads.push_back(bench::wallSeconds() - start);
        if (err != status::kOK || world.getNumLoopSounds() != 50 || world.getNumEnvironmentSounds() != 50)
            return fail("the package did not load whole");
    }

    std::vector<double> saves, writes, copies;
    settle();
    World world;
    if (world.loadFromPackage(bench::refOf(package)) != status::kOK)
        return fail("the package did not load");
    const QString copy = dir.filePath(QStringLiteral("Copy.vellisca"));
    double start = 0.0, lastOperation = 0.0;
    fileio::setFaultHook([&](const char*) {
        lastOperation = bench::wallSeconds() - start;
        return status::kOK;
    });
    for (int run = 0; run < kRuns; ++run) {
        world.setName(QStringLiteral("Full %1").arg(run));
        settle();
        start = bench::wallSeconds();
        if (world.doSave().status != status::kOK)
            return fail("a save failed");
        saves.push_back(bench::wallSeconds() - start);
        writes.push_back(lastOperation);

        start = bench::wallSeconds();
        if (!bench::runProgram(QStringLiteral("cp"), {QStringLiteral("-r"), package, copy}))
            return fail("cp -r failed");
        copies.push_back(bench::wallSeconds() - start);
        QDir(copy).removeRecursively();
    }
    fileio::setFaultHook(nullptr);

    const double save = median(saves), cp = median(copies), write = median(writes);
    bench::figure("load_100_sounds_s", median(loads), "s");
    bench::figure("save_vs_cp_ratio", save / cp, "");
    bench::figure("save_s", save, "s");
    bench::figure("save_writing_s", write, "s");
    bench::figure("save_reload_s", save - write, "s");
    bench::figure("cp_r_s", cp, "s");
    return 0;
}
