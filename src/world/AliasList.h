#pragma once

class FileAlias;

// The row of the first alias in list[0..count) that refers to the same item as alias, or -1.
// An alias that does not resolve matches nothing; entries that do not resolve are passed over.
int findAliasInList(const FileAlias& alias, const FileAlias* list, int count);
bool isFileAliasInList(const FileAlias& alias, const FileAlias* list, int count);
