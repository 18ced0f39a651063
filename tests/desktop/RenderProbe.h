#pragma once

// What a window's rendering shows a user. Text contrast, measured on the pixels a window
// renders, not read from its palette, so that a colour fixed in code or in a style sheet counts
// as much as one that follows the palette; and pictures stretched beyond their pixels.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace contrast {

// What readable text needs against its background.
inline constexpr double READABLE = 4.5;

// The contrast ratio of two colours from their relative luminance, 1 (the same) to 21 (black
// on white); the alpha of both is ignored.
double ratio(QRgb a, QRgb b);

struct TextSample {
    QString where;     // the widget, or the part of a picture, that drew it
    QString text;
    QRect rect;        // in the window's pixels
    QRgb foreground = 0;
    QRgb background = 0;
    double contrast = 1.0;
    double least = READABLE;  // what this text needs

    bool readable() const { return contrast >= least; }
    QString describe() const;
};

// Every text the visible, enabled widgets of `window` draw (the window's own included),
// located by a paint device that records where each widget's painter puts text, and measured
// on the window as rendered: the background is the colour most of the text's box has, the
// text's colour the pixel in the box that stands out from it most. Text on the selection needs
// what the palette's own selection colours give, when that is less.
QList<TextSample> widgetTexts(QWidget* window);

// Texts drawn into a picture of a widget's own (a view that keeps what it drew in an image):
// `first` and `second` are two renderings of the same widget that differ only where text is
// (with and without its texts, or in two fonts). Each patch of pixels that differs is one
// text; its contrast is the largest between the two renderings at one of its pixels, the text
// there in one and what is behind it in the other. Rect of the patch in `offset`'s frame.
QList<TextSample> paintedTexts(const QImage& first, const QImage& second, const QString& where,
                               const QPoint& offset = QPoint());

// The window as the user sees it, in logical pixels.
QImage renderWindow(QWidget* window);

// A picture (a pixmap, an image: art, an icon, a cached piece of a control) drawn larger than
// its pixels on a screen of the widget's device pixel ratio: it shows blurred.
struct Stretched {
    QString where;
    QSize pixels;           // of the part of the picture drawn
    QSizeF devicePixels;    // what it covers on the screen
    double factor = 1.0;

    QString describe() const;
};

// Every picture the visible widgets of `window` draw more than `tolerance` times larger than its
// pixels, at the device pixel ratio of the window's screen, but those of `except` and its
// children, of a file dialog (its icons are the desktop's icon theme's), pieces of a picture
// (a style's frame, drawn from the corners, edges and middle of one) and lines.
QList<Stretched> stretchedPictures(QWidget* window, const QWidget* except = nullptr, double tolerance = 1.1);

}  // namespace contrast
