/*
 * Decodes pictures from files and from the application's Qt resources, and redraws images at a
 * requested size. Alias and ref callers are routed through one file reader, which scales while
 * decoding where the format allows it, and they get only the image, not the reason for a failure.
 * That reader raises Qt's process-wide allocation limit around the decode, and a failed decode is
 * then classified from the file's bytes and size. Resources take a shorter path with no size bound
 * and no reason given.
 */
#include "platform/ImageLoading.h"

#include "platform/FileAlias.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Resources the application ships live under this prefix of its Qt resources.
constexpr char kResourcePrefix[] = ":/resources/";

QImage readImage(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

// Qt's limit on one image's memory, raised while one picture is read, and put back after.
class AllocationAllowance final {
public:
    explicit AllocationAllowance(qint64 bytes) : m_previous(QImageReader::allocationLimit())
    {
        // Qt counts this limit in whole megabytes, so the division is rounded up past the need:
        // 400,000,000 bytes give 381 + 1 = 382. A previous limit of 0 means unlimited and is left
        // alone.
        const qint64 megabytes = bytes / (1024 * 1024) + 1;
        if (m_previous > 0 && megabytes > m_previous)
            QImageReader::setAllocationLimit(int(megabytes));
    }
    ~AllocationAllowance() { QImageReader::setAllocationLimit(m_previous); }
    AllocationAllowance(const AllocationAllowance&) = delete;
    AllocationAllowance& operator=(const AllocationAllowance&) = delete;

private:
    int m_previous;
};

// Why a read failed, from the reader's error and the file's kind: a kind Qt reads here that
// did not decode is damaged (or, past the whole-decode allowance, too large).
void judgeFailure(const QImageReader& reader, QIODevice& device, const QString& fileName, PictureReading* reading)
{
    // The failed decode has moved the position, and the type is judged from the first bytes.
    device.seek(0);
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFileNameAndData(fileName, device.peek(16384));
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    bool known = false;
    // A reader may be registered under an alias of the type's main name, so both are compared.
    for (const QString& name : QStringList{type.name()} + type.aliases())
        known = known || readable.contains(name.toLatin1());
    if (reader.error() == QImageReader::UnsupportedFormatError || !known) {
        reading->problem = PictureReading::Problem::UnknownFormat;
        if (type.isValid() && !type.isDefault())
            reading->formatName = type.comment();
        return;
    }
    const QSize full = reading->fileSize;
    // The product is taken in 64 bits. 20000 x 6000 is 120,000,000 pixels, so TooLarge; exactly
    // 100,000,000, or a size the file does not give, counts as Damaged.
    reading->problem = full.isValid() && qint64(full.width()) * full.height() > kMaxWholeDecodedPixels
                           ? PictureReading::Problem::TooLarge
                           : PictureReading::Problem::Damaged;
}

}  // namespace

QSize largestPictureSize()
{
    int side = kMinPictureSide;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // A screen's size is in device-independent pixels: 1440 x 900 at ratio 2 becomes 2880 x
        // 1800, giving a side of 2880.
        const QSize size = screen->size() * screen->devicePixelRatio();
        side = std::max({side, size.width(), size.height()});
    }
    return QSize(side, side);
}

PictureReading readPictureFile(const FileRef& file, const QSize& bound)
{
    PictureReading reading;
    // Owns the descriptor that `device` borrows (DontCloseHandle). Declared first, it is destroyed
    // last, so the descriptor outlives its user.
    fileio::File opened;
    QFile device;
    if (!file.isValid() || fileio::openForReading(file, &opened) != status::kOK
        || !device.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        reading.problem = PictureReading::Problem::Unreadable;
        return reading;
    }
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // A phone photo taken sideways says so in its EXIF data: shown the way it was taken.
    reader.setAutoTransform(true);
    reading.fileSize = reader.size();
    const QSize full = reading.fileSize;
    const bool larger = bound.isValid() && full.isValid()
                        && (full.width() > bound.width() || full.height() > bound.height());
    // An 8000 x 4000 picture in a 2048 square is read at 2048 x 1024. A 10000 x 1 strip would
    // round to height 0, hence the floor of one pixel.
    if (larger)
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // Room for the picture decoded whole, for a reader that cannot scale while it decodes.
    qint64 pixels = qint64(bound.width()) * bound.height();
    // A picture over the cap gets room only for the bound, so it loads only if its reader scales
    // or Qt's existing limit suffices.
    if (full.isValid() && qint64(full.width()) * full.height() <= kMaxWholeDecodedPixels)
        pixels = std::max(pixels, qint64(full.width()) * full.height());
    {
        // The inner block restores the limit on success and before a failure is judged.
        const AllocationAllowance allowance(pixels * 4);
        if (reader.read(&reading.image)) {
            // A size the file did not give beforehand: brought down now.
            if (bound.isValid() && (reading.image.width() > bound.width() || reading.image.height() > bound.height()))
                reading.image = reading.image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            return reading;
        }
    }
    // Drops anything a failed read left, so a reading with a problem has a null image.
    reading.image = QImage();
    judgeFailure(reader, device, file.name(), &reading);
    return reading;
}

QImage makeCGImageFromImageFileAlias(const FileAlias& alias)
{
    FileRef ref;
    if (alias.isNull() || alias.resolve(&ref) != status::kOK)
        return QImage();
    return readPictureFile(ref, largestPictureSize()).image;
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
    // Only names directly under the prefix are accepted, not paths.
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
    // A new QImage's pixels are uninitialised; without this the strips beside a fitted picture
    // would show garbage.
    target.fill(Qt::transparent);

    QRectF drawn(0.0, 0.0, float(width), float(height));
    if (keepAspectRatio) {
        const double imageAspect = double(image.width()) / double(image.height());
        const double targetAspect = double(width) / double(height);
        // A wider image fills the width: 400 x 200 into 100 x 100 is drawn 50 high from y = 25.
        // Otherwise the height is filled, and equal aspects cover the whole target.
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
