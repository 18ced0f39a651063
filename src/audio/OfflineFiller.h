#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class StreamSource;

// Offline rendering's decoders: helper threads decode the streams ahead, a piece at a time,
// while the rendering thread mixes. Before each block the rendering thread waits until every
// stream holds all the frames the block may read, or has ended, so that the mixer always finds
// every frame it reads and the result never depends on timing. (Each stream is one decoder's
// sequence of frames; which thread runs it, and in what pieces, does not change them.)
class OfflineFiller final {
public:
    // Frames a helper decodes before it hands them over and looks whether the mixer waits.
    static constexpr qint64 kPieceFrames = 4096;
    // How far beyond what a block needs the rendering thread waits for, once it has to wait.
    static constexpr qint64 kWaitAheadFrames = 8 * kPieceFrames;

    explicit OfflineFiller(int helpers);
    ~OfflineFiller();  // stops and joins the helpers, after the fills under way
    OfflineFiller(const OfflineFiller&) = delete;
    OfflineFiller& operator=(const OfflineFiller&) = delete;

    // Has a helper decode `stream` on while its ring has room for a piece, unless it is waiting
    // or being filled.
    void fillAhead(StreamSource* stream);
    // Returns once `stream` holds `frames` frames or has ended. What no helper is decoding,
    // this thread decodes.
    void waitFor(StreamSource* stream, qint64 frames);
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
    void queueLocked(StreamSource* stream);
    // Decodes `stream` a piece at a time with the lock let go meanwhile, marked in flight,
    // while its ring has room for a piece, and until it holds `until` frames (all it can
    // take when negative).
    void fillOutsideLock(std::unique_lock<std::mutex>& lock, StreamSource* stream, qint64 until);

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Helper>> m_helpers;
    std::vector<Helper*> m_idle;  // the helper that went idle last at the back
    std::condition_variable m_settled;  // a piece or a fill has ended
    StreamSource* m_waitingFor = nullptr;  // the stream the rendering thread waits for
    qint64 m_waitingFrames = 0;            // until it holds this many
    std::deque<StreamSource*> m_queue;
    std::vector<StreamSource*> m_inFlight;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
