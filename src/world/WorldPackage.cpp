// The world package: reading a package into the World and writing the World into a folder.

#include "world/World.h"

#include "audio/AudioEngine.h"
#include "platform/FileAlias.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "platform/PropertyList.h"
#include "world/LoadedPackageListener.h"
#include "world/MoreFilesX.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace {

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

// The property list in data.plist, read without trusting it: no links followed, no blocking on a
// FIFO, nothing larger than MAX_DATA_FILE_BYTES (too large, whatever it holds); and a piece at a
// time, so that the file is not in memory whole beside what it holds.
Status readDataFile(const FileRef& package, PlistValue* root)
{
    fileio::File file;
    if (const Status err = fileio::openChild(package, QLatin1String(World::DATA_FILE_NAME), &file);
        err != status::kOK)
        return err;
    qint64 size = 0;
    if (const Status err = fileio::size(file, &size); err != status::kOK)
        return err;
    if (size > World::MAX_DATA_FILE_BYTES)
        return status::kFileTooLarge;
    PlistLimits limits;
    limits.maxBytes = World::MAX_DATA_FILE_BYTES;
    const PlistPieces pieces = [&file](qsizetype maxBytes, QByteArray* piece) {
        return fileio::readPiece(file, maxBytes, piece);
    };
    return readPropertyList(pieces, root, nullptr, limits);
}

// The two sound tables as data.plist stores them: the array of entries, the folder that holds
// their files, and how many the table takes.
struct SoundTable {
    bool isLoopSound;
    const char* arrayKey;
    const char* folderName;
    int capacity;
};

constexpr SoundTable kSoundTables[] = {
    {true, World::LOOP_SOUNDS_ARRAY_KEY, World::LOOP_SOUNDS_SUBDIRECTORY_NAME, World::MAX_LOOP_SOUNDS},
    {false, World::ENVIRONMENT_SOUNDS_ARRAY_KEY, World::ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME,
     World::MAX_ENVIRONMENT_SOUNDS},
};

// A stored name names a regular file in the folder: the child-name rule keeps it inside, and a
// FIFO or device there must not be opened as a sound or picture.
bool findStoredFile(const FileRef& folder, const PlistValue& storedName, FileRef* out)
{
    if (!storedName.isString())
        return false;
    if (FSMakeFSRefCFString(folder, storedName.toString(), out) != status::kOK)
        return false;
    return fileio::isRegularFile(*out);
}

// The writer turns a character XML cannot carry into U+FFFD; that is fine in a text, but a file
// name so changed would no longer name its copy in the package, and the file would be lost.
Status storableFileName(const QString& name)
{
    return xmlCanCarry(name) ? status::kOK : status::kParamError;
}

bool getInt32(const PlistValue& value, qint32* out)
{
    return value.isNumber() && value.getInt32(out);
}

bool getDouble(const PlistValue& value, double* out)
{
    return value.isNumber() && value.getDouble(out);
}

// True when the item at `nativePath` lies inside the folder `package`.
bool isInside(const QByteArray& nativePath, const FileRef& package)
{
    const QByteArray prefix = package.nativePath() + '/';
    return nativePath.startsWith(prefix) && package.stillExists();
}

// The file below `package` at the relative path, held without following a link at any step.
Status holdBelow(const FileRef& package, const QByteArray& relativePath, quint64 device, quint64 inode,
                 fileio::HeldFile* out)
{
    QStringList names;
    for (const QByteArray& name : relativePath.split('/'))
        names << QFile::decodeName(name);
    return fileio::openHeld(package, names, device, inode, out);
}

