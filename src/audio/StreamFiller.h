#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class StreamSource;

// The decoder threads of real-time playback: they keep every live stream's ring filled, the
// emptiest first. A ring is topped up once all but `reserveFrames` of it is free, in one run,
// so that a long ring is decoded in long runs, seldom. They never touch the mixer. Without
// streams they sleep until one is added; with streams, one of them keeps time and sleeps until
// the first ring falls due at the rate the mixer plays them, while the others wait to be woken:
// each wake-up costs, and a processor just woken decodes slowly for its first milliseconds.
class StreamFiller final {
public:
    StreamFiller(int threads, int framesPerSecond, long long reserveFrames);
    ~StreamFiller();  // stops and joins the threads
    StreamFiller(const StreamFiller&) = delete;
    StreamFiller& operator=(const StreamFiller&) = delete;

    // Controlling thread.
    void add(std::shared_ptr<StreamSource> stream);
    void remove(const StreamSource* stream);
    // How often the threads have woken up so far (for tests).
    long long wakeups() const;

private:
    void run();
    std::shared_ptr<StreamSource> pickLocked();
    bool otherLiveLocked(const StreamSource* stream) const;
    long long chunkOf(const StreamSource& stream) const;

    const int m_rate;
    const int m_threadCount;
    const long long m_reserveFrames;
    mutable std::mutex m_mutex;
    long long m_wakeups = 0;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<StreamSource>> m_streams;
    bool m_stopping = false;
    bool m_timing = false;  // a thread sleeps until m_timingUntil, when the next fill falls due
    std::chrono::steady_clock::time_point m_timingUntil;
    std::vector<std::thread> m_threads;
};
