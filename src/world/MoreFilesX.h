#pragma once

// The file operations of the world package: finding, creating, copying, renaming, moving,
// exchanging, syncing and deleting items. Every operation that changes or reads the file system
// on a save's behalf asks the fault hook first, so that tests can make any one of them fail.
// Main thread only.

#include "platform/FileRef.h"
#include "platform/Status.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <functional>

// Called with the operation's name before the operation runs; a non-zero result makes the
// operation fail with that status without touching anything. Empty: no faults.
using FileOperationFaultHook = std::function<Status(const char* operation)>;
void setFileOperationFaultHook(FileOperationFaultHook hook);

// Names the hook is called with.
namespace fileop {
inline constexpr char kCreateDirectory[] = "createDirectory";
inline constexpr char kCreateFile[] = "createFile";
inline constexpr char kOpenFork[] = "openFork";
inline constexpr char kSetForkSize[] = "setForkSize";
inline constexpr char kReadFork[] = "readFork";
inline constexpr char kWriteFork[] = "writeFork";
inline constexpr char kSync[] = "sync";
inline constexpr char kDelete[] = "delete";
inline constexpr char kUnlock[] = "unlock";
inline constexpr char kRename[] = "rename";
inline constexpr char kMove[] = "move";
inline constexpr char kExchange[] = "exchange";
inline constexpr char kLink[] = "link";
inline constexpr char kListDirectory[] = "listDirectory";
}  // namespace fileop

// Text-encoding hint meaning "none"; every caller passes it.
inline constexpr quint16 kTextEncodingUnknown = 0xFFFF;

// The child of `parent` called `name` (the child-name rule of FileRef::child: names that could
// lead outside the folder name nothing). -43 when there is no such child.
Status FSMakeFSRefCFString(const FileRef& parent, const QString& name, quint16 textEncodingHint, FileRef* out);

// New items; they fail with -48 when the name exists and with -37 for a name that can name
// no child.
Status FSCreateDirectoryUnicode(const FileRef& parent, const QString& name, FileRef* out);
Status FSCreateFileUnicode(const FileRef& parent, const QString& name, FileRef* out);

// Forks: a fork is an open file descriptor of a regular file.
inline constexpr int kForkReadPermission = 1;
inline constexpr int kForkWritePermission = 2;
Status FSOpenFork(const FileRef& file, int permission, int* forkRefNum);
void FSCloseFork(int forkRefNum);
Status FSGetForkSize(int forkRefNum, qint64* size);
Status FSSetForkSize(int forkRefNum, qint64 size);
Status FSSetForkPosition(int forkRefNum, qint64 position);
// Reads up to `count` bytes at the fork's mark; -39 when the mark is at the end.
Status FSReadFork(int forkRefNum, void* buffer, qint64 count, qint64* actualCount);
// Writes all `count` bytes at the fork's mark.
Status FSWriteFork(int forkRefNum, const void* buffer, qint64 count);

// The buffer size myCopyFileDataForkAndType copies through: 5 MiB.
inline constexpr std::size_t kCopyBufferSize = 0x500000;

// Copies the source fork's content into the destination fork through the buffer: the
// destination takes the source's size, then the data follows in pieces of at most bufferSize
// bytes (rounded down to a multiple of 4096 above 4095). -50 without a buffer or with size 0.
Status FSCopyFork(int sourceForkRefNum, int destinationForkRefNum, void* buffer, std::size_t bufferSize);

// Copies a file's data into a new file of the same name in `destinationDirectory`. Fails when
// that name exists there (-48). A copy that fails leaves its partial file behind.
Status myCopyFileDataForkAndType(const FileRef& source, const FileRef& destinationDirectory);

// A second name for a regular file, under its own name in `destinationDirectory` on the same
// volume. -48 when that name exists.
Status linkFileIntoDirectory(const FileRef& source, const FileRef& destinationDirectory, FileRef* out);

// Deletes a file or an empty folder.
Status FSDeleteObject(const FileRef& item);
// Gives the item a new name in its folder; fails with -48 when the name is taken. On success
// *out names the item under its new name.
Status FSRenameUnicode(const FileRef& item, const QString& newName, quint16 textEncodingHint, FileRef* out);
// Moves the item into another folder on the same volume, keeping its name.
Status FSMoveObject(const FileRef& item, const FileRef& destinationDirectory, FileRef* out);
// Swaps the two items' places in one step: each name then holds what the other held. -50 when
// the file system cannot do this (the caller then replaces the item another way).
Status exchangeItems(const FileRef& a, const FileRef& b);

// Writes an item's data and entries through to the disk: a file or a folder (its entries, not
// what is inside them).
Status syncItem(const FileRef& item);
// syncItem for every file and folder in the folder, depth first, then for the folder itself.
Status syncContainer(const FileRef& directory);

// The names of the items in a folder, in no particular order.
Status listDirectory(const FileRef& directory, QStringList* names);

// Deletes everything inside the directory, depth first, unlocking locked items; the directory
// stays. Symbolic links inside are deleted, never followed. The first failure stops it; when
// deletedSomething is given, it tells whether any item was deleted before that.
Status FSDeleteContainerContents(const FileRef& directory, bool* deletedSomething = nullptr);
// The same, and then the directory itself; -120 when the item is not a directory.
Status FSDeleteContainer(const FileRef& directory);
