#include "world/AliasList.h"

#include "platform/FileAlias.h"
#include "platform/FileRef.h"

int findAliasInList(const FileAlias& alias, const FileAlias* list, int count)
{
    FileRef wanted;
    if (alias.isNull() || alias.resolve(&wanted) != status::kOK)
        return -1;
    for (int i = 0; i < count; ++i) {
        FileRef candidate;
        if (list[i].isNull() || list[i].resolve(&candidate) != status::kOK)
            continue;
        if (compareFileRefs(wanted, candidate) == 0)
            return i;
    }
    return -1;
}

bool isFileAliasInList(const FileAlias& alias, const FileAlias* list, int count)
{
    return findAliasInList(alias, list, count) != -1;
}
