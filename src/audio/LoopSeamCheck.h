#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QString>

// Whether a loop sound joins its end to its start without a click or a gap. Only the first and
// the last second of the file are decoded (the end is reached by seeking), so a check costs the
// same for a sound of any length.
struct LoopSeam {
    Status status = status::kOK;  // not kOK: the file could not be read, nothing was measured
    bool clicks = false;          // the step across the join stands out from the sound's own
    bool gaps = false;            // silence longer than kMaxSilenceSeconds at either end
    double joinStep = 0.0;        // |first frame - last frame|, the larger channel, full scale 1
    double largestStep = 0.0;     // the largest step between neighbours within both seconds
    double silenceAtStart = 0.0;  // seconds
    double silenceAtEnd = 0.0;    // seconds
    QString reason;               // what was found, for the user

    bool warns() const { return status != status::kOK || clicks || gaps; }
};

namespace loopseam {

inline constexpr double kWindowSeconds = 1.0;
inline constexpr double kMaxSilenceSeconds = 0.005;
// A sample this close to zero counts as silence (about -72 dBFS).
inline constexpr double kSilenceLevel = 1.0 / 4096.0;
// The join clicks when its step is more than this many times the largest step near it...
inline constexpr double kClickRatio = 2.0;
// ...and loud enough to be heard at all (about -50 dBFS).
inline constexpr double kAudibleStep = 0.003;

// Measures the join of the sound file at nativePath. Safe on any thread.
LoopSeam check(const QByteArray& nativePath);

// The verdict on two runs of interleaved stereo frames at `rate`: the first and the last frames
// of a sound (they may overlap when the sound is short).
LoopSeam measure(const float* head, qint64 headFrames, const float* tail, qint64 tailFrames, int rate);

}  // namespace loopseam
