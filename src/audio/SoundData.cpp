/*
 * Turns a sound file into decoded frames in memory, and remembers by path the sounds still in use.
 * `load` opens a decoder, settles the length in source frames, reads either the whole sound or
 * just a beginning, packs whole sounds into the smallest form that `heldForm` allows, and last
 * points the mixer's view at the buffers. The decoder is stateful, so its skip and length are set
 * before the first read, and its rings are taken after the reads. The cache holds weak references:
 * a sound lives as long as others hold it.
 */
#include "audio/SoundData.h"

#include "audio/AudioLog.h"
#include "audio/SoundLength.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

// Rounds down, so a source frame counts only once it has fully played: at 44100 Hz in a 48000 Hz
// engine, position 1 is 0.92 source frames and gives 0. The end is answered first, since rounding
// down just there could fall a frame short of the duration.
qint64 SoundData::sourceTimeAt(qint64 position) const
{
    if (position >= source.length)
        return sourceFrames;
    if (position <= 0)
        return 0;
    if (sourceRate == engineRate)
        return std::min(position, sourceFrames);
    return std::min<qint64>(sourceFrames, av_rescale_rnd(position, sourceRate, engineRate, AV_ROUND_DOWN));
}

namespace soundloading {

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads until `frames` frames are in `out` or the decoder ends; in blocks, so that the
// decoder's own buffer stays small.
using DecodedFrames = std::vector<float, PageAllocator<float>>;

// `frames` is the total wanted in `out`, not an addition to it, and the result is the total held.
// A short result means the sound's end or a failure alike, so callers ask the decoder's `failed()`
// afterwards.
qint64 readInto(SoundDecoder& decoder, DecodedFrames* out, qint64 frames)
{
    constexpr qint64 kBlock = 16384;
    qint64 have = qint64(out->size() / 2);
    while (have < frames) {
        const qint64 want = std::min(kBlock, frames - have);
        out->resize(size_t(have + want) * 2);
        const qint64 got = decoder.read(out->data() + have * 2, want);
        have += got;
        // Cuts off the part of the block that the decoder did not fill, so that the size of `out`
        // tells the frames really held.
        out->resize(size_t(have) * 2);
        if (got < want)
            break;
    }
    return have;
}

Status loadFailure(const SoundDecoder& decoder)
{
    // A decoder that gave up on its own while the sound was being loaded: bad data (too many
    // undecodable packets), a deadline, or a read error.
    return decoder.failure() != status::kOK ? decoder.failure() : status::kBadSoundFile;
}

// The 16-bit sample nearest to a decoded one, within 16-bit range.
qint16 toInt16(float x)
{
    // Full scale needs the clamp: 1.0 becomes 32768, one more than 16 bits hold, and is kept as
    // 32767.
    return qint16(std::clamp<long>(std::lrint(x * 32768.0f), -32768, 32767));
}

// Whether widening the nearest 16-bit sample gives back exactly this float, bit for bit.
bool isInt16(float x)
{
    // For example 0.5 gives 16384 and widens back to 0.5, while 0.1 gives 3277 (from 3276.8) and
    // does not come back. Comparing bits also turns down negative zero, which would come back as
    // positive zero.
    const long s = std::lrint(x * 32768.0f);
    return s >= -32768 && s <= 32767 &&
           std::bit_cast<quint32>(float(s) * mixkernels::kInt16Scale) == std::bit_cast<quint32>(x);
}

// Moves the decoded frames of a sound held whole into the form it keeps them in.
void hold(DecodedFrames&& decoded, bool lossy, SoundData* data)
{
    using mixkernels::SampleForm;
    // Only stereo float takes over the buffer; the other forms copy out of it, the mono ones from
    // the left side, which `heldForm` found equal to the right.
    const qint64 count = qint64(decoded.size() / 2);
    const SampleForm form = heldForm(decoded.data(), count, lossy);
    data->source.form = form;
    switch (form) {
    case SampleForm::FloatStereo:
        data->floatFrames = std::move(decoded);
        return;
    case SampleForm::FloatMono:
        data->floatFrames.resize(size_t(count));
        for (qint64 f = 0; f < count; ++f)
            data->floatFrames[size_t(f)] = decoded[size_t(2 * f)];
        return;
    case SampleForm::Int16Stereo:
        data->int16Frames.resize(size_t(count) * 2);
        for (qint64 i = 0; i < count * 2; ++i)
            data->int16Frames[size_t(i)] = toInt16(decoded[size_t(i)]);
        return;
    case SampleForm::Int16Mono:
        data->int16Frames.resize(size_t(count));
        for (qint64 f = 0; f < count; ++f)
            data->int16Frames[size_t(f)] = toInt16(decoded[size_t(2 * f)]);
        return;
    }
}

}  // namespace

