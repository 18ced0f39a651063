#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class StreamSource;

// Offline rendering's decoders: fills the rings of several streams at once on helper threads
// and returns only when all are full, so that the mixer, which runs after, finds the same
// frames however the work was shared out. (Each stream is one decoder's sequence of frames;
// which thread runs it does not change them.)
class OfflineFiller final {
public:
    explicit OfflineFiller(int helpers);
    ~OfflineFiller();  // stops and joins the helpers
    OfflineFiller(const OfflineFiller&) = delete;
    OfflineFiller& operator=(const OfflineFiller&) = delete;

    // Fills every stream in `streams` (each once) to its ring's capacity; the calling thread
    // takes its share. Returns when all are done.
    void fillAll(const std::vector<StreamSource*>& streams);

private:
    void run();
    void takeShare(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const std::vector<StreamSource*>* m_batch = nullptr;
    std::size_t m_next = 0;
    std::size_t m_done = 0;
    unsigned m_generation = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
