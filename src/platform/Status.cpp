/*
 * Maps errno values and the errors of Qt file objects to the program's status codes through two
 * switches that keep no state.
 */
#include "platform/Status.h"

#include <QFileDevice>

#include <cerrno>

namespace status {

Status fromErrno(int err)
{
    switch (err) {
    case 0: return kOK;
    case ENOENT: return kNotFound;
    case EEXIST: return kDuplicateName;
    case ENOTEMPTY: return kFileBusy;
    case EBUSY: return kFileBusy;
    case EACCES:
    case EPERM: return kPermissionDenied;
    case EROFS: return kWritePermission;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case ENOMEM: return kOutOfMemory;
    case ENOTDIR: return kNotADirectory;
    case ENAMETOOLONG:
    case EINVAL: return kParamError;
    // A path with too many symbolic links leads to no file.
    case ELOOP: return kNotFound;
    default: return kIOError;
    }
}

Status forFailedFile(const QFileDevice& file)
{
    // NoError falls to the default as well, so unlike fromErrno(0) this cannot report success.
    switch (file.error()) {
    case QFileDevice::PermissionsError: return kPermissionDenied;
    case QFileDevice::ResourceError: return kDiskFull;
    case QFileDevice::OpenError: return kNotFound;
    default: return kIOError;
    }
}

}  // namespace status
