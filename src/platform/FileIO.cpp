/*
 * Carries out file work (open, read, write, create, rename, link, delete, sync) through
 * descriptors and gives failures as Status values. A FileRef is turned into an open item or an
 * open parent folder, and the device and inode found there are compared with the ref's; later
 * steps use that descriptor plus a bare name instead of the full path. A File owns its descriptor
 * and hands it on by moving. Tree deletion and tree sync share one depth-first walk and differ in
 * their callbacks. Replacing a file keeps a fixed order: data synced, renamed into place, then the
 * folder synced. Operations that have a fault point ask the hook, and a status other than kOK from
 * it becomes their result.
 */
#include "platform/FileIO.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fileio {

namespace {

// The one hook shared by the whole process. No lock guards it, so it must be set while no other
// thread is in an operation that asks it. The helper threads of SyncBatch do not ask it: they only
// run fsyncFd.
FaultHook& faultHook()
{
    static FaultHook hook;
    return hook;
}

// With no hook set the answer is kOK and the operation goes ahead. Callers return any other answer
// as it is, so a hook can make a chosen operation fail without the system call behind it being
// made.
Status fault(const char* operation)
{
    const FaultHook& hook = faultHook();
    return hook ? hook(operation) : status::kOK;
}

Status errnoStatus(int err)
{
    return status::fromErrno(err);
}

// What identifies a regular file from its status; -1302 for anything else.
Status identityOf(const struct stat& st, FileIdentity* out)
{
    // The type is tested before anything is stored, so *out keeps its old content when the item is
    // not a regular file.
    if (!S_ISREG(st.st_mode))
        return status::kNotAFile;
    out->device = quint64(st.st_dev);
    out->inode = quint64(st.st_ino);
    out->size = qint64(st.st_size);
    // Seconds and nanoseconds become one number, so two times compare with a single test: 2 s and
    // 5 ns give 2000000005. The cast to 64 bits comes before the multiplication so that the
    // product is computed in that width.
    out->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return status::kOK;
}

// Opens the folder that holds the item and checks that the entry there is still the item.
Status openParentOf(const FileRef& item, File* parent, QByteArray* name, struct stat* st)
{
    if (!item.isValid())
        return status::kParamError;
    const QByteArray path = item.nativePath();
    const qsizetype slash = path.lastIndexOf('/');
    // For "/" the only slash is also the last character (0 == 1 - 1), so it is refused here, as is
    // a path without a slash.
    if (slash < 0 || slash == path.size() - 1)
        return status::kParamError;  // the root folder has no parent
    // "/a/b" has its last slash at 2 and gives the folder "/a" and the name "b". "/a" has it at 0,
    // where left(0) would be an empty path, so the root is named outright.
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    *name = path.mid(slash + 1);
    *parent = File(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent->isOpen())
        return errnoStatus(errno);
    // The entry is looked at through the folder just opened, and a link is looked at itself, not
    // its target. Callers go on with the same descriptor and name, so they keep acting in this
    // folder even if its path is renamed meanwhile.
    if (::fstatat(parent->descriptor(), name->constData(), st, AT_SYMLINK_NOFOLLOW) != 0)
        return errnoStatus(errno);
    // Another item may have taken the name since the ref was made; the item the ref means is then
    // not found, and the caller must not touch the one that is there.
    if (!sameIdentity(*st, item))
        return status::kNotFound;
    return status::kOK;
}

// Checks what an open descriptor is and makes it blocking again: it was opened non-blocking so
// that a FIFO put where a file should be could not hang the open.
Status keepRegularFile(File* file)
{
    struct stat st;
    if (::fstat(file->descriptor(), &st) != 0)
        return errnoStatus(errno);
    if (!S_ISREG(st.st_mode))
        return status::kNotAFile;
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and only
    // O_NONBLOCK is taken out.
    if (::fcntl(file->descriptor(), F_SETFL, ::fcntl(file->descriptor(), F_GETFL) & ~O_NONBLOCK) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

// A link where a file was asked for is refused by O_NOFOLLOW with ELOOP: not a regular file.
Status openStatus(int err)
{
    return err == ELOOP ? status::kNotAFile : errnoStatus(err);
}

// Opens what a ref names, never through a link (`onLink` is the status then), and checks that
// it is still the item the ref was made for.
Status openItem(const FileRef& item, int flags, Status onLink, File* out)
{
    *out = File();
    if (!item.isValid())
        return status::kParamError;
    // O_NOFOLLOW covers the last part of the path only. A link in an earlier part is followed, and
    // the identity check below then decides whether the item reached is the right one.
    File opened(::open(item.nativePath().constData(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen())
        return errno == ELOOP ? onLink : errnoStatus(errno);
    struct stat st;
    if (::fstat(opened.descriptor(), &st) != 0)
        return errnoStatus(errno);
    // The open descriptor is examined, not the path again, so the item checked is the very one
    // handed out, whatever happens to the name in between.
    if (!sameIdentity(st, item))
        return status::kNotFound;
    *out = std::move(opened);
    return status::kOK;
}

Status openRegular(const FileRef& file, Access access, File* out)
{
    const int flags = (access == Access::Write ? O_WRONLY : O_RDONLY) | O_NONBLOCK;
    File opened;
    // Identity is settled before type: a FIFO that has taken the file's place gives kNotFound,
    // while a ref made for a folder and opened for reading gets past this and fails the type check
    // below.
    if (const Status err = openItem(file, flags, status::kNotAFile, &opened); err != status::kOK)
        return err;
    if (const Status err = keepRegularFile(&opened); err != status::kOK)
        return err;
    *out = std::move(opened);
    return status::kOK;
}

// The names in an open folder, read in full before anything in it changes.
Status readNames(int directoryFd, std::vector<QByteArray>* names)
{
    if (const Status err = fault(op::kListDirectory); err != status::kOK)
        return err;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open. Duplicates share one read position, which is why the listing is
    // rewound: a folder listed before would otherwise seem empty.
    const int fd = ::dup(directoryFd);
    if (fd < 0)
        return errnoStatus(errno);
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        // Kept before close, which may change errno.
        const int err = errno;
        ::close(fd);
        return errnoStatus(err);
    }
    ::rewinddir(listing);
    // readdir returns null both at the end and on a failure, and only errno tells them apart. It
    // is cleared before each call, since storing a name in between may have set it.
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

// Reads into bytes from *filled on, until it is full or the file ends.
Status fill(const File& file, QByteArray* bytes, qsizetype* filled)
{
    // A read may return fewer bytes than asked for, so the loop goes on from *filled. With kOK,
    // *filled is short of the array's size only when the file has ended; readAll depends on that.
    while (*filled < bytes->size()) {
        const ssize_t n = ::read(file.descriptor(), bytes->data() + *filled, size_t(bytes->size() - *filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errnoStatus(errno);
        if (n == 0)
            break;
        *filled += n;
    }
    return status::kOK;
}

bool isLocked(const struct stat& st)
{
    // Locked means a file or folder without its owner's write permission. Links are left out
    // because unlockAt changes modes with a call that follows them and would alter the target
    // instead.
    return (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && !(st.st_mode & S_IWUSR);
}

Status unlockAt(int directoryFd, const char* name, mode_t mode)
{
    if (const Status err = fault(op::kUnlock); err != status::kOK)
        return err;
    // The mask drops the file type and keeps the permission and special bits, and the owner's
    // write bit is added: 0100444 becomes 0444, then 0644.
    if (::fchmodat(directoryFd, name, (mode & 07777) | S_IWUSR, 0) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

// Walks the tree below an open folder depth first, never following a link. `enter` sees each
// entry as it is reached, a folder before what it holds, and may change it; `leave` sees it
// once what a folder holds has been walked, with the folder still open (null for anything
// else; it may take it). An entry gone before it is looked at is passed over when
// `skipVanished`, else a failure. The first failure stops the walk.
template <typename Enter, typename Leave>
Status walkTree(int directoryFd, bool skipVanished, const Enter& enter, const Leave& leave)
{
    // Each level of the recursion keeps its own list of names and one open folder, so the depth
    // that can be walked is bounded by the descriptors the process may hold.
    std::vector<QByteArray> names;
    if (const Status err = readNames(directoryFd, &names); err != status::kOK)
        return err;
    for (const QByteArray& name : names) {
        struct stat st;
        if (::fstatat(directoryFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only this first look passes over a vanished entry. One that goes later, between here
            // and the callbacks or the opening of the folder, still ends the walk with a failure.
            if (errno == ENOENT && skipVanished)
                continue;
            return errnoStatus(errno);
        }
        // `st` was taken before `enter` ran and is not read again, so `leave` sees the mode the
        // entry had before any change made here.
        if (const Status err = enter(directoryFd, name.constData(), st); err != status::kOK)
            return err;
        File folder;
        if (S_ISDIR(st.st_mode)) {
            // The entry was a folder when it was looked at; O_NOFOLLOW and O_DIRECTORY make the
            // open fail if something else has taken its name since, so the walk cannot be led out
            // of the tree.
            folder = File(::openat(directoryFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.isOpen())
                return errnoStatus(errno);
            if (const Status err = walkTree(folder.descriptor(), skipVanished, enter, leave); err != status::kOK)
                return err;
        }
        // If `leave` moves the folder out, `folder` is left without a descriptor and closes
        // nothing at the end of the round; otherwise it is closed there.
        if (const Status err = leave(directoryFd, name.constData(), st, folder.isOpen() ? &folder : nullptr);
            err != status::kOK)
            return err;
    }
    return status::kOK;
}

// Empties the folder but neither unlocks nor removes the folder itself. A failure part way leaves
// what was deleted so far deleted.
Status removeContentsAt(int directoryFd, bool* deletedSomething)
{
    // A locked item is unlocked as it is reached: a locked folder's entries cannot go.
    auto unlockLocked = [](int parentFd, const char* name, const struct stat& st) {
        return isLocked(st) ? unlockAt(parentFd, name, st.st_mode) : status::kOK;
    };
    auto remove = [deletedSomething](int parentFd, const char* name, const struct stat& st, File* folder) {
        if (folder != nullptr)
            folder->close();
        if (const Status err = fault(op::kDelete); err != status::kOK)
            return err;
        // unlinkat removes folders only with AT_REMOVEDIR and other entries only without it. The
        // folder is empty by now, because the walk calls this after everything below it has been
        // handled.
        if (::unlinkat(parentFd, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0)
            return errnoStatus(errno);
        // Set after a deletion that worked, never before, so after a failure the caller can tell
        // whether the tree was already changed.
        if (deletedSomething)
            *deletedSomething = true;
        return status::kOK;
    };
    // Vanished entries are passed over: an entry someone else has removed is in the state wanted
    // here.
    return walkTree(directoryFd, true, unlockLocked, remove);
}

Status fsyncFd(int fd)
{
    int rc;
    do {
        // A signal can interrupt the wait, which says nothing about the data, so the sync is asked
        // for again.
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // File systems that cannot sync a folder (or a special file) say so with EINVAL; for them
    // the entry is as durable as it gets.
    if (rc != 0 && errno != EINVAL && errno != ENOTSUP)
        return errnoStatus(errno);
    return status::kOK;
}

// Items opened for a tree sync, synced a batch at a time on several threads at once: a file
// system flushes its journal and the disk's cache for each sync, and syncs that wait one after
// another for that make a package of a hundred files take a quarter of a second.
class SyncBatch final {
public:
    // Bounds the descriptors the batch holds. The folders open along the walk come on top of
    // these.
    static constexpr size_t kMaxOpen = 64;
    static constexpr unsigned kMaxThreads = 8;

    // Takes an opened item; syncs the batch once it is full.
    Status add(File item)
    {
        // The 64th item brings the size to the limit and starts the sync, so the status returned
        // may belong to an item taken earlier, not to the one just added.
        m_items.push_back(std::move(item));
        return m_items.size() < kMaxOpen ? status::kOK : flush();
    }

    // Syncs every item taken and waits for all; the first failure, in the order taken, is the
    // result.
    Status flush()
    {
        // One slot per item, sized before the threads start. Each slot is written by one thread
        // only, so no lock is needed and the order of the results does not depend on which thread
        // finishes first.
        std::vector<Status> results(m_items.size(), status::kOK);
        std::atomic<size_t> next{0};
        auto work = [&] {
            // fetch_add gives each index to exactly one thread; a thread stops when the index it
            // draws is past the last item. A slow sync therefore holds up its own thread while the
            // others take the remaining items.
            for (size_t i; (i = next.fetch_add(1)) < m_items.size();)
                results[i] = fsyncFd(m_items[i].descriptor());
        };
        const unsigned helpers = unsigned(std::min<size_t>(kMaxThreads, m_items.size())) - 1;
        std::vector<std::thread> threads;
        threads.reserve(helpers);
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back(work);
        work();
        for (std::thread& thread : threads)
            thread.join();
        // Closes the descriptors. This must come after the joins, since the threads read m_items
        // until they end.
        m_items.clear();
        for (const Status result : results) {
            if (result != status::kOK)
                return result;
        }
        return status::kOK;
    }

private:
    std::vector<File> m_items;
};

// Opens every regular file and folder of the tree for the batch, depth first, each folder
// after what it holds, asking the hook for each as it is reached.
Status openTreeForSync(int directoryFd, SyncBatch* batch)
{
    auto nothing = [](int, const char*, const struct stat&) { return status::kOK; };
    auto take = [batch](int parentFd, const char* name, const struct stat& st, File* folder) {
        // Links, sockets, devices and the like are passed over without asking the hook; the entry
        // of such an item is part of its folder, which is synced itself.
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            return status::kOK;
        if (const Status err = fault(op::kSync); err != status::kOK)
            return err;
        // The walk has the folder open already, so its descriptor is taken over instead of being
        // opened a second time.
        if (folder != nullptr)
            return batch->add(std::move(*folder));
        File file(::openat(parentFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.isOpen())
            return errnoStatus(errno);
        return batch->add(std::move(file));
    };
    // Nothing may be skipped here: an entry that vanishes is a failure, because a sync of the
    // whole tree could not be vouched for.
    if (const Status err = walkTree(directoryFd, false, nothing, take); err != status::kOK)
        return err;
    if (const Status err = fault(op::kSync); err != status::kOK)
        return err;
    // The batch closes what it takes, and the caller still owns directoryFd, so the top folder
    // goes in as a duplicate. It comes last, after everything it holds.
    File self(::fcntl(directoryFd, F_DUPFD_CLOEXEC, 0));
    if (!self.isOpen())
        return errnoStatus(errno);
    return batch->add(std::move(self));
}

// Every file and folder of the tree is on the disk when this returns kOK.
Status syncTreeAt(int directoryFd)
{
    SyncBatch batch;
    if (const Status err = openTreeForSync(directoryFd, &batch); err != status::kOK)
        return err;
    return batch.flush();
}

Status renameNoReplace(int fromDir, const char* fromName, int toDir, const char* toName)
{
    if (::renameat2(fromDir, fromName, toDir, toName, RENAME_NOREPLACE) == 0)
        return status::kOK;
    // EINVAL is the answer of a file system that does not know the flag, ENOSYS that of a kernel
    // without the call. Other errors concern the rename itself and are final.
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

Status createChild(const FileRef& parent, const QString& name, bool directory, FileRef* out)
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    // Checked before the hook and the disk are involved, so a bad name gives kBadName even where
    // the folder is missing.
    if (!FileRef::isChildName(name))
        return status::kBadName;
    if (const Status err = fault(directory ? op::kCreateDirectory : op::kCreateFile); err != status::kOK)
        return err;
    File dir;
    if (const Status err = openDirectory(parent, &dir); err != status::kOK)
        return err;
    const QByteArray nativeName = QFile::encodeName(name);
    if (directory) {
        if (::mkdirat(dir.descriptor(), nativeName.constData(), 0777) != 0)
            return errnoStatus(errno);
    } else {
        // O_EXCL makes the call fail when the name exists, even as a link, so an existing file is
        // never opened or emptied. The descriptor is closed at the end of this block; the caller
        // gets a ref to an empty file and opens it anew to write.
        File created(::openat(dir.descriptor(), nativeName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!created.isOpen())
            return errnoStatus(errno);
    }
    return parent.child(name, out);
}

}  // namespace

void setFaultHook(FaultHook hook)
{
    faultHook() = std::move(hook);
}

File::~File()
{
    close();
}

File& File::operator=(File&& other) noexcept
{
    // Without this test, assigning a File to itself would close its descriptor and keep -1.
    // Otherwise the old descriptor is closed first, so an assignment never leaks one.
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

// Gives up ownership: the caller must close the descriptor from now on, and this File counts as
// not open.
int File::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void File::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool sameIdentity(const struct stat& st, const FileRef& ref)
{
    // Paths and names play no part, so an item still matches after a rename within its file
    // system.
    return quint64(st.st_dev) == ref.device() && quint64(st.st_ino) == ref.inode();
}

bool isRegularFile(const FileRef& ref)
{
    struct stat st;
    // lstat looks at the entry itself, so a link to a regular file gives false, as do a failed
    // look and an item that is no longer the one of the ref.
    return ref.isValid() && ::lstat(ref.nativePath().constData(), &st) == 0 && sameIdentity(st, ref) &&
           S_ISREG(st.st_mode);
}

Status openDirectory(const FileRef& directory, File* out)
{
    return openItem(directory, O_RDONLY | O_DIRECTORY, status::kNotFound, out);
}

Status open(const FileRef& file, Access access, File* out)
{
    *out = File();
    if (const Status err = fault(op::kOpen); err != status::kOK)
        return err;
    return openRegular(file, access, out);
}

Status openForReading(const FileRef& file, File* out)
{
    // Same as open() with read access, but without asking the hook for op::kOpen.
    return openRegular(file, Access::Read, out);
}

Status openChild(const FileRef& folder, const QString& name, File* out)
{
    *out = File();
    // A name no child can have is reported as a child that is not there, unlike in createChild,
    // where it is kBadName.
    if (!FileRef::isChildName(name))
        return status::kNotFound;
    File dir;
    if (const Status err = openDirectory(folder, &dir); err != status::kOK)
        return err;
    // There is no ref for the child yet and so no identity to compare; a regular file of that name
    // is accepted whichever it is. O_NOCTTY keeps a terminal device found there from becoming the
    // controlling terminal of the process.
    File opened(::openat(dir.descriptor(), QFile::encodeName(name).constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!opened.isOpen())
        return openStatus(errno);
    if (const Status err = keepRegularFile(&opened); err != status::kOK)
        return err;
    *out = std::move(opened);
    return status::kOK;
}

Status openHeld(const FileRef& base, const QStringList& names, quint64 device, quint64 inode, HeldFile* out)
{
    *out = HeldFile();
    if (const Status err = fault(op::kOpen); err != status::kOK)
        return err;
    if (names.isEmpty())
        return status::kParamError;
    File folder;
    if (const Status err = openDirectory(base, &folder); err != status::kOK)
        return err;
    // Goes down one folder per name, all but the last: for "a", "b", "c.txt" it opens a in the
    // base, then b in a, and the file is opened in b. With a single name the loop does not run and
    // the base is the folder.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        if (!FileRef::isChildName(names[i]))
            return status::kNotFound;
        File next(::openat(folder.descriptor(), QFile::encodeName(names[i]).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A link in place of a folder can show up as either error when both O_DIRECTORY and
        // O_NOFOLLOW are set, so both mean the same here.
        if (!next.isOpen())
            return errno == ELOOP || errno == ENOTDIR ? status::kNotAFile : errnoStatus(errno);
        folder = std::move(next);
    }
    const QString& name = names.constLast();
    if (!FileRef::isChildName(name))
        return status::kNotFound;
    File file(::openat(folder.descriptor(), QFile::encodeName(name).constData(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isOpen())
        return openStatus(errno);
    if (const Status err = keepRegularFile(&file); err != status::kOK)
        return err;
    struct stat st;
    if (::fstat(file.descriptor(), &st) != 0)
        return errnoStatus(errno);
    // A different file under the right name is refused; the caller says by device and inode which
    // one it expects.
    if (quint64(st.st_dev) != device || quint64(st.st_ino) != inode)
        return status::kNotAFile;
    // Filled in only after every check, so a failure leaves *out empty. The folder and name stay
    // with the file because link() needs them to make a further entry for it.
    out->file = std::move(file);
    out->folder = std::move(folder);
    out->name = name;
    return status::kOK;
}

Status readAll(const File& file, qsizetype maxBytes, QByteArray* out)
{
    out->clear();
    struct stat st;
    if (::fstat(file.descriptor(), &st) != 0)
        return errnoStatus(errno);
    // An early refusal before memory is taken for the content. The size can still change while
    // reading, so the loop below keeps the limit as well.
    if (st.st_size > maxBytes)
        return status::kFileTooLarge;
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (const Status err = fill(file, &bytes, &filled); err != status::kOK)
            return err;
        if (filled < bytes.size())
            break;  // the end
        // Grown since the size was read, or exactly at its end: one more byte tells which.
        if (bytes.size() > maxBytes)
            return status::kFileTooLarge;
        // With a limit of 100 and a file of 100 bytes, the array is full after the first fill and
        // grows to 101; the next read finds the end, 100 < 101 leaves the loop and 100 bytes are
        // kept. Had the file grown to 101, the array would be full again and, being over 100, give
        // kFileTooLarge. A file that states size 0 is read the same way, starting from an empty
        // array.
        bytes.resize(qMin(maxBytes + 1, bytes.size() + 65536));
    }
    bytes.truncate(filled);
    *out = std::move(bytes);
    return status::kOK;
}

Status readHead(const File& file, qsizetype maxBytes, QByteArray* out)
{
    out->clear();
    // Room for maxBytes is taken at once, however short the file is, and cut to what was read
    // afterwards. A file that ends early is not a failure.
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    if (const Status err = fill(file, &bytes, &filled); err != status::kOK)
        return err;
    bytes.truncate(filled);
    *out = std::move(bytes);
    return status::kOK;
}

Status readPiece(const File& file, qsizetype maxBytes, QByteArray* out)
{
    // Reading starts at the descriptor's position and moves it, so repeated calls give one piece
    // after another: 10 bytes in pieces of 4 come as 4, 4, 2 and then an empty array, which marks
    // the end.
    return readHead(file, maxBytes, out);
}

Status read(const File& file, void* buffer, qint64 count, qint64* got)
{
    *got = 0;
    if (const Status err = fault(op::kRead); err != status::kOK)
        return err;
    ssize_t n;
    // One read, repeated only after an interruption. *got may be less than count before the end of
    // the file; 0 for a count above 0 means the end.
    do {
        n = ::read(file.descriptor(), buffer, size_t(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errnoStatus(errno);
    *got = qint64(n);
    return status::kOK;
}

Status write(const File& file, const void* data, qint64 count)
{
    if (const Status err = fault(op::kWrite); err != status::kOK)
        return err;
    const char* p = static_cast<const char*>(data);
    qint64 left = count;
    // The system may take only part of the data: of 10 bytes it takes 6, p moves on by 6 and the
    // last 4 go in the next round. After a failure the part already taken stays in the file.
    while (left > 0) {
        const ssize_t n = ::write(file.descriptor(), p, size_t(left));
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

Status size(const File& file, qint64* out)
{
    struct stat st;
    if (::fstat(file.descriptor(), &st) != 0)
        return errnoStatus(errno);
    *out = qint64(st.st_size);
    return status::kOK;
}

Status identify(const File& file, FileIdentity* out)
{
    struct stat st;
    if (::fstat(file.descriptor(), &st) != 0)
        return errnoStatus(errno);
    return identityOf(st, out);
}

Status setSize(const File& file, qint64 size)
{
    if (size < 0)
        return status::kParamError;
    if (const Status err = fault(op::kSetSize); err != status::kOK)
        return err;
    // Growing a file this way fills the new part with zeros. The read and write position does not
    // move, even when it is now past the end.
    if (::ftruncate(file.descriptor(), off_t(size)) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

Status seek(const File& file, qint64 position)
{
    if (::lseek(file.descriptor(), off_t(position), SEEK_SET) < 0)
        return errnoStatus(errno);
    return status::kOK;
}

Status sync(const File& file)
{
    if (const Status err = fault(op::kSync); err != status::kOK)
        return err;
    return fsyncFd(file.descriptor());
}

Status createDirectory(const FileRef& parent, const QString& name, FileRef* out)
{
    return createChild(parent, name, true, out);
}

Status createFile(const FileRef& parent, const QString& name, FileRef* out)
{
    return createChild(parent, name, false, out);
}

Status remove(const FileRef& item)
{
    if (const Status err = fault(op::kDelete); err != status::kOK)
        return err;
    File parent;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(item, &parent, &name, &st); err != status::kOK)
        return err;
    // A folder is removed only when it is empty; removeContents does the emptying. For a link the
    // link itself goes, not its target.
    if (::unlinkat(parent.descriptor(), name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0)
        return errnoStatus(errno);
    return status::kOK;
}

Status removeContents(const FileRef& directory, bool* deletedSomething)
{
    // Cleared before anything can fail, so the flag is meaningful with every status returned.
    if (deletedSomething)
        *deletedSomething = false;
    File dir;
    if (const Status err = openDirectory(directory, &dir); err != status::kOK)
        return err;
    return removeContentsAt(dir.descriptor(), deletedSomething);
}

Status rename(const FileRef& item, const QString& newName, FileRef* out)
{
    if (!out)
        return status::kParamError;
    const FileRef self = item;  // `out` may be this very ref
    *out = FileRef();
    if (!FileRef::isChildName(newName))
        return status::kBadName;
    if (const Status err = fault(op::kRename); err != status::kOK)
        return err;
    FileRef folder;
    if (const Status err = self.parent(&folder); err != status::kOK)
        return err;
    File parent;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(self, &parent, &name, &st); err != status::kOK)
        return err;
    const QByteArray nativeName = QFile::encodeName(newName);
    // Renaming to the present name is a success without a rename: renameNoReplace would find the
    // name taken, by the item itself.
    if (nativeName != name) {
        if (const Status err =
                renameNoReplace(parent.descriptor(), name.constData(), parent.descriptor(), nativeName.constData());
            err != status::kOK)
            return err;
    }
    return folder.child(newName, out);
}

Status move(const FileRef& item, const FileRef& destinationDirectory, FileRef* out)
{
    if (!out)
        return status::kParamError;
    const FileRef self = item;  // `out` may be this very ref
    *out = FileRef();
    if (const Status err = fault(op::kMove); err != status::kOK)
        return err;
    File parent;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(self, &parent, &name, &st); err != status::kOK)
        return err;
    File destination;
    if (const Status err = openDirectory(destinationDirectory, &destination); err != status::kOK)
        return err;
    // The item keeps its name and an entry of that name in the destination is not replaced, so
    // moving an item into the folder it is already in fails too. Nothing is copied: a destination
    // on another file system is a failure.
    if (const Status err =
            renameNoReplace(parent.descriptor(), name.constData(), destination.descriptor(), name.constData());
        err != status::kOK)
        return err;
    return destinationDirectory.child(QFile::decodeName(name), out);
}

Status exchange(const FileRef& a, const FileRef& b)
{
    if (const Status err = fault(op::kExchange); err != status::kOK)
        return err;
    File parentA, parentB;
    QByteArray nameA, nameB;
    struct stat stA, stB;
    if (const Status err = openParentOf(a, &parentA, &nameA, &stA); err != status::kOK)
        return err;
    if (const Status err = openParentOf(b, &parentB, &nameB, &stB); err != status::kOK)
        return err;
    // Both names must exist, and they change places in one step, so at no moment is either of them
    // missing.
    if (::renameat2(parentA.descriptor(), nameA.constData(), parentB.descriptor(), nameB.constData(),
                    RENAME_EXCHANGE) != 0) {
        // Gives callers one status for an exchange that cannot be done this way, apart from
        // failures such as missing permission.
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
            return status::kParamError;
        return errnoStatus(errno);
    }
    return status::kOK;
}

Status link(const FileRef& source, const FileRef& destinationDirectory, FileRef* out)
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    if (const Status err = fault(op::kLink); err != status::kOK)
        return err;
    File sourceDir;
    QByteArray name;
    struct stat st;
    if (const Status err = openParentOf(source, &sourceDir, &name, &st); err != status::kOK)
        return err;
    // Hard links are made for regular files only; folders and symbolic links are refused.
    if (!S_ISREG(st.st_mode))
        return status::kParamError;
    File destination;
    if (const Status err = openDirectory(destinationDirectory, &destination); err != status::kOK)
        return err;
    if (::linkat(sourceDir.descriptor(), name.constData(), destination.descriptor(), name.constData(), 0) != 0)
        return errnoStatus(errno);
    return destinationDirectory.child(QFile::decodeName(name), out);
}

Status link(const HeldFile& source, const FileRef& destinationDirectory, FileRef* out)
{
    if (!out)
        return status::kParamError;
    *out = FileRef();
    if (const Status err = fault(op::kLink); err != status::kOK)
        return err;
    if (!source.file.isOpen() || !source.folder.isOpen())
        return status::kParamError;
    struct stat held;
    // The open descriptor stays with the file it was opened on, whatever happens to the name, so
    // its identity is the measure for the check after linking.
    if (::fstat(source.file.descriptor(), &held) != 0)
        return errnoStatus(errno);
    File destination;
    if (const Status err = openDirectory(destinationDirectory, &destination); err != status::kOK)
        return err;
    const QByteArray name = QFile::encodeName(source.name);
    if (::linkat(source.folder.descriptor(), name.constData(), destination.descriptor(), name.constData(), 0) != 0)
        return errnoStatus(errno);
    // The entry may have been swapped since the file was opened; what was linked is looked at.
    struct stat linked;
    // linkat works by name, so only the finished entry shows which file was linked. If it is not
    // the held one, the new entry is taken away again and the caller gets kNotAFile.
    if (::fstatat(destination.descriptor(), name.constData(), &linked, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(linked.st_mode) || linked.st_dev != held.st_dev || linked.st_ino != held.st_ino) {
        ::unlinkat(destination.descriptor(), name.constData(), 0);
        return status::kNotAFile;
    }
    return destinationDirectory.child(source.name, out);
}

Status unlock(const FileRef& item)
{
    if (const Status err = fault(op::kUnlock); err != status::kOK)
        return err;
    return item.setLocked(false);
}

Status sync(const FileRef& item)
{
    if (const Status err = fault(op::kSync); err != status::kOK)
        return err;
    File file;
    // Takes files and folders alike, since fsync accepts a descriptor opened for reading.
    // Non-blocking mode can stay on: nothing is read through this descriptor.
    if (const Status err = openItem(item, O_RDONLY | O_NONBLOCK, status::kNotFound, &file); err != status::kOK)
        return err;
    return fsyncFd(file.descriptor());
}

Status syncTree(const FileRef& directory)
{
    File dir;
    if (const Status err = openDirectory(directory, &dir); err != status::kOK)
        return err;
    return syncTreeAt(dir.descriptor());
}

Status list(const FileRef& directory, QStringList* names)
{
    names->clear();
    File dir;
    if (const Status err = openDirectory(directory, &dir); err != status::kOK)
        return err;
    std::vector<QByteArray> native;
    if (const Status err = readNames(dir.descriptor(), &native); err != status::kOK)
        return err;
    // Names are added only once the whole folder has been read, so a failure leaves the list
    // empty. They come in the folder's own order, unsorted.
    for (const QByteArray& name : native)
        names->append(QFile::decodeName(name));
    return status::kOK;
}

namespace {

// putInPlace for a file whose data is on the disk already.
Status placeSynced(const FileRef& file, const FileRef& folder, const QString& name, FileRef* out)
{
    if (const Status err = fault(op::kReplace); err != status::kOK)
        return err;
    File parent;
    QByteArray oldName;
    struct stat st;
    if (const Status err = openParentOf(file, &parent, &oldName, &st); err != status::kOK)
        return err;
    if (!S_ISREG(st.st_mode))
        return status::kNotAFile;
    File destination;
    if (const Status err = openDirectory(folder, &destination); err != status::kOK)
        return err;
    // Replaces an existing file of that name in one step: others who open the name get the old
    // file or the new one, never none and never half of one.
    if (::renameat(parent.descriptor(), oldName.constData(), destination.descriptor(),
                   QFile::encodeName(name).constData()) != 0)
        return errnoStatus(errno);
    // In place; it stays there once the folder's entry is on the disk.
    const Status placed = folder.child(name, out);
    // From here on the file is in place even if a failure is returned, and *out may already name
    // it. A sync failure takes precedence over a failure to make the ref.
    if (const Status err = fault(op::kSync); err != status::kOK)
        return err;
    if (const Status err = fsyncFd(destination.descriptor()); err != status::kOK)
        return err;
    return placed;
}

}  // namespace

Status putInPlace(const FileRef& file, const FileRef& folder, const QString& name, FileRef* out)
{
    if (!out)
        return status::kParamError;
    const FileRef self = file;  // `out` may be this very ref
    *out = FileRef();
    if (!FileRef::isChildName(name))
        return status::kBadName;
    File data;
    if (const Status err = openRegular(self, Access::Read, &data); err != status::kOK)
        return err;
    // The data must be on the disk before the rename. In the other order a crash could leave the
    // name pointing at a file whose content never arrived, with the old one gone.
    if (const Status err = sync(data); err != status::kOK)
        return err;
    data.close();
    return placeSynced(self, folder, name, out);
}

Status writeInPlace(const FileRef& folder, const QString& name, const QByteArray& bytes)
{
    if (!FileRef::isChildName(name))
        return status::kBadName;
    FileRef working;
    Status err;
    // A working name left by a write cut short is never taken over: another one is drawn.
    for (int attempt = 0;; ++attempt) {
        // The working file lies in the target folder, since a rename cannot cross file systems.
        // For "a.txt" and a drawn value of hexadecimal 1a2b the name is ".a.txt.00001a2b.partial":
        // padded to eight digits and hidden by the leading dot.
        const QString workingName = QStringLiteral(".%1.%2.partial")
                                        .arg(name)
                                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        err = createFile(folder, workingName, &working);
        // Only a taken name leads to another draw, ten attempts in all (0 to 9); other failures
        // end the loop at once.
        if (err != status::kDuplicateName || attempt == 9)
            break;
    }
    if (err != status::kOK)
        return err;
    File file;
    err = open(working, Access::Write, &file);
    // Each step runs only if those before it succeeded, and err keeps the first failure. The
    // target name is untouched until placeSynced.
    if (err == status::kOK)
        err = write(file, bytes.constData(), bytes.size());
    if (err == status::kOK)
        err = sync(file);
    file.close();
    if (err == status::kOK) {
        FileRef placed;
        // Two kinds of failure come back from here. If the rename did not happen, the working file
        // still exists and is removed below; if only the sync after it failed, the working name is
        // gone and there is nothing to clean up.
        err = placeSynced(working, folder, name, &placed);
        // Once in place, the working name names nothing.
        if (err == status::kOK || !working.stillExists())
            return err;
    }
    // The result is ignored on purpose: the caller should learn why the write failed, not how the
    // clean-up went.
    remove(working);
    return err;
}

}  // namespace fileio

Status identifyFile(const QByteArray& nativePath, FileIdentity* out)
{
    struct stat info;
    // stat follows links, unlike the functions that take a FileRef, so a path that ends in a link
    // gives the identity of the file it leads to.
    if (::stat(nativePath.constData(), &info) != 0)
        return status::fromErrno(errno);
    return fileio::identityOf(info, out);
}
