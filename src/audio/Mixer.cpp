#include "audio/Mixer.h"

#include "audio/MixKernels.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

constexpr quint32 kFlagPlaying = 1;
constexpr quint32 kFlagDone = 2;

qint32 rampFramesFor(int sampleRate)
{
    return std::max<qint32>(1, qint32(std::lround(sampleRate * Mixer::kGainRampSeconds)));
}

// The world fade's gain after `step` of `steps` frames.
VELLISCA_NONBLOCKING float worldFadeAt(float from, float to, qint32 step, qint32 steps)
{
    const double x = double(step) / double(steps);
    return from + (to - from) * float(0.5 - 0.5 * std::cos(M_PI * x));
}

}  // namespace

Mixer::Mixer(int sampleRate, std::size_t commandCapacity)
    : m_sampleRate(sampleRate)
    , m_rampFrames(rampFramesFor(sampleRate))
    , m_invRampFrames(1.0f / float(rampFramesFor(sampleRate)))
    , m_commands(commandCapacity)
    , m_status(std::make_unique<StatusCell[]>(kMaxVoices))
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
    for (int attempt = 0;; ++attempt) {
        const quint32 before = cell.version.load(std::memory_order_acquire);
        if ((before & 1) == 0) {
            out.position = cell.position.load(std::memory_order_relaxed);
            out.appliedSeq = cell.appliedSeq.load(std::memory_order_relaxed);
            const quint32 flags = cell.flags.load(std::memory_order_relaxed);
            out.underruns = cell.underruns.load(std::memory_order_relaxed);
            out.playing = (flags & kFlagPlaying) != 0;
            out.done = (flags & kFlagDone) != 0;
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
    cell.version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    cell.position.store(voice.position, std::memory_order_relaxed);
    cell.appliedSeq.store(voice.appliedSeq, std::memory_order_relaxed);
    cell.flags.store((voice.playing ? kFlagPlaying : 0) | (voice.done ? kFlagDone : 0), std::memory_order_relaxed);
    cell.underruns.store(voice.underruns, std::memory_order_relaxed);
    cell.version.store(version + 2, std::memory_order_release);
}

float Mixer::currentGain(const Voice& voice) const
{
    if (voice.rampSteps == 0)
        return voice.gain;
    return mixkernels::rampGain(voice.rampFrom, voice.rampTo - voice.rampFrom, m_invRampFrames, voice.rampStep);
}

void Mixer::setGain(Voice& voice, float target)
{
    if (!voice.playing) {
        // Nothing sounds, so there is nothing to glide from.
        voice.gain = target;
        voice.rampSteps = 0;
        return;
    }
    if (voice.rampSteps > 0 ? voice.rampTo == target : voice.gain == target)
        return;
    voice.rampFrom = currentGain(voice);
    voice.rampTo = target;
    voice.rampStep = 0;
    voice.rampSteps = m_rampFrames;
}

void Mixer::apply(const MixCommand& command)
{
    if (command.type == MixCommand::WorldFade) {
        startWorldFade(command.gain, command.frames);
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
        voice.source = nullptr;
        voice.stream = nullptr;
        voice.active = false;
        voice.playing = false;
        break;
    case MixCommand::Play:
        // At its end a voice stays done and silent until it is rewound.
        if (voice.active && !voice.done)
            voice.playing = true;
        break;
    case MixCommand::Stop:
        if (voice.rampSteps > 0) {
            voice.gain = voice.rampTo;
            voice.rampSteps = 0;
        }
        voice.playing = false;
        break;
    case MixCommand::Rewind:
        voice.position = 0;
        voice.done = false;
        // A stream carries the frames after one particular start; from the beginning the
        // controlling thread attaches a fresh one (it detached this one first).
        voice.stream = nullptr;
        break;
    case MixCommand::SetGain:
        setGain(voice, command.gain);
        break;
    case MixCommand::SetStream:
        voice.stream = command.stream;
        break;
    case MixCommand::WorldFade:
        break;  // handled above
    }
    voice.appliedSeq = command.seq;
    voice.dirty = true;
}

void Mixer::startWorldFade(float target, qint32 frames)
{
    WorldFade& fade = m_worldFade;
    const float now = fade.steps > 0 ? worldFadeAt(fade.from, fade.to, fade.step, fade.steps) : fade.gain;
    fade.from = now;
    fade.to = target;
    fade.step = 0;
    fade.steps = std::max<qint32>(0, frames);
    if (fade.steps == 0)
        fade.gain = target;
}

void Mixer::applyWorldFade(float* out, qint64 frames)
{
    WorldFade& fade = m_worldFade;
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
    m_worldFadeReported.store(fade.steps > 0 ? worldFadeAt(fade.from, fade.to, fade.step, fade.steps) : fade.gain,
                              std::memory_order_relaxed);
}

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
    voice.rampStep = qint32(std::min<qint64>(voice.rampSteps, voice.rampStep + frames));
    if (voice.rampStep >= voice.rampSteps) {
        voice.gain = voice.rampTo;
        voice.rampSteps = 0;
    }
}

