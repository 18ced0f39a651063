/*
 * Hands frames from one thread to another through two growing counters: the producer fills the
 * spans it is given and publishes them with commitWrite, the consumer reads its spans and frees
 * them with commitRead. Each side loads its own counter relaxed and the other's with acquire,
 * paired with the release store in the commits, so samples are in place before they are counted.
 */
#include "audio/FrameRing.h"

#include <algorithm>

FrameRing::FrameRing(qint64 capacityFrames)
{
    qint64 size = 16;
    while (size < capacityFrames)
        size *= 2;
    // Not cleared: only frames that were written are ever read, and leaving the pages
    // untouched here lets the decoder thread, not the controlling one, take their first faults.
    m_frames.reset(new float[size_t(size) * 2]);
    // A power of two less one turns a count into its slot: with 16 frames, count 35 is slot 3.
    m_mask = size - 1;
}

qint64 FrameRing::writable() const
{
    return capacity() - (m_write.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
}

void FrameRing::writeSpans(float** first, qint64* firstFrames, float** second, qint64* secondFrames)
{
    const qint64 write = m_write.load(std::memory_order_relaxed);
    const qint64 free = writable();
    const qint64 at = write & m_mask;
    // From slot 12 of 16, ten free frames split into 4 and 6.
    const qint64 untilWrap = capacity() - at;
    *first = m_frames.get() + at * 2;
    *firstFrames = std::min(free, untilWrap);
    *second = m_frames.get();
    *secondFrames = free - *firstFrames;
}

void FrameRing::commitWrite(qint64 frames)
{
    m_write.store(m_write.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

qint64 FrameRing::readable() const
{
    return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
}

void FrameRing::readSpans(qint64 frames, const float** first, qint64* firstFrames, const float** second,
                          qint64* secondFrames) const
{
    const qint64 read = m_read.load(std::memory_order_relaxed);
    const qint64 count = std::min(frames, readable());
    const qint64 at = read & m_mask;
    const qint64 untilWrap = capacity() - at;
    *first = m_frames.get() + at * 2;
    *firstFrames = std::min(count, untilWrap);
    *second = m_frames.get();
    *secondFrames = count - *firstFrames;
}

void FrameRing::commitRead(qint64 frames)
{
    m_read.store(m_read.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}
