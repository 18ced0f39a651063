// Helper of tst_worldsavingcrash: opens a world package, changes the world and saves it over
// its package, to be killed somewhere in the middle.
//
//   worldsave_crash_child PACKAGE SOURCES
//
// Prints "ready" before the save begins and "saved STATUS" after it; exits 0 on success.

#include "audio/AudioEngine.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: worldsave_crash_child PACKAGE SOURCES\n");
        return 2;
    }
    if (AudioEngine::useOfflineOutput(8000) != status::kOK)
        return 3;
    World world;
    FileRef package;
    if (FileRef::fromPath(args[1], &package) != status::kOK || world.loadFromPackage(package) != status::kOK)
        return 4;
    // The new world: other texts and volumes, one sound more, one less.
    world.setName(QStringLiteral("New World"));
    world.setDescription(QStringLiteral("written by the save that may be cut short"));
    world.setLoopSoundVolume(world.getIndLoopSoundID(0), 0.375);
    if (!world.addLoopSound(FileAlias::ofPath(args[2] + QStringLiteral("/big.wav"))))
        return 5;
    world.removeEnvironmentSound(world.getIndEnvironmentSoundID(0));
    std::printf("ready\n");
    std::fflush(stdout);
    const Status err = world.doSave().status;
    std::printf("saved %d\n", int(err));
    std::fflush(stdout);
    return err == status::kOK ? 0 : 1;
}
