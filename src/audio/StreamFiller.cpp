#include "audio/StreamFiller.h"

#include "audio/StreamSource.h"

#include <algorithm>
#include <chrono>

StreamFiller::StreamFiller(int threads, long long chunkFrames, int framesPerSecond)
    : m_chunkFrames(chunkFrames)
    , m_rate(std::max(1, framesPerSecond))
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
        if (stream->ended() || stream->abandoned() || stream->room() < m_chunkFrames)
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

void StreamFiller::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        std::shared_ptr<StreamSource> stream = pickLocked();
        if (stream == nullptr) {
            // The audio thread cannot wake us (that would be a system call on its side), but
            // it reads at a known pace: sleep until the first ring could have room for a chunk,
            // and with no stream at all until one is added.
            long long soonest = -1;
            for (const std::shared_ptr<StreamSource>& live : m_streams) {
                if (live->ended() || live->abandoned())
                    continue;
                const long long missing = std::max(0LL, m_chunkFrames - live->room());
                soonest = soonest < 0 ? missing : std::min(soonest, missing);
            }
            if (soonest < 0)
                m_wake.wait(lock);
            else
                m_wake.wait_for(lock, std::chrono::microseconds(std::max(1000LL, soonest * 1000000 / m_rate)));
            ++m_wakeups;
            continue;
        }
        lock.unlock();
        stream->fill(m_chunkFrames);
        stream->release();
        stream.reset();  // a removed stream may be freed here, on this thread, not the audio one
        lock.lock();
    }
}
