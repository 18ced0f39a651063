#include "audio/MixKernels.h"

#include <cmath>

namespace mixkernels {

void addScaled(float* __restrict out, const float* __restrict in, qint64 frames, float gain)
{
    const qint64 samples = frames * 2;
    for (qint64 i = 0; i < samples; ++i)
        out[i] += in[i] * gain;
}

void addRamp(float* __restrict out, const float* __restrict in, qint64 frames, float from, float delta,
             float invSteps, qint32 firstStep)
{
    for (qint64 f = 0; f < frames; ++f) {
        const float g = from + delta * (float(qint32(firstStep + f + 1)) * invSteps);
        out[2 * f] += in[2 * f] * g;
        out[2 * f + 1] += in[2 * f + 1] * g;
    }
}

void softLimit(float* samples, qint64 count)
{
    constexpr float range = 1.0f - kKnee;
    constexpr float invRange = 1.0f / range;
    for (qint64 i = 0; i < count; ++i) {
        const float x = samples[i];
        const float a = std::fabs(x);
        // u / (1 + u) rises with slope 1 at the knee and approaches 1: the output stays below
        // full scale for any input.
        const float u = std::fmax(a - kKnee, 0.0f) * invRange;
        const float bent = kKnee + range * (u / (1.0f + u));
        samples[i] = a > kKnee ? std::copysign(bent, x) : x;
    }
}

}  // namespace mixkernels
