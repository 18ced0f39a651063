/*
 * Draws a name, an author and a description in white and puts a black shadow behind them, giving a
 * transparent image. renderInfoTextLayer has drawInfoTexts paint the texts in logical units, then
 * passes the result through a graphics scene in device pixels for the shadow. Font sizes,
 * baselines and shadow figures come from InfoTextLayout, worked out from the view's height. The
 * device pixel ratio is switched between these stages, so their order matters.
 */
#include "ui/info/InfoTextLayer.h"

#include "ui/info/InfoTextLayout.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

namespace {

// Line ends typed into a text, in any of the usual forms, as the layout's own separators. The
// length stays the same ("\r\n" becomes a space that ends the line, then the separator).
QString withLineSeparators(const QString& text)
{
    QString result = text;
    // The pair goes first; replaced one by one, its two characters would make two separators and
    // so an empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" ") + QChar(QChar::LineSeparator));
    result.replace(QLatin1Char('\r'), QChar::LineSeparator);
    result.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return result;
}

// One line laid out at the full width and centred; a text wider than the view runs over both
// of its edges.
void drawSingleLine(QPainter& painter, const QString& text, const QFont& font, double w, double baseline)
{
    if (text.isEmpty())
        return;
    QString line = withLineSeparators(text);
    // Only one line is created below, so a separator left in the text would cut off what follows
    // it.
    line.replace(QChar::LineSeparator, QLatin1Char(' '));
    QTextLayout layout(line, font, painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine only = layout.createLine();
    if (only.isValid()) {
        only.setLineWidth(w);
        // A line is positioned by its top, so the ascent is taken off to put its baseline at the
        // wanted height.
        only.setPosition(QPointF(0.0, baseline - only.ascent()));
    }
    layout.endLayout();
    if (!only.isValid())
        return;
    // Text 600 wide in a view of 500 starts at -50 and so runs 50 over each edge.
    layout.draw(&painter, QPointF((w - only.naturalTextWidth()) * 0.5, 0.0));
}

// Returns, for each line drawn, the offset in the text just past its end. Text beyond
// MAX_DESCRIPTION_LINES is not laid out, so the last offset can be less than the text's length.
QList<int> drawDescription(QPainter& painter, const QString& text, const QFont& font, double w,
                           const InfoTextLayout& geometry)
{
    QList<int> ends;
    if (text.isEmpty())
        return ends;
    // Same length as the text, so that the offsets returned are offsets into it.
    QTextLayout layout(withLineSeparators(text), font, painter.device());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLine> lines;
    layout.beginLayout();
    while (lines.size() < InfoTextLayout::MAX_DESCRIPTION_LINES) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(w);
        lines.append(line);
    }
    layout.endLayout();
    const int count = int(lines.size());
    // The baselines depend on how many lines there are, so the lines are placed only once all have
    // been broken.
    for (int i = 0; i < count; ++i) {
        lines[i].setPosition(QPointF(0.0, geometry.descriptionBaseline(i, count) - lines[i].ascent()));
        ends.append(lines[i].textStart() + lines[i].textLength());
    }
    layout.draw(&painter, QPointF(0.0, 0.0));
    return ends;
}

}  // namespace

QFont infoFontOfSize(const QFont& face, double pixelSize, const QPaintDevice* device)
{
    QFont font(face);
    const int dpi = device ? device->logicalDpiY() : 72;
    // Qt turns points back into pixels by the device's dpi: 24 pixels at 96 dpi are 18 points.
    // Without a device, or with a dpi of 0, points equal pixels.
    font.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 72));
    return font;
}

QFont getGetInfoWindowFontRef(double* pointSize)
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt gives -1 here for a font whose size was set in pixels.
    if (pointSize)
        *pointSize = font.pointSizeF();
    return font;
}

QList<int> drawInfoTexts(QPainter& painter, const InfoTexts& texts, const QFont& face, double w, double h)
{
    const InfoTextLayout geometry(h, InfoFontMetrics::of(face));
    const QPaintDevice* device = painter.device();
    painter.save();
    painter.setPen(Qt::white);
    drawSingleLine(painter, texts.name, infoFontOfSize(face, geometry.nameSize(), device), w,
                   geometry.nameBaseline());
    drawSingleLine(painter, texts.author, infoFontOfSize(face, geometry.authorSize(), device), w,
                   geometry.authorBaseline());
    const QList<int> ends = drawDescription(
        painter, texts.description, infoFontOfSize(face, geometry.descriptionSize(), device), w, geometry);
    painter.restore();
    return ends;
}

QImage renderInfoTextLayer(const InfoTexts& texts, const QFont& face, const QSize& size, double devicePixelRatio)
{
    if (size.isEmpty() || devicePixelRatio <= 0.0)
        return QImage();
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage text(pixels, QImage::Format_ARGB32_Premultiplied);
    if (text.isNull())
        return QImage();
    // A 500 x 300 layer at ratio 2 has 1000 x 600 pixels, yet the texts are still laid out in 500
    // x 300.
    text.setDevicePixelRatio(devicePixelRatio);
    text.fill(Qt::transparent);
    {
        // The painter's scope ends before the image's ratio is changed and its pixels are copied.
        QPainter painter(&text);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawInfoTexts(painter, texts, face, size.width(), size.height());
    }

    // The shadow is made in device pixels, so that it is as soft on a 2x screen as on a 1x one.
    text.setDevicePixelRatio(1.0);
    const InfoTextLayout geometry(size.height(), InfoFontMetrics());
    // The scene is exactly as large as the image, so render copies it one to one, without scaling.
    QGraphicsScene scene(QRectF(QPointF(0.0, 0.0), QSizeF(pixels)));
    // At ratio 1 the pixmap fills the scene; left at 2, it would cover only a quarter of it.
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(text));
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(Qt::black);
    shadow->setOffset(geometry.shadowOffset() * devicePixelRatio);
    shadow->setBlurRadius(geometry.shadowBlur() * devicePixelRatio);
    // The item takes ownership of the effect, and the scene owns the item.
    item->setGraphicsEffect(shadow);

    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        scene.render(&painter, QRectF(layer.rect()), scene.sceneRect());
    }
    // With the ratio set again, the layer draws at the logical size asked for.
    layer.setDevicePixelRatio(devicePixelRatio);
    return layer;
}
