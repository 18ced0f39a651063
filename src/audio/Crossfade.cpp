/*
 * Turns a frame position into a fraction of the fade, then shapes it into a gain with a parabola.
 */
#include "audio/Crossfade.h"

#include <algorithm>

double equalPowerCrossfade(double t, bool fadeIn)
{
    // Halfway through, at t = 0.5, both directions give 0.75.
    return fadeIn ? 1.0 - (t - 1.0) * (t - 1.0) : 1.0 - t * t;
}

double crossfadeGainAt(qint64 position, qint64 length, qint64 fadeFrames, bool fadeIn)
{
    if (fadeFrames <= 0)
        return 1.0;
    const double frames = double(fadeFrames);
    if (fadeIn && position < fadeFrames)
        return equalPowerCrossfade(double(position) / frames, true);
    const qint64 fadeOutStart = length - fadeFrames;
    // Past the sound's end t is held at 1, so the gain stays 0 instead of going negative.
    if (position > fadeOutStart)
        return equalPowerCrossfade(std::min(1.0, double(position - fadeOutStart) / frames), false);
    return 1.0;
}
