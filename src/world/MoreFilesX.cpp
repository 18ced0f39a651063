#include "world/MoreFilesX.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxNameUnits = 255;

FileOperationFaultHook& faultHook()
{
    static FileOperationFaultHook hook;
    return hook;
}

Status fault(const char* operation)
{
    const FileOperationFaultHook& hook = faultHook();
    return hook ? hook(operation) : status::kOK;
}

Status errnoStatus(int err)
{
    return status::fromErrno(err);
}

// A name that can name a child of a folder: the rule of FileRef::child.
bool isChildName(const QString& name)
{
    return !name.isEmpty() && name.size() <= kMaxNameUnits && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name.isValidUtf16() && QFile::encodeName(name).size() <= NAME_MAX;
}

bool sameIdentity(const struct stat& st, const FileRef& ref)
{
    return quint64(st.st_dev) == ref.device() && quint64(st.st_ino) == ref.inode();
}

class Fd final {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Opens the folder a ref names, checking that it is still that folder.
Status openDirectory(const FileRef& directory, Fd* out)
{
    if (!directory.isValid())
        return status::kParamError;
    const int fd = ::open(directory.nativePath().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errnoStatus(errno);
    out->reset(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errnoStatus(errno);
    if (!sameIdentity(st, directory))
        return status::kNotFound;
    return status::kOK;
}

// Opens the folder that holds the item and checks that the entry there is still the item.
Status openParentOf(const FileRef& item, Fd* parent, QByteArray* name, struct stat* st)
{
    if (!item.isValid())
        return status::kParamError;
    const QByteArray path = item.nativePath();
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || slash == path.size() - 1)
        return status::kParamError;  // the root folder has no parent
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    *name = path.mid(slash + 1);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errnoStatus(errno);
    parent->reset(fd);
    if (::fstatat(fd, name->constData(), st, AT_SYMLINK_NOFOLLOW) != 0)
        return errnoStatus(errno);
    if (!sameIdentity(*st, item))
        return status::kNotFound;
    return status::kOK;
}

// The names in an open folder, read in full before anything in it changes.
Status readNames(int directoryFd, std::vector<QByteArray>* names)
{
    if (const Status err = fault(fileop::kListDirectory); err != status::kOK)
        return err;
    const int fd = ::dup(directoryFd);
    if (fd < 0)
        return errnoStatus(errno);
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        const int err = errno;
        ::close(fd);
        return errnoStatus(err);
    }
    ::rewinddir(listing);
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names->emplace_back(entry->d_name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(listing);
    return err == 0 ? status::kOK : errnoStatus(err);
}

// Gives the owner write permission to an entry of a folder.
Status unlockAt(int directoryFd, const char* name, mode_t mode)
{
    if (const Status err = fault(fileop::kUnlock); err != status::kOK)
        return err;
    if (::fchmodat(directoryFd, name, (mode & 07777) | S_IWUSR, 0) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

bool isLocked(const struct stat& st)
{
    return (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && !(st.st_mode & S_IWUSR);
}

Status deleteContentsAt(int directoryFd, bool* deletedSomething)
{
    std::vector<QByteArray> names;
    if (const Status err = readNames(directoryFd, &names); err != status::kOK)
        return err;
    for (const QByteArray& name : names) {
        struct stat st;
        if (::fstatat(directoryFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return errnoStatus(errno);
        }
        if (isLocked(st)) {
            if (const Status err = unlockAt(directoryFd, name.constData(), st.st_mode); err != status::kOK)
                return err;
        }
        const bool isDirectory = S_ISDIR(st.st_mode);
        if (isDirectory) {
            Fd sub(::openat(directoryFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.get() < 0)
                return errnoStatus(errno);
            if (const Status err = deleteContentsAt(sub.get(), deletedSomething); err != status::kOK)
                return err;
        }
        if (const Status err = fault(fileop::kDelete); err != status::kOK)
            return err;
        if (::unlinkat(directoryFd, name.constData(), isDirectory ? AT_REMOVEDIR : 0) != 0)
            return errnoStatus(errno);
        if (deletedSomething)
            *deletedSomething = true;
    }
    return status::kOK;
}

Status fsyncFd(int fd)
{
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // File systems that cannot sync a folder (or a special file) say so with EINVAL; for them
    // the entry is as durable as it gets.
    if (rc != 0 && errno != EINVAL && errno != ENOTSUP)
        return errnoStatus(errno);
    return status::kOK;
}

Status syncTreeAt(int directoryFd)
{
    std::vector<QByteArray> names;
    if (const Status err = readNames(directoryFd, &names); err != status::kOK)
        return err;
    for (const QByteArray& name : names) {
        struct stat st;
        if (::fstatat(directoryFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errnoStatus(errno);
        if (S_ISDIR(st.st_mode)) {
            Fd sub(::openat(directoryFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.get() < 0)
                return errnoStatus(errno);
            if (const Status err = syncTreeAt(sub.get()); err != status::kOK)
                return err;
        } else if (S_ISREG(st.st_mode)) {
            if (const Status err = fault(fileop::kSync); err != status::kOK)
                return err;
            Fd file(::openat(directoryFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.get() < 0)
                return errnoStatus(errno);
            if (const Status err = fsyncFd(file.get()); err != status::kOK)
                return err;
        }
    }
    if (const Status err = fault(fileop::kSync); err != status::kOK)
        return err;
    return fsyncFd(directoryFd);
}

Status renameNoReplace(int fromDir, const char* fromName, int toDir, const char* toName)
{
    if (::renameat2(fromDir, fromName, toDir, toName, RENAME_NOREPLACE) == 0)
        return status::kOK;
    if (errno != EINVAL && errno != ENOSYS)
        return errnoStatus(errno);
    // The file system cannot refuse to replace by itself: look first.
    struct stat st;
    if (::fstatat(toDir, toName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return status::kDuplicateName;
    if (::renameat(fromDir, fromName, toDir, toName) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

}  // namespace

void setFileOperationFaultHook(FileOperationFaultHook hook)
{
    faultHook() = std::move(hook);
}

Status FSMakeFSRefCFString(const FileRef& parent, const QString& name, quint16 textEncodingHint, FileRef* out)
{
    Q_UNUSED(textEncodingHint);
    return parent.child(name, out);
}

Status FSCreateDirectoryUnicode(const FileRef& parent, const QString& name, FileRef* out)
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    if (!isChildName(name))
        return status::kBadName;
    if (const Status err = fault(fileop::kCreateDirectory); err != status::kOK)
        return err;
    Fd dir;
    if (const Status err = openDirectory(parent, &dir); err != status::kOK)
        return err;
    if (::mkdirat(dir.get(), QFile::encodeName(name).constData(), 0777) != 0)
        return errnoStatus(errno);
    return parent.child(name, out);
}

Status FSCreateFileUnicode(const FileRef& parent, const QString& name, FileRef* out)
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    if (!isChildName(name))
        return status::kBadName;
    if (const Status err = fault(fileop::kCreateFile); err != status::kOK)
        return err;
    Fd dir;
    if (const Status err = openDirectory(parent, &dir); err != status::kOK)
        return err;
    const int fd = ::openat(dir.get(), QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errnoStatus(errno);
    ::close(fd);
    return parent.child(name, out);
}

Status FSOpenFork(const FileRef& file, int permission, int* forkRefNum)
{
    if (!forkRefNum)
        return status::kParamError;
    *forkRefNum = -1;
    if (!file.isValid() || (permission != kForkReadPermission && permission != kForkWritePermission))
        return status::kParamError;
    if (const Status err = fault(fileop::kOpenFork); err != status::kOK)
        return err;
    // Not blocking: a FIFO put where a file should be must not hang the open.
    const int flags = (permission == kForkWritePermission ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Fd fd(::open(file.nativePath().constData(), flags));
    if (fd.get() < 0)
        return errnoStatus(errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return errnoStatus(errno);
    if (!sameIdentity(st, file))
        return status::kNotFound;
    if (!S_ISREG(st.st_mode))
        return status::kIOError;
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return errnoStatus(errno);
    *forkRefNum = fd.release();
    return status::kOK;
}

void FSCloseFork(int forkRefNum)
{
    if (forkRefNum >= 0)
        ::close(forkRefNum);
}

Status FSGetForkSize(int forkRefNum, qint64* size)
{
    struct stat st;
    if (::fstat(forkRefNum, &st) != 0)
        return errnoStatus(errno);
    *size = qint64(st.st_size);
    return status::kOK;
}

Status FSSetForkSize(int forkRefNum, qint64 size)
{
    if (size < 0)
        return status::kParamError;
    if (const Status err = fault(fileop::kSetForkSize); err != status::kOK)
        return err;
    if (::ftruncate(forkRefNum, off_t(size)) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

Status FSSetForkPosition(int forkRefNum, qint64 position)
{
    if (::lseek(forkRefNum, off_t(position), SEEK_SET) < 0)
        return errnoStatus(errno);
    return status::kOK;
}

Status FSReadFork(int forkRefNum, void* buffer, qint64 count, qint64* actualCount)
{
    *actualCount = 0;
    if (const Status err = fault(fileop::kReadFork); err != status::kOK)
        return err;
    ssize_t n;
    do {
        n = ::read(forkRefNum, buffer, size_t(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errnoStatus(errno);
    if (n == 0 && count > 0)
        return status::kEndOfFile;
    *actualCount = qint64(n);
    return status::kOK;
}

Status FSWriteFork(int forkRefNum, const void* buffer, qint64 count)
{
    if (const Status err = fault(fileop::kWriteFork); err != status::kOK)
        return err;
    const char* p = static_cast<const char*>(buffer);
    qint64 left = count;
    while (left > 0) {
        const ssize_t n = ::write(forkRefNum, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoStatus(errno);
        }
        p += n;
        left -= n;
    }
    return status::kOK;
}

Status FSCopyFork(int sourceForkRefNum, int destinationForkRefNum, void* buffer, std::size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return status::kParamError;
    if (bufferSize > 4095)
        bufferSize &= ~std::size_t(4095);
    qint64 size = 0;
    Status err = FSGetForkSize(sourceForkRefNum, &size);
    if (err == status::kOK)
        err = FSSetForkSize(destinationForkRefNum, size);
    if (err == status::kOK)
        err = FSSetForkPosition(sourceForkRefNum, 0);
    if (err == status::kOK)
        err = FSSetForkPosition(destinationForkRefNum, 0);
    if (err != status::kOK)
        return err;
    // The data passes once, front to back: let the kernel read ahead.
    ::posix_fadvise(sourceForkRefNum, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
        qint64 got = 0;
        err = FSReadFork(sourceForkRefNum, buffer, qint64(bufferSize), &got);
        if (err != status::kOK)
            break;
        if (const Status writeErr = FSWriteFork(destinationForkRefNum, buffer, got); writeErr != status::kOK)
            return writeErr;
    }
    return err == status::kEndOfFile ? status::kOK : err;
}

Status myCopyFileDataForkAndType(const FileRef& source, const FileRef& destinationDirectory)
{
    // Only the data is copied: no extended attributes, dates or permissions of the source.
    CatalogInfo info;
    Status err = source.catalogInfo(&info);
    if (err != status::kOK)
        return err;
    FileRef destination;
    err = FSCreateFileUnicode(destinationDirectory, info.name, &destination);
    if (err != status::kOK)
        return err;
    int sourceFork = -1;
    err = FSOpenFork(source, kForkReadPermission, &sourceFork);
    if (err != status::kOK)
        return err;
    int destinationFork = -1;
    err = FSOpenFork(destination, kForkWritePermission, &destinationFork);
    if (err == status::kOK) {
        void* buffer = std::malloc(kCopyBufferSize);
        err = buffer ? FSCopyFork(sourceFork, destinationFork, buffer, kCopyBufferSize) : status::kOutOfMemory;
        std::free(buffer);
        // Start writing the copy out now, so that the sync before the package is put in place
        // finds little left to do.
        if (err == status::kOK)
            ::sync_file_range(destinationFork, 0, 0, SYNC_FILE_RANGE_WRITE);
        FSCloseFork(destinationFork);
    }
    FSCloseFork(sourceFork);
    return err;
}

Status linkFileIntoDirectory(const FileRef& source, const FileRef& destinationDirectory, FileRef* out)
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    if (const Status err = fault(fileop::kLink); err != status::kOK)
        return err;
    Fd sourceDir;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(source, &sourceDir, &name, &st); err != status::kOK)
        return err;
    if (!S_ISREG(st.st_mode))
        return status::kParamError;
    Fd destination;
    if (const Status err = openDirectory(destinationDirectory, &destination); err != status::kOK)
        return err;
    if (::linkat(sourceDir.get(), name.constData(), destination.get(), name.constData(), 0) != 0)
        return errnoStatus(errno);
    return destinationDirectory.child(QFile::decodeName(name), out);
}

Status FSDeleteObject(const FileRef& item)
{
    if (const Status err = fault(fileop::kDelete); err != status::kOK)
        return err;
    Fd parent;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(item, &parent, &name, &st); err != status::kOK)
        return err;
    if (::unlinkat(parent.get(), name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

Status FSRenameUnicode(const FileRef& item, const QString& newName, quint16 textEncodingHint, FileRef* out)
{
    Q_UNUSED(textEncodingHint);
    if (!out)
        return status::kParamError;
    const FileRef self = item;  // `out` may be this very ref
    *out = FileRef();
    if (!isChildName(newName))
        return status::kBadName;
    if (const Status err = fault(fileop::kRename); err != status::kOK)
        return err;
    FileRef folder;
    if (const Status err = self.parent(&folder); err != status::kOK)
        return err;
    Fd parent;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(self, &parent, &name, &st); err != status::kOK)
        return err;
    const QByteArray nativeName = QFile::encodeName(newName);
    if (nativeName != name) {
        if (const Status err = renameNoReplace(parent.get(), name.constData(), parent.get(), nativeName.constData());
            err != status::kOK)
            return err;
    }
    return folder.child(newName, out);
}

Status FSMoveObject(const FileRef& item, const FileRef& destinationDirectory, FileRef* out)
{
    if (!out)
        return status::kParamError;
    const FileRef self = item;  // `out` may be this very ref
    *out = FileRef();
    if (const Status err = fault(fileop::kMove); err != status::kOK)
        return err;
    Fd parent;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(self, &parent, &name, &st); err != status::kOK)
        return err;
    Fd destination;
    if (const Status err = openDirectory(destinationDirectory, &destination); err != status::kOK)
        return err;
    if (const Status err = renameNoReplace(parent.get(), name.constData(), destination.get(), name.constData());
        err != status::kOK)
        return err;
    return destinationDirectory.child(QFile::decodeName(name), out);
}

Status exchangeItems(const FileRef& a, const FileRef& b)
{
    if (const Status err = fault(fileop::kExchange); err != status::kOK)
        return err;
    Fd parentA, parentB;
    QByteArray nameA, nameB;
    struct stat stA, stB;
    if (const Status err = openParentOf(a, &parentA, &nameA, &stA); err != status::kOK)
        return err;
    if (const Status err = openParentOf(b, &parentB, &nameB, &stB); err != status::kOK)
        return err;
    if (::renameat2(parentA.get(), nameA.constData(), parentB.get(), nameB.constData(), RENAME_EXCHANGE) != 0) {
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
            return status::kParamError;
        return errnoStatus(errno);
    }
    return status::kOK;
}

Status syncItem(const FileRef& item)
{
    if (const Status err = fault(fileop::kSync); err != status::kOK)
        return err;
    if (!item.isValid())
        return status::kParamError;
    Fd fd(::open(item.nativePath().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return errnoStatus(errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return errnoStatus(errno);
    if (!sameIdentity(st, item))
        return status::kNotFound;
    return fsyncFd(fd.get());
}

Status syncContainer(const FileRef& directory)
{
    Fd dir;
    if (const Status err = openDirectory(directory, &dir); err != status::kOK)
        return err;
    return syncTreeAt(dir.get());
}

Status listDirectory(const FileRef& directory, QStringList* names)
{
    names->clear();
    Fd dir;
    if (const Status err = openDirectory(directory, &dir); err != status::kOK)
        return err;
    std::vector<QByteArray> native;
    if (const Status err = readNames(dir.get(), &native); err != status::kOK)
        return err;
    for (const QByteArray& name : native)
        names->append(QFile::decodeName(name));
    return status::kOK;
}

Status FSDeleteContainerContents(const FileRef& directory, bool* deletedSomething)
{
    if (deletedSomething)
        *deletedSomething = false;
    Fd dir;
    if (const Status err = openDirectory(directory, &dir); err != status::kOK)
        return err;
    return deleteContentsAt(dir.get(), deletedSomething);
}

Status FSDeleteContainer(const FileRef& directory)
{
    if (!directory.isValid())
        return status::kParamError;
    struct stat st;
    if (::lstat(directory.nativePath().constData(), &st) != 0)
        return errnoStatus(errno);
    if (!sameIdentity(st, directory))
        return status::kNotFound;
    if (!S_ISDIR(st.st_mode))
        return status::kNotADirectory;
    if (const Status err = FSDeleteContainerContents(directory); err != status::kOK)
        return err;
    if (isLocked(st)) {
        if (const Status err = fault(fileop::kUnlock); err != status::kOK)
            return err;
        if (const Status err = directory.setLocked(false); err != status::kOK)
            return err;
    }
    return FSDeleteObject(directory);
}
