#include "world/WorldArchive.h"

#include "platform/FileIO.h"
#include "platform/PropertyList.h"
#include "world/World.h"

#include <QFile>
#include <QRandomGenerator>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace worldarchive {

namespace {

constexpr qint64 kBlockBytes = 256 * 1024;
constexpr char kUnpackPrefix[] = ".vellisca-unpack-";
constexpr char kPartialSuffix[] = ".partial";

struct ArchiveFree {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct ReadArchiveFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using WriteArchive = std::unique_ptr<struct archive, ArchiveFree>;
using ReadArchive = std::unique_ptr<struct archive, ReadArchiveFree>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

QString packageFolderName(const QString& stem)
{
    return stem + QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION);
}

bool isSoundFolder(const QString& name)
{
    return name == QLatin1String(World::LOOP_SOUNDS_SUBDIRECTORY_NAME) ||
           name == QLatin1String(World::ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME);
}

// ---- Writing ----

// One file the archive takes: its path below the package, and the status it had when listed.
struct Source {
    QString folder;  // empty: the package itself
    QString name;
    qint64 size = 0;
    qint64 modified = 0;
};

Status statusOfErrno(int err)
{
    return status::fromErrno(err);
}

// The regular files of a folder below the package, links and anything else passed over.
Status listRegularFiles(int folderFd, const QString& folderName, std::vector<Source>* out)
{
    const int fd = ::dup(folderFd);
    if (fd < 0)
        return statusOfErrno(errno);
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        const int err = errno;
        ::close(fd);
        return statusOfErrno(err);
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        struct stat st;
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        out->push_back({folderName, QFile::decodeName(name), qint64(st.st_size), qint64(st.st_mtim.tv_sec)});
    }
    return status::kOK;
}

