#include "audio/StreamFiller.h"

#include "audio/StreamSource.h"

#include <algorithm>
#include <chrono>

namespace {

bool isLive(const StreamSource& stream)
{
    return !stream.ended() && !stream.abandoned();
}

}  // namespace

StreamFiller::StreamFiller(int threads, int framesPerSecond, long long reserveFrames)
    : m_rate(std::max(1, framesPerSecond))
    , m_threadCount(threads)
    , m_reserveFrames(std::max(0LL, reserveFrames))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

StreamFiller::~StreamFiller()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void StreamFiller::add(std::shared_ptr<StreamSource> stream)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streams.push_back(std::move(stream));
    }
    m_wake.notify_one();
}

void StreamFiller::remove(const StreamSource* stream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_streams.begin(), m_streams.end(),
                                 [stream](const std::shared_ptr<StreamSource>& s) { return s.get() == stream; });
    if (it != m_streams.end())
        m_streams.erase(it);
}

long long StreamFiller::wakeups() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wakeups;
}

std::shared_ptr<StreamSource> StreamFiller::pickLocked()
{
    // The stream with the least buffered that has room for a chunk: a fresh stream, whose
    // voice will run out of decoded beginning soonest, comes first.
    std::shared_ptr<StreamSource> best;
    long long bestBuffered = 0;
    for (const std::shared_ptr<StreamSource>& stream : m_streams) {
        if (!isLive(*stream) || stream->room() < chunkOf(*stream))
            continue;
        const long long buffered = stream->buffered();
        if (best == nullptr || buffered < bestBuffered) {
            if (!stream->claim())
                continue;
            if (best != nullptr)
                best->release();
            best = stream;
            bestBuffered = buffered;
        }
    }
    return best;
}

long long StreamFiller::chunkOf(const StreamSource& stream) const
{
    // Never less than a quarter of the ring, so that a short one is not refilled a few frames
    // at a time.
    return std::max(stream.capacity() / 4, stream.capacity() - m_reserveFrames);
}

bool StreamFiller::otherLiveLocked(const StreamSource* stream) const
{
    return std::any_of(m_streams.begin(), m_streams.end(),
                       [stream](const std::shared_ptr<StreamSource>& s) { return s.get() != stream && isLive(*s); });
}

void StreamFiller::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        std::shared_ptr<StreamSource> stream = pickLocked();
        if (stream == nullptr) {
            // The audio thread cannot wake us (that would be a system call on its side), but
            // it reads at a known pace: sleep until the first ring could have room for its
            // chunk, and with no stream at all until one is added. The mixer takes frames a
            // device block at a time, so aim a third of the reserve late rather than wake early
            // and sleep again. A stream being filled is left to the thread filling it.
            qint64 soonest = -1;
            for (const std::shared_ptr<StreamSource>& live : m_streams) {
                if (!isLive(*live) || live->busy())
                    continue;
                const qint64 chunk = chunkOf(*live);
                const qint64 due = std::max<qint64>(0, chunk - live->room()) + m_reserveFrames / 3;
                soonest = soonest < 0 ? due : std::min(soonest, due);
            }
            const Clock::time_point deadline =
                Clock::now() + std::chrono::microseconds(std::max<qint64>(1000, soonest * 1000000 / m_rate));
            if (soonest < 0 || (m_timing && m_timingUntil <= deadline)) {
                // Nothing to time, or another thread wakes first: wait to be woken.
                m_wake.wait(lock);
            } else {
                m_timing = true;
                m_timingUntil = deadline;
                m_wake.wait_until(lock, deadline);
                if (m_timing && m_timingUntil == deadline)
                    m_timing = false;
            }
            ++m_wakeups;
            continue;
        }
        // While this thread decodes (a slow disk can hold it for long), another keeps time for
        // the other streams.
        if (!m_timing && m_threadCount > 1 && otherLiveLocked(stream.get()))
            m_wake.notify_one();
        lock.unlock();
        stream->fill(chunkOf(*stream));
        stream->release();
        stream.reset();  // a removed stream may be freed here, on this thread, not the audio one
        lock.lock();
    }
}
