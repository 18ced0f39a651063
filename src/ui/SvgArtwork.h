#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

// The program's own artwork: SVG files compiled in under :/resources/, drawn at whatever size
// and device pixel ratio a window needs, so that they stay crisp on every screen.

// The SVG's own size in logical pixels; empty when there is no such artwork.
QSize svgArtworkSize(const QString& name);
// The artwork drawn at the logical size for the device pixel ratio, the ratio set on the
// image; null when there is no such artwork.
QImage renderSvgArtwork(const QString& name, const QSize& logicalSize, qreal devicePixelRatio);
// An icon of the artwork at the logical size, with pixmaps for every screen's ratio.
QIcon svgArtworkIcon(const QString& name, const QSize& logicalSize);
