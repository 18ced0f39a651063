#pragma once

// The mixer: sums the playing voices into the output, on the audio thread.
//
// What may run on the audio thread (the SDL callback, the null output's thread, or the caller of
// an offline render): Mixer::render and Mixer::applyCommands, and what they call, all marked
// VELLISCA_NONBLOCKING. They never lock, allocate, free, log, touch files or call FFmpeg: they
// read decoded frames that were prepared before (a MixSource, a StreamFeed's ring), apply
// plain-data commands taken from a lock-free queue, and publish each voice's state through a
// per-voice sequence lock that only they write.
//
// Everything else (post, report) belongs to the one thread that controls the engine.

#include "audio/FrameRing.h"
#include "audio/MixKernels.h"
#include "audio/Nonblocking.h"
#include "audio/PeakLimiter.h"
#include "audio/SpscQueue.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <memory>

// A decoded sound as the mixer reads it. Immutable while any voice refers to it; its owner frees
// it only after the mixer has reported that no voice does.
struct MixSource {
    const void* frames = nullptr;   // at the engine's rate, interleaved when stereo
    mixkernels::SampleForm form = mixkernels::SampleForm::FloatStereo;
    qint64 decodedFrames = 0;       // frames held from the start: the whole sound, or its beginning
    qint64 length = 0;              // the whole sound's length in frames at the engine's rate
    // What resampling puts just before the first frame and just after the last: mixed before a
    // start armed ahead and after the end, so that a sound that follows another at once joins
    // as one stream would. A stream's ring after comes from its feed, past `length`.
    const float* ringBefore = nullptr;
    qint64 ringBeforeFrames = 0;
    const float* ringAfter = nullptr;
    qint64 ringAfterFrames = 0;
};

// One change to one voice. Applied whole, in the order posted. `seq` numbers the commands of a
// voice; the voice's report says up to which one it has applied them.
struct MixCommand {
    enum Type : quint8 {
        Attach,     // take `source`, position 0, stopped, gain `gain`, no stream
        Release,    // forget the source and the stream; an audible voice fades out first
        Play,       // from the next frame
        PlayAt,     // from output frame `frame` (the next frame, counted late, when that has passed)
        Stop,       // position stays; an audible voice fades out; a start not yet reached is off
        Rewind,     // position 0, not done
        SetGain,    // glide to `gain` over `frames` frames (at once when not playing)
        SetFades,   // the loop cross-fade: `frames` long, fading in when `fadeIn`; 0: none
        SetStream,  // read frames beyond the source's beginning from `stream` (may be null)
        SetRepeats, // the next play runs `frames` more times end to start (a source held whole)
        WorldFade,  // not a voice's: glide the gain over the whole mix to `gain` in `frames`
        WorldDuck,  // not a voice's: glide the gain over the world's voices to `gain` in `frames`
        SetApart,   // the voice is apart from the world (`apart`): the world's duck passes it by
    };
    Type type = Play;
    bool fadeIn = false;
    bool apart = false;
    quint16 voice = 0;
    float gain = 0.0f;
    qint64 frames = 0;  // WorldFade too
    qint64 frame = 0;
    quint64 seq = 0;
    const MixSource* source = nullptr;
    StreamFeed* stream = nullptr;
};

// A voice's state as the mixer last published it.
struct VoiceReport {
    qint64 position = 0;     // frames at the engine's rate, within the current run of the source
    qint64 origin = 0;       // the output frame at which the play's first frame played (or will, when armed)
    quint64 appliedSeq = 0;  // the last command applied
    bool playing = false;
    bool armed = false;      // to start at a frame not yet reached
    bool done = false;       // reached its end
    quint32 underruns = 0;   // blocks in which a stream had not delivered in time
};

class Mixer final {
public:
    static constexpr int kMaxVoices = 256;
    // How long a stop, a release or the end of the engine takes to fade an audible voice out.
    static constexpr double kStopRampSeconds = 0.005;
    static constexpr int kMaxFadingTails = 64;

