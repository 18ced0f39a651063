#include "audio/Mixer.h"

#include "audio/Crossfade.h"
#include "audio/MixKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr quint32 kFlagPlaying = 1;
constexpr quint32 kFlagDone = 2;
constexpr quint32 kFlagArmed = 4;
// A cross-fade's gain is exact at every position that is a multiple of this, and a straight
// line between: the curves change so slowly that the line is within a millionth of them.
constexpr qint64 kFadeStepFrames = 256;

qint32 stopFramesFor(int sampleRate)
{
    // At least one frame, since fadeOut() divides by this count.
    return std::max<qint32>(1, qint32(std::lround(sampleRate * Mixer::kStopRampSeconds)));
}

// The world fade's gain after `step` of `steps` frames.
VELLISCA_NONBLOCKING float worldFadeAt(float from, float to, qint32 step, qint32 steps)
{
    // Half a cosine, flat at both ends: from 1 to 0 it gives 0.854 at a quarter and 0.5 halfway.
    // Callers make sure that steps is above 0.
    const double x = double(step) / double(steps);
    return from + (to - from) * float(0.5 - 0.5 * std::cos(M_PI * x));
}

}  // namespace

Mixer::Mixer(int sampleRate, bool peakLimiter, std::size_t commandCapacity)
    : m_sampleRate(sampleRate)
    , m_stopFrames(stopFramesFor(sampleRate))
    , m_commands(commandCapacity)
    , m_status(std::make_unique<StatusCell[]>(kMaxVoices))
    , m_tailCapacity(std::max(stopFramesFor(sampleRate), kLongestRing))
    // Left as the system gives it: a tail's frames are written before they are mixed, and the
    // pages of tails never used stay untouched.
    , m_tailFrames(std::make_unique_for_overwrite<float[]>(size_t(kMaxFadingTails) * size_t(m_tailCapacity) * 2))
    , m_limiter(peakLimiter ? std::make_unique<PeakLimiter>(sampleRate) : nullptr)
{
}

Mixer::~Mixer() = default;

bool Mixer::post(const MixCommand& command)
{
    return m_commands.push(command);
}

VoiceReport Mixer::report(int voice) const
{
    const StatusCell& cell = m_status[size_t(voice)];
    VoiceReport out;
    // Copies the cell without a lock. An odd version means a publish is under way, and a version
    // that changed during the copy means the fields may come from two publishes; either way the
    // copy is taken again, so the fields returned belong together.
    for (int attempt = 0;; ++attempt) {
        const quint32 before = cell.version.load(std::memory_order_acquire);
        if ((before & 1) == 0) {
            out.position = cell.position.load(std::memory_order_relaxed);
            out.origin = cell.origin.load(std::memory_order_relaxed);
            out.appliedSeq = cell.appliedSeq.load(std::memory_order_relaxed);
            const quint32 flags = cell.flags.load(std::memory_order_relaxed);
            out.underruns = cell.underruns.load(std::memory_order_relaxed);
            out.playing = (flags & kFlagPlaying) != 0;
            out.done = (flags & kFlagDone) != 0;
            out.armed = (flags & kFlagArmed) != 0;
            // Keeps the field loads above from moving past the second version load, which would
            // let a torn copy pass.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (cell.version.load(std::memory_order_relaxed) == before)
                return out;
        }
        // The audio thread is between the two version stores of a publish, a few stores long;
        // it can only be slow here when it was preempted, so give it the processor.
        if (attempt > 64)
            std::this_thread::yield();
    }
}

void Mixer::publish(int index, const Voice& voice)
{
    StatusCell& cell = m_status[size_t(index)];
    const quint32 version = cell.version.load(std::memory_order_relaxed);
    // The version goes odd before the fields change, say from 4 to 5, and the fence keeps the
    // field stores from being seen without it. The last store makes it 6, with release, so a
    // reader that sees 6 sees these fields. The plain load and store allow one writer at a time.
    cell.version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    cell.position.store(voice.position, std::memory_order_relaxed);
    cell.origin.store(voice.origin, std::memory_order_relaxed);
    cell.appliedSeq.store(voice.appliedSeq, std::memory_order_relaxed);
    cell.flags.store((voice.playing ? kFlagPlaying : 0) | (voice.done ? kFlagDone : 0) |
                         (voice.startAt >= 0 ? kFlagArmed : 0),
                     std::memory_order_relaxed);
    cell.underruns.store(voice.underruns, std::memory_order_relaxed);
    cell.version.store(version + 2, std::memory_order_release);
}

