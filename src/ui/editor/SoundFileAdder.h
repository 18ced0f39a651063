#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class World;

// A file that was not added to the world, and why (alerttext::filesNotAdded words it).
struct RefusedFile {
    enum class Reason {
        NotFound,
        NotASound,
        Unreadable,
        AlreadyALoopSound,
        LoopSoundsFull,
        EnvironmentSoundsFull,
        NotPlayable,
        NotAPicture,
    };
    QString path;
    Reason reason = Reason::NotFound;
};

struct AddedSoundFiles {
    QList<quint32> ids;          // the items added or moved, in the order of the files
    QList<RefusedFile> refused;  // the files that were not added, in the order of the files
};

// Adds sound files to the world's loop sounds, or to its environment sounds in `group` (0: in
// no group). A file that is already an environment sound of the world is moved into `group`
// instead of being added twice. Files that are not sounds, that are already loop sounds, that
// cannot be loaded or that no longer fit the table are refused with their reason; the others
// are added, in order. Main thread only.
AddedSoundFiles addSoundFiles(World& world, bool asLoopSounds, const QStringList& paths, quint32 group);
