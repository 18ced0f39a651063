#pragma once

// One loop joining itself, heard through a null sink: a world of one 3 s loop with no
// cross-fade whose content is quiet noise that is never silent, with one sharp marker near its
// end, so that every cycle is found in a recording to the frame: consecutive cycles lie exactly
// 3 s of output apart, a second copy on top shows as a second marker (or one of twice the level)
// and as a cycle unlike the others, a gap as silence.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace loopjoins {

inline constexpr int kOutputRate = 48000;
inline constexpr qint64 kCycleFrames = 3 * kOutputRate;
inline constexpr qint64 kJoinTolerance = 2;
inline constexpr double kWorldFadeInSeconds = 2.0;

// The loop's content: noise between these magnitudes with random signs, and the marker, one
// sample a tenth of a second before the loop's end. The noise never comes near the marker's
// half, even doubled; nothing in a window of kSilenceWindow frames is ever below kSilenceRms.
inline constexpr float kNoiseLow = 0.005f;
inline constexpr float kNoiseHigh = 0.02f;
inline constexpr float kMarker = 0.5f;
inline constexpr float kMarkerThreshold = kMarker / 2;
inline constexpr qint64 kMarkerOffset = kCycleFrames - kOutputRate / 10;
// Above-threshold samples this close together belong to one marker (and its copies).
inline constexpr qint64 kMarkerSpan = 400;
inline constexpr qint64 kSilenceWindow = 64;
inline constexpr double kSilenceRms = 0.002;
// A cycle differs from the reference one by at most this much of its level (RMS): a gap of
// about 60 frames or any second copy goes beyond it.
inline constexpr double kCycleTolerance = 0.02;

// The loop as a mono 16-bit WAV file at `rate`: 3 s, so 144000 frames at the output whatever
// the rate.
QByteArray loopWav(int rate);

// A package at `package` of the world "Joins": that loop alone, cross-fade 0. Written as text,
// independent of the application's writer.
bool writeWorld(const QString& package, int rate);

struct Measured {
    std::vector<qint64> markers;  // recording frame of each cycle's marker
    qint64 minSpacing = 0;
    qint64 maxSpacing = 0;
    QStringList faults;
};

// Every cycle in `heard` (mono, kOutputRate) from `from` (the launch, whose world fades in over
// kWorldFadeInSeconds) on, found by its marker, with what is wrong: joins out of place, second
// copies, markers not at the loop's level, silent windows, cycles unlike the first.
Measured measure(const std::vector<float>& heard, qint64 from);

}  // namespace loopjoins
