#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class FileRef;
struct CatalogInfo;

// Names one existing file or folder: its absolute path together with its identity (device,
// inode). A value, cheap to copy. The path never ends in a symbolic link: fromPath resolves
// links, child refuses them. Once the item at path() is no longer the one the ref was made for
// (deleted, or replaced by another), the ref names nothing: stillExists() is false and the
// lookups below answer -43.
class FileRef final {
public:
    FileRef();  // invalid

    // The item at a path chosen by the user or handed to us by the desktop. A relative path is
    // taken from the current folder; symbolic links on the way, the last one included, are
    // followed, so path() is the item's real location. -43 when nothing exists there.
    static Status fromPath(const QString& path, FileRef* out);

    bool isValid() const;
    QString path() const;          // absolute, clean
    QByteArray nativePath() const; // the same in the file system's own bytes
    QString name() const;          // last path component; "/" for the root folder
    quint64 device() const;
    quint64 inode() const;

    // The child of this folder called `name`. -43 exactly when there is no such child. A name
    // that is empty, "." or "..", holds "/" or NUL, is not valid UTF-16 or is longer than 255
    // UTF-16 units names no child, so no stored name can lead outside the folder. An entry that
    // is a symbolic link names no child either: a package cannot point outside itself through
    // a link. A ref that is not a folder has no children (-43).
    Status child(const QString& name, FileRef* out) const;

    // Name, parent, flags and, for a folder, its item count (entries other than . and ..).
    Status catalogInfo(CatalogInfo* out) const;

    // The folder holding this item; -43 for the root folder.
    Status parent(FileRef* out) const;

    // The name as the user sees it: a world package (a folder whose name ends in ".vellisca")
    // is shown without its extension; every other name is shown whole.
    QString displayName() const;

    // The child-name rule: a name that can name a child of a folder (see child()).
    static bool isChildName(const QString& name);

    // True while the item at path() still has this ref's identity.
    bool stillExists() const;

    // Locked: a file or folder whose owner may not write to it. Clears or sets the owner's
    // write permission.
    Status setLocked(bool locked) const;

private:
    FileRef(const QByteArray& nativePath, quint64 device, quint64 inode);
    Status lookUpChild(const QString& name, FileRef* out) const;
    Status lookUpParent(FileRef* out) const;
    Status lookUpCatalogInfo(CatalogInfo* out) const;

    QByteArray m_path;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

struct CatalogInfo {
    QString name;           // at most 255 UTF-16 units
    FileRef parent;         // invalid for the root folder
    bool isDirectory = false;
    bool isLocked = false;  // a file or folder without the owner's write permission
    quint32 itemCount = 0;  // folders only
};

// 0 exactly when both refs name the same item (same device and inode). Otherwise non-zero:
// valid refs are ordered by (device, inode); an invalid ref is unequal to every ref, itself
// included.
int compareFileRefs(const FileRef& a, const FileRef& b);
