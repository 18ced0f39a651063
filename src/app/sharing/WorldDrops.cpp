/*
 * Filters the drag and drop events of each watched window and passes the world paths among the
 * dropped items to the callback. A drag without such a path is left to the window, and
 * worldPaths() decides this in the same way on enter, move and drop.
 */
#include "app/sharing/WorldDrops.h"

#include "app/WorldPaths.h"
#include "world/WorldArchive.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <utility>

WorldDrops::WorldDrops(Open open) : m_open(std::move(open)) {}

void WorldDrops::watch(QWidget* window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QStringList WorldDrops::worldPaths(const QMimeData* data)
{
    QStringList paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!worldPackageForPath(path).isNull() || worldarchive::isArchivePath(path))
            paths.append(path);
    }
    return paths;
}

bool WorldDrops::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so the one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (worldPaths(drag->mimeData()).isEmpty())
            return false;
        // A copy, so that the source does not take the drop for a move and remove the original.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Taken out now, because the mime data cannot be relied on once the drop event is over.
        const QStringList paths = worldPaths(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // After the drop has ended: the file manager that dragged is not kept waiting by an
        // unpacking or a dialog.
        QTimer::singleShot(0, this, [this, paths] { m_open(paths); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
