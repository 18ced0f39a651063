#pragma once

#include <QSize>

// The size rules of the info window: it opens at its picture's pixel size, keeps the picture's
// proportions while resized, and never grows past that size nor shrinks below 150 x 150.
namespace InfoWindowSize {

inline constexpr int NO_PICTURE_WIDTH = 500;
inline constexpr int NO_PICTURE_HEIGHT = 300;
inline constexpr int MINIMUM_WIDTH = 150;
inline constexpr int MINIMUM_HEIGHT = 150;

// The picture's pixel size, or 500 x 300 without a picture, scaled down with its aspect kept
// so that it fits the available screen area (an empty area sets no bound). Never below 1 x 1,
// never beyond what a signed 16-bit dimension holds.
QSize ideal(const QSize& pictureSize, const QSize& availableArea);

// The proposed size with the dimension that breaks the ideal size's proportions reduced;
// the reduced dimension is truncated toward zero.
QSize keepAspect(const QSize& idealSize, const QSize& proposed);

// The smallest size the window may have: 150 x 150, but never more than the ideal size.
QSize minimum(const QSize& idealSize);

// The size a window settles on after the user resized it to the proposed size: the proposal
// held between the minimum and the ideal size, then given the ideal size's proportions. Where
// that would take one dimension below the minimum, the smallest size of those proportions
// that has neither dimension below it. A size within a pixel of the proportions is kept.
QSize settled(const QSize& idealSize, const QSize& proposed);

}  // namespace InfoWindowSize
