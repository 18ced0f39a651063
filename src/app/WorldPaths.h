#pragma once

#include <QString>

// A world package is a folder whose name has the extension "vellisca", in any letter case.
bool isWorldPackagePath(const QString& path);

// The world package a chosen path stands for: the package itself, or the package holding a
// chosen data.plist (file managers cannot open a folder with an application, so a world is
// opened from one through its data.plist). A null string when the path names neither.
QString worldPackageForPath(const QString& path);

// $XDG_DATA_HOME/vellisca/worlds: where opened world archives unpack.
QString worldsFolderForArchives();

// The package name to save under: `name` with the package extension, added when it lacks it.
QString packageNameWithExtension(const QString& name);