float Mixer::glideGain(const Voice& voice, qint64 step) const
{
    // While a glide runs, voice.gain is not the current gain; it takes the target only when the
    // glide ends. Steps past the end are held at the target, as mixShaped() asks for one step
    // beyond its piece.
    if (voice.rampSteps == 0)
        return voice.gain;
    return mixkernels::rampGain(voice.rampFrom, voice.rampTo - voice.rampFrom, voice.rampInv,
                                qint32(std::min<qint64>(step, voice.rampSteps)));
}

// The loop cross-fade at a position of the voice.
double Mixer::fadeGain(const Voice& voice, qint64 position) const
{
    return crossfadeGainAt(position, voice.source->length, voice.fadeFrames, voice.fadeIn);
}

void Mixer::setGain(Voice& voice, float target, qint64 frames)
{
    if (!voice.playing || frames <= 0) {
        // Nothing sounds, so there is nothing to glide from.
        voice.gain = target;
        voice.rampSteps = 0;
        return;
    }
    // Repeating the current target leaves a running glide alone; restarting it would put off its
    // end.
    if (voice.rampSteps > 0 ? voice.rampTo == target : voice.gain == target)
        return;
    // A glide turned midway starts from the gain it has reached: from 0 to 1 over 100 frames,
    // turned at step 40, it goes on from 0.4, without a jump.
    voice.rampFrom = glideGain(voice, voice.rampStep);
    voice.rampTo = target;
    voice.rampStep = 0;
    voice.rampSteps = qint32(std::min<qint64>(frames, std::numeric_limits<qint32>::max()));
    voice.rampInv = 1.0f / float(voice.rampSteps);
}

// Keeps the next few milliseconds of an audible voice, fading to nothing, as a tail of its own.
void Mixer::fadeOut(Voice& voice)
{
    if (!voice.active || !voice.playing || voice.source == nullptr)
        return;
    const float level = glideGain(voice, voice.rampStep) * float(fadeGain(voice, voice.position));
    if (level == 0.0f)
        return;
    Tail* tail = freeTail();
    if (tail == nullptr)
        return;  // more stops at once than tails: this one ends at once
    const qint64 index = tail - m_tails.data();
    float* to = m_tailFrames.get() + index * qint64(m_tailCapacity) * 2;
    const MixSource& source = *voice.source;
    qint64 end = source.length;
    StreamFeed* feed = voice.stream;
    if (feed != nullptr && feed->ended.load(std::memory_order_acquire))
        end = std::min(end, feed->endFrame.load(std::memory_order_relaxed));
    // What the stream holds from this position on, without consuming it.
    const float* first = nullptr;
    const float* second = nullptr;
    qint64 firstFrames = 0;
    qint64 secondFrames = 0;
    qint64 skip = 0;
    if (feed != nullptr && voice.position + m_stopFrames > source.decodedFrames) {
        const qint64 from = std::max(voice.position, source.decodedFrames) - feed->startFrame;
        skip = from - feed->ring.readCount();
        if (skip >= 0)
            feed->ring.readSpans(skip + m_stopFrames, &first, &firstFrames, &second, &secondFrames);
    }
    const float step = 1.0f / float(m_stopFrames);
    for (qint64 k = 0; k < m_stopFrames; ++k) {
        const qint64 position = voice.position + k;
        const float* frame = nullptr;
        float held[2];
        if (position < end) {
            if (position < source.decodedFrames) {
                mixkernels::Frames{source.frames, source.form}.stereoAt(position, &held[0], &held[1]);
                frame = held;
            } else if (skip >= 0) {
                const qint64 r = skip + (position - std::max(voice.position, source.decodedFrames));
                if (r < firstFrames)
                    frame = first + r * 2;
                else if (r - firstFrames < secondFrames)
                    frame = second + (r - firstFrames) * 2;
            }
        }
        const float g = level * (1.0f - float(k + 1) * step);
        to[2 * k] = frame != nullptr ? frame[0] * g : 0.0f;
        to[2 * k + 1] = frame != nullptr ? frame[1] * g : 0.0f;
    }
    tail->frames = m_stopFrames;
    tail->played = 0;
    tail->start = 0;
    tail->apart = voice.apart;
}