// Holds the file an alias names for a copy, only while it is the file the alias was made for
// (the one the world loaded or the user added): -1302 when it is not, and it must be left out.
// Within the world's own package no link is followed at any step, so that a link put into the
// package after the load cannot bring an outside file in; outside it, the links the user chose
// are followed to the file, which must be that same file. *sourcePath: where it was found.
Status holdCopySource(const FileAlias& alias, const FileRef& ownPackage, fileio::HeldFile* out,
                      QByteArray* sourcePath)
{
    QByteArray recordedPath;
    quint64 device = 0, inode = 0;
    if (const Status err = alias.recorded(&recordedPath, &device, &inode); err != status::kOK)
        return err;
    const QByteArray prefix = ownPackage.isValid() ? ownPackage.nativePath() + '/' : QByteArray();
    if (!prefix.isEmpty() && recordedPath.startsWith(prefix)) {
        *sourcePath = recordedPath;
        Status err = holdBelow(ownPackage, recordedPath.mid(prefix.size()), device, inode, out);
        if (err != status::kNotFound)
            return err;
        // Renamed in its folder since: found again by its identity, and held the same way.
        FileRef renamed;
        if (err = alias.resolve(&renamed); err != status::kOK)
            return err;
        if (!renamed.nativePath().startsWith(prefix))
            return status::kNotAFile;
        *sourcePath = renamed.nativePath();
        return holdBelow(ownPackage, renamed.nativePath().mid(prefix.size()), device, inode, out);
    }
    FileRef source, folder;
    Status err = alias.resolve(&source);
    if (err == status::kOK)
        err = source.parent(&folder);
    if (err != status::kOK)
        return err;
    *sourcePath = source.nativePath();
    return fileio::openHeld(folder, {source.name()}, device, inode, out);
}

// The name an alias's file had when the alias was made: what an entry left out keeps.
QString recordedName(const FileAlias& alias)
{
    QByteArray path;
    quint64 device = 0, inode = 0;
    if (alias.recorded(&path, &device, &inode) != status::kOK)
        return QString();
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

// Puts a held file into the package being written. A file of the package that this one replaces
// is given a second name instead of being copied: that package's own names go away once the new
// one is in place, so the result is the same as a copy, without writing the sound again.
Status copyIntoPackage(const fileio::HeldFile& source, const QByteArray& sourcePath, const FileRef& destination,
                       const FileRef& replacedPackage)
{
    if (replacedPackage.isValid() && isInside(sourcePath, replacedPackage)) {
        FileRef linked;
        const Status err = fileio::link(source, destination, &linked);
        if (err == status::kOK || err == status::kDuplicateName)
            return err;
        // Links are not possible here (another volume, a file system without them), or another
        // file stands under the name by now: the held file is copied.
    }
    return copyHeldFile(source, destination);
}

// One file of the world for the package being written: held, checked, then linked or copied.
// A file that is no longer the one the world has is not copied; its name is kept, and it is
// added to *leftOut. *storedName: the name the entry stores.
Status putFileIntoPackage(const FileAlias& alias, const FileRef& ownPackage, const FileRef& destination,
                          const FileRef& replacedPackage, QString* storedName, QStringList* leftOut)
{
    fileio::HeldFile source;
    QByteArray sourcePath;
    Status err = holdCopySource(alias, ownPackage, &source, &sourcePath);
    if (err == status::kNotAFile) {
        *storedName = recordedName(alias);
        leftOut->append(*storedName);
        return storableFileName(*storedName);
    }
    if (err == status::kOK) {
        *storedName = source.name;
        err = storableFileName(source.name);
    }
    if (err == status::kOK)
        err = copyIntoPackage(source, sourcePath, destination, replacedPackage);
    return err;
}

// A missing sound's entry is written back as it was read, whatever becomes of its file; a file
// that was there (not playable here) goes along under its stored name where it can, so that
// nothing the package held is dropped. It is not a sound of the world: a copy that fails leaves
// the entry without its file, and the save goes on.
void copyMissingSoundFile(const MissingSound& missing, const FileRef& ownPackage, const FileRef& folder,
                          const FileRef& replacedPackage)
{
    // Held as every sound is for a save: only the file that was there at the load.
    fileio::HeldFile source;
    QByteArray sourcePath;
    if (missing.file.isNull() || holdCopySource(missing.file, ownPackage, &source, &sourcePath) != status::kOK ||
        source.name != missing.fileName)
        return;
    const Status err = copyIntoPackage(source, sourcePath, folder, replacedPackage);
    FileRef partial;
    if (err != status::kOK && err != status::kDuplicateName &&
        FSMakeFSRefCFString(folder, missing.fileName, &partial) == status::kOK)
        fileio::remove(partial);
}

}  // namespace

