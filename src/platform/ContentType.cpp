#include "platform/ContentType.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As much of the head of a file as the MIME database's content rules look at.
constexpr qsizetype kHeadSize = 16384;

// Reads the head of a regular file. Opened without blocking and without following a link, so a
// FIFO or device named like a sound cannot stall the caller.
bool readHead(const FileRef& file, QByteArray* head)
{
    const int fd = ::open(file.nativePath().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || quint64(st.st_dev) != file.device() ||
        quint64(st.st_ino) != file.inode()) {
        ::close(fd);
        return false;
    }
    QByteArray data(kHeadSize, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < kHeadSize) {
        const ssize_t n = ::read(fd, data.data() + filled, size_t(kHeadSize - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    data.truncate(filled);
    *head = data;
    return true;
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
