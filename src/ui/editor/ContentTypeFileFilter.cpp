/*
 * Decides row by row what a file dialog lists: filterAcceptsRow() takes the path from the file
 * system model and acceptsPath() judges it, examining a file's content once and keeping the
 * answer.
 */
#include "ui/editor/ContentTypeFileFilter.h"

#include "platform/ContentType.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>

ContentTypeFileFilter::ContentTypeFileFilter(Kind kind, QObject* parent) : QSortFilterProxyModel(parent), m_kind(kind)
{
}

bool ContentTypeFileFilter::acceptsPath(const QString& path, bool isDirectory) const
{
    const bool isPackage = isDirectory && path.endsWith(QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION));
    if (isDirectory && !isPackage)
        return true;
    if (isPackage)
        return false;
    const QFileInfo info(path);
    // The modification time in the key makes a changed file be examined again; its old answer
    // stays in the table under the old key.
    const QString key = path + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch());
    const auto cached = m_conforms.constFind(key);
    if (cached != m_conforms.constEnd())
        return *cached;
    FileRef file;
    // A path that gives no FileRef counts as not conforming, and this answer is kept too.
    bool conforms = false;
    if (FileRef::fromPath(path, &file) == status::kOK)
        conforms = m_kind == Kind::Sounds ? conformsToAudio(file) : conformsToImage(file);
    m_conforms.insert(key, conforms);
    return conforms;
}

bool ContentTypeFileFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return true;
    const QModelIndex index = files->index(sourceRow, 0, sourceParent);
    return acceptsPath(files->filePath(index), files->isDir(index));
}