Status World::loadFromPackage(const FileRef& package)
{
    return loadPackage(package, true);
}

Status World::loadFromPackage(const WorldPackageContents& contents)
{
    return takePackage(contents, true);
}

bool World::isOpenPackage(const FileRef& package) const
{
    FileRef current;
    return !packageAlias.isNull() && packageAlias.resolve(&current) == status::kOK
           && compareFileRefs(current, package) == 0;
}

Status World::readFromPackage(const FileRef& package, WorldPackageContents* out) const
{
    *out = WorldPackageContents();
    out->package = package;
    out->isOpenWorld = isOpenPackage(package);
    if (out->isOpenWorld)
        return status::kOK;
    return readDataFile(package, &out->root);
}

// Read first, reset after: a package that cannot be opened leaves the world as it is.
Status World::loadPackage(const FileRef& package, bool reported)
{
    WorldPackageContents contents;
    if (const Status err = readFromPackage(package, &contents); err != status::kOK)
        return err;
    return takePackage(contents, reported);
}

Status World::takePackage(const WorldPackageContents& contents, bool reported)
{
    const FileRef& package = contents.package;
    const auto loadStarted = contents.readStarted;
    if (isOpenPackage(package)) {
        refusedSounds = RefusedSounds();
        return status::kOK;
    }
    // The world open when the package was read is no longer open: read again.
    if (contents.isOpenWorld)
        return loadPackage(package, reported);
    refusedSounds = RefusedSounds();
    resetToInitialState();

    const PlistValue& root = contents.root;
    if (!root.isDictionary())
        return status::kOK;

    if (const PlistValue v = root.value(key(NAME_KEY)); v.isString())
        setName(v.toString());
    if (const PlistValue v = root.value(key(AUTHOR_KEY)); v.isString())
        setAuthor(v.toString());
    if (const PlistValue v = root.value(key(DESCRIPTION_KEY)); v.isString())
        setDescription(v.toString());

    if (const PlistValue groups = root.value(key(GROUPS_ARRAY_KEY)); groups.isArray()) {
        for (const PlistValue& element : groups.toArray()) {
            if (!element.isDictionary())
                continue;
            const PlistValue groupName = element.value(key(GROUP_NAME_KEY));
            const quint32 groupID = addGroup(groupName.isString() ? groupName.toString() : QString());
            if (groupID == 0)
                continue;
            qint32 seconds = 0;
            if (getInt32(element.value(key(ENVIRONMENT_SOUND_MIN_INTERVAL_KEY)), &seconds))
                setGroupMinInterval(groupID, seconds);
            if (getInt32(element.value(key(ENVIRONMENT_SOUND_MAX_INTERVAL_KEY)), &seconds))
                setGroupMaxInterval(groupID, seconds);
        }
    }

    qint32 crossFade = 0;
    if (getInt32(root.value(key(LOOP_SOUNDS_CROSSFADE_DURATION_KEY)), &crossFade))
        setLoopSoundsCrossFadeDuration(crossFade);

    FileRef pictureFile;
    if (findStoredFile(package, root.value(key(PICTURE_FILENAME_KEY)), &pictureFile)) {
        FileAlias alias;
        if (FileAlias::make(pictureFile, &alias) == status::kOK)
            setPictureFileAlias(alias);
    }

    // Each table's entries in order, each file judged once, until the table is full: a missing
    // sound takes its row as one that plays. Entries past a full table are not looked at.
    struct PlannedSound {
        PlistValue element;
        QString fileName;
        QString lookedFor;
        FileRef file;  // not valid: nothing (or no regular file) there
    };
    std::vector<PlannedSound> planned[std::size(kSoundTables)];
    QStringList soundPaths;
    for (size_t t = 0; t < std::size(kSoundTables); ++t) {
        const SoundTable& table = kSoundTables[t];
        const PlistValue entries = root.value(key(table.arrayKey));
        if (!entries.isArray())
            continue;
        // A folder that is not there is an empty one: archivers and version control drop
        // empty folders. Its entries are then missing sounds.
        FileRef folder;
        if (FSMakeFSRefCFString(package, QLatin1String(table.folderName), &folder) != status::kOK)
            folder = FileRef();
        const QString folderPath = package.path() + QLatin1Char('/') + QLatin1String(table.folderName);
        QSet<QString> missingNames;
        std::set<std::pair<quint64, quint64>> foundFiles;
        for (const PlistValue& element : entries.toArray()) {
            const PlistValue storedName = element.isDictionary() ? element.value(key(SOUND_FILENAME_KEY)) : PlistValue();
            // Only a name that can name a file of the folder makes an entry; a save could not
            // write back another one as it stands.
            if (!storedName.isString() || !FileRef::isChildName(storedName.toString()) ||
                storableFileName(storedName.toString()) != status::kOK)
                continue;
            PlannedSound sound;
            sound.fileName = storedName.toString();
            if (qsizetype(planned[t].size()) >= table.capacity) {
                refusedSounds.beyondCapacity.add(sound.fileName);
                continue;
            }
            sound.element = element;
            sound.lookedFor = folderPath + QLatin1Char('/') + sound.fileName;
            if (folder.isValid() && findStoredFile(folder, storedName, &sound.file)) {
                // One file named twice is one sound; the identities of the files found were read
                // as they were found, so a duplicate costs no look at the disk beyond its own.
                const std::pair<quint64, quint64> identity{sound.file.device(), sound.file.inode()};
                if (foundFiles.contains(identity))
                    continue;
                foundFiles.insert(identity);
                soundPaths << sound.file.path();
            } else {
                sound.file = FileRef();
                if (missingNames.contains(sound.fileName))
                    continue;
                missingNames.insert(sound.fileName);
            }
            planned[t].push_back(std::move(sound));
        }
    }

    // The files decoded side by side, within what is left of the deadline for the whole load;
    // the adds below then find them ready.
    const double left = SOUND_LOADING_DEADLINE -
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStarted).count();
    const AudioEngine::Batch soundBatch(soundPaths, std::max(0.0, left));

    for (size_t t = 0; t < std::size(kSoundTables); ++t) {
        const bool isLoopSound = kSoundTables[t].isLoopSound;
        for (const PlannedSound& sound : planned[t]) {
            if (const quint32 soundID = addStoredSound(sound.element, sound.file, sound.lookedFor, isLoopSound);
                soundID != 0)
                readStoredSoundSettings(soundID, sound.element, isLoopSound);
        }
    }

    if (FileAlias::make(package, &packageAlias) == status::kOK && loadedPackageListener && reported)
        loadedPackageListener->packageLoaded(packageAlias, name);

    modified = false;
    return status::kOK;
}

