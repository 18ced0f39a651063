#pragma once

// The loop cross-fade curve at position t (0.0 to 1.0 of the fade): fading in rises from 0 to 1,
// steeply at first; fading out falls from 1 to 0, slowly at first.
double equalPowerCrossfade(double t, bool fadeIn);
