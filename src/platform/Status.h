#pragma once

#include <cstdint>

class QFileDevice;

// Every failure in Vellisca is a status code: 0 for success, a negative (or, for the full movie
// table, positive) code otherwise. Callers mostly test for zero; the codes below are the ones
// that some caller tells apart, plus the ones our file and sound layers give for common faults.
// Each has plain words in StatusWords.cpp.
using Status = std::int16_t;

namespace status {

inline constexpr Status kOK = 0;

// A file is not a property list (a world's data.plist that cannot be parsed).
inline constexpr Status kNotPropertyList = -1;

// File system.
inline constexpr Status kIOError = -36;            // an I/O failure without a better code
inline constexpr Status kDiskFull = -34;
inline constexpr Status kNotFound = -43;           // no such file, folder or child
inline constexpr Status kFileBusy = -47;           // a folder that is not empty, an item in use
inline constexpr Status kDuplicateName = -48;      // an item of that name exists already
inline constexpr Status kParamError = -50;         // a bad argument
inline constexpr Status kPermissionDenied = -54;
inline constexpr Status kWritePermission = -61;    // read-only volume or file
inline constexpr Status kOutOfMemory = -108;
inline constexpr Status kNotADirectory = -120;     // an item that should be a folder is not
inline constexpr Status kNotAFile = -1302;         // an item that should be a regular file is not
inline constexpr Status kFileTooLarge = -1309;     // a file larger than its reader accepts
inline constexpr Status kBadName = -37;            // a name that can name no item
inline constexpr Status kCancelled = -128;         // the user cancelled

// Sound.
inline constexpr Status kBadSoundFile = -2048;     // not a playable sound file
inline constexpr Status kSoundTimeout = -2049;     // a sound file took too long to open
inline constexpr Status kMovieTableFull = 32767;   // the world's movie table is full

// World archives.
inline constexpr Status kBadArchive = -2070;       // damaged, cut short, or no world in it
inline constexpr Status kUnsafeArchive = -2071;    // holds a path leading out, a link or a device
inline constexpr Status kArchiveTooLarge = -2072;  // unpacks to more than a world may hold

// The status for an errno value from a failed system call.
Status fromErrno(int err);

// The status for a Qt file operation that failed on `file`: its error, or an I/O error when it
// names none. Never kOK.
Status forFailedFile(const QFileDevice& file);

}  // namespace status