// The sound a stored element names, added to its table with the stored "File Name" as its
// cached name: as a sound that plays when its file (not valid: none was found) is one, else as
// a missing sound. 0 when the table takes no more.
quint32 World::addStoredSound(const PlistValue& element, const FileRef& file, const QString& lookedFor,
                              bool isLoopSound)
{
    MissingSound missing;
    missing.fileName = element.value(key(SOUND_FILENAME_KEY)).toString();
    missing.lookedFor = lookedFor;
    if (file.isValid() && FileAlias::make(file, &missing.file) == status::kOK) {
        const quint32 soundID = isLoopSound ? addLoopSound(missing.file) : addEnvironmentSound(missing.file);
        if (soundID != 0) {
            if (isLoopSound)
                loopSoundFilenames[size_t(getLoopSoundIndex(soundID))] = missing.fileName;
            else
                environmentSoundFilenames[size_t(getEnvironmentSoundIndex(soundID))] = missing.fileName;
            return soundID;
        }
        missing.reason = MissingSound::Reason::NotPlayable;
        refusedSounds.notPlayable.add(missing.fileName);
    } else {
        missing.file = FileAlias();
        refusedSounds.notFound.add(missing.fileName);
    }
    return isLoopSound ? addMissingLoopSound(missing) : addMissingEnvironmentSound(missing);
}

