#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class StreamSource;

// Offline rendering's decoders: helper threads refill the rings of the streams while the
// rendering thread mixes. The rendering thread asks for a refill ahead of need, and settles a
// stream before a block that needs more than its ring holds, so that the mixer always finds
// every frame it reads and the result never depends on timing. (Each stream is one decoder's
// sequence of frames; which thread runs it, and in what pieces, does not change them.)
class OfflineFiller final {
public:
    explicit OfflineFiller(int helpers);
    ~OfflineFiller();  // stops and joins the helpers, after the fills under way
    OfflineFiller(const OfflineFiller&) = delete;
    OfflineFiller& operator=(const OfflineFiller&) = delete;

    // Has a helper fill `stream` to its ring's capacity, unless it is waiting or being filled.
    void fillAhead(StreamSource* stream);
    // Returns once no helper fills `stream`; a fill still waiting runs on this thread first.
    void settle(StreamSource* stream);
    // Returns once no helper fills `stream` nor will: a waiting fill is dropped. Before the
    // stream is freed.
    void forget(StreamSource* stream);

private:
    struct Helper {
        std::condition_variable wake;  // work or stop
        bool woken = false;
    };

    void run(Helper* self);
    bool inFlight(const StreamSource* stream) const;
    bool takeQueued(const StreamSource* stream);
    void waitWhileInFlight(std::unique_lock<std::mutex>& lock, const StreamSource* stream);
    // Fills `stream` with the lock let go meanwhile, marked in flight.
    void fillOutsideLock(std::unique_lock<std::mutex>& lock, StreamSource* stream);

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Helper>> m_helpers;
    std::vector<Helper*> m_idle;  // the helper that went idle last at the back
    std::condition_variable m_settled;  // a fill has ended
    std::deque<StreamSource*> m_queue;
    std::vector<StreamSource*> m_inFlight;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
