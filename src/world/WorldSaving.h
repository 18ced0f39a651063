#pragma once

#include "platform/Status.h"

#include <QString>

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

    bool succeeded() const { return status == status::kOK; }
};
