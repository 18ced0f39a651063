#pragma once

#include "audio/Nonblocking.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

// A ring of stereo float frames between one producer (a decoder) and one consumer (the mixer),
// without locks. The indexes count frames since the ring was made and never wrap back, so
// "frames read so far" is also a position in the stream the ring carries.
class FrameRing final {
public:
    explicit FrameRing(qint64 capacityFrames);  // rounded up to a power of two
    FrameRing(const FrameRing&) = delete;
    FrameRing& operator=(const FrameRing&) = delete;

    qint64 capacity() const { return m_mask + 1; }

    // Producer: up to two spans of free frames (the second after the wrap, possibly empty),
    // then commitWrite with how many of them were filled.
    qint64 writable() const;
    void writeSpans(float** first, qint64* firstFrames, float** second, qint64* secondFrames);
    void commitWrite(qint64 frames);

    // Consumer.
    VELLISCA_NONBLOCKING qint64 readable() const;
    VELLISCA_NONBLOCKING qint64 readCount() const { return m_read.load(std::memory_order_relaxed); }
    // Up to `frames` readable frames as one or two spans; does not consume them.
    VELLISCA_NONBLOCKING void readSpans(qint64 frames, const float** first, qint64* firstFrames,
                                        const float** second, qint64* secondFrames) const;
    VELLISCA_NONBLOCKING void commitRead(qint64 frames);

    // Either side: frames written so far (a snapshot).
    qint64 writeCount() const { return m_write.load(std::memory_order_acquire); }

private:
    std::unique_ptr<float[]> m_frames;  // interleaved stereo
    qint64 m_mask = 0;
    alignas(64) std::atomic<qint64> m_read{0};
    alignas(64) std::atomic<qint64> m_write{0};
};

// What a streamed voice reads besides the sound's decoded beginning: the ring, and where the
// stream ends once its decoder has stopped. Frame k of the ring is frame `startFrame` + k of the
// sound (at the engine's rate). Shared between the decoder that fills it and the mixer.
struct StreamFeed {
    explicit StreamFeed(qint64 capacityFrames, qint64 start) : ring(capacityFrames), startFrame(start) {}

    FrameRing ring;
    const qint64 startFrame;
    // Set by the producer once no more frames will come: endFrame first, then ended (release),
    // so a consumer that sees ended also sees the end.
    std::atomic<qint64> endFrame{0};
    std::atomic<bool> ended{false};
};
