#include "audio/MixKernels.h"

#include <algorithm>

// Not cloned under ThreadSanitizer: it instruments the function that picks a clone, which the
// loader runs before the sanitizer has started.
#if defined(VELLISCA_UNDER_TSAN)
#define VELLISCA_KERNEL_CLONES
#else
#define VELLISCA_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mixkernels {

// Built twice, for AVX2 and for the baseline, the better one chosen at load time. Both do the
// same multiply and add per sample (never a fused one), so their results are identical.
VELLISCA_KERNEL_CLONES void addScaled(float* __restrict out, const float* __restrict in, qint64 frames, float gain)
{
    const qint64 samples = frames * 2;
    for (qint64 i = 0; i < samples; ++i)
        out[i] += in[i] * gain;
}

VELLISCA_KERNEL_CLONES void addRamp(float* __restrict out, const float* __restrict in, qint64 frames, float from, float delta,
             float invSteps, qint32 firstStep)
{
    for (qint64 f = 0; f < frames; ++f) {
        const float g = from + delta * (float(qint32(firstStep + f + 1)) * invSteps);
        out[2 * f] += in[2 * f] * g;
        out[2 * f + 1] += in[2 * f + 1] * g;
    }
}

// The held forms other than stereo float, with the same sums, bit for bit, as over the stereo
// float frames that the held ones came from. A 16-bit sample's float is s * 2^-15, exactly; as a
// power of two the scale can go into the gain instead (one multiply a sample fewer), and
// s * (g * 2^-15) rounds to the same float as (s * 2^-15) * g for every gain above 2^-111, far
// below the smallest step of any fade.
namespace {

inline float gainFor(float gain, float) { return gain; }
inline float gainFor(float gain, qint16) { return gain * kInt16Scale; }
inline float unscaled(float x) { return x; }
inline float unscaled(qint16 x) { return float(x); }

template <typename T>
inline void addScaledMono(float* __restrict out, const T* __restrict in, qint64 frames, float gain)
{
    const float g = gainFor(gain, T());
    for (qint64 f = 0; f < frames; ++f) {
        const float x = unscaled(in[f]) * g;
        out[2 * f] += x;
        out[2 * f + 1] += x;
    }
}

template <typename T>
inline void addRampMono(float* __restrict out, const T* __restrict in, qint64 frames, float from, float delta,
                        float invSteps, qint32 firstStep)
{
    for (qint64 f = 0; f < frames; ++f) {
        const float g = gainFor(from + delta * (float(qint32(firstStep + f + 1)) * invSteps), T());
        const float x = unscaled(in[f]) * g;
        out[2 * f] += x;
        out[2 * f + 1] += x;
    }
}

}  // namespace

VELLISCA_KERNEL_CLONES void addScaledInt16(float* __restrict out, const qint16* __restrict in,
                                                                      qint64 frames, float gain)
{
    const qint64 samples = frames * 2;
    const float g = gainFor(gain, qint16());
    for (qint64 i = 0; i < samples; ++i)
        out[i] += unscaled(in[i]) * g;
}

VELLISCA_KERNEL_CLONES void addRampInt16(float* __restrict out, const qint16* __restrict in,
                                                                    qint64 frames, float from, float delta,
                                                                    float invSteps, qint32 firstStep)
{
    for (qint64 f = 0; f < frames; ++f) {
        const float g = gainFor(from + delta * (float(qint32(firstStep + f + 1)) * invSteps), qint16());
        out[2 * f] += unscaled(in[2 * f]) * g;
        out[2 * f + 1] += unscaled(in[2 * f + 1]) * g;
    }
}

VELLISCA_KERNEL_CLONES void addScaledInt16Mono(float* __restrict out,
                                                                          const qint16* __restrict in, qint64 frames,
                                                                          float gain)
{
    addScaledMono(out, in, frames, gain);
}

VELLISCA_KERNEL_CLONES void addScaledFloatMono(float* __restrict out,
                                                                          const float* __restrict in, qint64 frames,
                                                                          float gain)
{
    addScaledMono(out, in, frames, gain);
}

