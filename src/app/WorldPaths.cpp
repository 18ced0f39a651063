/*
 * Recognises world packages and completes the names they are saved under, both through one
 * extension test that ignores letter case; the path checks also need the folder to exist.
 */
#include "app/WorldPaths.h"

#include "world/World.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
bool hasPackageExtension(const QString& name)
{
    const QString suffix = QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION);
    // Strictly longer, so a bare ".vellisca" with nothing before the dot is no package name.
    return name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}
}  // namespace

bool isWorldPackagePath(const QString& path)
{
    // Cleaning drops a trailing slash, which would leave fileName() empty.
    const QFileInfo info(QDir::cleanPath(path));
    return info.isDir() && hasPackageExtension(info.fileName());
}

QString worldPackageForPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(QDir::cleanPath(path));
    if (isWorldPackagePath(path))
        return info.absoluteFilePath();
    // The data file counts only directly inside a package; in an ordinary folder it gives null.
    if (info.isFile() && info.fileName() == QLatin1String(World::DATA_FILE_NAME)
        && isWorldPackagePath(info.absolutePath()))
        return info.absolutePath();
    return QString();
}

QString packageNameWithExtension(const QString& name)
{
    if (hasPackageExtension(name))
        return name;
    return name + QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION);
}

QString worldsFolderForArchives()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vellisca/worlds");
}
