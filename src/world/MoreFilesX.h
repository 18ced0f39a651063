#pragma once

// The file helpers of the world package: finding a named item, copying a file's data into a
// folder, and deleting a folder's contents or the folder itself. They are written over the
// platform's file I/O and share its fault hook. Main thread only.

#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "platform/Status.h"

#include <QString>

#include <cstddef>

// The child of `parent` called `name` (the child-name rule of FileRef::child: names that could
// lead outside the folder name nothing). -43 when there is no such child.
Status FSMakeFSRefCFString(const FileRef& parent, const QString& name, FileRef* out);

// The buffer size myCopyFileDataForkAndType copies through: 5 MiB.
inline constexpr std::size_t kCopyBufferSize = 0x500000;

// Copies the source file's content into the destination file through the buffer: the
// destination takes the source's size, then the data follows in pieces of at most bufferSize
// bytes (rounded down to a multiple of 4096 above 4095). -50 without a buffer or with size 0.
Status FSCopyFork(const fileio::File& source, const fileio::File& destination, void* buffer, std::size_t bufferSize);

// Copies a file's data into a new file of the same name in `destinationDirectory`. Fails when
// that name exists there (-48). A copy that fails leaves its partial file behind.
Status myCopyFileDataForkAndType(const FileRef& source, const FileRef& destinationDirectory);

// The same from a file held open (fileio::openHeld), under the name it was opened by: the data
// copied is that of the open file, whatever stands under its name by now.
Status copyHeldFile(const fileio::HeldFile& source, const FileRef& destinationDirectory);

// Deletes everything inside the directory, depth first, unlocking locked items; the directory
// stays. Symbolic links inside are deleted, never followed. The first failure stops it; when
// deletedSomething is given, it tells whether any item was deleted before that.
Status FSDeleteContainerContents(const FileRef& directory, bool* deletedSomething = nullptr);
// The same, and then the directory itself; -120 when the item is not a directory.
Status FSDeleteContainer(const FileRef& directory);
