// The world package: reading a package into the World and writing the World into a folder.

#include "world/World.h"

#include "audio/AudioEngine.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "platform/PropertyList.h"
#include "prefs/Preferences.h"
#include "world/AliasList.h"
#include "world/MoreFilesX.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

bool sameIdentity(const struct stat& st, const FileRef& ref)
{
    return quint64(st.st_dev) == ref.device() && quint64(st.st_ino) == ref.inode();
}

// The whole of data.plist, read without trusting it: no links followed, no blocking on a FIFO,
// and nothing larger than the property-list reader would accept. A link, a folder or anything
// else that is not a regular file fails with its own status, not the one of a missing file.
Status readDataFile(const FileRef& file, QByteArray* bytes)
{
    const int fd = ::open(file.nativePath().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? status::kNotAFile : status::fromErrno(errno);
    struct stat st;
    Status err = status::kOK;
    const qsizetype limit = PlistLimits().maxBytes;
    if (::fstat(fd, &st) != 0)
        err = status::fromErrno(errno);
    else if (!sameIdentity(st, file))
        err = status::kNotFound;
    else if (!S_ISREG(st.st_mode))
        err = status::kNotAFile;
    else if (st.st_size > limit)
        err = status::kNotPropertyList;  // the reader refuses it anyway; don't read it
    if (err == status::kOK) {
        bytes->resize(qsizetype(st.st_size));
        qsizetype filled = 0;
        // The size can change while we read; what is there at the end of the read is what counts.
        for (;;) {
            if (filled == bytes->size()) {
                if (bytes->size() > limit)
                    break;
                bytes->resize(qMin(limit + 1, bytes->size() + 65536));
            }
            const ssize_t n = ::read(fd, bytes->data() + filled, size_t(bytes->size() - filled));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = status::fromErrno(errno);
                break;
            }
            if (n == 0)
                break;
            filled += n;
        }
        bytes->resize(filled);
    }
    ::close(fd);
    return err;
}

// A stored name names a regular file in the folder: the child-name rule keeps it inside, and a
// FIFO or device there must not be opened as a sound or picture.
bool findStoredFile(const FileRef& folder, const PlistValue& storedName, FileRef* out)
{
    if (!storedName.isString())
        return false;
    if (FSMakeFSRefCFString(folder, storedName.toString(), kTextEncodingUnknown, out) != status::kOK)
        return false;
    struct stat st;
    return ::lstat(out->nativePath().constData(), &st) == 0 && sameIdentity(st, *out) && S_ISREG(st.st_mode);
}

bool getInt32(const PlistValue& value, qint32* out)
{
    return value.isNumber() && value.getInt32(out);
}

bool getDouble(const PlistValue& value, double* out)
{
    return value.isNumber() && value.getDouble(out);
}

// True when `item` lies inside the folder `package`.
bool isInside(const FileRef& item, const FileRef& package)
{
    const QByteArray prefix = package.nativePath() + '/';
    return item.nativePath().startsWith(prefix) && package.stillExists();
}

// Puts a file into the package being written. A file of the package that this one replaces is
// given a second name instead of being copied: that package's own names go away once the new
// one is in place, so the result is the same as a copy, without writing the sound again.
Status copyIntoPackage(const FileRef& source, const FileRef& destination, const FileRef& replacedPackage)
{
    if (replacedPackage.isValid() && isInside(source, replacedPackage)) {
        FileRef linked;
        const Status err = linkFileIntoDirectory(source, destination, &linked);
        if (err == status::kOK || err == status::kDuplicateName)
            return err;
        // Links are not possible here (another volume, a file system without them): copy.
    }
    return myCopyFileDataForkAndType(source, destination);
}

}  // namespace