// What of the package the archive takes, in the package's layout: data.plist, the picture it
// names, the files of the sound folders. Nothing else a folder may hold goes along.
Status listPackage(const FileRef& package, std::vector<Source>* out)
{
    fileio::File folder;
    if (const Status err = fileio::openDirectory(package, &folder); err != status::kOK)
        return err;
    const QString dataName = QLatin1String(World::DATA_FILE_NAME);
    struct stat st;
    if (::fstatat(folder.descriptor(), World::DATA_FILE_NAME, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return statusOfErrno(errno);
    if (!S_ISREG(st.st_mode))
        return status::kNotAFile;
    out->push_back({QString(), dataName, qint64(st.st_size), qint64(st.st_mtim.tv_sec)});

    fileio::File data;
    if (const Status err = fileio::openChild(package, dataName, &data); err != status::kOK)
        return err;
    PlistValue root;
    PlistLimits plistLimits;
    plistLimits.maxBytes = World::MAX_DATA_FILE_BYTES;
    const PlistPieces pieces = [&data](qsizetype maxBytes, QByteArray* piece) {
        return fileio::readPiece(data, maxBytes, piece);
    };
    if (const Status err = readPropertyList(pieces, &root, nullptr, plistLimits); err != status::kOK)
        return err;
    const PlistValue picture = root.value(QLatin1String(World::PICTURE_FILENAME_KEY));
    if (picture.isString() && FileRef::isChildName(picture.toString()) && picture.toString() != dataName) {
        const QByteArray name = QFile::encodeName(picture.toString());
        if (::fstatat(folder.descriptor(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            out->push_back({QString(), picture.toString(), qint64(st.st_size), qint64(st.st_mtim.tv_sec)});
    }
    for (const char* sounds : {World::LOOP_SOUNDS_SUBDIRECTORY_NAME, World::ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME}) {
        fileio::File soundFolder(::openat(folder.descriptor(), sounds, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!soundFolder.isOpen())
            continue;  // a world without sounds of that kind
        if (const Status err = listRegularFiles(soundFolder.descriptor(), QLatin1String(sounds), out);
            err != status::kOK)
            return err;
    }
    return status::kOK;
}

// Where libarchive's output goes: the working file, through fileio, so that a failing disk is
// seen (and a test can make it fail).
struct Output {
    fileio::File* file;
    Status error = status::kOK;
};

la_ssize_t writeOutput(struct archive*, void* data, const void* buffer, size_t length)
{
    // A failed write is kept here and the rest taken and dropped: told of it, the archive would
    // fail for good, and then it cannot close, which is where it frees its writer.
    auto* out = static_cast<Output*>(data);
    if (out->error != status::kOK)
        return la_ssize_t(length);
    if (const Status err = fileio::write(*out->file, buffer, qint64(length)); err != status::kOK)
        out->error = err;
    return la_ssize_t(length);
}

Status archiveStatus(const Output& out)
{
    return out.error != status::kOK ? out.error : status::kIOError;
}

Status writeFolderEntry(struct archive* a, const QString& path, const Output& out)
{
    Entry entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), (path + QLatin1Char('/')).toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFDIR);
    archive_entry_set_perm(entry.get(), 0755);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
        return archiveStatus(out);
    return out.error;
}

Status writeFileEntry(struct archive* a, int packageFd, const QString& top, const Source& source,
                      Progress* progress, const Output& out, std::vector<char>* buffer)
{
    // Opened relative to the package, no link followed: the file that was listed, or nothing.
    fileio::File folder;
    int folderFd = packageFd;
    if (!source.folder.isEmpty()) {
        folder = fileio::File(::openat(packageFd, QFile::encodeName(source.folder).constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.isOpen())
            return statusOfErrno(errno);
        folderFd = folder.descriptor();
    }
    fileio::File file(::openat(folderFd, QFile::encodeName(source.name).constData(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        return errno == ELOOP ? status::kNotAFile : statusOfErrno(errno);
    struct stat st;
    if (::fstat(file.descriptor(), &st) != 0)
        return statusOfErrno(errno);
    if (!S_ISREG(st.st_mode))
        return status::kNotAFile;

    const bool isData = source.folder.isEmpty() && source.name == QLatin1String(World::DATA_FILE_NAME);
    if (isData)
        archive_write_zip_set_compression_deflate(a);
    else
        archive_write_zip_set_compression_store(a);
    QString path = top + QLatin1Char('/');
    if (!source.folder.isEmpty())
        path += source.folder + QLatin1Char('/');
    path += source.name;
    Entry entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), path.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), la_int64_t(st.st_size));
    archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, 0);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
        return archiveStatus(out);

    // Exactly the size the header states: a file that changes while it is read fails the share.
    qint64 left = qint64(st.st_size);
    while (left > 0) {
        if (progress && progress->cancelled.load(std::memory_order_relaxed))
            return status::kCancelled;
        qint64 got = 0;
        if (const Status err = fileio::read(file, buffer->data(), qMin<qint64>(left, qint64(buffer->size())), &got);
            err != status::kOK)
            return err;
        if (got == 0)
            return status::kIOError;
        if (archive_write_data(a, buffer->data(), size_t(got)) != la_ssize_t(got) || out.error != status::kOK)
            return archiveStatus(out);
        left -= got;
        if (progress)
            progress->bytesDone.fetch_add(got, std::memory_order_relaxed);
    }
    qint64 extra = 0;
    char probe;
    if (fileio::read(file, &probe, 1, &extra) == status::kOK && extra != 0)
        return status::kIOError;
    if (archive_write_finish_entry(a) != ARCHIVE_OK)
        return archiveStatus(out);
    return out.error;
}

Status writeEntries(const FileRef& package, const std::vector<Source>& sources, const QString& top,
                    fileio::File* working, Progress* progress)
{
    fileio::File packageFolder;
    if (const Status err = fileio::openDirectory(package, &packageFolder); err != status::kOK)
        return err;
    WriteArchive a(archive_write_new());
    Output out{working};
    if (!a || archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
        archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8") != ARCHIVE_OK ||
        archive_write_set_bytes_per_block(a.get(), 0) != ARCHIVE_OK)
        return status::kOutOfMemory;
    if (archive_write_open(a.get(), &out, nullptr, writeOutput, nullptr) != ARCHIVE_OK)
        return archiveStatus(out);
    if (const Status err = writeFolderEntry(a.get(), top, out); err != status::kOK)
        return err;
    std::vector<char> buffer(static_cast<size_t>(kBlockBytes));
    QString folderWritten;
    for (const Source& source : sources) {
        if (!source.folder.isEmpty() && source.folder != folderWritten) {
            if (const Status err = writeFolderEntry(a.get(), top + QLatin1Char('/') + source.folder, out);
                err != status::kOK)
                return err;
            folderWritten = source.folder;
        }
        if (const Status err = writeFileEntry(a.get(), packageFolder.descriptor(), top, source, progress, out, &buffer);
            err != status::kOK)
            return err;
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return archiveStatus(out);
    return out.error;
}

// ---- Unpacking ----

// libarchive reads the archive through these, so that what was read is counted: the ratio of
// what unpacks to it is the bomb check, taken from the bytes themselves and not from any size
// the archive states.
struct Input {
    int fd = -1;
    qint64 bytesRead = 0;
    std::vector<char> buffer = std::vector<char>(size_t(kBlockBytes));
};

la_ssize_t readInput(struct archive* a, void* data, const void** buffer)
{
    auto* in = static_cast<Input*>(data);
    for (;;) {
        const ssize_t n = ::read(in->fd, in->buffer.data(), in->buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            archive_set_error(a, errno, "read failed");
            return -1;
        }
        in->bytesRead += n;
        *buffer = in->buffer.data();
        return n;
    }
}

la_int64_t seekInput(struct archive*, void* data, la_int64_t offset, int whence)
{
    auto* in = static_cast<Input*>(data);
    const off_t at = ::lseek(in->fd, off_t(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

// The hidden folder the archive unpacks into, removed with all it holds unless it was kept.
class UnpackFolder final {
public:
    ~UnpackFolder()
    {
        if (m_ref.isValid() && m_ref.stillExists()) {
            fileio::removeContents(m_ref);
            fileio::remove(m_ref);
        }
    }

    Status create(const FileRef& parent)
    {
        Status err = status::kOK;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QString name = QStringLiteral("%1%2%3")
                                     .arg(QLatin1String(kUnpackPrefix))
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                     .arg(QLatin1String(kPartialSuffix));
            err = fileio::createDirectory(parent, name, &m_ref);
            if (err != status::kDuplicateName)
                break;
        }
        if (err != status::kOK)
            return err;
        return fileio::openDirectory(m_ref, &m_fd);
    }

    const FileRef& ref() const { return m_ref; }
    int descriptor() const { return m_fd.descriptor(); }
    // Now another item: it is no longer this folder's to remove.
    void release()
    {
        m_fd.close();
        m_ref = FileRef();
    }

private:
    FileRef m_ref;
    fileio::File m_fd;
};

// An entry's path split into its names; false for one that may not be unpacked: with an empty
// name (an absolute path begins with one), ".", "..", or a name no folder can hold.
bool splitEntryPath(const char* utf8, bool* isFolder, QStringList* names)
{
    if (utf8 == nullptr)
        return false;
    QString path = QString::fromUtf8(utf8);
    if (path.toUtf8() != QByteArray(utf8))
        return false;  // not UTF-8
    *isFolder = path.endsWith(QLatin1Char('/'));
    if (*isFolder)
        path.chop(1);
    *names = path.split(QLatin1Char('/'));
    for (const QString& name : *names) {
        if (!FileRef::isChildName(name) || name == QLatin1String(".") || name == QLatin1String(".."))
            return false;
    }
    return true;
}

// Where an entry goes in the package, or empty when the package's layout has no place for it:
// data.plist and the picture (any file at the top, until data.plist says which), or a file of
// one of the sound folders. A top folder whose name ends in ".vellisca" is the package itself.
QStringList placeInPackage(QStringList names, QString* top)
{
    if (names.size() > 1 && names.first().endsWith(QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION),
                                                   Qt::CaseInsensitive)) {
        if (top->isNull())
            *top = names.first();
        if (names.first() != *top)
            return {};  // a second world: not ours to take
        names.removeFirst();
    }
    if (names.size() == 1 && !isSoundFolder(names.first()))
        return names;
    if (names.size() == 2 && isSoundFolder(names.first()))
        return names;
    return {};
}

class Unpacker final {
public:
    Unpacker(const Limits& limits, UnpackFolder* folder, const std::atomic<bool>* cancelled)
        : m_limits(limits), m_folder(folder), m_cancelled(cancelled)
    {
    }

    Status run(int archiveFd)
    {
        m_input.fd = archiveFd;
        ReadArchive a(archive_read_new());
        if (!a)
            return status::kOutOfMemory;
        archive_read_support_format_zip_seekable(a.get());
        archive_read_set_read_callback(a.get(), readInput);
        archive_read_set_seek_callback(a.get(), seekInput);
        archive_read_set_callback_data(a.get(), &m_input);
        if (archive_read_open1(a.get()) != ARCHIVE_OK)
            return status::kBadArchive;
        std::vector<char> buffer(static_cast<size_t>(kBlockBytes));
        for (int entries = 1;; ++entries) {
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(a.get(), &entry);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK)
                return status::kBadArchive;
            if (entries > m_limits.maxEntries)
                return status::kArchiveTooLarge;
            if (const Status err = takeEntry(a.get(), entry, &buffer); err != status::kOK)
                return err;
        }
        return m_hasData ? status::kOK : status::kBadArchive;
    }

    QString topFolder() const { return m_top; }

private:
    Status takeEntry(struct archive* a, archive_entry* entry, std::vector<char>* buffer)
    {
        bool isFolder = false;
        QStringList names;
        if (!splitEntryPath(archive_entry_pathname_utf8(entry), &isFolder, &names))
            return status::kUnsafeArchive;
        // Only files and folders: a link (either kind), a device, a pipe or a socket is refused,
        // wherever it stands.
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr ||
            (type != AE_IFREG && type != AE_IFDIR))
            return status::kUnsafeArchive;
        if (type == AE_IFDIR || isFolder)
            return status::kOK;  // folders are made as their files need them
        const QStringList place = placeInPackage(names, &m_top);
        if (place.isEmpty())
            return status::kOK;  // not part of a world: passed over unread
        const bool isData = place.size() == 1 && place.first() == QLatin1String(World::DATA_FILE_NAME);
        fileio::File file;
        if (const Status err = createFile(place, &file); err != status::kOK)
            return err;
        qint64 written = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buffer->data(), buffer->size());
            if (n == 0)
                break;
            if (n < 0)
                return status::kBadArchive;
            if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
                return status::kCancelled;
            written += n;
            m_total += n;
            if (m_total > m_limits.maxWorldBytes ||
                m_total > m_limits.ratioAllowance + m_limits.maxRatio * m_input.bytesRead)
                return status::kArchiveTooLarge;
            if (isData && written > World::MAX_DATA_FILE_BYTES)
                return status::kFileTooLarge;
            if (const Status err = fileio::write(file, buffer->data(), n); err != status::kOK)
                return err;
        }
        if (isData)
            m_hasData = true;
        return status::kOK;
    }

    // A new file at its place in the unpack folder; the sound folders are made on the way. A
    // name met twice is a damaged archive: the first file is not replaced.
    Status createFile(const QStringList& place, fileio::File* out)
    {
        int folderFd = m_folder->descriptor();
        if (place.size() == 2) {
            auto it = m_soundFolders.find(place.first());
            if (it == m_soundFolders.end()) {
                const QByteArray name = QFile::encodeName(place.first());
                if (::mkdirat(folderFd, name.constData(), 0777) != 0)
                    return status::fromErrno(errno);
                fileio::File opened(::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (!opened.isOpen())
                    return status::fromErrno(errno);
                it = m_soundFolders.emplace(place.first(), std::move(opened)).first;
            }
            folderFd = it->second.descriptor();
        }
        *out = fileio::File(::openat(folderFd, QFile::encodeName(place.last()).constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out->isOpen())
            return errno == EEXIST ? status::kBadArchive : status::fromErrno(errno);
        return status::kOK;
    }

    Limits m_limits;
    UnpackFolder* m_folder;
    const std::atomic<bool>* m_cancelled;
    Input m_input;
    std::map<QString, fileio::File> m_soundFolders;
    QString m_top;
    qint64 m_total = 0;
    bool m_hasData = false;
};

// The world's name and picture as the unpacked data.plist gives them; a data.plist that is no
// world description makes the archive a damaged one.
Status readUnpackedData(const FileRef& folder, QString* name, QString* picture)
{
    fileio::File data;
    if (const Status err = fileio::openChild(folder, QLatin1String(World::DATA_FILE_NAME), &data); err != status::kOK)
        return err;
    PlistValue root;
    PlistLimits limits;
    limits.maxBytes = World::MAX_DATA_FILE_BYTES;
    const PlistPieces pieces = [&data](qsizetype maxBytes, QByteArray* piece) {
        return fileio::readPiece(data, maxBytes, piece);
    };
    if (readPropertyList(pieces, &root, nullptr, limits) != status::kOK)
        return status::kBadArchive;
    *name = root.value(QLatin1String(World::NAME_KEY)).toString();
    *picture = root.value(QLatin1String(World::PICTURE_FILENAME_KEY)).toString();
    return status::kOK;
}

// Of the files at the top, only data.plist and the picture it names are the world's.
Status keepOnlyTheWorld(const FileRef& folder, const QString& picture)
{
    QStringList names;
    if (const Status err = fileio::list(folder, &names); err != status::kOK)
        return err;
    for (const QString& name : names) {
        if (name == QLatin1String(World::DATA_FILE_NAME) || name == picture || isSoundFolder(name))
            continue;
        FileRef item;
        if (const Status err = folder.child(name, &item); err != status::kOK)
            return err;
        if (const Status err = fileio::remove(item); err != status::kOK)
            return err;
    }
    return status::kOK;
}

// Gives the unpacked folder the world's name, or the first of "Name 2", "Name 3"... that is free.
Status nameUnpacked(const FileRef& folder, const QString& stem, FileRef* out)
{
    for (int number = 1; number < 1000; ++number) {
        const QString name = packageFolderName(number == 1 ? stem : QStringLiteral("%1 %2").arg(stem).arg(number));
        const Status err = fileio::rename(folder, name, out);
        if (err != status::kDuplicateName)
            return err;
    }
    return status::kDuplicateName;
}

QString stemOfArchiveName(const QString& fileName)
{
    const QString suffix = QLatin1Char('.') + QLatin1String(ARCHIVE_EXTENSION);
    return fileName.endsWith(suffix, Qt::CaseInsensitive) ? fileName.chopped(suffix.size()) : fileName;
}

}  // namespace

bool isArchivePath(const QString& path)
{
    const QString suffix = QLatin1Char('.') + QLatin1String(ARCHIVE_EXTENSION);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}

QString safeWorldName(const QString& name, const QString& fallback)
{
    QString safe;
    safe.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += name.at(++i);
            continue;
        }
        // Control and format characters (a line break, a right-to-left override) and halves of
        // a character are dropped; a "/" would make the name a path.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || c.isSurrogate() ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        safe += c == QLatin1Char('/') ? QLatin1Char('-') : c;
    }
    // Hidden names are the ones saves and unpacking work under.
    safe = safe.trimmed();
    while (safe.startsWith(QLatin1Char('.')))
        safe = safe.mid(1).trimmed();
    // Room for " 999" and the extension within a file name's 255 bytes.
    auto fits = [](const QString& stem) {
        return stem.size() <= kMaxNameLength &&
               QFile::encodeName(packageFolderName(stem + QStringLiteral(" 999"))).size() <= NAME_MAX;
    };
    while (!safe.isEmpty() && !fits(safe))
        safe.chop(safe.size() >= 2 && safe.at(safe.size() - 1).isLowSurrogate() ? 2 : 1);
    safe = safe.trimmed();
    if (safe.isEmpty())
        return fallback == name || fallback.isEmpty() ? QStringLiteral("World") : safeWorldName(fallback, QString());
    return safe;
}

Status writeArchive(const FileRef& package, const QString& worldName, const FileRef& folder, const QString& fileName,
                    Progress* progress, const Limits& limits)
{
    if (!FileRef::isChildName(fileName))
        return status::kBadName;
    std::vector<Source> sources;
    if (const Status err = listPackage(package, &sources); err != status::kOK)
        return err;
    qint64 total = 0;
    for (const Source& source : sources)
        total += source.size;
    // What cannot be unpacked again is not written.
    if (total > limits.maxWorldBytes || qint64(sources.size()) + 3 > limits.maxEntries)
        return status::kArchiveTooLarge;
    if (progress)
        progress->bytesTotal.store(total);

    FileRef working;
    Status err = status::kOK;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString workingName = QStringLiteral(".%1.%2.partial")
                                        .arg(fileName)
                                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        err = fileio::createFile(folder, workingName, &working);
        if (err != status::kDuplicateName)
            break;
    }
    if (err != status::kOK)
        return err;
    fileio::File file;
    err = fileio::open(working, fileio::Access::Write, &file);
    if (err == status::kOK)
        err = writeEntries(package, sources, packageFolderName(safeWorldName(worldName, QString())), &file, progress);
    if (err == status::kOK && progress && progress->cancelled.load())
        err = status::kCancelled;
    file.close();
    if (err == status::kOK) {
        FileRef placed;
        err = fileio::putInPlace(working, folder, fileName, &placed);
        if (err == status::kOK || !working.stillExists())
            return err;
    }
    fileio::remove(working);
    return err;
}