// What a stored entry holds beside its file name, taken into the sound just added.
void World::readStoredSoundSettings(quint32 soundID, const PlistValue& element, bool isLoopSound)
{
    if (isLoopSound) {
        double soundVolume = 0.0;
        if (getDouble(element.value(key(LOOP_SOUND_VOLUME_KEY)), &soundVolume))
            setLoopSoundVolume(soundID, soundVolume);
        return;
    }
    double v = 0.0;
    if (getDouble(element.value(key(ENVIRONMENT_SOUND_OLD_VOLUME_ADJUST_KEY)), &v)) {
        setEnvironmentSoundMinVolume(soundID, v);
        setEnvironmentSoundMaxVolume(soundID, v);
    }
    if (getDouble(element.value(key(ENVIRONMENT_SOUND_MIN_VOLUME_KEY)), &v))
        setEnvironmentSoundMinVolume(soundID, v);
    if (getDouble(element.value(key(ENVIRONMENT_SOUND_MAX_VOLUME_KEY)), &v))
        setEnvironmentSoundMaxVolume(soundID, v);
    qint32 seconds = 0;
    if (getInt32(element.value(key(ENVIRONMENT_SOUND_MIN_INTERVAL_KEY)), &seconds))
        setEnvironmentSoundMinInterval(soundID, seconds);
    if (getInt32(element.value(key(ENVIRONMENT_SOUND_MAX_INTERVAL_KEY)), &seconds))
        setEnvironmentSoundMaxInterval(soundID, seconds);
    qint32 groupIndex = -1;
    if (getInt32(element.value(key(ENVIRONMENT_SOUND_GROUP_INDEX_KEY)), &groupIndex))
        setEnvironmentSoundGroupID(soundID, getIndGroupID(groupIndex));
}

// The entry of the sound at `index` of its table, without its file name.
PlistDictionary World::storedSoundSettings(qint32 index, bool isLoopSound) const
{
    PlistDictionary entry;
    if (isLoopSound) {
        entry.insert(key(LOOP_SOUND_VOLUME_KEY), PlistValue::fromReal(loopSoundVolumes[size_t(index)]));
        return entry;
    }
    const EnvironmentSoundSettings& settings = environmentSoundSettings[size_t(index)];
    entry.insert(key(ENVIRONMENT_SOUND_MIN_VOLUME_KEY), PlistValue::fromReal(settings.minVolume));
    entry.insert(key(ENVIRONMENT_SOUND_MAX_VOLUME_KEY), PlistValue::fromReal(settings.maxVolume));
    entry.insert(key(ENVIRONMENT_SOUND_MIN_INTERVAL_KEY), PlistValue::fromInteger(settings.minInterval));
    entry.insert(key(ENVIRONMENT_SOUND_MAX_INTERVAL_KEY), PlistValue::fromInteger(settings.maxInterval));
    entry.insert(key(ENVIRONMENT_SOUND_GROUP_INDEX_KEY), PlistValue::fromInteger(getGroupIndex(settings.groupID)));
    return entry;
}

Status World::savePackageContents(const FileRef& directory)
{
    return savePackageContents(directory, FileRef());
}

