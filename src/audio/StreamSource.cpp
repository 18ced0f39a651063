/*
 * Feeds the rest of a long sound into the ring the mixer reads, by decoding it or by copying an
 * earlier recording. A thread that has claimed the stream calls fill(), whose first call opens the
 * file. Decoded frames go to the ring and, when recording, in the same order to a second buffer.
 * finish() publishes the end in every case; finishWhole() also marks the recording complete,
 * without which takeRecording() yields nothing.
 */
#include "audio/StreamSource.h"

#include "audio/AudioLog.h"
#include "audio/SoundData.h"
#include "audio/SoundDecoder.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {
// The most frames one round of fill() commits: a fill of 10000 with ample room goes out as 4096,
// 4096 and 1808.
constexpr qint64 kPieceFrames = 4096;
}  // namespace

// m_feed is built from m_data because the parameter has been moved from by then, so m_data must
// stay declared before m_feed.
StreamSource::StreamSource(std::shared_ptr<const SoundData> data, qint64 ringFrames,
                           std::shared_ptr<const Frames> replay, bool record)
    : m_data(std::move(data))
    , m_feed(ringFrames, m_data->source.decodedFrames)
    , m_replay(std::move(replay))
{
    if (record && m_replay == nullptr) {
        m_recording = std::make_unique<Frames>();
        const qint64 frames = m_data->source.length - m_feed.startFrame +
                              SoundDecoder::ringFrames(m_data->sourceRate, m_data->engineRate);
        // Two floats a frame, reserved up front so that appending need not reallocate during a
        // fill.
        m_recording->reserve(size_t(std::max<qint64>(0, frames)) * 2);
    }
}

StreamSource::~StreamSource() = default;

