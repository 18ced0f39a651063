#pragma once

// File I/O for the core, over POSIX: opening files and folders without following links or
// blocking on a FIFO, reading a whole file with a size cap, writing, syncing, the changes a save
// makes (create, rename, move, exchange, link, delete), and files put in place whole. Every item is named by a FileRef
// and checked to be still the item the ref was made for. Main thread only.
//
// The operations a save performs ask the fault hook first, so that a test can make any one of
// them fail; those that only load (openChild, openForReading, readAll, readHead, identifyFile)
// do not.

#include "platform/FileRef.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

struct stat;

// The identity of a file as it was when it was read: two reads may share what they made of a
// file only when these agree.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at a path, links followed: -43 when nothing is there, -1302
// when it is not a regular file (a folder, a pipe or a device).
Status identifyFile(const QByteArray& nativePath, FileIdentity* out);

namespace fileio {

// Called with the operation's name before the operation runs; a non-zero result makes the
// operation fail with that status without touching anything. Empty: no faults.
using FaultHook = std::function<Status(const char* operation)>;
void setFaultHook(FaultHook hook);

// Names the hook is called with.
namespace op {
inline constexpr char kCreateDirectory[] = "createDirectory";
inline constexpr char kCreateFile[] = "createFile";
inline constexpr char kOpen[] = "open";
inline constexpr char kSetSize[] = "setSize";
inline constexpr char kRead[] = "read";
inline constexpr char kWrite[] = "write";
inline constexpr char kSync[] = "sync";
inline constexpr char kDelete[] = "delete";
inline constexpr char kUnlock[] = "unlock";
inline constexpr char kRename[] = "rename";
inline constexpr char kMove[] = "move";
inline constexpr char kExchange[] = "exchange";
inline constexpr char kReplace[] = "replace";
inline constexpr char kLink[] = "link";
inline constexpr char kListDirectory[] = "listDirectory";
}  // namespace op

// An open file or folder; closed with the object.
class File final {
public:
    File() = default;
    explicit File(int fd) : m_fd(fd) {}
    ~File();
    File(File&& other) noexcept : m_fd(other.release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    int release();
    void close();

private:
    int m_fd = -1;
};

enum class Access { Read, Write };

// True when the stat result is of the item the ref names.
bool sameIdentity(const struct stat& st, const FileRef& ref);
// True while the ref names a regular file (not a link, folder, pipe or device).
bool isRegularFile(const FileRef& ref);

// The folder a ref names, still that folder.
Status openDirectory(const FileRef& directory, File* out);
// A regular file, for reading or writing (no truncation). -1302 for anything else. Asks the hook.
Status open(const FileRef& file, Access access, File* out);
// The same for reading only, without asking the hook: for loading.
Status openForReading(const FileRef& file, File* out);
// The regular file called `name` in the folder, for reading; a link there is not followed
// (-1302), and a name the child-name rule refuses names nothing (-43).
Status openChild(const FileRef& folder, const QString& name, File* out);

// A file held open for a copy, with the folder that holds it and its name there, so that it can
// also be given a second name without its path being looked up again.
struct HeldFile {
    File file;
    File folder;
    QString name;
};

// The regular file reached from the folder `base` through `names` (folders on the way, then the
// file), for copying: each item is opened relative to the one before, and no link is followed at
// any step. It is kept only when it is the file with `device` and `inode`: a link, a folder that
// is not one, a file that is not regular or another file is refused with -1302; a missing item,
// or a name the child-name rule refuses, gives -43. Asks the hook (open).
Status openHeld(const FileRef& base, const QStringList& names, quint64 device, quint64 inode, HeldFile* out);

// The whole content of an open regular file; -1309 (and nothing read) when it holds more than
// maxBytes. A file that grows or shrinks while it is read gives what was there at the end.
Status readAll(const File& file, qsizetype maxBytes, QByteArray* out);
// The first maxBytes bytes of an open file, or all of a shorter one, without asking the hook.
Status readHead(const File& file, qsizetype maxBytes, QByteArray* out);
// Up to maxBytes bytes at the file's position, fewer only at the end (none there), without
// asking the hook: readAll a piece at a time.
Status readPiece(const File& file, qsizetype maxBytes, QByteArray* out);
// Up to `count` bytes at the file's position; *got is 0 at the end.
Status read(const File& file, void* buffer, qint64 count, qint64* got);
// All `count` bytes at the file's position.
Status write(const File& file, const void* data, qint64 count);
Status size(const File& file, qint64* out);
// The identity of an open regular file.
Status identify(const File& file, FileIdentity* out);
Status setSize(const File& file, qint64 size);
Status seek(const File& file, qint64 position);
// The file's data through to the disk.
Status sync(const File& file);

// New items; -48 when the name exists, -37 for a name that can name no child.
Status createDirectory(const FileRef& parent, const QString& name, FileRef* out);
Status createFile(const FileRef& parent, const QString& name, FileRef* out);
// A file or an empty folder.
Status remove(const FileRef& item);
// Everything inside the folder, depth first, unlocking locked items; links inside are deleted,
// never followed. The first failure stops it; deletedSomething, when given, tells whether any
// item went before that.
Status removeContents(const FileRef& directory, bool* deletedSomething = nullptr);
// A new name in the same folder; -48 when it is taken. *out names the item under it.
Status rename(const FileRef& item, const QString& newName, FileRef* out);
// Into another folder on the same volume, keeping the name; -48 when it is taken there.
Status move(const FileRef& item, const FileRef& destinationDirectory, FileRef* out);
// Swaps the two items' places in one step. -50 when the file system cannot.
Status exchange(const FileRef& a, const FileRef& b);
// A second name for a regular file, under its own name in another folder of the same volume.
Status link(const FileRef& source, const FileRef& destinationDirectory, FileRef* out);
// The same for a held file, under its name. The new entry is kept only when it is the held file
// itself: a file put under the name after it was opened is not linked (-1302, nothing left in
// the destination).
Status link(const HeldFile& source, const FileRef& destinationDirectory, FileRef* out);
// Unlocks an item: gives its owner write permission.
Status unlock(const FileRef& item);

// An item's data and entries through to the disk: a file, or a folder's entries.
Status sync(const FileRef& item);
// sync for every file and folder in the folder, depth first, then for the folder itself: the
// hook is asked in that order, the syncs run together on several threads.
Status syncTree(const FileRef& directory);

// The names in a folder, in no particular order.
Status list(const FileRef& directory, QStringList* names);

// Gives the regular file `file` the name `name` in `folder` (on the same volume), in place of
// whatever stood under that name, in one step. The file's data reaches the disk before the step,
// the folder's entry after it: a crash leaves the old item or the whole new file under the name.
// A failure before the step leaves both names as they were; a failed sync of the folder after it
// is returned with the file in place. *out names the file under its new name.
Status putInPlace(const FileRef& file, const FileRef& folder, const QString& name, FileRef* out);
// A file `name` in `folder` that holds `bytes`, whole or not at all: written and synced under a
// working name beside it (".<name>.<random>.partial"), then put in place as above. A failure
// before the step leaves what stood under the name, and no working file.
Status writeInPlace(const FileRef& folder, const QString& name, const QByteArray& bytes);

}  // namespace fileio
