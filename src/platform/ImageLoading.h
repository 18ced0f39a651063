#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class FileAlias;
class FileRef;

// What reading a picture file gave: its image, or why there is none.
struct PictureReading {
    enum class Problem {
        None,
        Unreadable,     // not a regular file that can be opened
        Damaged,        // of a format read here, but its data does not decode (cut short, say)
        UnknownFormat,  // of a format not read here; formatName names it where it is known
        TooLarge,       // more pixels than are ever decoded whole; fileSize says how many
    };
    QImage image;
    Problem problem = Problem::None;
    QString formatName;  // the file's kind in words ("HEIF image"), where it is known
    QSize fileSize;      // the picture's own size, where the file gives it
};

// Pictures larger than this either way are kept at this size, their aspect ratio kept: the
// largest screen's size in device pixels, the longer side both ways so that either orientation
// fits, and at least kMinPictureSide (an offscreen run has a small screen).
constexpr int kMinPictureSide = 2048;
QSize largestPictureSize();

// A format whose reader cannot scale while it decodes (WebP, say) is decoded whole first; that
// takes four bytes a pixel for a moment. Up to this many pixels (100 megapixels) that is
// allowed, beyond Qt's own allocation limit; larger pictures load only where the reader scales.
constexpr qint64 kMaxWholeDecodedPixels = 100'000'000;

// The picture in a regular file, brought down to fit `bound` where it is larger (a null bound:
// at its own size). Never blocks on a pipe or device. Main thread only.
PictureReading readPictureFile(const FileRef& file, const QSize& bound);

// Still images from files and from the application's resources. A null QImage means none.
// The format is found from the file's content (then its name); the program parses no image
// format itself. A picture file is read at most at largestPictureSize(). Main thread only.
QImage makeCGImageFromImageFileAlias(const FileAlias& alias);
QImage makeCGImageFromImageFileRef(const FileRef& ref);
// A resource shipped with the application, by its full name ("AboutWindowGraphic.jpg").
QImage makeCGImageFromImageResource(const QString& name);

// The image drawn into a new width x height image (RGBA, 8 bits a component, premultiplied
// alpha), stretched or, with keepAspectRatio, fitted and centred with transparent strips.
// None for a null image or a size below one pixel.
QImage createResizedCGImage(const QImage& image, qint32 width, qint32 height, bool keepAspectRatio);
