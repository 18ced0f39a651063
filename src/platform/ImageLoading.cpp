/*
 * Decodes still images through QImageReader and redraws them at a requested size with QPainter. A
 * file reference is first turned into an alias, and the alias is resolved back to a path just
 * before reading, so both file routes share one set of checks. Files and resources then meet in
 * one decoding helper. A failure at any step comes back as a null QImage, with no reason given.
 */
#include "platform/ImageLoading.h"

#include "platform/FileAlias.h"
#include "platform/FileRef.h"

#include <QImageReader>
#include <QPainter>

namespace {

// Resources the application ships live under this prefix of its Qt resources.
constexpr char kResourcePrefix[] = ":/resources/";

QImage readImage(QImageReader& reader)
{
    // The content decides the format, so a picture with the wrong suffix still decodes.
    reader.setDecideFormatFromContent(true);
    QImage image;
    // A fresh null image is returned on failure, so nothing a failed decode left in the local
    // image gets out.
    if (!reader.read(&image))
        return QImage();
    return image;
}

}  // namespace

QImage makeCGImageFromImageFileAlias(const FileAlias& alias)
{
    FileRef ref;
    if (alias.isNull() || alias.resolve(&ref) != status::kOK)
        return QImage();
    CatalogInfo info;
    if (ref.catalogInfo(&info) != status::kOK || info.isDirectory)
        return QImage();
    QImageReader reader(ref.path());
    return readImage(reader);
}

QImage makeCGImageFromImageFileRef(const FileRef& ref)
{
    FileAlias alias;
    if (FileAlias::make(ref, &alias) != status::kOK)
        return QImage();
    return makeCGImageFromImageFileAlias(alias);
}

QImage makeCGImageFromImageResource(const QString& name)
{
    // Refusing a slash keeps the name directly under the resource prefix.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QImage();
    QImageReader reader(QLatin1String(kResourcePrefix) + name);
    return readImage(reader);
}

QImage createResizedCGImage(const QImage& image, qint32 width, qint32 height, bool keepAspectRatio)
{
    if (image.isNull() || width < 1 || height < 1)
        return QImage();
    QImage target(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (target.isNull())
        return QImage();
    // A new QImage has uninitialised pixels, and the strips beside a fitted image are never
    // painted.
    target.fill(Qt::transparent);

    QRectF drawn(0.0, 0.0, float(width), float(height));
    if (keepAspectRatio) {
        const double imageAspect = double(image.width()) / double(image.height());
        const double targetAspect = double(width) / double(height);
        // A 400x200 image in a 100x100 target has aspect 2 against 1, so it is drawn 100x50 at y =
        // 25; a 200x400 one is drawn 50x100 at x = 25.
        if (imageAspect > targetAspect) {
            const float drawnHeight = float(double(width) / imageAspect);
            drawn = QRectF(0.0, (float(height) - drawnHeight) * 0.5f, float(width), drawnHeight);
        } else {
            const float drawnWidth = float(imageAspect * double(height));
            drawn = QRectF((float(width) - drawnWidth) * 0.5f, 0.0, drawnWidth, float(height));
        }
    }

    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, image);
    painter.end();
    return target;
}
