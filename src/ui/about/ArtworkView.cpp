/*
 * Keeps the artwork's name and size and draws it only when painted: setArtwork() drops the old
 * image, and paintEvent() renders a new one and keeps it for later paints.
 */
#include "ui/about/ArtworkView.h"

#include "ui/SvgArtwork.h"

#include <QPainter>

ArtworkView::ArtworkView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool ArtworkView::setArtwork(const QString& newName)
{
    const QSize size = svgArtworkSize(newName);
    name = size.isEmpty() ? QString() : newName;
    naturalSize = size;
    drawn = QImage();
    setFixedSize(naturalSize.isEmpty() ? QSize(0, 0) : naturalSize);
    updateGeometry();
    update();
    return !name.isEmpty();
}

QSize ArtworkView::sizeHint() const
{
    return naturalSize.isEmpty() ? QSize(0, 0) : naturalSize;
}

void ArtworkView::paintEvent(QPaintEvent* event)
{
    if (name.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // A view moved from a screen of ratio 1 to one of ratio 2 needs a new image.
    if (drawn.isNull() || drawn.devicePixelRatio() != ratio || drawn.deviceIndependentSize().toSize() != size())
        drawn = renderSvgArtwork(name, size(), ratio);
    QPainter painter(this);
    painter.drawImage(QPointF(0.0, 0.0), drawn);
}
