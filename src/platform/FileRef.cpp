/*
 * Ties a resolved path to the device and inode found there, so that a ref stands for one
 * particular item and not for whatever later takes its path. Refs start at fromPath, and child and
 * parent derive further ones from them. No descriptor is kept open between calls: operations that
 * go back to the disk look the path up again and compare both numbers with the stored ones. A
 * mismatch is reported as not found, or by displayName as the plain name. The calls that fill a
 * result blank it first, so a failure leaves an empty one.
 */
#include "platform/FileRef.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A world package is a folder with this extension; its display name leaves it off.
constexpr char kPackageExtension[] = ".vellisca";

// Counted in UTF-16 units, as QString::size does; isChildName limits the encoded bytes separately.
constexpr int kMaxNameUnits = 255;

// The status of a failed lookup: every way of "there is nothing at that path" is -43.
Status lookupStatus(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return status::kNotFound;
    // Other errors, such as a refused permission, keep their own status, so that an unreadable
    // item is not taken for a missing one.
    default:
        return status::fromErrno(err);
    }
}

// close may overwrite errno, and the callers read it afterwards to build their status.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

QByteArray joinPath(const QByteArray& folder, const QByteArray& name)
{
    // Without this case a child "a" of the root would get the path "//a".
    if (folder == "/")
        return '/' + name;
    return folder + '/' + name;
}

QByteArray lastComponent(const QByteArray& path)
{
    if (path == "/")
        return path;
    return path.mid(path.lastIndexOf('/') + 1);
}


}  // namespace

FileRef::FileRef() = default;

FileRef::FileRef(const QByteArray& nativePath, quint64 device, quint64 inode)
    : m_path(nativePath), m_device(device), m_inode(inode)
{
}

Status FileRef::fromPath(const QString& path, FileRef* out)
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    if (path.isEmpty() || path.contains(QChar(0)))
        return status::kParamError;
    // realpath gives an absolute path with each link resolved, so the ref names a link's target,
    // and the later lstat checks do not stumble on the link itself.
    const QByteArray native = QFile::encodeName(path);
    char* real = ::realpath(native.constData(), nullptr);
    if (!real)
        return lookupStatus(errno);
    const QByteArray resolved(real);
    std::free(real);
    struct stat st;
    if (::stat(resolved.constData(), &st) != 0)
        return lookupStatus(errno);
    *out = FileRef(resolved, st.st_dev, st.st_ino);
    return status::kOK;
}

bool FileRef::isValid() const
{
    return !m_path.isEmpty();
}

QString FileRef::path() const
{
    return QFile::decodeName(m_path);
}

QByteArray FileRef::nativePath() const
{
    return m_path;
}

QString FileRef::name() const
{
    return QFile::decodeName(lastComponent(m_path));
}

quint64 FileRef::device() const
{
    return m_device;
}

quint64 FileRef::inode() const
{
    return m_inode;
}

// Both lengths matter: 200 letters "é" are 200 units but 400 bytes in UTF-8, over NAME_MAX.
// Ill-formed UTF-16 is refused because encoding it would not give the same name back.
bool FileRef::isChildName(const QString& name)
{
    return !name.isEmpty() && name.size() <= kMaxNameUnits && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name.isValidUtf16() && QFile::encodeName(name).size() <= NAME_MAX;
}

bool FileRef::stillExists() const
{
    struct stat st;
    return isValid() && ::lstat(m_path.constData(), &st) == 0 && quint64(st.st_dev) == m_device &&
           quint64(st.st_ino) == m_inode;
}

Status FileRef::child(const QString& name, FileRef* out) const
{
    if (!out)
        return status::kParamError;
    // Blanking `out` would otherwise wipe the path and identity that the lookup is about to use.
    const FileRef self = *this;  // `out` may be this very ref
    *out = FileRef();
    return self.lookUpChild(name, out);
}

