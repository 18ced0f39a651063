#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QPaintDevice;
class QPainter;

// The face at a size in logical pixels for the given device (fractional sizes kept).
QFont infoFontOfSize(const QFont& face, double pixelSize, const QPaintDevice* device);

// The user's font: the face of the info window's texts, and its own size where asked for.
QFont getGetInfoWindowFontRef(double* pointSize = nullptr);

// The world's texts for the info window.
struct InfoTexts {
    QString name;
    QString author;
    QString description;
};

// Draws the texts in white for a view of size w x h at the painter's origin, each line centred,
// the description broken at width w into at most six lines. No shadow: see renderInfoTextLayer.
// Returns where each drawn description line ends, as offsets into the description.
QList<int> drawInfoTexts(QPainter& painter, const InfoTexts& texts, const QFont& face, double w, double h);

// The whole text layer of a view of the given logical size at the given device pixel ratio:
// the texts over a transparent background with their soft black shadow. A premultiplied ARGB
// image of size x ratio pixels, its device pixel ratio set.
QImage renderInfoTextLayer(const InfoTexts& texts, const QFont& face, const QSize& size, double devicePixelRatio);
