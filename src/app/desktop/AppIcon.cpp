/*
 * Supplies the application's icon, taking the desktop theme's version first and otherwise painting
 * a gradient disc with three white waves, once for each listed size.
 */
#include "app/desktop/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawnIcon(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined contents, so the corners outside the disc need this fill.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0, QColor(0x2b, 0x4a, 0x7a));
    sky.setColorAt(1, QColor(0x1a, 0x7a, 0x6e));
    painter.setBrush(sky);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    // Three waves: sound in a landscape.
    QPen pen(QColor(255, 255, 255, 230), qMax(1.5, s * 0.07), Qt::SolidLine, Qt::RoundCap);
    // The width has a floor: at size 16, 0.07 of it is 1.12, so 1.5 is used; at 22 it is 1.54.
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const qreal y = s * (0.36 + 0.15 * i);
        QPainterPath wave;
        wave.moveTo(s * 0.22, y);
        wave.cubicTo(s * 0.38, y - s * 0.12, s * 0.62, y + s * 0.12, s * 0.78, y);
        painter.drawPath(wave);
    }
    return pixmap;
}

}  // namespace

QIcon applicationIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("vellisca"));
    if (!themed.isNull())
        return themed;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addPixmap(drawnIcon(size));
    return icon;
}
