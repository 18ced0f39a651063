/*
 * Records the device and inode of what fsync succeeded on in one mutex-guarded set, which the
 * queries look up by path. A test calls forget(), runs the code it examines, then asks.
 */
#include "SyncRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <mutex>
#include <set>
#include <utility>
#include <sys/stat.h>

namespace {

std::mutex gSyncedLock;
std::set<std::pair<dev_t, ino_t>> gSynced;

}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd)
{
    const int rc = __real_fsync(fd);
    struct stat st {};
    if (rc == 0 && ::fstat(fd, &st) == 0) {
        const std::lock_guard<std::mutex> lock(gSyncedLock);
        // The identity survives a rename: a file synced under a temporary name still counts under
        // its final one.
        gSynced.insert({st.st_dev, st.st_ino});
    }
    return rc;
}

namespace syncrecord {

void forget()
{
    const std::lock_guard<std::mutex> lock(gSyncedLock);
    gSynced.clear();
}

bool wasSynced(const QString& path)
{
    struct stat st {};
    // lstat examines a symbolic link itself, not its target. A path that cannot be examined counts
    // as not synced.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const std::lock_guard<std::mutex> lock(gSyncedLock);
    return gSynced.count({st.st_dev, st.st_ino}) > 0;
}

QStringList unsyncedIn(const QString& path)
{
    QStringList unsynced;
    if (!wasSynced(path))
        unsynced << path;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        if (!wasSynced(item))
            unsynced << item;
    }
    return unsynced;
}

}  // namespace syncrecord
