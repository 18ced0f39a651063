#pragma once

#include <QFont>
#include <QPointF>

// The vertical metrics of a face for a size of one (logical) pixel: text sizes below are
// multiples of it. The descent is negative: the depth below the baseline.
struct InfoFontMetrics {
    double ascent = 0.8;
    double descent = -0.2;
    double leading = 0.0;

    static InfoFontMetrics of(const QFont& face);
};

// Where the info window's texts go in a view of height h: every size and distance is a fixed
// fraction of h, so the text grows and shrinks with the window. Positions are measured
// downward from the view's top edge.
class InfoTextLayout final {
public:
    static constexpr double NAME_DISTANCE_FROM_TOP = 0.07;
    static constexpr double AUTHOR_DISTANCE_FROM_TOP = 0.25;
    static constexpr double NAME_FONT_SIZE_PERCENTAGE = 0.15;
    static constexpr double AUTHOR_FONT_SIZE_PERCENTAGE = 0.09;
    static constexpr double DESCRIPTION_FONT_SIZE_PERCENTAGE = 0.088;
    static constexpr float SHADOW_OFFSET_WIDTH = 0.006f;
    static constexpr float SHADOW_OFFSET_HEIGHT = -0.006f;  // upward positive: the shadow falls below
    static constexpr double SHADOW_BLUR_PERCENTAGE = 0.008;
    static constexpr int MAX_DESCRIPTION_LINES = 6;

    InfoTextLayout(double height, const InfoFontMetrics& metrics);

    double nameSize() const;
    double authorSize() const;
    double descriptionSize() const;
    double descriptionLineHeight() const;

    double nameBaseline() const;
    double authorBaseline() const;
    // Line `line` (from 0) of a block of `lineCount` lines centred on the middle of the space
    // below the author.
    double descriptionBaseline(int line, int lineCount) const;
    double descriptionBlockCentre() const;

    // Offset of the shadow from the text, x to the right and y downward, and its blur.
    QPointF shadowOffset() const;
    double shadowBlur() const;

private:
    double h;
    InfoFontMetrics m;
};