void Mixer::mixSpan(Voice& voice, float* out, const float* in, qint64 frames)
{
    qint64 offset = 0;
    if (voice.rampSteps > 0) {
        const qint64 steps = std::min<qint64>(frames, voice.rampSteps - voice.rampStep);
        mixkernels::addRamp(out, in, steps, voice.rampFrom, voice.rampTo - voice.rampFrom, m_invRampFrames,
                            voice.rampStep);
        offset = steps;
        advanceGain(voice, steps);
    }
    if (offset < frames && voice.gain != 0.0f)
        mixkernels::addScaled(out + offset * 2, in + offset * 2, frames - offset, voice.gain);
}

void Mixer::mixVoice(Voice& voice, float* out, qint64 frames)
{
    const MixSource& source = *voice.source;
    bool underrun = false;
    qint64 mixed = 0;
    while (mixed < frames) {
        StreamFeed* feed = voice.stream;
        qint64 end = source.length;
        if (feed != nullptr && feed->ended.load(std::memory_order_acquire))
            end = std::min(end, feed->endFrame.load(std::memory_order_relaxed));
        if (voice.position >= end) {
            voice.playing = false;
            voice.done = true;
            break;
        }
        const qint64 want = std::min(frames - mixed, end - voice.position);
        float* to = out + mixed * 2;
        qint64 taken = 0;
        if (voice.position < source.decodedFrames) {
            taken = std::min(want, source.decodedFrames - voice.position);
            mixSpan(voice, to, source.frames + voice.position * 2, taken);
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
                    mixSpan(voice, to, first, firstFrames);
                if (secondFrames > 0)
                    mixSpan(voice, to + firstFrames * 2, second, secondFrames);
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
        const char* next = reinterpret_cast<const char*>(source.frames + voice.position * 2);
        const qint64 bytes = std::min(frames, source.decodedFrames - voice.position) * qint64(2 * sizeof(float));
        for (qint64 offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(next + offset);
    }
    // Done as soon as the last frame has been played, not a block later.
    if (voice.playing) {
        qint64 end = source.length;
        if (voice.stream != nullptr && voice.stream->ended.load(std::memory_order_acquire))
            end = std::min(end, voice.stream->endFrame.load(std::memory_order_relaxed));
        if (voice.position >= end) {
            voice.playing = false;
            voice.done = true;
        }
    }
}

void Mixer::render(float* out, qint64 frames)
{
    MixCommand command;
    while (m_commands.pop(&command))
        apply(command);
    std::fill(out, out + frames * 2, 0.0f);
    for (int i = 0; i < m_voiceLimit; ++i) {
        Voice& voice = m_voices[size_t(i)];
        if (voice.active && voice.playing) {
            mixVoice(voice, out, frames);
            voice.dirty = true;
        }
    }
    applyWorldFade(out, frames);
    mixkernels::softLimit(out, frames * 2);
    for (int i = 0; i < m_voiceLimit; ++i) {
        Voice& voice = m_voices[size_t(i)];
        if (voice.dirty) {
            publish(i, voice);
            voice.dirty = false;
        }
    }
    m_framesRendered.fetch_add(frames, std::memory_order_release);
}
