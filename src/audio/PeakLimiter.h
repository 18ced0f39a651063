#pragma once

#include "audio/Nonblocking.h"

#include <QtGlobal>

#include <vector>

// The output's look-ahead peak limiter, on the audio thread. It delays the sound by a fixed
// latency and lowers the gain smoothly before a peak arrives, so that no sample leaves above
// the ceiling. The gain stays down for kHoldSeconds after the peak, a period of the lowest
// note one hears, so that it does not rise and fall again between the peaks of a low tone
// (which would distort it); then it comes back over about kReleaseSeconds. While nothing
// reaches the ceiling the gain is exactly 1 and the sound passes unchanged, bit for bit, only
// delayed.
// Stereo-linked: both channels get the same gain, so the image does not move.
class PeakLimiter final {
public:
    static constexpr double kLookAheadSeconds = 0.005;  // the latency
    static constexpr double kHoldSeconds = 0.05;  // 20 Hz
    static constexpr double kReleaseSeconds = 0.1;
    static constexpr float kCeiling = 0.98855309f;      // -0.1 dBFS

    explicit PeakLimiter(int sampleRate);

    qint32 latencyFrames() const { return m_lookAhead; }

    // In place: `frames` interleaved stereo frames in, the same number out, latencyFrames()
    // later. How a run of frames is cut into calls does not change the result.
    VELLISCA_NONBLOCKING void process(float* samples, qint64 frames);

private:
    VELLISCA_NONBLOCKING void passDelayed(float* samples, qint64 frames);
    VELLISCA_NONBLOCKING void limit(float* samples, qint64 frames);
    // Quiet frames after which neither window below holds a gain under 1.
    qint64 restingQuietFrames() const { return qint64(m_minSpan) + qint64(m_lookAhead) + 1; }

    const qint32 m_lookAhead;  // L frames; the mean below spans L + 1
    const qint32 m_minSpan;    // L + 1 + the hold
    const double m_release;    // per-frame share of the way back up
    std::vector<float> m_delay;  // L stereo frames, a ring
    qint32 m_delayPos = 0;      // the oldest frame in it
    std::vector<float> m_scratch;  // L stereo frames
    // The least gain any frame of the last L + 1 + hold needs: the L frames still in the
    // delay, the one leaving it and those of the hold behind it. A monotonic queue, a ring of
    // m_minSpan.
    std::vector<float> m_minGain;
    std::vector<qint64> m_minFrame;
    qint32 m_minHead = 0;
    qint32 m_minCount = 0;
    // The mean of those least gains over the last L + 1 frames: it falls to a peak's gain
    // exactly when the peak leaves the delay, and never below what any frame needs.
    std::vector<float> m_held;
    qint32 m_heldPos = 0;
    double m_heldSum = 0.0;
    qint32 m_heldReduced = 0;  // how many of them are below 1
    double m_gain = 1.0;  // double: the last steps back to 1 are finer than a float's
    qint64 m_frame = 0;
    qint64 m_quietFrames = 0;  // since a frame last needed a gain below 1
};
