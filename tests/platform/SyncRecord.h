#pragma once

// Which files and folders the program has synced to the disk. A test that links this library
// is linked with --wrap=fsync: every fsync the program makes passes through it, whichever
// thread makes it, and what it synced is known by its identity (device, inode).

#include <QString>
#include <QStringList>

namespace syncrecord {

// From now on only later syncs count.
void forget();
// True when the item now at `path` was synced since the last forget().
bool wasSynced(const QString& path);
// The items of the tree at `path`, itself included, that no sync has reached since the last
// forget().
QStringList unsyncedIn(const QString& path);

}  // namespace syncrecord
