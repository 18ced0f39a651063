// Saving: a complete new package is written beside the old one and only then put in its place;
// afterwards the world is what was written (see World::takeSavedPackage), and what plays goes
// on.
//
// Putting it in place: the new package is written under a working name that is not a package
// name (".<package>.save-<host>-<pid>-N.vellisca.partial", so that a later run can tell whose it
// is), synced (every file and folder), and only then named without ".partial"; it is swapped
// with the old item in one atomic exchange, so the package's name holds the whole old or the
// whole new world at every moment, also across a crash or a power loss, and an item named like
// a package beside it is always a whole one. The package
// folder is then a different folder (its identity changes). The old content, now under the
// temporary name, goes back to the working name before it is deleted, so that a deletion cut
// short leaves no half package.
//
// On a file system that cannot exchange, the old item is removed and the new package moved in;
// if that fails once the old item is (partly) gone, the new package stays whole under its
// temporary name and the save's result says where.

#include "world/World.h"

#include "platform/EventClock.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "platform/LocalizedStrings.h"
#include "world/MoreFilesX.h"
#include "world/SoundPreviewControl.h"
#include "world/WorldSaving.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

// Between the package's name and the save's owner in a temporary package's name.
constexpr char TEMP_INFIX[] = ".save-";
// Appended to the temporary package's name while it is incomplete.
constexpr char PARTIAL_SUFFIX[] = ".partial";
// The package part of a temporary name for a copy that replaces no package.
constexpr char COPY_STEM[] = "copy";
// Parts of a temporary name are cut to these lengths (UTF-16 units), so that the whole stays a
// child name.
constexpr qsizetype MAX_STEM_LENGTH = 100;
constexpr qsizetype MAX_HOST_LENGTH = 64;

QString packageExtension()
{
    return QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION);
}

// This host's name as a file name carries it: letters, digits and '-', anything else '_'.
QString hostTag()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return QStringLiteral("unknown");
    QString tag;
    for (const char* c = host; *c != '\0' && tag.size() < MAX_HOST_LENGTH; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-';
        tag += plain ? QLatin1Char(*c) : QLatin1Char('_');
    }
    return tag;
}

// The package part of the temporary names for the package `packageName`: its name without the
// extension, cut short where it is long.
QString stemOf(const QString& packageName)
{
    QString stem = packageName;
    if (stem.endsWith(packageExtension()))
        stem.chop(packageExtension().size());
    if (stem.size() > MAX_STEM_LENGTH) {
        stem.truncate(MAX_STEM_LENGTH);
        if (stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

// The whole name of a temporary package; the working folder adds PARTIAL_SUFFIX.
QString temporaryName(const QString& stem, qint32 number)
{
    return QLatin1Char('.') + stem + QLatin1String(TEMP_INFIX) + hostTag() + QLatin1Char('-') +
           QString::number(::getpid()) + QLatin1Char('-') + QString::number(number) + packageExtension();
}

// A temporary name read back: whose it is, and whether it is a working folder.
struct TemporaryName {
    QString stem;
    QString host;
    qint64 pid = 0;
    bool working = false;
};

bool parseTemporaryName(const QString& name, TemporaryName* out)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(.*)\\.save-([A-Za-z0-9_-]+)-([0-9]{1,10})-([0-9]{1,10})\\.%1(\\.partial)?$")
            .arg(QLatin1String(World::PACKAGENAME_EXTENSION)));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    out->stem = match.captured(1);
    out->host = match.captured(2);
    out->pid = match.captured(3).toLongLong(&ok);
    out->working = !match.captured(5).isEmpty();
    return ok && out->pid > 0 && out->pid <= INT_MAX;
}

// True when the save that made the item has ended: one of this host whose process is gone. A
// process of another user still counts as alive (EPERM), and another host's cannot be asked.
bool madeByEndedSave(const TemporaryName& name)
{
    if (name.host != hostTag())
        return false;
    return ::kill(pid_t(name.pid), 0) != 0 && errno == ESRCH;
}

// When the package's data.plist was last written; false when it has none that can be read.
bool dataFileWritten(const FileRef& package, qint64* modifiedNs)
{
    fileio::File file;
    FileIdentity identity;
    if (fileio::openChild(package, QLatin1String(World::DATA_FILE_NAME), &file) != status::kOK ||
        fileio::identify(file, &identity) != status::kOK)
        return false;
    *modifiedNs = identity.modifiedNs;
    return true;
}

// A written package reaches the disk before anything depends on it: its files and folders,
// then its entry in the parent folder.
Status syncPackage(const FileRef& package, const FileRef& parent)
{
    Status err = fileio::syncTree(package);
    if (err == status::kOK)
        err = fileio::sync(parent);
    return err;
}

bool exists(const FileRef& parent, const QString& name)
{
    FileRef item;
    return FSMakeFSRefCFString(parent, name, &item) == status::kOK;
}

// Deletes an item that the save no longer needs. A failed pass is tried once more: what a
// first pass could not delete (a file briefly in use on a network volume, say) usually goes in
// a second.
void deleteUnneededItem(const FileRef& parent, const QString& name, bool isDirectory)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileRef item;
        if (FSMakeFSRefCFString(parent, name, &item) != status::kOK)
            return;
        if ((isDirectory ? FSDeleteContainer(item) : fileio::remove(item)) == status::kOK)
            return;
    }
}

