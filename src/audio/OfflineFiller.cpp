/*
 * Refills stream rings on helper threads through a shared queue, which the calling thread also
 * helps to empty when it has to wait. One mutex guards the queue, the in-flight list, the idle
 * list and the flags, and is let go only while decoding or waiting. A stream is queued or in
 * flight at most once, so no two threads fill it together.
 */
#include "audio/OfflineFiller.h"

#include "audio/StreamSource.h"

#include <algorithm>

OfflineFiller::OfflineFiller(int helpers)
{
    // With no helpers, a fill stays queued until settle() runs it on the calling thread.
    for (int i = 0; i < helpers; ++i)
        m_helpers.push_back(std::make_unique<Helper>());
    for (const std::unique_ptr<Helper>& helper : m_helpers)
        m_threads.emplace_back([this, self = helper.get()] { run(self); });
}

OfflineFiller::~OfflineFiller()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Waiting fills are dropped, but one under way finishes, as run() tests the flag only
        // between fills.
        m_queue.clear();
        for (const std::unique_ptr<Helper>& helper : m_helpers)
            helper->wake.notify_one();
    }
    for (std::thread& thread : m_threads)
        thread.join();
}

bool OfflineFiller::inFlight(const StreamSource* stream) const
{
    return std::find(m_inFlight.begin(), m_inFlight.end(), stream) != m_inFlight.end();
}

bool OfflineFiller::takeQueued(const StreamSource* stream)
{
    const auto it = std::find(m_queue.begin(), m_queue.end(), stream);
    if (it == m_queue.end())
        return false;
    m_queue.erase(it);
    return true;
}

void OfflineFiller::waitWhileInFlight(std::unique_lock<std::mutex>& lock, const StreamSource* stream)
{
    m_settled.wait(lock, [&] { return !inFlight(stream); });
}

void OfflineFiller::run(Helper* self)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_idle.push_back(self);
            // The flag keeps a spurious wake-up from listing this helper as idle twice.
            self->wake.wait(lock, [&] { return m_stopping || self->woken; });
            self->woken = false;
            continue;
        }
        StreamSource* stream = m_queue.front();
        m_queue.pop_front();
        fillOutsideLock(lock, stream);
    }
}

void OfflineFiller::fillOutsideLock(std::unique_lock<std::mutex>& lock, StreamSource* stream)
{
    // Listed before the lock is let go, so that settle() and forget() cannot miss a fill that has
    // left the queue.
    m_inFlight.push_back(stream);
    lock.unlock();
    stream->fill(stream->room());
    lock.lock();
    m_inFlight.erase(std::find(m_inFlight.begin(), m_inFlight.end(), stream));
    m_settled.notify_all();
}

void OfflineFiller::fillAhead(StreamSource* stream)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (inFlight(stream) || std::find(m_queue.begin(), m_queue.end(), stream) != m_queue.end())
            return;
        m_queue.push_back(stream);
        if (m_idle.empty())
            return;  // every helper is busy, and the first to finish takes it
        Helper* helper = m_idle.back();
        // Taken off the list here, so the next request wakes a different helper.
        m_idle.pop_back();
        helper->woken = true;
        helper->wake.notify_one();
    }
}

void OfflineFiller::settle(StreamSource* stream)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // While a helper fills this one, this thread takes the next waiting fill rather than idle.
        StreamSource* next = takeQueued(stream) ? stream : nullptr;
        // With A in flight and B queued, settling A fills B here, then looks at A again.
        if (next == nullptr && inFlight(stream) && !m_queue.empty()) {
            next = m_queue.front();
            m_queue.pop_front();
        }
        if (next == nullptr) {
            waitWhileInFlight(lock, stream);
            return;
        }
        fillOutsideLock(lock, next);
        if (next == stream)
            return;
    }
}

void OfflineFiller::forget(StreamSource* stream)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Dropped before the wait, which releases the lock and would let a helper take it.
    takeQueued(stream);
    waitWhileInFlight(lock, stream);
}
