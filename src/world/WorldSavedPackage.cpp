// A package just saved, taken in as the world without reading it back: the world becomes what
// the read-back gives (every item a new ID in the same row, every file the package's, the
// package reported, not modified), while the playback goes on. The loop chain and the pending
// plays keep their times, no random draw is made, and a movie under way plays to its end.

#include "world/World.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/FileAlias.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "world/LoadedPackageListener.h"
#include "world/MoreFilesX.h"

#include <unordered_map>
#include <vector>

namespace {

// The regular file `name` of `folder`, where the read-back would find it.
bool findSavedFile(const FileRef& folder, const QString& name, FileRef* out)
{
    return folder.isValid() && FSMakeFSRefCFString(folder, name, out) == status::kOK && fileio::isRegularFile(*out);
}

// Whether the alias was made for `file` itself: the same path and the same file. A sound the
// save linked into the package that replaced its own keeps its file, and its movies are that
// file's already.
bool madeForFile(const FileAlias& alias, const FileRef& file)
{
    QByteArray path;
    quint64 device = 0, inode = 0;
    return alias.recorded(&path, &device, &inode) == status::kOK && path == file.nativePath() &&
           device == file.device() && inode == file.inode();
}

// One row of a sound table as the saved package holds it.
struct SavedRow {
    FileAlias alias;                      // a sound that plays: its file in the package
    std::optional<MissingSound> missing;  // a sound that does not play, as the read-back has it
    bool fileKept = false;                // the sound's movies are of that file already
};

}  // namespace

