#pragma once

#include <array>

// The eight volume levels of the volume menus: level n sets n/7, and is the checked one while
// the volume lies in its band, whose bounds are the midpoints between adjacent levels.
inline constexpr int NUM_VOLUME_LEVELS = 8;
inline constexpr double VOLUME_STEP = 0.14285714285714285;  // 1/7
inline constexpr std::array<double, NUM_VOLUME_LEVELS> VOLUME_LEVEL_VALUES = {
    0.0, 0.14285714285714285, 0.2857142857142857, 0.42857142857142855,
    0.5714285714285714, 0.7142857142857143, 0.8571428571428571, 1.0};
inline constexpr std::array<double, NUM_VOLUME_LEVELS - 1> VOLUME_LEVEL_BOUNDS = {
    0.07142857142857142, 0.21428571428571427, 0.3571428571428571, 0.5,
    0.6428571428571429, 0.7857142857142857, 0.9285714285714286};

// The level whose band holds `volume`.
constexpr int volumeLevelFor(double volume)
{
    int level = 0;
    for (double bound : VOLUME_LEVEL_BOUNDS) {
        if (volume >= bound)
            ++level;
    }
    return level;
}
