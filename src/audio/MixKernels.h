#pragma once

#include "audio/Nonblocking.h"

#include <QtGlobal>

// The mixer's inner loops, over interleaved stereo float frames. All of them run on the audio
// thread. Written so that the compiler vectorises them; they give the same result for a run of
// frames however it is cut into calls.
namespace mixkernels {

// How a sound held in memory keeps its frames: float or 16-bit, one channel or two. A mono
// sound plays the same on both sides; a 16-bit sample s plays as s / 32768, the float that
// decoding gave for it, so widening while mixing gives what the float frames would.
enum class SampleForm : quint8 { FloatStereo, FloatMono, Int16Stereo, Int16Mono };

inline constexpr float kInt16Scale = 1.0f / 32768.0f;

inline constexpr int channelsOf(SampleForm form)
{
    return form == SampleForm::FloatMono || form == SampleForm::Int16Mono ? 1 : 2;
}

inline constexpr int bytesPerFrame(SampleForm form)
{
    return channelsOf(form) * (form == SampleForm::Int16Stereo || form == SampleForm::Int16Mono ? 2 : 4);
}

// Frames in one of those forms, from a given frame on.
struct Frames {
    const void* data = nullptr;
    SampleForm form = SampleForm::FloatStereo;

    VELLISCA_NONBLOCKING Frames from(qint64 frame) const
    {
        return {static_cast<const char*>(data) + frame * bytesPerFrame(form), form};
    }
    // Frame `frame` as stereo float.
    VELLISCA_NONBLOCKING void stereoAt(qint64 frame, float* left, float* right) const
    {
        switch (form) {
        case SampleForm::FloatStereo:
            *left = static_cast<const float*>(data)[2 * frame];
            *right = static_cast<const float*>(data)[2 * frame + 1];
            return;
        case SampleForm::FloatMono:
            *left = *right = static_cast<const float*>(data)[frame];
            return;
        case SampleForm::Int16Stereo:
            *left = float(static_cast<const qint16*>(data)[2 * frame]) * kInt16Scale;
            *right = float(static_cast<const qint16*>(data)[2 * frame + 1]) * kInt16Scale;
            return;
        case SampleForm::Int16Mono:
            *left = *right = float(static_cast<const qint16*>(data)[frame]) * kInt16Scale;
            return;
        }
    }
};

// out += in * gain, `frames` stereo frames.
VELLISCA_NONBLOCKING void addScaled(float* out, const float* in, qint64 frames, float gain);

// out += in * g(k) for frame k of a gain ramp, where the gain of ramp step s (1-based) is
// from + delta * (s * invSteps), and the first frame here is step firstStep + 1.
VELLISCA_NONBLOCKING void addRamp(float* out, const float* in, qint64 frames, float from, float delta,
                                  float invSteps, qint32 firstStep);

// The same over frames in any held form, widened to stereo float as they are summed.
VELLISCA_NONBLOCKING void addScaled(float* out, const Frames& in, qint64 frames, float gain);
VELLISCA_NONBLOCKING void addRamp(float* out, const Frames& in, qint64 frames, float from, float delta,
                                  float invSteps, qint32 firstStep);

// The gain of ramp step s, as addRamp computes it.
VELLISCA_NONBLOCKING inline float rampGain(float from, float delta, float invSteps, qint32 step)
{
    return from + delta * (float(step) * invSteps);
}

// The largest magnitude among `count` samples; NaN never counts as large.
VELLISCA_NONBLOCKING float peakAbs(const float* samples, qint64 count);

// Makes decoded samples safe to mix: NaN becomes 0, everything else is held within +-8 (a float
// file can hold anything, and no sum of voices may overflow). Runs on decoder threads.
inline constexpr float kLargestSample = 8.0f;
void sanitize(float* samples, qint64 count);

}  // namespace mixkernels
