/*
 * Takes files into the world one by one, as loop sounds or as environment sounds of a group. Each
 * path passes the same checks first, and a failure is recorded with its reason without stopping
 * the rest. A file that is already a loop sound is refused, while one that is already an
 * environment sound is moved to the given group and counts as added.
 */
#include "ui/editor/SoundFileAdder.h"

#include "platform/ContentType.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/AliasList.h"
#include "world/World.h"

#include <QVector>

namespace {

using Reason = RefusedFile::Reason;

// The list is built from the world at each call, so a file given twice in one batch is found the
// second time, once its first copy was added.
bool isLoopSoundOfWorld(const World& world, const FileAlias& alias)
{
    QVector<FileAlias> aliases;
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        aliases.append(world.getLoopSound(world.getIndLoopSoundID(i)));
    return isFileAliasInList(alias, aliases.constData(), int(aliases.size()));
}

}  // namespace

AddedSoundFiles addSoundFiles(World& world, bool asLoopSounds, const QStringList& paths, quint32 group)
{
    AddedSoundFiles result;
    for (const QString& path : paths) {
        FileRef file;
        if (FileRef::fromPath(path, &file) != status::kOK) {
            result.refused.append({path, Reason::NotFound});
            continue;
        }
        if (!conformsToAudio(file)) {
            result.refused.append({path, Reason::NotASound});
            continue;
        }
        FileAlias alias;
        if (FileAlias::make(file, &alias) != status::kOK) {
            result.refused.append({path, Reason::Unreadable});
            continue;
        }
        if (asLoopSounds) {
            // Tested before the limit, so a file already present is reported as such even when the
            // world is full.
            if (isLoopSoundOfWorld(world, alias)) {
                result.refused.append({path, Reason::AlreadyALoopSound});
            } else if (world.getNumLoopSounds() >= World::MAX_LOOP_SOUNDS) {
                result.refused.append({path, Reason::LoopSoundsFull});
            } else if (const quint32 id = world.addLoopSound(alias)) {
                result.ids.append(id);
            } else {
                result.refused.append({path, Reason::NotPlayable});
            }
            continue;
        }
        quint32 id = world.getEnvironmentSoundIDWithAlias(alias);
        if (id == 0) {
            // The limit concerns new sounds only; a file the world already has can still change
            // group when no more fit.
            if (world.getNumEnvironmentSounds() >= World::MAX_ENVIRONMENT_SOUNDS) {
                result.refused.append({path, Reason::EnvironmentSoundsFull});
                continue;
            }
            // Into its group at once: a running playback schedules it by the group's pauses.
            EnvironmentSoundSettings settings;
            settings.groupID = group;
            id = world.addEnvironmentSound(alias, settings);
            if (id == 0) {
                result.refused.append({path, Reason::NotPlayable});
                continue;
            }
        }
        // Needed for a sound that was there before; a new one already got the group through its
        // settings.
        world.setEnvironmentSoundGroupID(id, group);
        // Two paths to the same file lead to one id, which is listed once.
        if (!result.ids.contains(id))
            result.ids.append(id);
    }
    return result;
}