mixkernels::SampleForm heldForm(const float* frames, qint64 count, bool lossy)
{
    using mixkernels::SampleForm;
    bool mono = true;
    bool exact = true;
    // Stops early once the sound is neither mono nor exact, as no later frame can change that.
    for (qint64 f = 0; f < count && (mono || exact); ++f) {
        const float left = frames[2 * f];
        const float right = frames[2 * f + 1];
        mono = mono && std::bit_cast<quint32>(left) == std::bit_cast<quint32>(right);
        exact = exact && isInt16(left) && isInt16(right);
    }
    // The peak is looked for only when a lossy sound is not exact already. It counts samples
    // rather than frames, hence twice the count.
    const bool int16 = exact || (lossy && mixkernels::peakAbs(frames, count * 2) <= 1.0f);
    if (int16)
        return mono ? SampleForm::Int16Mono : SampleForm::Int16Stereo;
    return mono ? SampleForm::FloatMono : SampleForm::FloatStereo;
}

qint64 engineFramesFor(qint64 sourceFrames, int sourceRate, int engineRate)
{
    // Equal rates keep the count untouched; otherwise 1000 frames at 44100 Hz become 1088 (from
    // 1088.4) at 48000 Hz.
    if (sourceRate == engineRate)
        return sourceFrames;
    return av_rescale_rnd(sourceFrames, engineRate, sourceRate, AV_ROUND_NEAR_INF);
}

// `out` is set only on success. One deadline covers opening, finding the padding and counting:
// each later step gets what the earlier ones left of it.
Status load(const QByteArray& nativePath, const FileIdentity& identity, int engineRate, const Limits& limits,
            std::shared_ptr<SoundData>* out)
{
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<SoundDecoder> decoder;
    Status err = SoundDecoder::open(nativePath, engineRate, &decoder, limits.openDeadlineSeconds);
    if (err != status::kOK)
        return err;
    const int rate = decoder->sourceRate();
    const qint64 maxSourceFrames = soundlimits::kMaxSeconds * rate;
    const qint64 shortLimit = qint64(limits.shortSoundSeconds * engineRate);
    // At least one frame, so that a streamed sound's beginning is not empty however small the
    // limit.
    const qint64 prerollFrames = std::max<qint64>(1, qint64(limits.prerollSeconds * engineRate));

    auto data = std::make_shared<SoundData>();
    DecodedFrames decoded;
    data->nativePath = nativePath;
    data->identity = identity;
    data->sourceRate = rate;
    data->sourceChannels = decoder->sourceChannels();
    data->engineRate = engineRate;

    qint64 stated = soundlength::statedFrames(*decoder, nativePath, identity.size);
    if (stated > maxSourceFrames)
        return status::kBadSoundFile;
    // Zero is refused, while a negative value means that the length is unknown and sends the sound
    // to the decoding branch below.
    if (stated == 0)
        return status::kBadSoundFile;
    soundlength::CodecPadding padding;
    if (stated > 0) {
        const double remaining = std::max(0.0, limits.openDeadlineSeconds - secondsSince(started));
        padding = soundlength::unstatedPadding(*decoder, nativePath, identity.size, stated, remaining);
        // Padding is counted in source frames and is no part of the sound. The leading part must
        // reach the decoder before the first read, which drops it.
        stated -= padding.leading + padding.trailing;
        data->leadingSkip = engineFramesFor(padding.leading, rate, engineRate);
        decoder->setLeadingSkip(data->leadingSkip);
    }
    qint64 sourceFrames = stated;
    if (stated > 0) {
        const qint64 length = engineFramesFor(stated, rate, engineRate);
        // From here on reads stop at this length, and an end at most 64 output frames early is
        // filled with silence.
        decoder->setOutputLength(length);
        const bool streamed = length > shortLimit;
        const qint64 wanted = streamed ? std::min(prerollFrames, length) : length;
        decoded.reserve(size_t(wanted) * 2);
        const qint64 got = readInto(*decoder, &decoded, wanted);
        if (decoder->failed())
            return loadFailure(*decoder);
        // `data->streamed` is still false here, so a file that states minutes but ends within the
        // beginning is held whole.
        if (got < wanted) {
            // The file holds less than it states: it is as long as what it holds.
            sourceFrames = std::min(stated, decoder->sourceFramesDecoded() - padding.leading);
        } else if (streamed) {
            data->streamed = true;
        }
    } else {
        // Nothing states the length: decode up to the short-sound limit and see.
        const qint64 got = readInto(*decoder, &decoded, shortLimit + 1);
        if (decoder->failed())
            return loadFailure(*decoder);
        // One frame beyond the limit was asked for, so getting no more than the limit (480000 of
        // 480001 at 48 kHz and 10 s) proves that the decoder reached the end.
        if (got <= shortLimit) {
            sourceFrames = decoder->sourceFramesDecoded();
        } else {
            const double remaining = std::max(0.0, limits.openDeadlineSeconds - secondsSince(started));
            err = soundlength::countByDecoding(nativePath, remaining, &sourceFrames);
            if (err != status::kOK)
                return err;
            if (sourceFrames > maxSourceFrames)
                return status::kBadSoundFile;
            // Decided anew from the exact count: the resampler's extra frame or two may have
            // passed the limit when the sound itself does not.
            data->streamed = engineFramesFor(sourceFrames, rate, engineRate) > shortLimit;
            if (data->streamed) {
                decoded.resize(size_t(std::min(prerollFrames, got)) * 2);
                // Resizing alone would keep the memory of all the frames decoded to find the
                // length.
                decoded.shrink_to_fit();
            }
        }
    }
    if (sourceFrames <= 0)
        return status::kBadSoundFile;
    // Mostly undecodable data that happened to yield a few frames is not a sound either.
    if (decoder->decodeErrors() >= 2 && decoder->decodeErrors() * 2 > decoder->packets())
        return status::kBadSoundFile;

    data->sourceFrames = sourceFrames;
    const qint64 length = engineFramesFor(sourceFrames, rate, engineRate);
    // A few source frames can round to none: one at 96 kHz is 0.46 frames at 44.1 kHz.
    if (length <= 0)
        return status::kBadSoundFile;
    if (!data->streamed) {
        // Exactly the sound's length: the resampler's last frame or two are rounding.
        decoded.resize(size_t(length) * 2, 0.0f);
        decoded.shrink_to_fit();
        // The decoder gives a ring only when it was told the length and has been read right up to
        // it, so a sound that proved shorter than stated goes without.
        if (length == decoder->outputLength()) {
            // Sized for the most there can be (26 frames from 44100 to 48000 Hz), then cut to what
            // came.
            data->ringAfter.resize(size_t(SoundDecoder::ringFrames(rate, engineRate)) * 2);
            data->ringAfter.resize(size_t(decoder->readRingAfter(data->ringAfter.data(), qint64(data->ringAfter.size() / 2))) * 2);
        }
    }
    // Taken before the buffer is moved away, and in frames, because a mono form holds half as many
    // values.
    const qint64 decodedFrames = qint64(decoded.size() / 2);
    // A stream's beginning stays as decoded: the stream that follows it is stereo float.
    if (data->streamed)
        data->floatFrames = std::move(decoded);
    else
        hold(std::move(decoded), decoder->lossy(), data.get());
    data->ringBefore = decoder->ringBefore();
    // These pointers lead into the vectors of `data` itself, so they are set once the vectors are
    // final; resizing one later would leave the mixer reading freed memory.
    data->source.frames = data->int16Frames.empty() ? static_cast<const void*>(data->floatFrames.data())
                                                    : static_cast<const void*>(data->int16Frames.data());
    // Smaller than `length` for a streamed sound, equal to it for one held whole.
    data->source.decodedFrames = decodedFrames;
    data->source.length = length;
    data->source.ringBefore = data->ringBefore.data();
    data->source.ringBeforeFrames = qint64(data->ringBefore.size() / 2);
    data->source.ringAfter = data->ringAfter.data();
    data->source.ringAfterFrames = qint64(data->ringAfter.size() / 2);
    qCDebug(lcAudio) << "loaded" << nativePath << "frames" << sourceFrames << "at" << rate << "Hz,"
                     << (data->streamed ? "streamed" : "in memory") << "in" << secondsSince(started) << "s";
    *out = std::move(data);
    return status::kOK;
}

}  // namespace soundloading