    // With `peakLimiter` the output passes a PeakLimiter and comes latencyFrames() late. The
    // queue holds what a world's start posts for all its sounds at once; beyond it the caller
    // keeps the rest until there is room (see post).
    explicit Mixer(int sampleRate, bool peakLimiter = true, std::size_t commandCapacity = 2048);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return m_sampleRate; }
    qint32 stopRampFrames() const { return m_stopFrames; }
    qint32 latencyFrames() const { return m_limiter != nullptr ? m_limiter->latencyFrames() : 0; }

    // Controlling thread. False when the queue is full: the caller keeps the command and posts
    // it again later, in order.
    bool post(const MixCommand& command);
    VoiceReport report(int voice) const;
    // Output frames mixed so far: the output frame the next render begins with.
    qint64 framesRendered() const { return m_framesRendered.load(std::memory_order_acquire); }
    quint64 underrunsTotal() const { return m_underruns.load(std::memory_order_relaxed); }
    // Armed starts whose frame had passed when they reached the mixer, which began them at once,
    // and the frames they came late by in all.
    quint64 lateStarts() const { return m_lateStarts.load(std::memory_order_relaxed); }
    quint64 lateFrames() const { return m_lateFrames.load(std::memory_order_relaxed); }
    // The longest block rendered so far: how far the output may be past framesRendered() while a
    // render is under way.
    qint64 largestBlock() const { return m_largestBlock.load(std::memory_order_relaxed); }
    // How far past a block's last frame it may read a stream: a stop's ramp, or the ring after
    // a sound's end.
    qint64 readsBeyondBlock() const { return m_tailCapacity; }
    // The world fade's gain at the end of the last block rendered.
    float worldFadeGain() const { return m_worldFadeReported.load(std::memory_order_relaxed); }
    // The same of the world's duck, which lowers the world's voices only, under the world fade.
    float worldDuckGain() const { return m_worldDuckReported.load(std::memory_order_relaxed); }

    // Audio thread: fills `frames` interleaved stereo frames. Applies the waiting commands first.
    VELLISCA_NONBLOCKING void render(float* out, qint64 frames);
    // Audio thread: applies the waiting commands and publishes the voices they changed.
    VELLISCA_NONBLOCKING void applyCommands();