Mixer::Tail* Mixer::freeTail()
{
    for (Tail& t : m_tails) {
        if (t.played >= t.frames)
            return &t;
    }
    return nullptr;
}

// The ring before an armed start, in the frames of this block that precede it.
void Mixer::mixRingBefore(const Voice& voice, float* block, qint64 frames)
{
    const MixSource& source = *voice.source;
    const qint64 ring = source.ringBeforeFrames;
    if (ring <= 0 || voice.startAt < 0)
        return;
    const qint64 ringStart = voice.startAt - ring;
    const qint64 from = std::max(m_frame, ringStart);
    const qint64 to = std::min(m_frame + frames, voice.startAt);
    if (from >= to)
        return;
    // An armed voice does not glide: its gain is the one it starts with, and a fade-in starts
    // from nothing.
    const float gain = voice.gain * float(fadeGain(voice, 0));
    if (gain == 0.0f)
        return;
    mixkernels::addScaled(block + (from - m_frame) * 2, source.ringBefore + (from - ringStart) * 2, to - from, gain);
}

// The ring after the last frame of a voice that played to its end, `at` frames into this block.
void Mixer::startRingAfter(const Voice& voice, qint64 at)
{
    const MixSource& source = *voice.source;
    const float gain = glideGain(voice, voice.rampStep) * float(fadeGain(voice, source.length));
    if (gain == 0.0f)
        return;
    const float* first = source.ringAfter;
    qint64 firstFrames = source.ringAfterFrames;
    const float* second = nullptr;
    qint64 secondFrames = 0;
    StreamFeed* feed = voice.stream;
    if (feed != nullptr && source.length > source.decodedFrames) {
        // A stream's ring follows its last frame in the feed, if it has come.
        firstFrames = 0;
        if (feed->ring.readCount() == source.length - feed->startFrame)
            feed->ring.readSpans(m_tailCapacity, &first, &firstFrames, &second, &secondFrames);
    }
    if (firstFrames + secondFrames <= 0)
        return;
    Tail* tail = freeTail();
    if (tail == nullptr)
        return;
    float* to = m_tailFrames.get() + (tail - m_tails.data()) * qint64(m_tailCapacity) * 2;
    const qint64 count = std::min<qint64>(m_tailCapacity, firstFrames + secondFrames);
    for (qint64 k = 0; k < count; ++k) {
        const float* frame = k < firstFrames ? first + k * 2 : second + (k - firstFrames) * 2;
        to[2 * k] = frame[0] * gain;
        to[2 * k + 1] = frame[1] * gain;
    }
    tail->frames = qint32(count);
    tail->played = 0;
    tail->start = qint32(at);
    tail->apart = voice.apart;
}

