/*
 * Copies single files into a folder, and empties or removes folders, handing back the first
 * failing status at once. Both ways of copying a file, from a reference and from a file held open,
 * create the new file first and then share copyData, which opens it for writing and pumps the data
 * through FSCopyFork. Removing a folder runs through emptying it, so the two deletions share one
 * path.
 */
#include "world/MoreFilesX.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>

Status FSMakeFSRefCFString(const FileRef& parent, const QString& name, FileRef* out)
{
    return parent.child(name, out);
}

Status FSCopyFork(const fileio::File& source, const fileio::File& destination, void* buffer, std::size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return status::kParamError;
    // A size of 10000 becomes 8192. Sizes up to 4095 stay as they are, since rounding them down
    // would leave 0 bytes to read at a time.
    if (bufferSize > 4095)
        bufferSize &= ~std::size_t(4095);
    qint64 size = 0;
    Status err = fileio::size(source, &size);
    if (err == status::kOK)
        err = fileio::setSize(destination, size);
    // The copy starts at the front wherever earlier reads or writes left the two files, so a
    // source held open can be copied more than once.
    if (err == status::kOK)
        err = fileio::seek(source, 0);
    if (err == status::kOK)
        err = fileio::seek(destination, 0);
    if (err != status::kOK)
        return err;
    // The data passes once, front to back: let the kernel read ahead.
    ::posix_fadvise(source.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
        qint64 got = 0;
        if (const Status readErr = fileio::read(source, buffer, qint64(bufferSize), &got); readErr != status::kOK)
            return readErr;
        // A read of nothing is the end of the file and the one successful way out. The last piece
        // is usually short, which is why got, not bufferSize, is what gets written.
        if (got == 0)
            return status::kOK;
        if (const Status writeErr = fileio::write(destination, buffer, got); writeErr != status::kOK)
            return writeErr;
    }
}

namespace {

// Only the data is copied: no extended attributes, dates or permissions of the source.
Status copyData(const fileio::File& in, const FileRef& destination)
{
    fileio::File out;
    Status err = fileio::open(destination, fileio::Access::Write, &out);
    if (err != status::kOK)
        return err;
    // The deleter frees the buffer on every way out; a failed allocation ends as kOutOfMemory,
    // with the new file already created and empty.
    const std::unique_ptr<void, decltype(&std::free)> buffer(std::malloc(kCopyBufferSize), &std::free);
    err = buffer ? FSCopyFork(in, out, buffer.get(), kCopyBufferSize) : status::kOutOfMemory;
    // Start writing the copy out now, so that the sync before the package is put in place finds
    // little left to do.
    if (err == status::kOK)
        ::sync_file_range(out.descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return err;
}

}  // namespace

Status myCopyFileDataForkAndType(const FileRef& source, const FileRef& destinationDirectory)
{
    CatalogInfo info;
    Status err = source.catalogInfo(&info);
    if (err != status::kOK)
        return err;
    FileRef destination;
    err = fileio::createFile(destinationDirectory, info.name, &destination);
    if (err != status::kOK)
        return err;
    fileio::File in;
    err = fileio::open(source, fileio::Access::Read, &in);
    if (err != status::kOK)
        return err;
    return copyData(in, destination);
}

Status copyHeldFile(const fileio::HeldFile& source, const FileRef& destinationDirectory)
{
    FileRef destination;
    if (const Status err = fileio::createFile(destinationDirectory, source.name, &destination); err != status::kOK)
        return err;
    return copyData(source.file, destination);
}

Status FSDeleteContainerContents(const FileRef& directory, bool* deletedSomething)
{
    return fileio::removeContents(directory, deletedSomething);
}

Status FSDeleteContainer(const FileRef& directory)
{
    if (!directory.isValid())
        return status::kParamError;
    // The kind is checked before anything is deleted, so a plain file is refused untouched.
    CatalogInfo info;
    if (const Status err = directory.catalogInfo(&info); err != status::kOK)
        return err;
    if (!info.isDirectory)
        return status::kNotADirectory;
    if (const Status err = FSDeleteContainerContents(directory); err != status::kOK)
        return err;
    // The folder's own lock comes off only once it is empty: when emptying fails, the folder keeps
    // its lock.
    if (info.isLocked) {
        if (const Status err = fileio::unlock(directory); err != status::kOK)
            return err;
    }
    return fileio::remove(directory);
}
