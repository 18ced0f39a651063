#pragma once

#include "platform/FileRef.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QtGlobal>

// A persistent reference to a file or folder, kept as a record of bytes that can be stored
// (preferences) and resolved again in a later run. A value: a copy is an independent alias of
// the same item, and a default-constructed one is "none".
//
// The record, all numbers little-endian:
//   0  4  magic "VLAR"
//   4  4  total size of the record in bytes
//   8  2  version (1)
//  10  2  reserved, 0
//  12  4  length of the path in bytes
//  16  8  device
//  24  8  inode
//  32  8  birth time, seconds (0 when the file system keeps none)
//  40  4  birth time, nanoseconds
//  44  4  reserved, 0
//  48     the absolute, clean path in UTF-8, without a terminating NUL
// Records come back from files the user can edit, so nothing in one is trusted until it has
// been checked.
class FileAlias final {
public:
    FileAlias();  // none

    // A new alias of an existing item.
    static Status make(const FileRef& ref, FileAlias* out);
    // An alias of the item at a path (FileRef::fromPath's rules); none when nothing is there.
    static FileAlias ofPath(const QString& path);

    // Wraps stored bytes as a record, unchecked.
    static FileAlias fromBytes(const QByteArray& bytes);

    bool isNull() const;
    QByteArray bytes() const;

    // The length the record states for itself; 0 when the bytes are too short to hold it.
    quint32 statedSize() const;

    // The item at the stored path when something exists there; else, for an item renamed in
    // its folder, the entry of the stored parent folder with the stored identity; else -43.
    // A record that is malformed, or whose stated size is not its real size, gives -50.
    // Resolving never asks the user anything.
    Status resolve(FileRef* out) const;

    // The device and inode of the item resolve() gives, with the same results, without making
    // the item's clean path where something is at the stored path: for comparing many aliases.
    Status resolveIdentity(quint64* device, quint64* inode) const;

    // What the record holds of the item as it was when the alias was made: its path (clean,
    // absolute, in the file system's bytes), device and inode, without looking at the disk.
    // -50 for a malformed record or none.
    Status recorded(QByteArray* nativePath, quint64* device, quint64* inode) const;

    bool operator==(const FileAlias& other) const;  // both none, or the same bytes

private:
    QByteArray m_bytes;
    bool m_null = true;
};
