#include "audio/OfflineFiller.h"

#include "audio/StreamSource.h"

#include <algorithm>

namespace {

bool holds(const StreamSource* stream, qint64 frames)
{
    return stream->ended() || stream->abandoned() || stream->buffered() >= frames;
}

}  // namespace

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

void OfflineFiller::run(Helper* self)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_idle.push_back(self);
            self->wake.wait(lock, [&] { return m_stopping || self->woken; });
            self->woken = false;
            continue;
        }
        StreamSource* stream = m_queue.front();
        m_queue.pop_front();
        fillOutsideLock(lock, stream, -1);
    }
}

void OfflineFiller::fillOutsideLock(std::unique_lock<std::mutex>& lock, StreamSource* stream, qint64 until)
{
    m_inFlight.push_back(stream);
    for (;;) {
        lock.unlock();
        const qint64 got = stream->room() >= kPieceFrames && !(until >= 0 && holds(stream, until))
                               ? stream->fill(kPieceFrames)
                               : 0;
        lock.lock();
        if (m_waitingFor == stream && holds(stream, m_waitingFrames))
            m_settled.notify_all();
        if (got == 0 || m_stopping)
            break;
    }
    m_inFlight.erase(std::find(m_inFlight.begin(), m_inFlight.end(), stream));
    m_settled.notify_all();
}

void OfflineFiller::queueLocked(StreamSource* stream)
{
    m_queue.push_back(stream);
    if (m_idle.empty())
        return;  // every helper is busy, and the first to finish takes it
    Helper* helper = m_idle.back();
    m_idle.pop_back();
    helper->woken = true;
    helper->wake.notify_one();
}

void OfflineFiller::fillAhead(StreamSource* stream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (inFlight(stream) || std::find(m_queue.begin(), m_queue.end(), stream) != m_queue.end())
        return;
    queueLocked(stream);
}

void OfflineFiller::waitFor(StreamSource* stream, qint64 frames)
{
    if (holds(stream, frames))
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waitingFor = stream;
    // Once it has to wait, for several pieces more than the block needs: then the helper
    // decodes on while this thread mixes them, and each wait costs a wake-up.
    m_waitingFrames = std::max(frames, std::min(frames + kWaitAheadFrames, stream->capacity() / 2));
    while (!holds(stream, frames)) {
        if (inFlight(stream)) {
            m_settled.wait(lock);  // woken once it holds m_waitingFrames, or its fill ends
            continue;
        }
        // Queued behind other streams, or not asked for: decoded here, as far as this block
        // needs, and left to the helpers from there.
        const bool wasQueued = takeQueued(stream);
        fillOutsideLock(lock, stream, frames);
        if (wasQueued)
            queueLocked(stream);
        if (!holds(stream, frames))
            break;  // more than its ring can hold at once: the mixer takes what there is
    }
    m_waitingFor = nullptr;
}

void OfflineFiller::forget(StreamSource* stream)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    takeQueued(stream);
    m_settled.wait(lock, [&] { return !inFlight(stream); });
}
