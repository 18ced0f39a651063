#pragma once

#include "audio/FrameRing.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <vector>

class SoundDecoder;
struct SoundData;

// The rest of one play of a long sound, after its decoded beginning: a decoder of its own that
// fills a ring the mixer reads. Made by the controlling thread when the movie starts; filled by
// one decoder thread at a time (or, offline, by the rendering thread); freed by the controlling
// thread once the mixer has let go of it. A file that is gone, replaced or unreadable by then
// ends the stream where its data ends, and the movie ends there as done.
class StreamSource final {
public:
    // Every frame a whole play of a sound's stream writes to its ring, in order.
    using Frames = std::vector<float>;

    // With `replay`, the frames an earlier stream of the same sound recorded: they are copied
    // instead of decoded, once the file is found as it was. With `record`, the frames decoded
    // are kept as well, for takeRecording().
    StreamSource(std::shared_ptr<const SoundData> data, qint64 ringFrames,
                 std::shared_ptr<const Frames> replay = nullptr, bool record = false);
    ~StreamSource();
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;

    StreamFeed* feed() { return &m_feed; }

    // Filling thread. claim() gives one thread the right to fill until release().
    bool claim();
    void release();
    // Decodes up to `maxFrames` frames into the ring (fewer when it is full or the sound ends);
    // returns how many. The first fill opens the file and steps over the decoded beginning.
    qint64 fill(qint64 maxFrames);

    bool ended() const { return m_feed.ended.load(std::memory_order_acquire); }
    qint64 buffered() const { return m_feed.ring.readable(); }
    qint64 room() const { return m_feed.ring.writable(); }
    qint64 capacity() const { return m_feed.ring.capacity(); }
    bool busy() const { return m_busy.load(std::memory_order_acquire); }  // claimed by a filling thread
    const std::shared_ptr<const SoundData>& data() const { return m_data; }

    bool records() const { return m_recording != nullptr; }  // made to record, not yet taken
    // Once no thread fills it any more: what it recorded, if it decoded its sound to the end
    // without a failure; else null.
    std::shared_ptr<const Frames> takeRecording();

    // Controlling thread: no more filling; the mixer may still read what is there.
    void abandon() { m_abandoned.store(true, std::memory_order_release); }
    bool abandoned() const { return m_abandoned.load(std::memory_order_acquire); }

private:
    bool open();
    bool writeRingAfter();
    void finish();
    void finishWhole();  // the whole sound is written
    qint64 fillFromReplay(qint64 maxFrames);
    void recordWritten(const float* frames, qint64 count);

    std::shared_ptr<const SoundData> m_data;
    StreamFeed m_feed;
    std::unique_ptr<SoundDecoder> m_decoder;
    std::shared_ptr<const Frames> m_replay;
    qint64 m_replayed = 0;  // frames of it copied so far
    std::unique_ptr<Frames> m_recording;
    bool m_whole = false;
    bool m_opened = false;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_abandoned{false};
};
