/*
 * Keeps a reference to a file as a byte record that can still find the file after a rename within
 * its folder. make() checks the item on disk and writes a 48-byte little-endian header followed by
 * the native path. fromBytes() accepts bytes unchecked, so the methods that need the contents run
 * parseRecord() first. resolve() tries the recorded path and, only when nothing is found there,
 * searches the parent folder for the recorded identity.
 */
#include "platform/FileAlias.h"

#include "platform/FileIO.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <type_traits>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'V', 'L', 'A', 'R'};
constexpr quint16 kVersion = 1;
constexpr qsizetype kHeaderSize = 48;
// PATH_MAX counts the terminating NUL, which a record does not store.
constexpr qsizetype kMaxPathBytes = PATH_MAX - 1;

// Byte positions in the stored header. Records already saved depend on them, so a changed layout
// needs a new kVersion. The last field starts at 44 and takes 4 bytes, which gives kHeaderSize.
enum Offset : qsizetype {
    kMagicAt = 0,
    kSizeAt = 4,
    kVersionAt = 8,
    kReserved1At = 10,
    kPathLengthAt = 12,
    kDeviceAt = 16,
    kInodeAt = 24,
    kBirthSecondsAt = 32,
    kBirthNanosecondsAt = 40,
    kReserved2At = 44,
};

// Identity of an item as statx reports it; the birth time tells a renamed item from a new item
// that was given the inode of a deleted one.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;
    // Not stored in a record: parseRecord() infers it from a birth time other than zero.
    bool hasBirthTime = false;
    bool isSymlink = false;
};