private:
    struct Voice {
        const MixSource* source = nullptr;
        StreamFeed* stream = nullptr;
        qint64 position = 0;
        qint64 origin = 0;
        qint64 startAt = -1;    // armed: the output frame to start at
        qint64 repeats = 0;     // further runs of the source each play makes
        qint64 repeatsLeft = 0; // of this play
        qint64 runsDone = 0;    // runs of this play already played
        bool active = false;
        bool playing = false;
        bool done = false;
        bool dirty = false;
        bool fadeIn = false;
        bool apart = false;     // not the world's: out of reach of its duck
        qint64 fadeFrames = 0;  // 0: no cross-fade shape
        float gain = 1.0f;      // the gain now, when not gliding
        float rampFrom = 1.0f;
        float rampTo = 1.0f;
        float rampInv = 1.0f;   // 1 / rampSteps
        qint32 rampStep = 0;    // glide frames already rendered
        qint32 rampSteps = 0;   // 0: no glide under way
        quint64 appliedSeq = 0;
        quint32 underruns = 0;
    };

    // The last milliseconds of a voice that was stopped while audible, already faded and
    // scaled, or the resampler's ring after a voice that played to its end: mixed in as they
    // are, so that the voice itself is free at once.
    struct Tail {
        qint32 frames = 0;
        qint32 played = 0;
        qint32 start = 0;  // frames of the block being rendered before it begins
        bool apart = false;  // of a voice apart from the world
    };
    // Frames a tail can hold: a stop's ramp, or the longest ring a resampled sound has.
    static constexpr qint32 kLongestRing = 512;

    // Written by the audio thread only; read by the controlling thread, which retries while a
    // write is under way (odd version) or happened during its read.
    struct alignas(64) StatusCell {
        std::atomic<quint32> version{0};
        std::atomic<qint64> position{0};
        std::atomic<qint64> origin{0};
        std::atomic<quint64> appliedSeq{0};
        std::atomic<quint32> flags{0};
        std::atomic<quint32> underruns{0};
    };

    VELLISCA_NONBLOCKING void apply(const MixCommand& command);
    // Frames of the play behind a voice: its finished runs and its position in this one.
    VELLISCA_NONBLOCKING static qint64 playedFrames(const Voice& voice);
    VELLISCA_NONBLOCKING void setGain(Voice& voice, float target, qint64 frames);
    VELLISCA_NONBLOCKING float glideGain(const Voice& voice, qint64 step) const;
    VELLISCA_NONBLOCKING double fadeGain(const Voice& voice, qint64 position) const;
    VELLISCA_NONBLOCKING void fadeOut(Voice& voice);
    // Mixes `frames` frames of the voice into the block `block` from frame `offset` on.
    VELLISCA_NONBLOCKING void mixVoice(Voice& voice, float* block, qint64 offset, qint64 frames);
    VELLISCA_NONBLOCKING Tail* freeTail();
    VELLISCA_NONBLOCKING void mixRingBefore(const Voice& voice, float* block, qint64 frames);
    VELLISCA_NONBLOCKING void startRingAfter(const Voice& voice, qint64 at);
    VELLISCA_NONBLOCKING void mixSpan(Voice& voice, float* out, const mixkernels::Frames& in, qint64 frames);
    VELLISCA_NONBLOCKING void mixShaped(Voice& voice, float* out, const mixkernels::Frames& in, qint64 frames);
    VELLISCA_NONBLOCKING void advanceGain(Voice& voice, qint64 frames);
    // The voices, and then the tails, of the world (apart false) or apart from it.
    VELLISCA_NONBLOCKING void mixVoices(float* out, qint64 frames, bool apart);
    VELLISCA_NONBLOCKING void mixTails(float* out, qint64 frames, bool apart);
    VELLISCA_NONBLOCKING void publish(int index, const Voice& voice);
    // A gain of its own over a part of the mix, apart from every voice's: the world fade, the
    // gentle start and end of a world over the whole mix, and the world's duck under a sound
    // apart from it. Each glides on a raised cosine, so neither the gain nor its slope jumps.
    struct WorldFade {
        float gain = 1.0f;  // when not gliding
        float from = 1.0f;
        float to = 1.0f;
        qint32 step = 0;
        qint32 steps = 0;   // 0: no glide under way
    };
    VELLISCA_NONBLOCKING static void startWorldFade(WorldFade& fade, float target, qint32 frames);
    VELLISCA_NONBLOCKING static void applyWorldFade(WorldFade& fade, std::atomic<float>& reported, float* out,
                                                    qint64 frames);

    const int m_sampleRate;
    const qint32 m_stopFrames;
    SpscQueue<MixCommand> m_commands;
    std::array<Voice, kMaxVoices> m_voices;
    std::unique_ptr<StatusCell[]> m_status;
    std::array<Tail, kMaxFadingTails> m_tails;
    const qint32 m_tailCapacity;  // frames of each tail's run
    std::unique_ptr<float[]> m_tailFrames;  // kMaxFadingTails runs of m_tailCapacity stereo frames
    std::unique_ptr<PeakLimiter> m_limiter;
    int m_voiceLimit = 0;  // one past the highest voice ever attached
    qint64 m_frame = 0;    // the output frame the block being rendered begins with
    std::atomic<qint64> m_framesRendered{0};
    std::atomic<quint64> m_underruns{0};
    std::atomic<quint64> m_lateStarts{0};
    std::atomic<quint64> m_lateFrames{0};
    std::atomic<qint64> m_largestBlock{0};
    WorldFade m_worldFade;
    std::atomic<float> m_worldFadeReported{1.0f};
    WorldFade m_worldDuck;
    std::atomic<float> m_worldDuckReported{1.0f};
};
