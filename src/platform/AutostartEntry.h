#pragma once

#include "platform/Status.h"

#include <QString>

// The desktop's autostart entry that starts the application at login: a desktop entry in
// $XDG_CONFIG_HOME/autostart, named as the application's launcher is, so that the desktop's own
// settings show it under the application's name and icon.
namespace autostart {

inline constexpr char ENTRY_FILE_NAME[] = "vellisca.desktop";

// The entry's place for this user.
QString entryPath();

// The entry's text, starting `program` (an absolute path) with no arguments: the launch plays the
// last world as the preferences say. Empty for a path that an Exec line cannot carry (relative,
// or holding a control character).
QString entryText(const QString& program);
// Writes the entry safely (a complete file or the old one), making the folder when needed.
// kParamError for a program path that entryText refuses.
Status writeEntry(const QString& path, const QString& program);
// Removes it; kOK when there was none.
Status removeEntry(const QString& path);
bool entryExists(const QString& path);

}  // namespace autostart
