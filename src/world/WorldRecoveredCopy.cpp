// Taking back a copy of unsaved changes: the copy is read like a package, then stands for the
// world it was made of.

#include "world/World.h"

#include "platform/FileAlias.h"
#include "platform/FileRef.h"

Status World::loadRecoveredCopy(const FileRef& copy, const FileAlias& original)
{
    const Status err = loadPackage(copy, false);
    if (err != status::kOK) {
        // Half a world must not stand for the original, nor the copy for its package.
        resetToInitialState();
        return err;
    }
    packageAlias = original;
    modified = true;
    return status::kOK;
}
