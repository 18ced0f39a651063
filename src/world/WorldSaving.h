#pragma once

#include "platform/FileRef.h"
#include "platform/Status.h"

#include <QList>

#include <QString>
#include <QStringList>

// How a save ended (World::doSave, World::doSaveAs): its status and, beside it, what the user
// must be told of a failure.
struct SaveResult {
    SaveResult() = default;
    SaveResult(Status status, const QString& recoveryPath = QString()) : status(status), recoveryPath(recoveryPath) {}

    Status status = status::kOK;
    // Where the complete new package stands when the save failed after the old package had
    // been (partly) removed: the save could not put it in place, so the user must be told to
    // find the world there. Null for a success and for a failure that left no such copy.
    QString recoveryPath;
    // The stored names of the sounds (and the picture) a successful save did not copy: their
    // files were no longer the ones the world had loaded (a link or another file put in their
    // place). Their entries are kept in the package.
    QStringList filesLeftOut;

    bool succeeded() const { return status == status::kOK; }
};

// What saves cut short leave beside a package. A save writes its new package beside the old one
// under a hidden name that says whose it is, ".<package>.save-<host>-<process id>-<number>.vellisca"
// (the host in letters, digits, '-' and '_'), first as a working folder with ".partial" appended,
// then, complete, without it; a save killed on the way leaves one of them behind.
//
// Sweeping, when a package is opened or saved: the working folders in `directory` of saves on
// this host whose process has ended are deleted; nothing of another name, of a live process or of
// another host is touched. A complete temporary package is never deleted: the ones of the package
// `packageName` left by ended saves on this host, holding a newer world than the package (or
// standing beside a package that holds none), are returned, the newest first, for the user to
// choose.
QList<FileRef> sweepSaveLeftovers(const FileRef& directory, const QString& packageName);

// Puts such a temporary package in the place of `package`, as the save cut short would have: in
// one exchange, after which the replaced world is deleted. A failure leaves both where they were
// (-50 where the file system cannot exchange).
Status putInterruptedSaveInPlace(const FileRef& copy, const FileRef& package);
