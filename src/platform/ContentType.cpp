#include "platform/ContentType.h"

#include "platform/FileIO.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>


namespace {

// As much of the head of a file as the MIME database's content rules look at.
constexpr qsizetype kHeadSize = 16384;

// Reads the head of a regular file. Opened without blocking and without following a link, so a
// FIFO or device named like a sound cannot stall the caller.
bool readHead(const FileRef& file, QByteArray* head)
{
    fileio::File opened;
    return fileio::openForReading(file, &opened) == status::kOK &&
           fileio::readHead(opened, kHeadSize, head) == status::kOK;
}

QMimeType typeOf(const QMimeDatabase& db, const FileRef& file)
{
    QByteArray head;
    if (!file.isValid() || !readHead(file, &head))
        return QMimeType();
    const QMimeType byContent = db.mimeTypeForData(head);
    if (byContent.isValid() && !byContent.isDefault())
        return byContent;
    return db.mimeTypeForFileNameAndData(file.name(), head);
}

bool conformsTo(const FileRef& file, QLatin1String topLevel)
{
    const QMimeDatabase db;
    const QMimeType type = typeOf(db, file);
    if (!type.isValid())
        return false;
    QStringList names = QStringList{type.name()} + type.aliases();
    for (const QString& ancestor : type.allAncestors())
        names += QStringList{ancestor} + db.mimeTypeForName(ancestor).aliases();
    for (const QString& name : names) {
        if (name.startsWith(topLevel))
            return true;
    }
    return false;
}

}  // namespace

bool conformsToAudio(const FileRef& file)
{
    return conformsTo(file, QLatin1String("audio/"));
}

bool conformsToImage(const FileRef& file)
{
    return conformsTo(file, QLatin1String("image/"));
}
