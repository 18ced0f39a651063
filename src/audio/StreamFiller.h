#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class StreamSource;

// The decoder threads of real-time playback: they keep every live stream's ring filled, the
// emptiest first, decoding a bounded chunk at a time. They never touch the mixer. Without
// streams they sleep until one is added; with streams, until the first could have room for a
// chunk at the rate the mixer plays them.
class StreamFiller final {
public:
    StreamFiller(int threads, long long chunkFrames, int framesPerSecond);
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

    const long long m_chunkFrames;
    const int m_rate;
    mutable std::mutex m_mutex;
    long long m_wakeups = 0;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<StreamSource>> m_streams;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