bool StreamSource::claim()
{
    bool expected = false;
    // Fails at once instead of waiting when another thread holds the claim. The acquire pairs with
    // the store in release(), so the new holder sees the decoder and counters as the last one left
    // them.
    return m_busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

void StreamSource::release()
{
    m_busy.store(false, std::memory_order_release);
}

void StreamSource::finish()
{
    m_decoder.reset();
    // Stored before the flag: a reader that sees ended set, with acquire, also sees this endFrame.
    // With startFrame 20000 and 5000 frames written it is 25000.
    m_feed.endFrame.store(m_feed.startFrame + m_feed.ring.writeCount(), std::memory_order_relaxed);
    m_feed.ended.store(true, std::memory_order_release);
}

void StreamSource::finishWhole()
{
    m_whole = true;
    finish();
}

std::shared_ptr<const StreamSource::Frames> StreamSource::takeRecording()
{
    if (!m_whole || m_recording == nullptr)
        return nullptr;
    // Moves the recording out, so records() is false from here on and a second call returns null.
    return std::shared_ptr<const Frames>(std::move(m_recording));
}

void StreamSource::recordWritten(const float* frames, qint64 count)
{
    if (m_recording != nullptr && count > 0)
        m_recording->insert(m_recording->end(), frames, frames + count * 2);
}

bool StreamSource::open()
{
    // Set before anything can fail, so a failed open is not tried again.
    m_opened = true;
    // Only the file the sound was loaded from: a file replaced meanwhile would not fit what
    // was decoded of it.
    FileIdentity now;
    if (identifyFile(m_data->nativePath, &now) != status::kOK || !(now == m_data->identity)) {
        qCDebug(lcAudio) << "stream: file changed or gone" << m_data->nativePath;
        return false;
    }
    if (m_replay != nullptr) {
        // Still readable, as a decoder would need it to be.
        QFile file(QFile::decodeName(m_data->nativePath));
        return file.open(QIODevice::ReadOnly);
    }
    if (SoundDecoder::open(m_data->nativePath, m_data->engineRate, &m_decoder) != status::kOK)
        return false;
    m_decoder->setOutputLength(m_data->source.length);
    m_decoder->setLeadingSkip(m_data->leadingSkip);
    m_decoder->setDeadline(soundlimits::kOpenDeadlineSeconds);
    // The same decoding as the one that made the beginning, so the frames join seamlessly.
    return m_decoder->skip(m_feed.startFrame) == m_feed.startFrame;
}

// After the sound's last frame, the resampler's ring after it, for the mixer to play beyond the
// end; false while the ring has no room for it yet.
bool StreamSource::writeRingAfter()
{
    const qint64 ring = SoundDecoder::ringFrames(m_data->sourceRate, m_data->engineRate);
    if (ring == 0)
        return true;
    // Nothing is read until the whole ring fits, so a later fill() can start this step afresh.
    if (m_feed.ring.writable() < ring)
        return false;
    float* first;
    float* second;
    qint64 firstFrames;
    qint64 secondFrames;
    m_feed.ring.writeSpans(&first, &firstFrames, &second, &secondFrames);
    qint64 got = m_decoder->readRingAfter(first, std::min(ring, firstFrames));
    recordWritten(first, got);
    // The free space may wrap round the buffer's end: for a ring of 50 with 30 frames in the first
    // span, 30 go there and 20 into the second. One commit then covers both.
    if (got == firstFrames && second != nullptr && got < ring) {
        const qint64 more = m_decoder->readRingAfter(second, std::min(ring - got, secondFrames));
        recordWritten(second, more);
        got += more;
    }
    m_feed.ring.commitWrite(got);
    return true;
}

qint64 StreamSource::fill(qint64 maxFrames)
{
    if (ended() || abandoned())
        return 0;
    if (!m_opened && !open()) {
        // Ends the stream with nothing written, not marked whole.
        finish();
        return 0;
    }
    if (m_replay != nullptr)
        return fillFromReplay(maxFrames);
    // An earlier fill reached the last frame but found no room for the ring after it, so only that
    // is left to write. Those frames are not counted in the return value.
    if (m_decoder->framesRead() >= m_data->source.length) {
        if (writeRingAfter())
            finishWhole();
        return 0;
    }
    m_decoder->setDeadline(soundlimits::kReadDeadlineSeconds);
    qint64 total = 0;
    while (total < maxFrames) {
        float* first;
        float* second;
        qint64 firstFrames;
        qint64 secondFrames;
        m_feed.ring.writeSpans(&first, &firstFrames, &second, &secondFrames);
        if (firstFrames == 0)
            break;
        // Handed over a piece at a time: the mixer may be waiting for the first frames of a
        // stream while the rest of a long fill is still being decoded.
        const qint64 want = std::min({firstFrames, maxFrames - total, kPieceFrames});
        const qint64 got = m_decoder->read(first, want);
        recordWritten(first, got);
        m_feed.ring.commitWrite(got);
        total += got;
        if (got < want) {
            // A short read at the full length is the normal end. Short of it, finish() alone ends
            // the stream, so a partial recording is never handed out.
            if (m_decoder->framesRead() >= m_data->source.length) {
                if (writeRingAfter())
                    finishWhole();
                return total;
            }
            if (m_decoder->failed())
                qCDebug(lcAudio) << "stream ended early" << m_data->nativePath << m_decoder->failure();
            finish();
            return total;
        }
    }
    // The loop can also stop exactly on the last frame, by maxFrames or a full ring, without a
    // short read.
    if (m_decoder->framesRead() >= m_data->source.length && writeRingAfter())
        finishWhole();
    return total;
}

qint64 StreamSource::fillFromReplay(qint64 maxFrames)
{
    const qint64 frames = qint64(m_replay->size() / 2);
    qint64 total = 0;
    while (total < maxFrames && m_replayed < frames) {
        float* first;
        float* second;
        qint64 firstFrames;
        qint64 secondFrames;
        m_feed.ring.writeSpans(&first, &firstFrames, &second, &secondFrames);
        const qint64 count = std::min({firstFrames, maxFrames - total, frames - m_replayed});
        if (count == 0)
            break;
        // Frames are pairs of floats, so frame 3 starts at float 6.
        std::memcpy(first, m_replay->data() + m_replayed * 2, size_t(count) * 2 * sizeof(float));
        m_feed.ring.commitWrite(count);
        m_replayed += count;
        total += count;
    }
    // The recording already includes the ring after the sound, so nothing more is appended here.
    if (m_replayed == frames)
        finishWhole();
    return total;
}
