#include "audio/OfflineFiller.h"

#include "audio/StreamSource.h"

OfflineFiller::OfflineFiller(int helpers)
{
    for (int i = 0; i < helpers; ++i)
        m_threads.emplace_back([this] { run(); });
}

OfflineFiller::~OfflineFiller()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void OfflineFiller::takeShare(std::unique_lock<std::mutex>& lock)
{
    // The batch stays valid while any of its streams is being filled: fillAll waits for them.
    while (m_batch != nullptr && m_next < m_batch->size()) {
        StreamSource* stream = (*m_batch)[m_next++];
        lock.unlock();
        stream->fill(stream->room());
        lock.lock();
        if (++m_done == m_batch->size())
            m_finished.notify_all();
    }
}

void OfflineFiller::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    unsigned seen = m_generation;
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
        if (m_stopping)
            return;
        seen = m_generation;
        takeShare(lock);
    }
}

void OfflineFiller::fillAll(const std::vector<StreamSource*>& streams)
{
    if (streams.empty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_batch = &streams;
    m_next = 0;
    m_done = 0;
    ++m_generation;
    m_wake.notify_all();
    takeShare(lock);
    m_finished.wait(lock, [&] { return m_done == streams.size(); });
    m_batch = nullptr;
}
