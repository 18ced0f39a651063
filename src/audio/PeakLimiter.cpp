#include "audio/PeakLimiter.h"

#include "audio/MixKernels.h"

#include <algorithm>
#include <cmath>

PeakLimiter::PeakLimiter(int sampleRate)
    : m_lookAhead(std::max<qint32>(1, qint32(std::lround(sampleRate * kLookAheadSeconds))))
    , m_minSpan(m_lookAhead + 1 + qint32(std::lround(sampleRate * kHoldSeconds)))
    , m_release(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)))
    , m_delay(size_t(m_lookAhead) * 2, 0.0f)
    , m_scratch(size_t(m_lookAhead) * 2, 0.0f)
    , m_minGain(size_t(m_minSpan), 1.0f)
    , m_minFrame(size_t(m_minSpan), 0)
    , m_held(size_t(m_lookAhead) + 1, 1.0f)
    , m_heldSum(double(m_lookAhead) + 1.0)
    , m_quietFrames(restingQuietFrames())
{
}

void PeakLimiter::process(float* samples, qint64 frames)
{
    // At rest (gain 1, nothing loud in the windows) a block that stays below the ceiling is only
    // delayed: the usual case, and the cheap one.
    const bool resting = m_gain == 1.0 && m_quietFrames >= restingQuietFrames();
    if (resting && mixkernels::peakAbs(samples, frames * 2) <= kCeiling) {
        passDelayed(samples, frames);
        m_frame += frames;
        m_quietFrames += frames;
        return;
    }
    limit(samples, frames);
}

// The ring's oldest frames come out first; the block's newest go into the ring. In whole
// copies: this runs for every block of a quiet output.
void PeakLimiter::passDelayed(float* samples, qint64 frames)
{
    const qint64 lookAhead = m_lookAhead;
    float* ring = m_delay.data();
    float* scratch = m_scratch.data();
    if (frames >= lookAhead) {
        std::copy(samples + (frames - lookAhead) * 2, samples + frames * 2, scratch);
        std::copy_backward(samples, samples + (frames - lookAhead) * 2, samples + frames * 2);
        const qint64 tail = lookAhead - m_delayPos;
        std::copy(ring + qint64(m_delayPos) * 2, ring + lookAhead * 2, samples);
        std::copy(ring, ring + qint64(m_delayPos) * 2, samples + tail * 2);
        std::copy(scratch, scratch + lookAhead * 2, ring);
        m_delayPos = 0;
        return;
    }
    for (qint64 done = 0; done < frames;) {
        const qint64 count = std::min(frames - done, lookAhead - m_delayPos);
        float* slot = ring + qint64(m_delayPos) * 2;
        std::swap_ranges(samples + done * 2, samples + (done + count) * 2, slot);
        done += count;
        m_delayPos = qint32((m_delayPos + count) % lookAhead);
    }
}

void PeakLimiter::limit(float* samples, qint64 frames)
{
    const qint32 window = m_lookAhead + 1;
    const qint32 span = m_minSpan;
    // A hair under the ceiling, so that rounding in the product cannot cross it.
    constexpr float kTarget = kCeiling * 0.99999f;
    for (qint64 f = 0; f < frames; ++f, ++m_frame) {
        const float left = samples[2 * f];
        const float right = samples[2 * f + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        const float needed = peak > kTarget ? kTarget / peak : 1.0f;
        m_quietFrames = needed < 1.0f ? 0 : m_quietFrames + 1;

        // Least gain over the look-ahead and the hold: drop the entry that left it and those
        // the new one makes pointless, then add it.
        if (m_minCount > 0 && m_minFrame[size_t(m_minHead)] <= m_frame - span) {
            m_minHead = (m_minHead + 1) % span;
            --m_minCount;
        }
        while (m_minCount > 0) {
            const qint32 back = (m_minHead + m_minCount - 1) % span;
            if (m_minGain[size_t(back)] < needed)
                break;
            --m_minCount;
        }
        const qint32 slot = (m_minHead + m_minCount) % span;
        m_minGain[size_t(slot)] = needed;
        m_minFrame[size_t(slot)] = m_frame;
        ++m_minCount;
        const float held = m_minGain[size_t(m_minHead)];

        const float old = m_held[size_t(m_heldPos)];
        m_held[size_t(m_heldPos)] = held;
        if (++m_heldPos == window)
            m_heldPos = 0;
        m_heldReduced += int(held < 1.0f) - int(old < 1.0f);
        m_heldSum += double(held) - double(old);
        double smooth = 1.0;
        if (m_heldReduced == 0)
            m_heldSum = double(window);  // no drift from the running sum while at rest
        else
            smooth = std::min(1.0, m_heldSum / double(window));

        if (smooth < m_gain) {
            m_gain = smooth;
        } else if (m_gain < smooth) {
            m_gain += (smooth - m_gain) * m_release;
            // The last millionth is a step no one hears; after it the sound passes bit for bit
            // again.
            if (smooth == 1.0 && m_gain > 0.999999)
                m_gain = 1.0;
        }

        float* delayed = m_delay.data() + size_t(m_delayPos) * 2;
        const float outLeft = delayed[0];
        const float outRight = delayed[1];
        delayed[0] = left;
        delayed[1] = right;
        if (++m_delayPos == m_lookAhead)
            m_delayPos = 0;
        if (m_gain == 1.0) {
            samples[2 * f] = outLeft;
            samples[2 * f + 1] = outRight;
        } else {
            const float gain = float(m_gain);
            samples[2 * f] = std::clamp(outLeft * gain, -kCeiling, kCeiling);
            samples[2 * f + 1] = std::clamp(outRight * gain, -kCeiling, kCeiling);
        }
    }
}