void Mixer::apply(const MixCommand& command)
{
    if (command.type == MixCommand::WorldFade || command.type == MixCommand::WorldDuck) {
        startWorldFade(command.type == MixCommand::WorldFade ? m_worldFade : m_worldDuck, command.gain,
                       qint32(std::min<qint64>(command.frames, INT32_MAX)));
        return;
    }
    if (command.voice >= kMaxVoices)
        return;
    Voice& voice = m_voices[command.voice];
    switch (command.type) {
    case MixCommand::Attach:
        voice = Voice();
        voice.source = command.source;
        voice.active = command.source != nullptr;
        voice.gain = command.gain;
        voice.rampFrom = voice.rampTo = command.gain;
        m_voiceLimit = std::max(m_voiceLimit, int(command.voice) + 1);
        break;
    case MixCommand::Release:
        fadeOut(voice);
        voice.source = nullptr;
        voice.stream = nullptr;
        voice.active = false;
        voice.playing = false;
        voice.startAt = -1;
        break;
    case MixCommand::Play:
        // At its end a voice stays done and silent until it is rewound.
        if (voice.active && !voice.done) {
            if (!voice.playing)
                voice.origin = m_frame - playedFrames(voice);
            voice.playing = true;
            voice.startAt = -1;
        }
        break;
    case MixCommand::PlayAt:
        if (voice.active && !voice.done && !voice.playing) {
            // Commands are taken before a block is rendered, and m_frame is that block's first
            // frame: a start whose frame has gone by begins with it, and the report says where.
            qint64 at = std::max<qint64>(0, command.frame);
            if (at < m_frame) {
                m_lateStarts.fetch_add(1, std::memory_order_relaxed);
                m_lateFrames.fetch_add(quint64(m_frame - at), std::memory_order_relaxed);
                at = m_frame;
            }
            voice.startAt = at;
            voice.origin = at - playedFrames(voice);
        }
        break;
    case MixCommand::Stop:
        fadeOut(voice);
        if (voice.rampSteps > 0) {
            voice.gain = voice.rampTo;
            voice.rampSteps = 0;
        }
        voice.playing = false;
        voice.startAt = -1;
        break;
    case MixCommand::Rewind:
        voice.position = 0;
        voice.runsDone = 0;
        voice.repeatsLeft = voice.repeats;
        voice.done = false;
        if (voice.startAt >= 0)
            voice.origin = voice.startAt;
        // A stream carries the frames after one particular start; from the beginning the
        // controlling thread attaches a fresh one (it detached this one first).
        voice.stream = nullptr;
        break;
    case MixCommand::SetGain:
        setGain(voice, command.gain, command.frames);
        break;
    case MixCommand::SetFades:
        voice.fadeIn = command.fadeIn;
        voice.fadeFrames = std::max<qint64>(0, command.frames);
        break;
    case MixCommand::SetStream:
        voice.stream = command.stream;
        break;
    case MixCommand::SetRepeats:
        // Only a source held whole can run again from its start without a stream of its own.
        voice.repeats = voice.source != nullptr && voice.source->decodedFrames >= voice.source->length
                            ? std::max<qint64>(0, command.frames)
                            : 0;
        if (voice.position == 0 && voice.runsDone == 0)
            voice.repeatsLeft = voice.repeats;
        break;
    case MixCommand::SetApart:
        voice.apart = command.apart;
        break;
    case MixCommand::WorldFade:
    case MixCommand::WorldDuck:
        break;  // handled above
    }
    voice.appliedSeq = command.seq;
    voice.dirty = true;
}

void Mixer::startWorldFade(WorldFade& fade, float target, qint32 frames)
{
    const float now = fade.steps > 0 ? worldFadeAt(fade.from, fade.to, fade.step, fade.steps) : fade.gain;
    fade.from = now;
    fade.to = target;
    fade.step = 0;
    fade.steps = std::max<qint32>(0, frames);
    if (fade.steps == 0)
        fade.gain = target;
}

void Mixer::applyWorldFade(WorldFade& fade, std::atomic<float>& reported, float* out, qint64 frames)
{
    qint64 i = 0;
    for (; i < frames && fade.steps > 0; ++i) {
        ++fade.step;
        const float gain = worldFadeAt(fade.from, fade.to, fade.step, fade.steps);
        out[i * 2] *= gain;
        out[i * 2 + 1] *= gain;
        if (fade.step >= fade.steps) {
            fade.gain = fade.to;
            fade.steps = 0;
        }
    }
    if (i < frames && fade.gain != 1.0f) {
        for (qint64 k = i * 2; k < frames * 2; ++k)
            out[k] *= fade.gain;
    }
    reported.store(fade.steps > 0 ? worldFadeAt(fade.from, fade.to, fade.step, fade.steps) : fade.gain,
                   std::memory_order_relaxed);
}

// The command half of render() alone: changes are applied and published, but no frame is mixed,
// the clock stands still and armed starts keep waiting. It touches the same voices without a lock,
// so it must not run alongside render().
void Mixer::applyCommands()
{
    MixCommand command;
    while (m_commands.pop(&command))
        apply(command);
    for (int i = 0; i < m_voiceLimit; ++i) {
        Voice& voice = m_voices[size_t(i)];
        if (voice.dirty) {
            publish(i, voice);
            voice.dirty = false;
        }
    }
}

void Mixer::advanceGain(Voice& voice, qint64 frames)
{
    if (voice.rampSteps == 0)
        return;
    // Also called for frames lost to an underrun, so a glide keeps its timing through silence.
    voice.rampStep = qint32(std::min<qint64>(voice.rampSteps, voice.rampStep + frames));
    if (voice.rampStep >= voice.rampSteps) {
        voice.gain = voice.rampTo;
        voice.rampSteps = 0;
    }
}