// Deletes the old content that now stands under the temporary name. It first goes back to the
// working name, so that a deletion cut short (a crash) leaves nothing named like a package.
void deleteReplacedItem(const FileRef& parent, const QString& tempName, bool isDirectory)
{
    FileRef old, renamed;
    QString name = tempName;
    if (FSMakeFSRefCFString(parent, tempName, &old) == status::kOK &&
        fileio::rename(old, tempName + QLatin1String(PARTIAL_SUFFIX), &renamed) ==
            status::kOK)
        name = renamed.name();
    deleteUnneededItem(parent, name, isDirectory);
}

// A failed save whose new package, complete, is the only whole copy left: it stays where it is.
SaveResult keptAt(Status err, const FileRef& temp)
{
    return {err, temp.path()};
}

// Without an atomic exchange: the old folder's content is deleted and the new package's items
// are moved into it, so the folder keeps its identity.
SaveResult moveIntoExistingFolder(const FileRef& existing, const FileRef& temp)
{
    bool deletedSomething = false;
    Status err = FSDeleteContainerContents(existing, &deletedSomething);
    if (err != status::kOK) {
        if (!deletedSomething) {
            // Nothing of the old package is gone: it stays as it was.
            FSDeleteContainer(temp);
            return {err};
        }
        return keptAt(err, temp);
    }

    // From here the temporary package holds the only complete copy.
    QStringList names;
    err = fileio::list(temp, &names);
    QStringList moved;
    for (const QString& itemName : std::as_const(names)) {
        if (err != status::kOK)
            break;
        FileRef item, movedItem;
        err = FSMakeFSRefCFString(temp, itemName, &item);
        if (err == status::kOK)
            err = fileio::move(item, existing, &movedItem);
        if (err == status::kOK)
            moved.append(itemName);
    }
    if (err != status::kOK) {
        // Put back what was moved, so that the temporary package is whole again.
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            FileRef item, back;
            if (FSMakeFSRefCFString(existing, *it, &item) == status::kOK)
                fileio::move(item, temp, &back);
        }
        return keptAt(err, temp);
    }
    // The moves are done and cannot be taken back; their entries reach the disk as the file
    // system allows.
    fileio::sync(existing);
    FileRef parent;
    if (temp.parent(&parent) == status::kOK)
        deleteUnneededItem(parent, temp.name(), true);
    return {};
}

