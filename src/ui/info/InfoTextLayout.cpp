/*
 * Turns a view height and a face's metrics into the sizes, baselines and shadow values of the info
 * window's texts. InfoFontMetrics::of measures a face as ratios to its size, and the layout
 * multiplies these by sizes that are fractions of the height. At a height of 300 the name is 45
 * pixels high, with its baseline at 21 plus 45 times the ascent.
 */
#include "ui/info/InfoTextLayout.h"

#include <QFontMetricsF>

#include <algorithm>

InfoFontMetrics InfoFontMetrics::of(const QFont& face)
{
    // Measured at a large size, so that rounding to whole pixels does not show per pixel.
    constexpr int kReferenceSize = 1000;
    QFont font(face);
    font.setPixelSize(kReferenceSize);
    const QFontMetricsF metrics(font);
    InfoFontMetrics result;
    result.ascent = metrics.ascent() / kReferenceSize;
    // Qt gives the descent as a positive depth, while the formulas below subtract a negative one.
    result.descent = -metrics.descent() / kReferenceSize;
    result.leading = std::max(0.0, metrics.leading() / kReferenceSize);
    return result;
}

InfoTextLayout::InfoTextLayout(double height, const InfoFontMetrics& metrics)
    : h(height), m(metrics)
{
}

double InfoTextLayout::nameSize() const
{
    return h * NAME_FONT_SIZE_PERCENTAGE;
}

double InfoTextLayout::authorSize() const
{
    return h * AUTHOR_FONT_SIZE_PERCENTAGE;
}

double InfoTextLayout::descriptionSize() const
{
    return h * DESCRIPTION_FONT_SIZE_PERCENTAGE;
}

double InfoTextLayout::descriptionLineHeight() const
{
    return descriptionSize() * (m.ascent - m.descent + m.leading);
}

double InfoTextLayout::nameBaseline() const
{
    return h * NAME_DISTANCE_FROM_TOP + m.ascent * nameSize();
}

double InfoTextLayout::authorBaseline() const
{
    return h * AUTHOR_DISTANCE_FROM_TOP + m.ascent * authorSize();
}

double InfoTextLayout::descriptionBlockCentre() const
{
    // Measured upward from the bottom: the middle of the space below the author's band.
    return (h - (AUTHOR_DISTANCE_FROM_TOP + AUTHOR_FONT_SIZE_PERCENTAGE) * h) * 0.5;
}

double InfoTextLayout::descriptionBaseline(int line, int lineCount) const
{
    const double lineHeight = descriptionLineHeight();
    // Works upward from the view's bottom: block centre, plus half the block, less one line, plus
    // the leading and depth under the baseline. With h 100, default metrics and one line: 33 + 4.4
    // - 8.8 + 1.76 = 30.36, returned as 69.64 from the top.
    const double upward = descriptionBlockCentre() + lineCount * lineHeight * 0.5 - lineHeight
        + (m.leading - m.descent) * descriptionSize() - line * lineHeight;
    return h - upward;
}

QPointF InfoTextLayout::shadowOffset() const
{
    const float height = float(h);
    return QPointF(height * SHADOW_OFFSET_WIDTH, -(height * SHADOW_OFFSET_HEIGHT));
}

double InfoTextLayout::shadowBlur() const
{
    return h * SHADOW_BLUR_PERCENTAGE;
}
