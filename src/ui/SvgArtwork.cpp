/*
 * Draws SVG artwork from the compiled-in resources into images and icons. svgArtworkIcon calls
 * renderSvgArtwork once per pixel ratio, and each call loads the SVG afresh, with nothing cached
 * in between.
 */
#include "ui/SvgArtwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include <set>

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/resources/") + name;
}

}  // namespace

QSize svgArtworkSize(const QString& name)
{
    QSvgRenderer renderer(resourcePath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QImage renderSvgArtwork(const QString& name, const QSize& logicalSize, qreal devicePixelRatio)
{
    if (logicalSize.isEmpty() || devicePixelRatio <= 0.0)
        return QImage();
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return QImage();
    // Rounded to whole pixels: 15 x 15 at a ratio of 1.5 is 22.5, so 23 x 23.
    const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0.0, 0.0), QSizeF(pixels)));
    }
    // Set only after painting. A painter on an image that already had the ratio would scale its
    // coordinates by it, and the target above is in real pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QIcon svgArtworkIcon(const QString& name, const QSize& logicalSize)
{
    // The set drops duplicates, so screens at 1.0 and 1.25 give three pixmaps: 1.0, 1.25 and 2.0.
    std::set<qreal> ratios{1.0, 2.0};
    for (const QScreen* screen : QGuiApplication::screens())
        ratios.insert(screen->devicePixelRatio());
    QIcon icon;
    for (qreal ratio : ratios) {
        const QImage image = renderSvgArtwork(name, logicalSize, ratio);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