// Puts the complete, synced temporary package in place of the existing item `name` of `parent`.
// Without an exchange the old folder's content is deleted in place: `releaseFiles` runs first,
// so that no file of it is held open (where a file in use cannot be deleted, on a network
// volume, the save would fail).
SaveResult replaceWithTempPackage(const FileRef& parent, const QString& name, const FileRef& existing,
                                  const FileRef& temp, bool existingIsDirectory,
                                  const std::function<void()>& releaseFiles)
{
    const QString tempName = temp.name();
    Status err = fileio::exchange(existing, temp);
    if (err == status::kOK) {
        // The switch is made. A failed sync of the parent leaves it undecided on disk whether
        // the old or the new world stands under the name after a crash; either one is whole.
        fileio::sync(parent);
        deleteReplacedItem(parent, tempName, existingIsDirectory);
        return {};
    }
    if (err != status::kParamError) {
        FSDeleteContainer(temp);
        return {err};
    }

    if (existingIsDirectory) {
        releaseFiles();
        return moveIntoExistingFolder(existing, temp);
    }

    err = fileio::remove(existing);
    if (err != status::kOK) {
        FSDeleteContainer(temp);
        return {err};
    }
    FileRef renamed;
    err = fileio::rename(temp, name, &renamed);
    if (err != status::kOK)
        return keptAt(err, temp);
    fileio::sync(parent);
    return {};
}

}  // namespace

