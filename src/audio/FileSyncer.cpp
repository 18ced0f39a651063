#include "audio/FileSyncer.h"

#include <cerrno>

#include <unistd.h>

FileSyncer::FileSyncer(int fd)
    : m_fd(fd)
{
}

FileSyncer::~FileSyncer()
{
    finish();
}

void FileSyncer::written(qint64 bytes)
{
    m_unsynced += bytes;
    if (m_unsynced < kSyncBytes)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_due || m_stopping)
        return;  // what is written meanwhile counts towards the next sync
    m_unsynced = 0;
    m_due = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_changed.notify_all();
}

void FileSyncer::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || m_due; });
        if (m_stopping)
            return;
        lock.unlock();
        const int synced = ::fdatasync(m_fd);
        const int why = errno;
        lock.lock();
        m_due = false;
        // Data the disk did not take is lost, and so is the file. A file system that cannot
        // sync, or a sync cut short by a signal, is no failure: the file is completed as it
        // would be without this.
        const bool unsupported = why == EINVAL || why == EROFS || why == ENOTSUP || why == EINTR;
        if (synced != 0 && !unsupported && m_error == status::kOK)
            m_error = why == ENOSPC || why == EDQUOT ? status::kDiskFull : status::kIOError;
        m_changed.notify_all();
    }
}

Status FileSyncer::finish()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_due; });
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}
