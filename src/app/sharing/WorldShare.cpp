/*
 * Writes one archive on a worker thread and reports on it through signals. start() settles the
 * source package, copying the world first if needed, then launches the thread and the poll timer;
 * threadFinished() ends both and emits finished(). The two threads meet in m_progress, which holds
 * the byte counts that percent() polls and the flag that cancel() raises.
 */
#include "app/sharing/WorldShare.h"

#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

WorldShare::WorldShare(QObject* parent) : QObject(parent)
{
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        const int now = percent();
        if (now != m_lastPercent) {
            m_lastPercent = now;
            emit progressChanged(now);
        }
    });
}

WorldShare::~WorldShare()
{
    if (m_thread != nullptr) {
        m_progress->cancelled = true;
        m_thread->disconnect(this);
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    removeTemporaryCopy();
}

Status WorldShare::start(World& world, const QString& output)
{
    if (m_thread != nullptr)
        return status::kFileBusy;
    m_output = QFileInfo(output).absoluteFilePath();
    FileRef folder;
    if (const Status err = FileRef::fromPath(QFileInfo(m_output).absolutePath(), &folder); err != status::kOK)
        return err;

    FileRef package;
    const bool saved = !world.getModified() && !world.getPackageAlias().isNull() &&
                       world.getPackageAlias().resolve(&package) == status::kOK;
    if (!saved) {
        const QString parent = !m_tempParent.isEmpty() ? m_tempParent
                                                       : QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        FileRef parentRef;
        Status err = QDir().mkpath(parent) ? FileRef::fromPath(parent, &parentRef) : status::kIOError;
        if (err == status::kOK)
            err = world.saveTemporaryCopy(parentRef, &package);
        if (err != status::kOK)
            return err;
        // Set only for a copy made here: removeTemporaryCopy() deletes whatever this names, so the
        // user's own package must never be put in it.
        m_copyPath = package.path();
    }

    // A new one for each share, so that an earlier cancel does not stop this one. The worker holds
    // a bare pointer to it, which stays valid because start() refuses while a thread exists and
    // the destructor waits.
    m_progress = std::make_unique<worldarchive::Progress>();
    m_result = status::kOK;
    // No real percentage is -1, so the first tick emits even 0.
    m_lastPercent = -1;
    // The world's name names the folder inside; the package's own name may be a copy's.
    const QString name = !world.getName().isEmpty() ? world.getName() : world.copyDefaultSaveAsFilename(false);
    const QString fileName = QFileInfo(m_output).fileName();
    worldarchive::Progress* progress = m_progress.get();
    m_thread = QThread::create([this, package, name, folder, fileName, progress] {
        m_result = worldarchive::writeArchive(package, name, folder, fileName, progress);
    });
    connect(m_thread, &QThread::finished, this, &WorldShare::threadFinished);
    m_thread->start(QThread::LowPriority);
    m_poll.start();
    return status::kOK;
}

void WorldShare::cancel()
{
    if (m_progress)
        m_progress->cancelled = true;
}

int WorldShare::percent() const
{
    if (!m_progress)
        return 0;
    const qint64 total = m_progress->bytesTotal.load();
    // 30 of 120 bytes give 25; a total still at 0 gives 0 instead of a division by zero.
    return total <= 0 ? 0 : int(qBound(qint64(0), qint64(m_progress->bytesDone.load() * 100 / total), qint64(100)));
}

void WorldShare::threadFinished()
{
    m_poll.stop();
    m_thread->wait();
    delete m_thread;
    // Cleared before finished() goes out, so that a handler sees isRunning() false and can start
    // another share.
    m_thread = nullptr;
    removeTemporaryCopy();
    emit finished(m_result);
}

void WorldShare::removeTemporaryCopy()
{
    if (m_copyPath.isEmpty())
        return;
    FileRef copy;
    if (FileRef::fromPath(m_copyPath, &copy) == status::kOK) {
        fileio::removeContents(copy);
        fileio::remove(copy);
    }
    m_copyPath.clear();
}