// Returns 0 or an errno value. A link is described itself, not its target, and a relative path is
// taken from `dirfd`.
int identityOf(int dirfd, const char* path, Identity* out)
{
    struct statx sx;
    if (::statx(dirfd, path, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0) {
        if (errno != ENOSYS && errno != EPERM)
            return errno;
        // Some container sandboxes refuse statx; without it there is no birth time.
        struct stat st;
        if (::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        *out = Identity();
        out->device = st.st_dev;
        out->inode = st.st_ino;
        out->isSymlink = S_ISLNK(st.st_mode);
        return 0;
    }
    out->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out->inode = sx.stx_ino;
    out->isSymlink = S_ISLNK(sx.stx_mode);
    // A file system may keep no birth time even where statx works; the returned mask tells. The
    // zeros set below then stand for "none" in a record.
    out->hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    out->birthSeconds = out->hasBirthTime ? sx.stx_btime.tv_sec : 0;
    out->birthNanoseconds = out->hasBirthTime ? sx.stx_btime.tv_nsec : 0;
    return 0;
}

// Goes from the highest byte down, whatever the machine's byte order: the bytes 34 12 give 0x12,
// then 0x1234. The caller makes sure that all bytes of T lie inside `bytes`.
template <typename T>
T readLE(const QByteArray& bytes, qsizetype at)
{
    static_assert(std::is_unsigned_v<T>);
    quint64 value = 0;
    for (qsizetype i = qsizetype(sizeof(T)) - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return T(value);
}

template <typename T>
void writeLE(QByteArray* bytes, qsizetype at, T value)
{
    using U = std::make_unsigned_t<T>;
    // Unsigned, so that shifting a negative value right brings in zeros and its bit pattern is
    // stored as it is. parseRecord() casts the birth seconds back to signed.
    U bits = U(value);
    for (qsizetype i = 0; i < qsizetype(sizeof(T)); ++i) {
        (*bytes)[at + i] = char(quint8(bits & 0xFF));
        bits = U(bits >> 8);
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const quint8 c = quint8(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype length;
        quint32 codePoint;
        // The lead byte's high bits give the length of the sequence, its low bits the top of the
        // code point. A stray continuation byte, or one from 0xF8 up, starts nothing.
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data; without this check the loop below would read
        // past it.
        if (n - i < length)
            return false;
        for (qsizetype k = 1; k < length; ++k) {
            const quint8 next = quint8(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. C0 AF decodes to
        // 0x2F, below the 0x80 that two bytes start at, and is refused as overlong.
        static constexpr quint32 kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// An absolute path without empty, "." or ".." components, without NUL, in valid UTF-8: the
// form every record is made with. Anything else in a record was not written by us.
bool isCleanAbsolutePath(const QByteArray& path)
{
    if (path.isEmpty() || path.size() > kMaxPathBytes || path[0] != '/' || path.contains('\0') ||
        !isValidUtf8(path))
        return false;
    // Needs its own case: the root ends in a slash and has no component, so both checks below
    // would refuse it.
    if (path == "/")
        return true;
    if (path.endsWith('/'))
        return false;
    // The leading slash is dropped first, since splitting with it would yield an empty first
    // component.
    for (const QByteArray& component : path.sliced(1).split('/')) {
        if (component.isEmpty() || component == "." || component == ".." || component.size() > NAME_MAX)
            return false;
    }
    return true;
}

struct Record {
    QByteArray path;
    Identity identity;
};

// Sets `out` only when every check has passed. The size is checked first, because the reads that
// follow rely on a whole header being there.
Status parseRecord(const QByteArray& bytes, Record* out)
{
    const qsizetype size = bytes.size();
    if (size < kHeaderSize || std::memcmp(bytes.constData() + kMagicAt, kMagic, sizeof kMagic) != 0)
        return status::kParamError;
    if (readLE<quint32>(bytes, kSizeAt) != quint64(size))
        return status::kParamError;
    if (readLE<quint16>(bytes, kVersionAt) != kVersion || readLE<quint16>(bytes, kReserved1At) != 0 ||
        readLE<quint32>(bytes, kReserved2At) != 0)
        return status::kParamError;
    const quint32 pathLength = readLE<quint32>(bytes, kPathLengthAt);
    // The path must fill the rest exactly: a 10-byte path makes a record of 58 bytes. This also
    // keeps the slice below within bounds.
    if (quint64(pathLength) != quint64(size - kHeaderSize))
        return status::kParamError;
    Record record;
    record.path = bytes.sliced(kHeaderSize, pathLength);
    if (!isCleanAbsolutePath(record.path))
        return status::kParamError;
    record.identity.device = readLE<quint64>(bytes, kDeviceAt);
    record.identity.inode = readLE<quint64>(bytes, kInodeAt);
    record.identity.birthSeconds = qint64(readLE<quint64>(bytes, kBirthSecondsAt));
    record.identity.birthNanoseconds = readLE<quint32>(bytes, kBirthNanosecondsAt);
    record.identity.hasBirthTime = record.identity.birthSeconds != 0 || record.identity.birthNanoseconds != 0;
    *out = record;
    return status::kOK;
}

bool sameItem(const Identity& stored, const Identity& found)
{
    if (stored.device != found.device || stored.inode != found.inode)
        return false;
    // An inode freed by a deletion can be handed to a new file at once; only the birth time
    // tells the two apart.
    if (stored.hasBirthTime && found.hasBirthTime)
        return stored.birthSeconds == found.birthSeconds && stored.birthNanoseconds == found.birthNanoseconds;
    // With a birth time missing on either side, device and inode have to be enough.
    return true;
}

// The entry of `folderPath` with the stored identity: the item after a rename in its folder.
Status findRenamed(const QByteArray& folderPath, const Identity& stored, FileRef* out)
{
    FileRef folder;
    Status err = FileRef::fromPath(QString::fromUtf8(folderPath), &folder);
    if (err != status::kOK)
        return err;
    fileio::File opened;
    err = fileio::openDirectory(folder, &opened);
    // When something other than a folder now has the folder's name, the item is simply not there.
    if (err != status::kOK)
        return err == status::kNotADirectory ? status::kNotFound : err;
    // fdopendir() takes over the descriptor, so `opened` must give it up or it would be closed
    // twice. If fdopendir() fails, the descriptor is still ours to close, with errno saved first
    // because close() may change it.
    const int fd = opened.release();
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        const int saved = errno;
        ::close(fd);
        return status::fromErrno(saved);
    }
    err = status::kNotFound;
    while (const dirent* entry = ::readdir(listing)) {
        // Every entry is asked for its identity: d_ino is not st_ino on every file system
        // (overlay mounts, mount points).
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        Identity found;
        // An entry that cannot be examined, perhaps because it has just vanished, is passed over
        // and does not end the search.
        if (identityOf(::dirfd(listing), entry->d_name, &found) != 0 || found.isSymlink || !sameItem(stored, found))
            continue;
        FileRef candidate;
        // The name may have come to mean another item since it was examined, so the new reference
        // has to show the same device and inode.
        if (folder.child(QFile::decodeName(entry->d_name), &candidate) == status::kOK &&
            candidate.device() == found.device && candidate.inode() == found.inode) {
            *out = candidate;
            err = status::kOK;
            break;
        }
    }
    ::closedir(listing);
    return err;
}

}  // namespace

FileAlias::FileAlias() = default;

// A path that cannot be recorded gives a default-constructed alias; the reason is not reported.
// Callers that need it use make().
FileAlias FileAlias::ofPath(const QString& path)
{
    FileRef ref;
    FileAlias alias;
    if (FileRef::fromPath(path, &ref) == status::kOK)
        make(ref, &alias);
    return alias;
}

Status FileAlias::make(const FileRef& ref, FileAlias* out)
{
    if (!out)
        return status::kParamError;
    *out = FileAlias();
    if (!ref.isValid())
        return status::kParamError;
    const QByteArray path = ref.nativePath();
    if (!isCleanAbsolutePath(path))
        return status::kParamError;
    Identity identity;
    if (const int err = identityOf(AT_FDCWD, path.constData(), &identity); err != 0)
        return err == ENOENT || err == ENOTDIR ? status::kNotFound : status::fromErrno(err);
    // The path is looked up afresh and must still lead to the item `ref` stands for. Otherwise the
    // record would join one item's path to another's identity.
    if (identity.device != ref.device() || identity.inode != ref.inode())
        return status::kNotFound;

    // Filled with zeros, so the two reserved fields, which are not written below, hold the 0 that
    // parseRecord() insists on.
    QByteArray record(kHeaderSize, '\0');
    std::memcpy(record.data() + kMagicAt, kMagic, sizeof kMagic);
    writeLE<quint32>(&record, kSizeAt, quint32(kHeaderSize + path.size()));
    writeLE<quint16>(&record, kVersionAt, kVersion);
    writeLE<quint32>(&record, kPathLengthAt, quint32(path.size()));
    writeLE<quint64>(&record, kDeviceAt, identity.device);
    writeLE<quint64>(&record, kInodeAt, identity.inode);
    writeLE<qint64>(&record, kBirthSecondsAt, identity.birthSeconds);
    writeLE<quint32>(&record, kBirthNanosecondsAt, identity.birthNanoseconds);
    record.append(path);
    *out = fromBytes(record);
    return status::kOK;
}

// Bytes that are no valid record, even empty ones, are kept and give an alias that is not null.
// The error comes out when the alias is resolved.
FileAlias FileAlias::fromBytes(const QByteArray& bytes)
{
    FileAlias alias;
    alias.m_bytes = bytes;
    alias.m_null = false;
    return alias;
}

bool FileAlias::isNull() const
{
    return m_null;
}

QByteArray FileAlias::bytes() const
{
    return m_bytes;
}

quint32 FileAlias::statedSize() const
{
    // The size the record claims, not the one it has, readable even when the rest would not parse.
    // Fewer than 8 bytes do not hold the field and give 0.
    if (m_bytes.size() < kSizeAt + 4)
        return 0;
    return readLE<quint32>(m_bytes, kSizeAt);
}

Status FileAlias::resolve(FileRef* out) const
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    if (m_null)
        return status::kParamError;
    Record record;
    if (const Status err = parseRecord(m_bytes, &record); err != status::kOK)
        return err;

    // The path goes first: whatever is there now is the answer, even if its identity is not the
    // recorded one. Failures other than kNotFound are returned without a search, and the root has
    // no parent to search.
    const Status atPath = FileRef::fromPath(QString::fromUtf8(record.path), out);
    if (atPath != status::kNotFound || record.path == "/")
        return atPath;
    // Cuts the path before its last slash but keeps at least one byte: /a/b gives /a, and /a gives
    // / instead of an empty path.
    const QByteArray folder = record.path.left(qMax(qsizetype(1), record.path.lastIndexOf('/')));
    return findRenamed(folder, record.identity, out);
}

Status FileAlias::resolveIdentity(quint64* device, quint64* inode) const
{
    if (!device || !inode)
        return status::kParamError;
    Record record;
    if (m_null)
        return status::kParamError;
    if (const Status err = parseRecord(m_bytes, &record); err != status::kOK)
        return err;
    // stat follows links as resolving the path does; whatever it cannot find is left to the
    // full resolve, renamed items and all.
    struct stat st;
    if (::stat(record.path.constData(), &st) == 0) {
        *device = quint64(st.st_dev);
        *inode = quint64(st.st_ino);
        return status::kOK;
    }
    FileRef ref;
    if (const Status err = resolve(&ref); err != status::kOK)
        return err;
    *device = ref.device();
    *inode = ref.inode();
    return status::kOK;
}

// Reports what the record says without looking at the disk, so the item may since have moved or
// gone. The outputs are left alone on failure.
Status FileAlias::recorded(QByteArray* nativePath, quint64* device, quint64* inode) const
{
    if (!nativePath || !device || !inode || m_null)
        return status::kParamError;
    Record record;
    if (const Status err = parseRecord(m_bytes, &record); err != status::kOK)
        return err;
    *nativePath = record.path;
    *device = record.identity.device;
    *inode = record.identity.inode;
    return status::kOK;
}

bool FileAlias::operator==(const FileAlias& other) const
{
    // Compares records, not items: aliases of one file made before and after a rename differ, as
    // their paths do.
    return m_null == other.m_null && m_bytes == other.m_bytes;
}
