#pragma once

#include "audio/Nonblocking.h"

#include <QtGlobal>

// The mixer's inner loops, over interleaved stereo float frames. All of them run on the audio
// thread. Written so that the compiler vectorises them; they give the same result for a run of
// frames however it is cut into calls.
namespace mixkernels {

// out += in * gain, `frames` stereo frames.
VELLISCA_NONBLOCKING void addScaled(float* out, const float* in, qint64 frames, float gain);

// out += in * g(k) for frame k of a gain ramp, where the gain of ramp step s (1-based) is
// from + delta * (s * invSteps), and the first frame here is step firstStep + 1.
VELLISCA_NONBLOCKING void addRamp(float* out, const float* in, qint64 frames, float from, float delta,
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