Status FileRef::lookUpChild(const QString& name, FileRef* out) const
{
    if (!isValid())
        return status::kParamError;
    if (!isChildName(name))
        return status::kNotFound;
    const QByteArray nativeName = QFile::encodeName(name);

    // Look the name up in the folder this ref names, not in whatever stands at its path now.
    const int dir = ::open(m_path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return lookupStatus(errno);
    struct stat st;
    if (::fstat(dir, &st) != 0) {
        closeKeepingErrno(dir);
        return lookupStatus(errno);
    }
    // From here the descriptor pins the folder, so a rename or swap at its path cannot redirect
    // the fstatat below.
    if (quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode) {
        ::close(dir);
        return status::kNotFound;
    }
    const int rc = ::fstatat(dir, nativeName.constData(), &st, AT_SYMLINK_NOFOLLOW);
    // Saved before close, which may change errno.
    const int err = errno;
    ::close(dir);
    if (rc != 0)
        return lookupStatus(err);
    if (S_ISLNK(st.st_mode))
        return status::kNotFound;
    *out = FileRef(joinPath(m_path, nativeName), st.st_dev, st.st_ino);
    return status::kOK;
}

Status FileRef::parent(FileRef* out) const
{
    if (!out)
        return status::kParamError;
    const FileRef self = *this;  // `out` may be this very ref
    *out = FileRef();
    return self.lookUpParent(out);
}

Status FileRef::lookUpParent(FileRef* out) const
{
    if (!isValid())
        return status::kParamError;
    if (!stillExists())
        return status::kNotFound;
    if (m_path == "/")
        return status::kNotFound;
    const qsizetype slash = m_path.lastIndexOf('/');
    // For "/a" the slash is at 0 and left(0) would be an empty path, which means an invalid ref;
    // the parent there is "/".
    const QByteArray folder = slash <= 0 ? QByteArray("/") : m_path.left(slash);
    struct stat st;
    if (::lstat(folder.constData(), &st) != 0)
        return lookupStatus(errno);
    if (!S_ISDIR(st.st_mode))
        return status::kNotFound;
    *out = FileRef(folder, st.st_dev, st.st_ino);
    return status::kOK;
}

Status FileRef::catalogInfo(CatalogInfo* out) const
{
    if (!out)
        return status::kParamError;
    const FileRef self = *this;  // `out` may hold this very ref
    *out = CatalogInfo();
    return self.lookUpCatalogInfo(out);
}

Status FileRef::lookUpCatalogInfo(CatalogInfo* out) const
{
    if (!isValid())
        return status::kParamError;
    struct stat st;
    if (::lstat(m_path.constData(), &st) != 0)
        return lookupStatus(errno);
    if (quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode)
        return status::kNotFound;

    // Filled locally and copied out only at the end, so a failure halfway leaves `out` blank.
    CatalogInfo info;
    info.name = name();
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isLocked = (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && !(st.st_mode & S_IWUSR);
    // The root has no parent, and parent would fail with not found; its parent ref stays as
    // constructed.
    if (m_path != "/") {
        const Status err = parent(&info.parent);
        if (err != status::kOK)
            return err;
    }
    if (info.isDirectory) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return lookupStatus(errno);
        // The path may have changed hands since the lstat, so the opened folder is checked again
        // before its entries are counted.
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || quint64(opened.st_dev) != m_device || quint64(opened.st_ino) != m_inode) {
            ::close(fd);
            return status::kNotFound;
        }
        DIR* listing = ::fdopendir(fd);
        if (!listing) {
            // fdopendir takes over the descriptor only when it succeeds; after that closedir
            // closes it.
            closeKeepingErrno(fd);
            return status::fromErrno(errno);
        }
        quint32 count = 0;
        // readdir returns null both at the end and on an error; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0 && count < UINT32_MAX)
                ++count;
        }
        const int err = errno;
        ::closedir(listing);
        if (err != 0)
            return status::fromErrno(err);
        info.itemCount = count;
    }
    *out = info;
    return status::kOK;
}

// Only a folder that is still this item loses the extension: "World.vellisca" becomes "World",
// while a regular file of that name keeps it. A folder called just ".vellisca" also keeps its
// name, which would otherwise be empty.
QString FileRef::displayName() const
{
    const QString whole = name();
    const QLatin1String extension(kPackageExtension);
    if (whole.size() <= extension.size() || !whole.endsWith(extension, Qt::CaseInsensitive))
        return whole;
    struct stat st;
    if (::lstat(m_path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || quint64(st.st_dev) != m_device ||
        quint64(st.st_ino) != m_inode)
        return whole;
    return whole.chopped(extension.size());
}

Status FileRef::setLocked(bool locked) const
{
    if (!isValid())
        return status::kParamError;
    struct stat st;
    if (::lstat(m_path.constData(), &st) != 0)
        return lookupStatus(errno);
    // chmod follows links, so a link here would have its target's mode changed.
    if (quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode || S_ISLNK(st.st_mode))
        return status::kNotFound;
    mode_t mode = st.st_mode & 07777;
    // Only the owner's write bit moves: locking turns 0664 into 0464, and unlocking turns that
    // back into 0664.
    mode = locked ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
    if (mode == (st.st_mode & 07777))
        return status::kOK;
    if (::chmod(m_path.constData(), mode) != 0)
        return status::fromErrno(errno);
    return status::kOK;
}

// Paths are not compared, so two hard links to one file give 0. An invalid ref never gives 0, even
// against another invalid one.
int compareFileRefs(const FileRef& a, const FileRef& b)
{
    if (!a.isValid())
        return -1;
    if (!b.isValid())
        return 1;
    if (a.device() != b.device())
        return a.device() < b.device() ? -1 : 1;
    if (a.inode() != b.inode())
        return a.inode() < b.inode() ? -1 : 1;
    return 0;
}
