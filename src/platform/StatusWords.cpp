/*
 * Finds a status code in a constant table of English texts and passes the matching text to
 * localizedString as the lookup key. plainWords does the search, and describe puts its result into
 * a second translated pattern that adds the number.
 */
#include "platform/StatusWords.h"

#include "platform/LocalizedStrings.h"

namespace status {

namespace {

// Must stay equal to the context given in the QT_TRANSLATE_NOOP marks below, or the marked texts
// and the lookups would belong to different tables.
constexpr char kTable[] = "Status";

struct Words {
    Status status;
    // Still English: QT_TRANSLATE_NOOP only marks the literal, and the translation happens at each
    // lookup.
    const char* text;
};

// One entry for every code Status.h names.
constexpr Words kWords[] = {
    {kOK, QT_TRANSLATE_NOOP("Status", "no error")},
    {kNotPropertyList, QT_TRANSLATE_NOOP("Status", "damaged property list")},
    {kIOError, QT_TRANSLATE_NOOP("Status", "input/output error")},
    {kDiskFull, QT_TRANSLATE_NOOP("Status", "disk full")},
    {kNotFound, QT_TRANSLATE_NOOP("Status", "not found")},
    {kBadName, QT_TRANSLATE_NOOP("Status", "not a valid name")},
    {kFileBusy, QT_TRANSLATE_NOOP("Status", "in use or not empty")},
    {kDuplicateName, QT_TRANSLATE_NOOP("Status", "name already in use")},
    {kParamError, QT_TRANSLATE_NOOP("Status", "invalid argument")},
    {kPermissionDenied, QT_TRANSLATE_NOOP("Status", "permission denied")},
    {kWritePermission, QT_TRANSLATE_NOOP("Status", "read-only")},
    {kOutOfMemory, QT_TRANSLATE_NOOP("Status", "out of memory")},
    {kNotADirectory, QT_TRANSLATE_NOOP("Status", "not a folder")},
    {kNotAFile, QT_TRANSLATE_NOOP("Status", "not a regular file")},
    {kFileTooLarge, QT_TRANSLATE_NOOP("Status", "file too large")},
    {kBadSoundFile, QT_TRANSLATE_NOOP("Status", "not a sound")},
    {kSoundTimeout, QT_TRANSLATE_NOOP("Status", "sound took too long to open")},
    {kMovieTableFull, QT_TRANSLATE_NOOP("Status", "too many sounds playing")},
    {kCancelled, QT_TRANSLATE_NOOP("Status", "cancelled")},
    {kBadArchive, QT_TRANSLATE_NOOP("Status", "damaged world archive")},
    {kUnsafeArchive, QT_TRANSLATE_NOOP("Status", "world archive with unsafe items")},
    {kArchiveTooLarge, QT_TRANSLATE_NOOP("Status", "world archive too large")},
};

constexpr char kUnexpected[] = QT_TRANSLATE_NOOP("Status", "unexpected error");
constexpr char kWithNumber[] = QT_TRANSLATE_NOOP("Status", "%1 (status %2)");

}  // namespace

QString plainWords(Status s)
{
    for (const Words& w : kWords) {
        if (w.status == s)
            return localizedString(kTable, w.text);
    }
    return localizedString(kTable, kUnexpected);
}

QString describe(Status s)
{
    // The words go in before the number: for -43 the English pattern becomes "not found (status
    // %2)", then "not found (status -43)".
    return localizedString(kTable, kWithNumber).arg(plainWords(s)).arg(s);
}

}  // namespace status