QList<FileRef> sweepSaveLeftovers(const FileRef& directory, const QString& packageName)
{
    QStringList names;
    if (fileio::list(directory, &names) != status::kOK)
        return {};
    qint64 packageWritten = 0;
    FileRef package;
    const bool packageHasData =
        FSMakeFSRefCFString(directory, packageName, &package) == status::kOK && dataFileWritten(package, &packageWritten);
    QList<std::pair<qint64, FileRef>> newer;
    for (const QString& name : std::as_const(names)) {
        TemporaryName parsed;
        FileRef item;
        CatalogInfo info;
        // Only folders (a link names no child) of the save's own pattern.
        if (!parseTemporaryName(name, &parsed) || !madeByEndedSave(parsed) ||
            FSMakeFSRefCFString(directory, name, &item) != status::kOK || item.catalogInfo(&info) != status::kOK ||
            !info.isDirectory)
            continue;
        if (parsed.working) {
            FSDeleteContainer(item);
            continue;
        }
        qint64 written = 0;
        if (parsed.stem == stemOf(packageName) && dataFileWritten(item, &written) &&
            (!packageHasData || written > packageWritten))
            newer.append({written, item});
    }
    std::sort(newer.begin(), newer.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<FileRef> copies;
    for (const auto& [written, copy] : std::as_const(newer))
        copies.append(copy);
    return copies;
}

Status putInterruptedSaveInPlace(const FileRef& copy, const FileRef& package)
{
    FileRef parent;
    CatalogInfo info;
    Status err = package.parent(&parent);
    if (err == status::kOK)
        err = package.catalogInfo(&info);
    if (err == status::kOK)
        err = fileio::exchange(package, copy);
    if (err != status::kOK)
        return err;
    fileio::sync(parent);
    deleteReplacedItem(parent, copy.name(), info.isDirectory);
    return status::kOK;
}

SaveResult World::doSave()
{
    if (packageAlias.isNull())
        return {status::kNotFound};
    FileRef package;
    Status err = packageAlias.resolve(&package);
    CatalogInfo info;
    if (err == status::kOK)
        err = package.catalogInfo(&info);
    if (err != status::kOK)
        return {err};

    if (gSoundPreviewControl)
        gSoundPreviewControl->killSound();
    // The playback goes on while the package is written and exchanged: the movies keep the
    // files they opened, which outlive their names.
    const SaveResult saved = saveToPackage(info.parent, info.name);
    if (!saved.succeeded()) {
        // As after any failed save of the package: stopped, holding none of its files, until
        // the next start.
        stop();
        disposeAllMovies();
        closePictureFork();
        return saved;
    }
    modified = false;
    return saved;
}

SaveResult World::doSaveAs(const FileRef& directory, const QString& packageName)
{
    FileRef existing, current;
    if (numMovies > 0 && FSMakeFSRefCFString(directory, packageName, &existing) == status::kOK &&
        !packageAlias.isNull() && packageAlias.resolve(&current) == status::kOK && compareFileRefs(current, existing) == 0)
        return doSave();
    return saveToPackage(directory, packageName);
}

SaveResult World::saveToPackage(const FileRef& directory, const QString& packageName)
{
    const bool wasPlaying = isPlaying();
    if (wasPlaying)
        armDueStarts(currentEventTime(), SAVE_ARMING_LEAD_SECONDS);
    bool filesReleased = false;
    const auto releaseFiles = [this, &filesReleased] {
        stop();
        disposeAllMovies();
        closePictureFork();
        filesReleased = true;
    };

    FileRef existing;
    Status err = FSMakeFSRefCFString(directory, packageName, &existing);
    if (err == status::kNotFound) {
        FileRef package;
        err = fileio::createDirectory(directory, packageName, &package);
        if (err != status::kOK)
            return {err};
        err = savePackageContents(package);
        if (err == status::kOK)
            err = syncPackage(package, directory);
        if (err != status::kOK) {
            FSDeleteContainer(package);
            return {err};
        }
    } else if (err != status::kOK) {
        return {err};
    } else {
        FileRef temp;
        err = saveToTempUniqueNamePackage(directory, &temp, existing, stemOf(packageName));
        if (err != status::kOK)
            return {err};
        CatalogInfo info;
        err = existing.catalogInfo(&info);
        if (err != status::kOK) {
            FSDeleteContainer(temp);
            return {err};
        }
        const SaveResult replaced =
            replaceWithTempPackage(directory, packageName, existing, temp, info.isDirectory, releaseFiles);
        if (!replaced.succeeded())
            return replaced;
    }

    SaveResult result;
    result.filesLeftOut = filesLeftOutOfSave;
    FileRef saved;
    FSMakeFSRefCFString(directory, packageName, &saved);
    if (filesReleased || !takeSavedPackage(saved)) {
        // Read back, as the world could not simply go on: it starts again if it played.
        packageAlias = FileAlias();
        loadFromPackage(saved);
        if (wasPlaying)
            start();
    }
    return result;
}

Status World::saveToTempUniqueNamePackage(const FileRef& parent, FileRef* package)
{
    return saveToTempUniqueNamePackage(parent, package, FileRef(), QLatin1String(COPY_STEM));
}

Status World::saveToTempUniqueNamePackage(const FileRef& parent, FileRef* package, const FileRef& replacedPackage,
                                          const QString& stem)
{
    *package = FileRef();
    QString tempName, workingName;
    FileRef found;
    Status err;
    do {
        tempName = temporaryName(stem, tempNameDraws.next());
        workingName = tempName + QLatin1String(PARTIAL_SUFFIX);
        err = FSMakeFSRefCFString(parent, tempName, &found);
    } while (err == status::kOK || (err == status::kNotFound && exists(parent, workingName)));
    if (err != status::kNotFound)
        return err;

    FileRef created;
    err = fileio::createDirectory(parent, workingName, &created);
    if (err != status::kOK)
        return err;
    err = savePackageContents(created, replacedPackage);
    if (err == status::kOK)
        err = fileio::syncTree(created);
    // Complete and on disk: now it may carry a package name.
    FileRef named;
    if (err == status::kOK)
        err = fileio::rename(created, tempName, &named);
    if (err == status::kOK) {
        err = fileio::sync(parent);
        if (err != status::kOK)
            FSDeleteContainer(named);
    } else {
        FSDeleteContainer(created);
    }
    if (err != status::kOK)
        return err;
    *package = named;
    return status::kOK;
}

Status World::saveTemporaryCopy(const FileRef& parent, FileRef* package)
{
    // Files the world's own package holds are linked rather than copied where they can be.
    FileRef current;
    if (packageAlias.isNull() || packageAlias.resolve(&current) != status::kOK)
        current = FileRef();
    return saveToTempUniqueNamePackage(parent, package, current, QLatin1String(COPY_STEM));
}

QString World::copyDefaultSaveAsFilename(bool withExtension) const
{
    QString result;
    FileRef package;
    if (!packageAlias.isNull() && packageAlias.resolve(&package) == status::kOK)
        result = withExtension ? package.name() : package.displayName();
    if (result.isEmpty()) {
        result = !name.isEmpty() ? name : localizedString(MISC_STRINGS_FILE, UNTITLED_SAVEAS_FILENAME_KEY);
        if (withExtension)
            result += QLatin1Char('.') + QLatin1String(PACKAGENAME_EXTENSION);
    }
    return result;
}
