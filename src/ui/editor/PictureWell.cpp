/*
 * Paints the picture from a resized copy that is made on demand and kept until the picture, the
 * size or the screen's scale changes. An accepted file drag turns the highlight on, and leaving or
 * dropping turns it off. Dropped paths are only passed on by signal; the picture changes when
 * setPicture() is called.
 */
#include "ui/editor/PictureWell.h"

#include "platform/ImageLoading.h"
#include "ui/QuietText.h"
#include "ui/editor/SoundListModel.h"

#include <QDragEnterEvent>
#include <QPainter>

PictureWell::PictureWell(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    setAcceptDrops(true);
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureWell::setPicture(const QImage& picture)
{
    m_picture = picture;
    // The cached copy is matched by size and scale alone, so without this a new picture at the
    // same size would still be drawn as the old one.
    m_scaled = QImage();
    update();
}

QImage PictureWell::shownImage() const
{
    if (m_picture.isNull())
        return QImage();
    const int inset = frameWidth() + 2;
    // The frame width cancels out, leaving 4 pixels off each dimension, the same area as the inner
    // rectangle in paintEvent(). Contents of 158 by 118 give 154 by 114, and at a scale of 1.5 the
    // copy is 231 by 171 pixels.
    const QSize area = contentsRect().size() - QSize(2 * inset - 2 * frameWidth(), 2 * inset - 2 * frameWidth());
    // Resized to the screen's pixels, so that a fractional or double scale shows it sharp.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(area) * ratio).toSize();
    if (m_scaled.isNull() || m_scaled.size() != pixels || m_scaled.devicePixelRatio() != ratio) {
        m_scaled = createResizedCGImage(m_picture, pixels.width(), pixels.height(), true);
        m_scaled.setDevicePixelRatio(ratio);
    }
    return m_scaled;
}

void PictureWell::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = contentsRect().adjusted(2, 2, -2, -2);
    const QImage image = shownImage();
    if (!image.isNull()) {
        painter.drawImage(inner.topLeft(), image);
    } else {
        painter.setPen(quietWindowTextColour(palette()));
        painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, tr("Drop a picture file here"));
    }
    if (m_highlighted) {
        QPen pen(palette().color(QPalette::Highlight), 3.0);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is 3 wide and centred on its line, so 1.5 beyond the frame puts its outer edge
        // against the frame.
        const qreal inset = frameWidth() + 1.5;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
}

void PictureWell::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void PictureWell::dragEnterEvent(QDragEnterEvent* event)
{
    if (!doesDragContainFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    setHighlighted(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureWell::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt sends moves only after the enter was accepted, so the test for files is not repeated.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PictureWell::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlighted(false);
    event->accept();
}

void PictureWell::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight has to go here as well.
    setHighlighted(false);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(filesOfDrag(event->mimeData()));
}
