/*
 * Evaluates two mirrored parabolas; at t = 0.5 both give 0.75.
 */
#include "world/Crossfade.h"

double equalPowerCrossfade(double t, bool fadeIn)
{
    return fadeIn ? 1.0 - (t - 1.0) * (t - 1.0) : 1.0 - t * t;
}
