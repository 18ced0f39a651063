/*
 * Paints a picture over the whole view by way of two cached copies, or a gradient when there is
 * none. setPicture only drops the copies; the next paint makes base once for the picture, and
 * scaled from it whenever the view's size in device pixels differs.
 */
#include "ui/info/InfoImageView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

const QColor kBackgroundTop(0x26, 0x2e, 0x3d);
const QColor kBackgroundBottom(0x10, 0x14, 0x1c);

}  // namespace

InfoImageView::InfoImageView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InfoImageView::setPicture(const QImage& picture)
{
    if (picture.cacheKey() == shown.cacheKey())
        return;
    shown = picture;
    base = QImage();
    scaled = QPixmap();
    update();
}

void InfoImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (shown.isNull()) {
        QLinearGradient gradient(0.0, 0.0, 0.0, height());
        gradient.setColorAt(0.0, kBackgroundTop);
        gradient.setColorAt(1.0, kBackgroundBottom);
        painter.fillRect(rect(), gradient);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (scaled.isNull() || scaled.size() != pixels) {
        if (base.isNull()) {
            const QSize screenPixels = screen() ? (QSizeF(screen()->size()) * ratio).toSize() : shown.size();
            const bool larger = shown.width() > screenPixels.width() || shown.height() > screenPixels.height();
            // A 6000 x 4000 picture on a 1920 x 1080 screen becomes 1620 x 1080.
            base = larger ? shown.scaled(screenPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation) : shown;
        }
        // The exact size is forced so that the size check above holds at the next paint; one
        // rounded to keep proportions could miss it and be scaled again each time.
        scaled = QPixmap::fromImage(base.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(0, 0, scaled);
}
