#pragma once

#include "audio/Nonblocking.h"

#include <QtGlobal>

// The loop cross-fade: the one curve that the mixer plays and everything else reads.

// The curve at position t (0.0 to 1.0 of the fade): fading in rises from 0 to 1, steeply at
// first; fading out falls from 1 to 0, slowly at first.
VELLISCA_NONBLOCKING double equalPowerCrossfade(double t, bool fadeIn);

// The gain at frame `position` of a sound `length` frames long that cross-fades over
// `fadeFrames`: the fade-in curve over its first fadeFrames (when fadeIn), else the fade-out
// curve over its last fadeFrames, else 1. Where the two overlap (a sound shorter than two
// fades) the fade-in counts. 1 throughout when fadeFrames is 0.
VELLISCA_NONBLOCKING double crossfadeGainAt(qint64 position, qint64 length, qint64 fadeFrames, bool fadeIn);