// A span inside a cross-fade: the gain is the glide times the fade curve, exact at the fade
// steps and at the glide's end, and a straight line between.
void Mixer::mixShaped(Voice& voice, float* out, const mixkernels::Frames& in, qint64 frames)
{
    for (qint64 done = 0; done < frames;) {
        const qint64 position = voice.position + done;
        qint64 count = std::min(frames - done, kFadeStepFrames - position % kFadeStepFrames);
        if (voice.rampSteps > 0)
            count = std::min<qint64>(count, voice.rampSteps - voice.rampStep);
        const float from = glideGain(voice, voice.rampStep + 1) * float(fadeGain(voice, position));
        const float to = glideGain(voice, voice.rampStep + count + 1) * float(fadeGain(voice, position + count));
        mixkernels::addRamp(out + done * 2, in.from(done), count, from, to - from, 1.0f / float(count), -1);
        advanceGain(voice, count);
        done += count;
    }
}

// `in` holds the voice's frames from its current position on.
void Mixer::mixSpan(Voice& voice, float* out, const mixkernels::Frames& in, qint64 frames)
{
    if (voice.fadeFrames > 0) {
        const bool inFadeIn = voice.fadeIn && voice.position < voice.fadeFrames;
        const bool inFadeOut = voice.position + frames - 1 > voice.source->length - voice.fadeFrames;
        if (inFadeIn || inFadeOut) {
            mixShaped(voice, out, in, frames);
            return;
        }
    }
    qint64 offset = 0;
    if (voice.rampSteps > 0) {
        const qint64 steps = std::min<qint64>(frames, voice.rampSteps - voice.rampStep);
        mixkernels::addRamp(out, in, steps, voice.rampFrom, voice.rampTo - voice.rampFrom, voice.rampInv,
                            voice.rampStep);
        offset = steps;
        advanceGain(voice, steps);
    }
    if (offset < frames && voice.gain != 0.0f)
        mixkernels::addScaled(out + offset * 2, in.from(offset), frames - offset, voice.gain);
}