// A file changed on disk has another identity, so its old entry is dropped and the caller gets
// null, as for an unknown path. Movies still holding the old sound keep it.
std::shared_ptr<SoundData> SoundCache::find(const QByteArray& nativePath, const FileIdentity& identity)
{
    const auto it = m_sounds.find(nativePath);
    if (it == m_sounds.end())
        return nullptr;
    std::shared_ptr<SoundData> data = it->lock();
    if (data == nullptr || !(data->identity == identity)) {
        m_sounds.erase(it);
        return nullptr;
    }
    return data;
}

void SoundCache::insert(const std::shared_ptr<SoundData>& data)
{
    // Replaces the entry of the same path, if there is one.
    m_sounds.insert(data->nativePath, data);
    // Forget sounds no movie uses any more, now and then, so that the table stays small.
    if (m_sounds.size() > 256 && (m_sounds.size() & 63) == 0) {
        // First reached at 320 entries, the first multiple of 64 above 256.
        for (auto it = m_sounds.begin(); it != m_sounds.end();)
            it = it->expired() ? m_sounds.erase(it) : std::next(it);
    }
}

// Locking each entry keeps its sound alive while it is measured; expired ones add nothing.
qint64 SoundCache::bytesHeld() const
{
    qint64 bytes = 0;
    for (const std::weak_ptr<SoundData>& sound : m_sounds) {
        if (const std::shared_ptr<SoundData> data = sound.lock())
            bytes += data->bytesHeld();
    }
    return bytes;
}
