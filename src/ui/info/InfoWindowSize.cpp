/*
 * Computes the info window's sizes from the picture, the screen area and the size a user drags to.
 * ideal gives the upper bound that the other functions take as input, minimum derives the lower
 * bound from it, and settled combines both with keepAspect.
 */
#include "ui/info/InfoWindowSize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace InfoWindowSize {

namespace {

constexpr int kMaxDimension = std::numeric_limits<qint16>::max();

}  // namespace

QSize ideal(const QSize& pictureSize, const QSize& availableArea)
{
    double width = NO_PICTURE_WIDTH;
    double height = NO_PICTURE_HEIGHT;
    if (pictureSize.width() > 0 && pictureSize.height() > 0) {
        width = pictureSize.width();
        height = pictureSize.height();
    }
    // Scaled so that the dimension that limits takes the limit exactly; the products compare
    // whole numbers, so no rounding decides which one that is.
    auto fitInto = [&width, &height](double limitWidth, double limitHeight) {
        if (width <= limitWidth && height <= limitHeight)
            return;
        // Cross-multiplied aspects: 1000 x 800 into 500 x 300 compares 300000 with 400000, so the
        // height limits and the result is 375 x 300.
        if (width * limitHeight > height * limitWidth) {
            height = std::floor(height * limitWidth / width);
            width = limitWidth;
        } else {
            width = std::floor(width * limitHeight / height);
            height = limitHeight;
        }
    };
    fitInto(kMaxDimension, kMaxDimension);
    if (availableArea.width() > 0 && availableArea.height() > 0)
        fitInto(availableArea.width(), availableArea.height());
    // Flooring can bring a very thin picture to zero: 40000 x 1 gets height 0 from the first fit
    // and is raised to 1 here.
    return QSize(std::max(1, int(width)), std::max(1, int(height)));
}

QSize keepAspect(const QSize& idealSize, const QSize& proposed)
{
    if (idealSize.isEmpty() || proposed.isEmpty())
        return proposed;
    const double idealAspect = double(idealSize.width()) / double(idealSize.height());
    const double proposedAspect = double(proposed.width()) / double(proposed.height());
    // For an ideal of 400 x 200, a proposal of 300 x 200 is too tall and becomes 300 x 150.
    if (idealAspect > proposedAspect)
        return QSize(proposed.width(), int(proposed.width() / idealAspect));
    return QSize(int(idealAspect * proposed.height()), proposed.height());
}

QSize minimum(const QSize& idealSize)
{
    return QSize(std::min(MINIMUM_WIDTH, idealSize.width()), std::min(MINIMUM_HEIGHT, idealSize.height()));
}

// The ideal size must not be empty, because both of its dimensions serve as divisors.
QSize settled(const QSize& idealSize, const QSize& proposed)
{
    const QSize lowest = minimum(idealSize);
    // The minimum is never above the ideal size, so the two bounds cannot conflict.
    const QSize held = proposed.expandedTo(lowest).boundedTo(idealSize);
    // A size already within a pixel of the proportions stays: reducing it again would let
    // the truncations creep it smaller with every pass.
    const double aspect = double(idealSize.width()) / double(idealSize.height());
    if (std::abs(held.width() - aspect * held.height()) < 1.0 || std::abs(held.height() - held.width() / aspect) < 1.0)
        return held;
    const QSize kept = keepAspect(idealSize, held);
    if (kept.width() >= lowest.width() && kept.height() >= lowest.height())
        return kept;
    // The larger ratio satisfies both minimums: an ideal of 600 x 200 gives max(0.25, 0.75), hence
    // 450 x 150.
    const double scale = std::max(double(lowest.width()) / idealSize.width(),
                                  double(lowest.height()) / idealSize.height());
    return QSize(int(std::ceil(idealSize.width() * scale)), int(std::ceil(idealSize.height() * scale)))
        .boundedTo(idealSize);
}

}  // namespace InfoWindowSize
