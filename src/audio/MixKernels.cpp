#include "audio/MixKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace mixkernels {

// Built twice, for AVX2 and for the baseline, the better one chosen at load time. Both do the
// same multiply and add per sample (never a fused one), so their results are identical.
__attribute__((target_clones("avx2", "default"))) void addScaled(float* __restrict out, const float* __restrict in, qint64 frames, float gain)
{
    const qint64 samples = frames * 2;
    for (qint64 i = 0; i < samples; ++i)
        out[i] += in[i] * gain;
}

__attribute__((target_clones("avx2", "default"))) void addRamp(float* __restrict out, const float* __restrict in, qint64 frames, float from, float delta,
             float invSteps, qint32 firstStep)
{
    for (qint64 f = 0; f < frames; ++f) {
        const float g = from + delta * (float(qint32(firstStep + f + 1)) * invSteps);
        out[2 * f] += in[2 * f] * g;
        out[2 * f + 1] += in[2 * f + 1] * g;
    }
}

namespace {

constexpr float kRange = 1.0f - kKnee;
constexpr float kInvRange = 1.0f / kRange;

// u / (1 + u) rises with slope 1 at the knee and approaches 1: the output stays below full
// scale for any input.
float bend(float x)
{
    const float a = x < 0.0f ? -x : x;
    if (!(a > kKnee))
        return x;  // NaN included: never made larger
    const float u = (a - kKnee) * kInvRange;
    const float bent = kKnee + kRange * (u / (1.0f + u));
    return x < 0.0f ? -bent : bent;
}

}  // namespace

void softLimit(float* samples, qint64 count)
{
    qint64 i = 0;
#if defined(__SSE2__)
    // Most blocks stay below the knee: one cheap pass finds out, and they pass untouched.
    // (The compiler does not vectorise a float maximum by itself, for NaN's sake; maxps keeps
    // its second operand when the first is NaN, so a NaN never counts as loud.)
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 l0 = _mm_setzero_ps();
    __m128 l1 = _mm_setzero_ps();
    __m128 l2 = _mm_setzero_ps();
    __m128 l3 = _mm_setzero_ps();
    // Four running maxima, so that each step need not wait for the one before.
    for (; i + 16 <= count; i += 16) {
        l0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), absMask), l0);
        l1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), absMask), l1);
        l2 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 8), absMask), l2);
        l3 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 12), absMask), l3);
    }
    for (; i + 4 <= count; i += 4)
        l0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), absMask), l0);
    const __m128 loudest = _mm_max_ps(_mm_max_ps(l0, l1), _mm_max_ps(l2, l3));
    float lanes[4];
    _mm_storeu_ps(lanes, loudest);
    bool loud = lanes[0] > kKnee || lanes[1] > kKnee || lanes[2] > kKnee || lanes[3] > kKnee;
    for (qint64 j = i; j < count && !loud; ++j)
        loud = samples[j] > kKnee || samples[j] < -kKnee;
    if (!loud)
        return;
    const __m128 knee = _mm_set1_ps(kKnee);
    const __m128 range = _mm_set1_ps(kRange);
    const __m128 invRange = _mm_set1_ps(kInvRange);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(int(0x80000000u)));
    for (i = 0; i + 4 <= count; i += 4) {
        const __m128 x = _mm_loadu_ps(samples + i);
        const __m128 a = _mm_and_ps(x, absMask);
        const __m128 over = _mm_cmpgt_ps(a, knee);
        const __m128 u = _mm_mul_ps(_mm_max_ps(_mm_sub_ps(a, knee), _mm_setzero_ps()), invRange);
        const __m128 bent = _mm_add_ps(knee, _mm_mul_ps(range, _mm_div_ps(u, _mm_add_ps(one, u))));
        const __m128 signedBent = _mm_or_ps(bent, _mm_and_ps(x, signMask));
        _mm_storeu_ps(samples + i, _mm_or_ps(_mm_and_ps(over, signedBent), _mm_andnot_ps(over, x)));
    }
#endif
    for (; i < count; ++i)
        samples[i] = bend(samples[i]);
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
