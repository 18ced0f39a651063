#pragma once

#include "platform/Status.h"

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

// Syncs a file that is being written to the disk on a thread of its own, every kSyncBytes, so
// that the disk takes the data while the writer goes on and the sync that completes the file
// has only the last of it to wait for. Ten minutes of the demo world (230 MB) synced only at the
// end kept the render waiting 0.2–0.3 s, a fifth of its time. The file stays open as long as
// this does.
class FileSyncer final {
public:
    static constexpr qint64 kSyncBytes = qint64(16) << 20;

    explicit FileSyncer(int fd);
    ~FileSyncer();  // after the sync under way
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;

    // From one writing thread: `bytes` more are written.
    void written(qint64 bytes);
    // Waits for the sync under way and ends the syncing; the first failure, or kOK.
    Status finish();

private:
    void run();

    const int m_fd;
    qint64 m_unsynced = 0;  // the writing thread's
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_due = false;  // a sync asked for or under way
    bool m_stopping = false;
    Status m_error = status::kOK;
    std::thread m_thread;  // started with the first sync
};