Status World::loadFromPackage(const FileRef& package)
{
    if (!packageAlias.isNull()) {
        FileRef current;
        if (packageAlias.resolve(&current) == status::kOK && compareFileRefs(current, package) == 0)
            return status::kOK;
    }
    resetToInitialState();
    refusedSoundNames.clear();

    FileRef dataFile;
    Status err = FSMakeFSRefCFString(package, QLatin1String(DATA_FILE_NAME), kTextEncodingUnknown, &dataFile);
    if (err == status::kNotFound) {
        // A link there is refused as a child; say so rather than "not found".
        struct stat st;
        if (::lstat((package.nativePath() + '/' + DATA_FILE_NAME).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            err = status::kNotAFile;
    }
    if (err != status::kOK)
        return err;
    QByteArray bytes;
    err = readDataFile(dataFile, &bytes);
    if (err != status::kOK)
        return err;
    PlistValue root;
    if (readPropertyList(bytes, &root) != status::kOK)
        return status::kNotPropertyList;
    bytes = QByteArray();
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
        if (FileAlias::make(pictureFile, &alias) == status::kOK) {
            setPictureFileAlias(alias);
            alias.dispose();
        }
    }

    // Every sound file first, decoded side by side and each judged once, within one deadline
    // for the whole world; the adds below then find them ready.
    QStringList soundPaths;
    for (const auto& [arrayKey, folderName] : {std::pair{LOOP_SOUNDS_ARRAY_KEY, LOOP_SOUNDS_SUBDIRECTORY_NAME},
                                                std::pair{ENVIRONMENT_SOUNDS_ARRAY_KEY, ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME}}) {
        FileRef folder;
        const PlistValue array = root.value(key(arrayKey));
        if (!array.isArray() ||
            FSMakeFSRefCFString(package, QLatin1String(folderName), kTextEncodingUnknown, &folder) != status::kOK)
            continue;
        for (const PlistValue& element : array.toArray()) {
            FileRef file;
            if (element.isDictionary() && findStoredFile(folder, element.value(key(SOUND_FILENAME_KEY)), &file))
                soundPaths << file.path();
        }
    }
    const AudioEngine::Batch soundBatch(soundPaths, SOUND_LOADING_DEADLINE);

    Status pending = status::kOK;
    if (const PlistValue loops = root.value(key(LOOP_SOUNDS_ARRAY_KEY)); loops.isArray()) {
        FileRef folder;
        pending = FSMakeFSRefCFString(package, QLatin1String(LOOP_SOUNDS_SUBDIRECTORY_NAME), kTextEncodingUnknown,
                                      &folder);
        if (pending == status::kOK) {
            for (const PlistValue& element : loops.toArray()) {
                // A full table refuses every further add; don't look for their files.
                if (numLoopSounds >= MAX_LOOP_SOUNDS)
                    break;
                const quint32 soundID = addStoredSound(folder, element, true);
                if (soundID == 0)
                    continue;
                double soundVolume = 0.0;
                if (getDouble(element.value(key(LOOP_SOUND_VOLUME_KEY)), &soundVolume))
                    setLoopSoundVolume(soundID, soundVolume);
            }
        }
    }

    if (const PlistValue sounds = root.value(key(ENVIRONMENT_SOUNDS_ARRAY_KEY)); sounds.isArray()) {
        FileRef folder;
        pending = FSMakeFSRefCFString(package, QLatin1String(ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME),
                                      kTextEncodingUnknown, &folder);
        if (pending == status::kOK) {
            for (const PlistValue& element : sounds.toArray()) {
                if (numEnvironmentSounds >= MAX_ENVIRONMENT_SOUNDS)
                    break;
                const quint32 soundID = addStoredSound(folder, element, false);
                if (soundID == 0)
                    continue;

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
        }
    }

    if (FileAlias::make(package, &packageAlias) == status::kOK && gPrefs)
        gPrefs->updateKnownWorlds(packageAlias, name);

    modified = false;
    return pending;
}

// The sound a stored element names, added to its table with the stored "File Name" as its
// cached name; 0 when the element is not a dictionary naming a file of the folder, or the add
// fails.
quint32 World::addStoredSound(const FileRef& folder, const PlistValue& element, bool isLoopSound)
{
    if (!element.isDictionary())
        return 0;
    const PlistValue fileName = element.value(key(SOUND_FILENAME_KEY));
    FileRef file;
    FileAlias alias;
    if (!findStoredFile(folder, fileName, &file) || FileAlias::make(file, &alias) != status::kOK)
        return 0;
    const bool known = isLoopSound ? isFileAliasInList(alias, loopSoundAliases.data(), numLoopSounds)
                                   : isFileAliasInList(alias, environmentSoundAliases.data(), numEnvironmentSounds);
    const quint32 soundID = isLoopSound ? addLoopSound(alias) : addEnvironmentSound(alias);
    if (soundID == 0) {
        // Not a second entry for one file, nor a full table: the file was refused as a sound.
        const bool full = isLoopSound ? numLoopSounds >= MAX_LOOP_SOUNDS : numEnvironmentSounds >= MAX_ENVIRONMENT_SOUNDS;
        if (!known && !full && !refusedSoundNames.contains(fileName.toString()))
            refusedSoundNames << fileName.toString();
        return 0;
    }
    if (isLoopSound)
        loopSoundFilenames[size_t(getLoopSoundIndex(soundID))] = fileName.toString();
    else
        environmentSoundFilenames[size_t(getEnvironmentSoundIndex(soundID))] = fileName.toString();
    return soundID;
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
    Status err = status::kOK;
    if (!pictureFileAlias.isNull()) {
        FileRef picture;
        CatalogInfo info;
        err = pictureFileAlias.resolve(&picture);
        if (err == status::kOK)
            err = picture.catalogInfo(&info);
        if (err == status::kOK) {
            root.insert(key(PICTURE_FILENAME_KEY), PlistValue::fromString(info.name));
            err = copyIntoPackage(picture, directory, replacedPackage);
        }
    }

    FileRef loopFolder;
    if (err == status::kOK)
        err = FSCreateDirectoryUnicode(directory, QLatin1String(LOOP_SOUNDS_SUBDIRECTORY_NAME), &loopFolder);
    PlistArray loops;
    for (qint32 i = 0; i < numLoopSounds && err == status::kOK; ++i) {
        FileRef sound;
        CatalogInfo info;
        err = loopSoundAliases[size_t(i)].resolve(&sound);
        if (err == status::kOK)
            err = sound.catalogInfo(&info);
        if (err != status::kOK)
            break;
        PlistDictionary entry;
        entry.insert(key(SOUND_FILENAME_KEY), PlistValue::fromString(info.name));
        entry.insert(key(LOOP_SOUND_VOLUME_KEY), PlistValue::fromReal(loopSoundVolumes[size_t(i)]));
        loops.append(PlistValue::fromDictionary(std::move(entry)));
        err = copyIntoPackage(sound, loopFolder, replacedPackage);
    }
    root.insert(key(LOOP_SOUNDS_ARRAY_KEY), PlistValue::fromArray(std::move(loops)));

    FileRef environmentFolder;
    if (err == status::kOK)
        err = FSCreateDirectoryUnicode(directory, QLatin1String(ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME),
                                       &environmentFolder);
    PlistArray sounds;
    for (qint32 i = 0; i < numEnvironmentSounds && err == status::kOK; ++i) {
        FileRef sound;
        CatalogInfo info;
        err = environmentSoundAliases[size_t(i)].resolve(&sound);
        if (err == status::kOK)
            err = sound.catalogInfo(&info);
        if (err != status::kOK)
            break;
        const EnvironmentSoundSettings& settings = environmentSoundSettings[size_t(i)];
        PlistDictionary entry;
        entry.insert(key(SOUND_FILENAME_KEY), PlistValue::fromString(info.name));
        entry.insert(key(ENVIRONMENT_SOUND_MIN_VOLUME_KEY), PlistValue::fromReal(settings.minVolume));
        entry.insert(key(ENVIRONMENT_SOUND_MAX_VOLUME_KEY), PlistValue::fromReal(settings.maxVolume));
        entry.insert(key(ENVIRONMENT_SOUND_MIN_INTERVAL_KEY), PlistValue::fromInteger(settings.minInterval));
        entry.insert(key(ENVIRONMENT_SOUND_MAX_INTERVAL_KEY), PlistValue::fromInteger(settings.maxInterval));
        entry.insert(key(ENVIRONMENT_SOUND_GROUP_INDEX_KEY), PlistValue::fromInteger(getGroupIndex(settings.groupID)));
        sounds.append(PlistValue::fromDictionary(std::move(entry)));
        err = copyIntoPackage(sound, environmentFolder, replacedPackage);
    }
    root.insert(key(ENVIRONMENT_SOUNDS_ARRAY_KEY), PlistValue::fromArray(std::move(sounds)));

    if (err != status::kOK)
        return err;

    // Text XML cannot carry (a control character in a name, say) makes the writer give up; the
    // package must then not be put in place.
    const QByteArray text = writeXmlPropertyList(PlistValue::fromDictionary(std::move(root)));
    if (text.isEmpty())
        return status::kParamError;
    FileRef dataFile;
    err = FSCreateFileUnicode(directory, QLatin1String(DATA_FILE_NAME), &dataFile);
    if (err != status::kOK)
        return err;
    int fork = -1;
    err = FSOpenFork(dataFile, kForkWritePermission, &fork);
    if (err != status::kOK)
        return err;
    err = FSWriteFork(fork, text.constData(), text.size());
    FSCloseFork(fork);
    return err;
}
