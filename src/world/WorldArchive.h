#pragma once

// A world as one file, to send or download: its package (data.plist, the picture, every sound)
// in one zip archive, "Name.vellisca-world", written and unpacked with libarchive.
//
// The archive holds one folder, "Name.vellisca", laid out as the package is, so that an archive
// unpacked by hand is a world too. Sounds and pictures are stored as they are (they are
// compressed already, or gain little), data.plist is deflated.
//
// Unpacking takes an archive from anyone: it takes only the package's own layout (data.plist,
// the picture data.plist names, the files of the two sound folders), refuses an archive that
// holds a path leading out, a link, a device or a pipe, and bounds what it writes while it reads
// (the world's size, the ratio of what unpacks to what was read, the number of entries): a
// declared size is never trusted. It unpacks into a hidden folder that becomes the world's
// package only when all went well; otherwise nothing of it is left.

#include "platform/FileRef.h"
#include "platform/Status.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace worldarchive {

inline constexpr char ARCHIVE_EXTENSION[] = "vellisca-world";

// What one archive may unpack to.
struct Limits {
    // The whole world: its sounds, picture and data.plist.
    qint64 maxWorldBytes = qint64(2) * 1024 * 1024 * 1024;
    // Bytes unpacked for each byte of the archive read so far, beyond the first allowance: a
    // world's sounds and picture barely compress, a bomb's stream compresses a thousandfold.
    qint64 maxRatio = 100;
    qint64 ratioAllowance = 16 * 1024 * 1024;
    // Entries of any kind, those passed over included; a world has at most 50 + 50 sounds.
    int maxEntries = 256;
};

// How far a share is, and its cancellation: written by the thread that writes the archive,
// read and cancelled from the main thread.
struct Progress {
    std::atomic<qint64> bytesDone{0};
    std::atomic<qint64> bytesTotal{0};
    std::atomic<bool> cancelled{false};
};

// True for a path whose name ends in ".vellisca-world", in any letter case.
bool isArchivePath(const QString& path);

// The world's name made a package name's stem: no "/", no control characters, not hidden (no
// leading "."), not one of the names saves work under, at most kMaxNameLength characters; an
// empty result becomes `fallback`.
inline constexpr int kMaxNameLength = 100;
QString safeWorldName(const QString& name, const QString& fallback);

// Writes the package's data.plist, its picture and the files of its sound folders into a new
// archive `fileName` in `folder`, the world under the folder name `worldName`.vellisca: first
// into a working file beside it, synced and then put in place, replacing what stood under the
// name. A cancelled or failed write leaves no file (and what stood under the name as it was).
// -128 when cancelled; -1309 when the world is larger than an archive may unpack to. May run on
// any thread, one share at a time: it opens what it reads relative to the package, following no
// link.
Status writeArchive(const FileRef& package, const QString& worldName, const FileRef& folder, const QString& fileName,
                    Progress* progress = nullptr, const Limits& limits = Limits());

// Unpacks the archive into a new package in `worldsFolder`, named after the world
// (safeWorldName, then " 2", " 3"... when the name is taken): never over an existing item.
// *package names it. -2070 for an archive that cannot be read (damaged, cut short, no world in
// it), -2071 for one that holds what may not be unpacked, -2072 beyond the limits, -128 once
// `cancelled` is set; nothing is left in `worldsFolder` after a failure. May run on any thread:
// two unpacks into one folder never take the same name.
Status unpackArchive(const FileRef& archive, const FileRef& worldsFolder, FileRef* package,
                     const Limits& limits = Limits(), const std::atomic<bool>* cancelled = nullptr);

}  // namespace worldarchive