VELLISCA_KERNEL_CLONES void addRampInt16Mono(float* __restrict out,
                                                                        const qint16* __restrict in, qint64 frames,
                                                                        float from, float delta, float invSteps,
                                                                        qint32 firstStep)
{
    addRampMono(out, in, frames, from, delta, invSteps, firstStep);
}

VELLISCA_KERNEL_CLONES void addRampFloatMono(float* __restrict out,
                                                                        const float* __restrict in, qint64 frames,
                                                                        float from, float delta, float invSteps,
                                                                        qint32 firstStep)
{
    addRampMono(out, in, frames, from, delta, invSteps, firstStep);
}

void addScaled(float* out, const Frames& in, qint64 frames, float gain)
{
    switch (in.form) {
    case SampleForm::FloatStereo:
        addScaled(out, static_cast<const float*>(in.data), frames, gain);
        return;
    case SampleForm::FloatMono:
        addScaledFloatMono(out, static_cast<const float*>(in.data), frames, gain);
        return;
    case SampleForm::Int16Stereo:
        addScaledInt16(out, static_cast<const qint16*>(in.data), frames, gain);
        return;
    case SampleForm::Int16Mono:
        addScaledInt16Mono(out, static_cast<const qint16*>(in.data), frames, gain);
        return;
    }
}

void addRamp(float* out, const Frames& in, qint64 frames, float from, float delta, float invSteps, qint32 firstStep)
{
    switch (in.form) {
    case SampleForm::FloatStereo:
        addRamp(out, static_cast<const float*>(in.data), frames, from, delta, invSteps, firstStep);
        return;
    case SampleForm::FloatMono:
        addRampFloatMono(out, static_cast<const float*>(in.data), frames, from, delta, invSteps, firstStep);
        return;
    case SampleForm::Int16Stereo:
        addRampInt16(out, static_cast<const qint16*>(in.data), frames, from, delta, invSteps, firstStep);
        return;
    case SampleForm::Int16Mono:
        addRampInt16Mono(out, static_cast<const qint16*>(in.data), frames, from, delta, invSteps, firstStep);
        return;
    }
}

float peakAbs(const float* samples, qint64 count)
{
    qint64 i = 0;
    float loudest = 0.0f;
#if defined(__SSE2__)
    // The compiler does not vectorise a float maximum by itself, for NaN's sake; maxps keeps its
    // second operand when the first is NaN, so a NaN never counts as loud. Four running maxima,
    // so that each step need not wait for the one before.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 l0 = _mm_setzero_ps();
    __m128 l1 = _mm_setzero_ps();
    __m128 l2 = _mm_setzero_ps();
    __m128 l3 = _mm_setzero_ps();
    for (; i + 16 <= count; i += 16) {
        l0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), absMask), l0);
        l1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), absMask), l1);
        l2 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 8), absMask), l2);
        l3 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 12), absMask), l3);
    }
    for (; i + 4 <= count; i += 4)
        l0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), absMask), l0);
    const __m128 all = _mm_max_ps(_mm_max_ps(l0, l1), _mm_max_ps(l2, l3));
    float lanes[4];
    _mm_storeu_ps(lanes, all);
    loudest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
    for (; i < count; ++i) {
        const float a = samples[i] < 0.0f ? -samples[i] : samples[i];
        if (a > loudest)
            loudest = a;
    }
    return loudest;
}

void sanitize(float* samples, qint64 count)
{
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128 high = _mm_set1_ps(kLargestSample);
    const __m128 low = _mm_set1_ps(-kLargestSample);
    for (; i + 4 <= count; i += 4) {
        __m128 x = _mm_loadu_ps(samples + i);
        x = _mm_and_ps(x, _mm_cmpord_ps(x, x));  // NaN to 0
        _mm_storeu_ps(samples + i, _mm_max_ps(_mm_min_ps(x, high), low));
    }
#endif
    for (; i < count; ++i) {
        const float x = samples[i];
        samples[i] = x != x ? 0.0f : x > kLargestSample ? kLargestSample : x < -kLargestSample ? -kLargestSample : x;
    }
}

}  // namespace mixkernels