void Mixer::mixVoice(Voice& voice, float* block, qint64 offset, qint64 frames)
{
    float* out = block + offset * 2;
    const MixSource& source = *voice.source;
    bool underrun = false;
    qint64 mixed = 0;
    while (mixed < frames) {
        StreamFeed* feed = voice.stream;
        qint64 end = source.length;
        if (feed != nullptr && feed->ended.load(std::memory_order_acquire))
            end = std::min(end, feed->endFrame.load(std::memory_order_relaxed));
        if (voice.position >= end) {
            if (voice.repeatsLeft > 0 && end > 0) {
                --voice.repeatsLeft;
                ++voice.runsDone;
                voice.position = 0;
                continue;
            }
            voice.playing = false;
            voice.done = true;
            startRingAfter(voice, offset + mixed);
            break;
        }
        const qint64 want = std::min(frames - mixed, end - voice.position);
        float* to = out + mixed * 2;
        qint64 taken = 0;
        if (voice.position < source.decodedFrames) {
            taken = std::min(want, source.decodedFrames - voice.position);
            mixSpan(voice, to, mixkernels::Frames{source.frames, source.form}.from(voice.position), taken);
        } else if (feed != nullptr) {
            FrameRing& ring = feed->ring;
            const qint64 wanted = voice.position - feed->startFrame;
            qint64 read = ring.readCount();
            if (read < wanted) {
                // Frames that arrived after their time (an underrun before): their place has
                // been played as silence, so they are dropped to stay in step.
                const qint64 stale = std::min(wanted - read, ring.readable());
                ring.commitRead(stale);
                read += stale;
            }
            if (read == wanted) {
                const float* first;
                const float* second;
                qint64 firstFrames;
                qint64 secondFrames;
                ring.readSpans(want, &first, &firstFrames, &second, &secondFrames);
                if (firstFrames > 0)
                    mixSpan(voice, to, mixkernels::Frames{first}, firstFrames);
                if (secondFrames > 0) {
                    voice.position += firstFrames;
                    mixSpan(voice, to + firstFrames * 2, mixkernels::Frames{second}, secondFrames);
                    voice.position -= firstFrames;
                }
                taken = firstFrames + secondFrames;
                ring.commitRead(taken);
            }
            if (taken == 0) {
                if (feed->ended.load(std::memory_order_acquire))
                    continue;  // the end is known now; the next round stops the voice
                taken = want;
                underrun = true;
                advanceGain(voice, taken);
            }
        } else {
            taken = want;
            underrun = true;
            advanceGain(voice, taken);
        }
        voice.position += taken;
        mixed += taken;
    }
    if (underrun) {
        ++voice.underruns;
        m_underruns.fetch_add(1, std::memory_order_relaxed);
    }
    // The next block's frames, fetched into the cache now: each voice reads its own stretch of
    // memory, and without this every block of every voice starts with cache misses.
    if (voice.playing && voice.position < source.decodedFrames) {
        const char* next = static_cast<const char*>(mixkernels::Frames{source.frames, source.form}.from(voice.position).data);
        const qint64 bytes = std::min(frames, source.decodedFrames - voice.position) * mixkernels::bytesPerFrame(source.form);
        for (qint64 offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(next + offset);
    }
    // Done as soon as the last frame has been played, not a block later.
    if (voice.playing) {
        qint64 end = source.length;
        if (voice.stream != nullptr && voice.stream->ended.load(std::memory_order_acquire))
            end = std::min(end, voice.stream->endFrame.load(std::memory_order_relaxed));
        if (voice.position >= end && voice.repeatsLeft == 0) {
            voice.playing = false;
            voice.done = true;
            startRingAfter(voice, offset + mixed);
        }
    }
}

qint64 Mixer::playedFrames(const Voice& voice)
{
    return voice.source != nullptr ? voice.runsDone * voice.source->length + voice.position : voice.position;
}

void Mixer::mixTails(float* out, qint64 frames, bool apart)
{
    for (qsizetype i = 0; i < qsizetype(m_tails.size()); ++i) {
        Tail& tail = m_tails[size_t(i)];
        if (tail.played >= tail.frames || tail.apart != apart)
            continue;
        if (tail.start >= frames) {
            tail.start -= qint32(frames);
            continue;
        }
        const qint64 count = std::min<qint64>(frames - tail.start, tail.frames - tail.played);
        const float* from = m_tailFrames.get() + (i * qint64(m_tailCapacity) + tail.played) * 2;
        float* to = out + qint64(tail.start) * 2;
        for (qint64 k = 0; k < count * 2; ++k)
            to[k] += from[k];
        tail.played += qint32(count);
        tail.start = 0;
    }
}

void Mixer::render(float* out, qint64 frames)
{
    if (frames > m_largestBlock.load(std::memory_order_relaxed))
        m_largestBlock.store(frames, std::memory_order_relaxed);
    MixCommand command;
    while (m_commands.pop(&command))
        apply(command);
    std::fill(out, out + frames * 2, 0.0f);
    // The world's duck lowers the world alone; the world fade, over all of it, comes last.
    mixVoices(out, frames, false);
    mixTails(out, frames, false);
    applyWorldFade(m_worldDuck, m_worldDuckReported, out, frames);
    mixVoices(out, frames, true);
    mixTails(out, frames, true);
    applyWorldFade(m_worldFade, m_worldFadeReported, out, frames);
    if (m_limiter != nullptr)
        m_limiter->process(out, frames);
    for (int i = 0; i < m_voiceLimit; ++i) {
        Voice& voice = m_voices[size_t(i)];
        if (voice.dirty) {
            publish(i, voice);
            voice.dirty = false;
        }
    }
    m_frame += frames;
    m_framesRendered.store(m_frame, std::memory_order_release);
}

void Mixer::mixVoices(float* out, qint64 frames, bool apart)
{
    const qint64 blockEnd = m_frame + frames;
    for (int i = 0; i < m_voiceLimit; ++i) {
        Voice& voice = m_voices[size_t(i)];
        if (!voice.active || voice.apart != apart)
            continue;
        qint64 offset = 0;
        if (!voice.playing && voice.startAt >= 0)
            mixRingBefore(voice, out, frames);
        if (!voice.playing && voice.startAt >= 0 && voice.startAt < blockEnd) {
            // An armed start within this block begins at its frame; one whose frame has passed
            // (it came too late) begins now.
            offset = std::max<qint64>(0, voice.startAt - m_frame);
            voice.startAt = -1;
            voice.playing = true;
        }
        if (voice.playing) {
            voice.origin = m_frame + offset - playedFrames(voice);
            mixVoice(voice, out, offset, frames - offset);
            voice.dirty = true;
        }
    }
}
