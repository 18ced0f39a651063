/*
 * Finds an alias in a plain array by the device and inode it resolves to, so the path by which an
 * item is reached does not matter.
 */
#include "world/AliasList.h"

#include "platform/FileAlias.h"

int findAliasInList(const FileAlias& alias, const FileAlias* list, int count)
{
    // Identities only: a world's load checks each new sound against every one before it.
    quint64 device = 0, inode = 0;
    if (alias.isNull() || alias.resolveIdentity(&device, &inode) != status::kOK)
        return -1;
    for (int i = 0; i < count; ++i) {
        quint64 candidateDevice = 0, candidateInode = 0;
        if (list[i].isNull() || list[i].resolveIdentity(&candidateDevice, &candidateInode) != status::kOK)
            continue;
        // An inode number is unique only within its device, so both must match.
        if (candidateDevice == device && candidateInode == inode)
            return i;
    }
    return -1;
}

bool isFileAliasInList(const FileAlias& alias, const FileAlias* list, int count)
{
    return findAliasInList(alias, list, count) != -1;
}
