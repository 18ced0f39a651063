/*
 * Keeps the info texts as one rendered image and paints it shifted by the scroll position. A
 * change of texts, face or size drops the image, and the next paint or layer() call renders it
 * again, while a scroll just repaints.
 */
#include "ui/info/InfoTextView.h"

#include <QPainter>

InfoTextView::InfoTextView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void InfoTextView::setTexts(const InfoTexts& newTexts)
{
    if (newTexts.name == texts.name && newTexts.author == texts.author
        && newTexts.description == texts.description)
        return;
    texts = newTexts;
    dropLayer();
}

void InfoTextView::setFace(const QFont& newFace)
{
    if (newFace == face)
        return;
    face = newFace;
    dropLayer();
}

void InfoTextView::setScroll(bool textVisible, double position)
{
    if (textVisible == visibleText && position == scrollPosition)
        return;
    visibleText = textVisible;
    scrollPosition = position;
    update();
}

const QImage& InfoTextView::layer()
{
    const qreal ratio = devicePixelRatioF();
    // The ratio is compared at each use, since a move to a screen of another scale need not resize
    // the widget.
    if (cachedLayer.isNull() || cachedLayer.devicePixelRatio() != ratio)
        cachedLayer = renderInfoTextLayer(texts, face, size(), ratio);
    return cachedLayer;
}

void InfoTextView::paintEvent(QPaintEvent* event)
{
    if (!visibleText)
        return;
    const QImage& image = layer();
    if (image.isNull())
        return;
    QPainter painter(this);
    // At position 0.5 a view 300 high draws the image at y -150.
    painter.drawImage(QPointF(0.0, -height() * scrollPosition), image);
}

void InfoTextView::resizeEvent(QResizeEvent* event)
{
    dropLayer();
}

void InfoTextView::dropLayer()
{
    cachedLayer = QImage();
    update();
}
