/*
 * Runs one unpackArchive() call on a worker thread and reports back on the thread that owns this
 * object; the worker's results are read only after wait().
 */
#include "app/sharing/ArchiveUnpacking.h"

#include "world/WorldArchive.h"

#include <QThread>

#include <utility>

ArchiveUnpacking::~ArchiveUnpacking()
{
    if (m_thread == nullptr)
        return;
    m_cancelled = true;
    m_thread->disconnect(this);
    m_thread->wait();
    delete m_thread;
}

Status ArchiveUnpacking::start(const FileRef& archive, const FileRef& worldsFolder, Done done)
{
    if (m_thread != nullptr)
        return status::kFileBusy;
    m_cancelled = false;
    m_package = FileRef();
    m_thread = QThread::create([this, archive, worldsFolder] {
        m_result = worldarchive::unpackArchive(archive, worldsFolder, &m_package, worldarchive::Limits(), &m_cancelled);
    });
    connect(m_thread, &QThread::finished, this, [this, done = std::move(done)] {
        // finished() is emitted before the thread has quite ended, and deleting a running QThread
        // aborts the program. The pointer is null before `done` runs, so isRunning() is false
        // there.
        m_thread->wait();
        delete std::exchange(m_thread, nullptr);
        done(m_result, m_package);
    });
    m_thread->start(QThread::LowPriority);
    return status::kOK;
}