Status unpackArchive(const FileRef& archive, const FileRef& worldsFolder, FileRef* package, const Limits& limits,
                     const std::atomic<bool>* cancelled)
{
    *package = FileRef();
    fileio::File input;
    if (const Status err = fileio::openForReading(archive, &input); err != status::kOK)
        return err;
    UnpackFolder folder;
    if (const Status err = folder.create(worldsFolder); err != status::kOK)
        return err;
    Unpacker unpacker(limits, &folder, cancelled);
    if (const Status err = unpacker.run(input.descriptor()); err != status::kOK)
        return err;
    QString name, picture;
    if (const Status err = readUnpackedData(folder.ref(), &name, &picture); err != status::kOK)
        return err;
    if (const Status err = keepOnlyTheWorld(folder.ref(), picture); err != status::kOK)
        return err;
    // Whole on the disk before it takes the world's name: a crash leaves a hidden folder only.
    if (const Status err = fileio::syncTree(folder.ref()); err != status::kOK)
        return err;
    QString fallback = unpacker.topFolder();
    if (fallback.isEmpty())
        fallback = stemOfArchiveName(archive.name());
    else
        fallback.chop(int(qstrlen(World::PACKAGENAME_EXTENSION)) + 1);
    FileRef named;
    if (const Status err = nameUnpacked(folder.ref(), safeWorldName(name, fallback), &named); err != status::kOK)
        return err;
    folder.release();
    *package = named;
    // In place under its name already; a folder entry that does not reach the disk only leaves
    // the hidden name after a crash.
    fileio::sync(worldsFolder);
    return status::kOK;
}

}  // namespace worldarchive