Status World::savePackageContents(const FileRef& directory, const FileRef& replacedPackage)
{
    PlistDictionary root;
    if (!name.isEmpty())
        root.insert(key(NAME_KEY), PlistValue::fromString(name));
    if (!author.isEmpty())
        root.insert(key(AUTHOR_KEY), PlistValue::fromString(author));
    if (!description.isEmpty())
        root.insert(key(DESCRIPTION_KEY), PlistValue::fromString(description));

    PlistArray groups;
    for (qint32 i = 0; i < numGroups; ++i) {
        PlistDictionary group;
        if (!groupNames[size_t(i)].isNull())
            group.insert(key(GROUP_NAME_KEY), PlistValue::fromString(groupNames[size_t(i)]));
        group.insert(key(ENVIRONMENT_SOUND_MIN_INTERVAL_KEY), PlistValue::fromInteger(groupMinIntervals[size_t(i)]));
        group.insert(key(ENVIRONMENT_SOUND_MAX_INTERVAL_KEY), PlistValue::fromInteger(groupMaxIntervals[size_t(i)]));
        groups.append(PlistValue::fromDictionary(std::move(group)));
    }
    root.insert(key(GROUPS_ARRAY_KEY), PlistValue::fromArray(std::move(groups)));
    root.insert(key(LOOP_SOUNDS_CROSSFADE_DURATION_KEY), PlistValue::fromInteger(loopSoundsCrossFadeDuration));

    // The first failure stops the copying; the arrays are still entered so that the dictionary
    // stays whole.
    filesLeftOutOfSave.clear();
    savedNames = SavedNames();
    FileRef ownPackage;
    if (packageAlias.isNull() || packageAlias.resolve(&ownPackage) != status::kOK)
        ownPackage = FileRef();
    Status err = status::kOK;
    if (!pictureFileAlias.isNull()) {
        QString storedName;
        err = putFileIntoPackage(pictureFileAlias, ownPackage, directory, replacedPackage, &storedName,
                                 &filesLeftOutOfSave);
        if (err == status::kOK) {
            root.insert(key(PICTURE_FILENAME_KEY), PlistValue::fromString(storedName));
            savedNames.picture = storedName;
        }
    }

    for (const SoundTable& table : kSoundTables) {
        FileRef folder;
        if (err == status::kOK)
            err = fileio::createDirectory(directory, QLatin1String(table.folderName), &folder);
        const qint32 count = table.isLoopSound ? numLoopSounds : numEnvironmentSounds;
        PlistArray entries;
        QStringList& names = table.isLoopSound ? savedNames.loopSounds : savedNames.environmentSounds;
        for (qint32 i = 0; i < count && err == status::kOK; ++i) {
            const std::optional<MissingSound>& missing =
                table.isLoopSound ? loopSoundsMissing[size_t(i)] : environmentSoundsMissing[size_t(i)];
            if (missing) {
                PlistDictionary entry = storedSoundSettings(i, table.isLoopSound);
                entry.insert(key(SOUND_FILENAME_KEY), PlistValue::fromString(missing->fileName));
                entries.append(PlistValue::fromDictionary(std::move(entry)));
                names.append(missing->fileName);
                copyMissingSoundFile(*missing, ownPackage, folder, replacedPackage);
                continue;
            }
            const FileAlias& alias = table.isLoopSound ? loopSoundAliases[size_t(i)] : environmentSoundAliases[size_t(i)];
            QString storedName;
            err = putFileIntoPackage(alias, ownPackage, folder, replacedPackage, &storedName, &filesLeftOutOfSave);
            if (err != status::kOK)
                break;
            PlistDictionary entry = storedSoundSettings(i, table.isLoopSound);
            entry.insert(key(SOUND_FILENAME_KEY), PlistValue::fromString(storedName));
            entries.append(PlistValue::fromDictionary(std::move(entry)));
            names.append(storedName);
        }
        root.insert(key(table.arrayKey), PlistValue::fromArray(std::move(entries)));
    }

    if (err != status::kOK)
        return err;

    const QByteArray text = writeXmlPropertyList(PlistValue::fromDictionary(std::move(root)));
    if (text.isEmpty())
        return status::kParamError;
    // A world written larger than it may be read could not be opened again.
    if (text.size() > MAX_DATA_FILE_BYTES)
        return status::kFileTooLarge;
    FileRef dataFile;
    err = fileio::createFile(directory, QLatin1String(DATA_FILE_NAME), &dataFile);
    if (err != status::kOK)
        return err;
    fileio::File file;
    err = fileio::open(dataFile, fileio::Access::Write, &file);
    if (err != status::kOK)
        return err;
    return fileio::write(file, text.constData(), text.size());
}