bool World::takeSavedPackage(const FileRef& package)
{
    // An entry whose file was left out names nothing in the package: the read-back decides.
    if (!package.isValid() || !filesLeftOutOfSave.isEmpty() || savedNames.loopSounds.size() != numLoopSounds ||
        savedNames.environmentSounds.size() != numEnvironmentSounds)
        return false;

    // Everything is found first, so that the world changes only when all of it is there.
    std::vector<SavedRow> rows[2];
    for (int t = 0; t < 2; ++t) {
        const bool isLoopSound = t == 0;
        const QLatin1String folderName(isLoopSound ? LOOP_SOUNDS_SUBDIRECTORY_NAME : ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME);
        FileRef folder;
        if (FSMakeFSRefCFString(package, folderName, &folder) != status::kOK)
            folder = FileRef();
        const QStringList& names = isLoopSound ? savedNames.loopSounds : savedNames.environmentSounds;
        const qint32 count = isLoopSound ? numLoopSounds : numEnvironmentSounds;
        for (qint32 i = 0; i < count; ++i) {
            const std::optional<MissingSound>& missing =
                isLoopSound ? loopSoundsMissing[size_t(i)] : environmentSoundsMissing[size_t(i)];
            SavedRow row;
            FileRef file;
            if (missing) {
                MissingSound saved = *missing;
                saved.lookedFor = package.path() + QLatin1Char('/') + folderName + QLatin1Char('/') + saved.fileName;
                // The file of a sound that did not play went along where it could.
                if (saved.file.isNull() || !findSavedFile(folder, saved.fileName, &file) ||
                    FileAlias::make(file, &saved.file) != status::kOK) {
                    saved.file = FileAlias();
                    saved.reason = MissingSound::Reason::NotFound;
                }
                row.missing = std::move(saved);
            } else {
                if (!findSavedFile(folder, names[i], &file) || FileAlias::make(file, &row.alias) != status::kOK)
                    return false;
                row.fileKept =
                    madeForFile(isLoopSound ? loopSoundAliases[size_t(i)] : environmentSoundAliases[size_t(i)], file);
            }
            rows[t].push_back(std::move(row));
        }
    }
    FileAlias savedPicture;
    fileio::File pictureFork;
    bool pictureKept = false;
    if (!pictureFileAlias.isNull()) {
        FileRef file;
        if (savedNames.picture.isEmpty() || !findSavedFile(package, savedNames.picture, &file) ||
            FileAlias::make(file, &savedPicture) != status::kOK || fileio::openForReading(file, &pictureFork) != status::kOK)
            return false;
        pictureKept = madeForFile(pictureFileAlias, file);
    }
    FileAlias savedPackage;
    if (FileAlias::make(package, &savedPackage) != status::kOK)
        return false;

    // New IDs in the order the read-back gives them: groups, loop sounds, environment sounds.
    std::unordered_map<quint32, quint32> newIDs;
    const auto renumber = [this, &newIDs](quint32& id) {
        const quint32 fresh = nextItemID++;
        newIDs[id] = fresh;
        id = fresh;
    };
    for (qint32 g = 0; g < numGroups; ++g)
        renumber(groupIDs[size_t(g)]);
    numGroupsAdded = numGroups;
    for (qint32 i = 0; i < numLoopSounds; ++i)
        renumber(loopSoundIDs[size_t(i)]);
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        renumber(environmentSoundIDs[size_t(i)]);
        quint32& groupID = environmentSoundSettings[size_t(i)].groupID;
        if (const auto it = newIDs.find(groupID); groupID != 0 && it != newIDs.end())
            groupID = it->second;
    }
    for (qint32 i = 0; i < numMovies; ++i) {
        if (const auto it = newIDs.find(movies[size_t(i)].itemID); it != newIDs.end())
            movies[size_t(i)].itemID = it->second;
    }
    std::unordered_map<quint32, qint32> reported;
    for (const auto& [id, count] : reportedScheduleCounts) {
        if (const auto it = newIDs.find(id); it != newIDs.end())
            reported[it->second] = count;
    }
    reportedScheduleCounts = std::move(reported);
    if (renumberedListener)
        renumberedListener(newIDs);

    // The files the sounds have now where they are new (copies), decoded side by side first.
    QStringList newFiles;
    for (const std::vector<SavedRow>& table : rows) {
        for (const SavedRow& row : table) {
            FileRef file;
            if (!row.missing && !row.fileKept && row.alias.resolve(&file) == status::kOK)
                newFiles << file.path();
        }
    }
    const AudioEngine::Batch decoded(newFiles, SOUND_LOADING_DEADLINE);

    refusedSounds = RefusedSounds();
    for (int t = 0; t < 2; ++t) {
        const bool isLoopSound = t == 0;
        const QStringList& names = isLoopSound ? savedNames.loopSounds : savedNames.environmentSounds;
        for (qint32 i = 0; i < qint32(rows[t].size()); ++i) {
            SavedRow& row = rows[t][size_t(i)];
            const size_t r = size_t(i);
            (isLoopSound ? loopSoundFilenames[r] : environmentSoundFilenames[r]) = names[i];
            if (row.missing) {
                (row.missing->reason == MissingSound::Reason::NotFound ? refusedSounds.notFound
                                                                       : refusedSounds.notPlayable)
                    .add(row.missing->fileName);
                (isLoopSound ? loopSoundsMissing[r] : environmentSoundsMissing[r]) = std::move(row.missing);
                continue;
            }
            (isLoopSound ? loopSoundAliases[r] : environmentSoundAliases[r]) = std::move(row.alias);
            if (!row.fileKept)
                followSavedSoundFile(isLoopSound ? loopSoundIDs[r] : environmentSoundIDs[r], isLoopSound);
        }
    }

    if (!pictureFileAlias.isNull()) {
        pictureFileAlias = std::move(savedPicture);
        pictureForkRef = std::move(pictureFork);
        if (!pictureKept) {
            picture = QImage();
            pictureUnreadable = false;
        }
    }
    packageAlias = std::move(savedPackage);
    if (loadedPackageListener)
        loadedPackageListener->packageLoaded(packageAlias, name);
    modified = false;
    wakeMoviesTask();  // movies and their starts may have changed with the files
    return true;
}

void World::followSavedSoundFile(quint32 itemID, bool isLoopSound)
{
    for (qint32 i = 0; i < numMovies; ++i) {
        MovieSlot& slot = movies[size_t(i)];
        if (slot.itemID != itemID)
            continue;
        std::unique_ptr<SoundMovie> movie;
        // A file that does not open now leaves the entry with what it has loaded.
        if (makeSoundMovie(isLoopSound, itemID, &movie) != status::kOK)
            continue;
        const SoundMovie& current = *slot.movie;
        if (current.rate() != 0 || current.isDone()) {
            slot.successor = std::move(movie);
            continue;
        }
        // A start armed at its frame has not begun: the saved file's movie takes it over.
        const bool armed = current.isArmed();
        const qint64 frame = armed ? current.startFrame() : -1;
        slot.successor.reset();
        slot.movie = std::move(movie);
        slot.duration = double(slot.movie->duration()) / double(slot.movie->timeScale());
        if (armed)
            armEntry(slot, frame);
    }
}
