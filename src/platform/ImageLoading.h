#pragma once

#include <QImage>
#include <QString>

class FileAlias;
class FileRef;

// Still images from files and from the application's resources. A null QImage means none.
// The format is found from the file's content (then its name); the program parses no image
// format itself. Main thread only.
QImage makeCGImageFromImageFileAlias(const FileAlias& alias);
QImage makeCGImageFromImageFileRef(const FileRef& ref);
// A resource shipped with the application, by its full name ("AboutWindowGraphic.jpg").
QImage makeCGImageFromImageResource(const QString& name);

// The image drawn into a new width x height image (RGBA, 8 bits a component, premultiplied
// alpha), stretched or, with keepAspectRatio, fitted and centred with transparent strips.
// None for a null image or a size below one pixel.
QImage createResizedCGImage(const QImage& image, qint32 width, qint32 height, bool keepAspectRatio);
