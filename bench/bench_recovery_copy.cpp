// The recovery copy of a world with full sound tables (50 five-minute MP3 loop sounds of
// bench/run's inputs, 50 short WAV environment sounds), written as the application writes it a
// few seconds after an edit, on the main thread:
//
//   recovery_copy_linked_ms        the world's package and the cache on one volume: its files
//                                  are linked, only data.plist is written
//   recovery_copy_other_volume_ms  the cache on another volume (/dev/shm): every file copied
//   recovery_copy_unsaved_ms       a world never saved, on one volume: every file copied
//
// The median of several runs each.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/MoreFilesX.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;

int fail(const char* message)
{
    std::fprintf(stderr, "bench_recovery_copy: %s\n", message);
    return 1;
}

// The median time of writing the world's copy into `parent`, each copy removed afterwards; a
// negative value when a copy failed.
double medianCopyMs(World& world, const QString& parent)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        world.setName(QStringLiteral("Full, edited %1").arg(run));
        FileRef copy;
        const double start = bench::wallSeconds();
        if (world.saveTemporaryCopy(bench::refOf(parent), &copy) != status::kOK)
            return -1.0;
        times.push_back((bench::wallSeconds() - start) * 1000.0);
        FSDeleteContainer(copy);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList loops = bench::inputs(QStringLiteral("mp3"), 50);
    QTemporaryDir dir;
    QTemporaryDir otherVolume(QStringLiteral("/dev/shm/vellisca-bench-XXXXXX"));
    if (!dir.isValid() || !otherVolume.isValid())
        return fail("no temporary folder");
    const QString sources = dir.filePath(QStringLiteral("environment"));
    QDir().mkpath(sources);
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QDir().mkpath(cache);

    AudioEngine::useOfflineOutput(48000);
    World unsaved;
    for (int i = 0; i < 50; ++i) {
        const QString sound = sources + QStringLiteral("/sound %1.wav").arg(i);
        if (!bench::writeSawtoothWav(sound, 44100, 2, 44100 * (1 + i % 4), 7 + i, 2000))
            return fail("could not write the environment sounds");
        unsaved.addLoopSound(FileAlias::ofPath(loops[i]));
        unsaved.addEnvironmentSound(FileAlias::ofPath(sound));
    }
    if (unsaved.getNumLoopSounds() != 50 || unsaved.getNumEnvironmentSounds() != 50)
        return fail("not every sound could be added");
    const double unsavedMs = medianCopyMs(unsaved, cache);
    if (unsaved.doSaveAs(bench::refOf(dir.path()), QStringLiteral("Full.vellisca")).status != status::kOK)
        return fail("the save failed");

    World world;
    if (world.loadFromPackage(bench::refOf(dir.filePath(QStringLiteral("Full.vellisca")))) != status::kOK)
        return fail("the package did not load");
    const double linkedMs = medianCopyMs(world, cache);
    const double otherMs = medianCopyMs(world, otherVolume.path());
    if (unsavedMs < 0.0 || linkedMs < 0.0 || otherMs < 0.0)
        return fail("a copy failed");
    bench::figure("recovery_copy_linked_ms", linkedMs, "ms");
    bench::figure("recovery_copy_other_volume_ms", otherMs, "ms");
    bench::figure("recovery_copy_unsaved_ms", unsavedMs, "ms");
    return 0;
}
