/*
 * Judges what widgets show from two sources: an image with the pixels as rendered, and a paint
 * device that paints nothing but notes where text and pictures go. widgetTexts joins the two,
 * looking up each noted text box in the image to find its colours, while stretchedPictures needs
 * the notes alone. paintedTexts compares two finished images instead. One recorder serves all
 * widgets of a call, so the list being read is emptied after each widget, or its entries would be
 * credited to the next.
 */
#include "RenderProbe.h"

#include <QAction>
#include <QFileDialog>
#include <QHash>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace contrast {

namespace {

// Turns one sRGB channel, 0 to 255, into linear light, 0 to 1, since sRGB values are not
// proportional to light. Values up to 10 take the straight part of the curve (10 / 255 is 0.039),
// 11 and up the power part.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c)
{
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Climbs from the widget and puts each kept ancestor in front, so the path reads from the window
// down: a label "title" in an unnamed box of the window "main" gives /QWidget(main)/QLabel(title).
// It stops at the first window, so a dialog's path does not run on into its owner.
QString nameOf(const QWidget* w)
{
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        // The widget, the named ones around it and its window.
        if (p == w || p->isWindow() || (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))))
            path.prepend(QStringLiteral("/%1(%2)").arg(QString::fromLatin1(p->metaObject()->className()), p->objectName()));
        if (p->isWindow())
            break;
    }
    return path;
}

// Where each text went, in the painted widget's own logical pixels, cut to the painter's clip,
// and each picture with the device pixels it covers; the rest of what is painted is dropped.
class TextRecordingEngine final : public QPaintEngine {
public:
    struct Item {
        QRectF rect;
        QString text;
    };
    struct Picture {
        QSize pixels;
        QSizeF devicePixels;
        bool whole = true;  // the whole picture, not a piece of it (a frame's corner, edge, middle)
    };

    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override { picture(r, sr, pixmap.size()); }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        picture(r, sr, image.size());
    }
    void drawTiledPixmap(const QRectF&, const QPixmap& pixmap, const QPointF&) override
    {
        // A tile is drawn at the pixmap's own ratio.
        const qreal scale = painter()->deviceTransform().m11() / pixmap.devicePixelRatio();
        // At a painter scale of 2, a 32 pixel tile of ratio 1 covers 64 device pixels and one of
        // ratio 2 covers 32, so only the first is stretched. The tile is recorded, not the area it
        // fills.
        pictures.append({pixmap.size(), QSizeF(pixmap.size()) * scale});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        if (item.text().trimmed().isEmpty())
            return;
        const QTransform toDevice = painter()->deviceTransform();
        // The point is on the baseline, so the box starts an ascent above it: baseline 20, ascent
        // 12 and descent 3 give 8 to 23. The clip is in logical coordinates too and needs the same
        // transform before the two are intersected.
        QRectF rect = toDevice.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        if (painter()->hasClipping())
            rect &= toDevice.mapRect(painter()->clipBoundingRect());
        if (!rect.isEmpty())
            items.append({rect, item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    QList<Item> items;
    QList<Picture> pictures;

private:
    void picture(const QRectF& r, const QRectF& sr, const QSize& size)
    {
        const QRectF onDevice = painter()->deviceTransform().mapRect(r);
        pictures.append({sr.size().toSize(), onDevice.size(), sr.toAlignedRect() == QRect(QPoint(0, 0), size)});
    }
};

// The engine is mutable because paintEngine() is const, yet drawing adds to its lists; the two
// take functions hand a list over and leave an empty one. The widget is not owned and must outlive
// the recorder.
class TextRecorder final : public QPaintDevice {
public:
    TextRecorder(const QWidget* like, qreal ratio) : m_like(like), m_ratio(ratio) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<TextRecordingEngine::Item> take() { return std::exchange(m_engine.items, {}); }
    QList<TextRecordingEngine::Picture> takePictures() { return std::exchange(m_engine.pictures, {}); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return int(m_like->window()->width() * m_ratio);
        case PdmHeight:
            return int(m_like->window()->height() * m_ratio);
        case PdmDevicePixelRatio:
            return int(m_ratio);
        case PdmDevicePixelRatioScaled:
            // The plain ratio above is cut to a whole number, 1.5 to 1; this one carries the
            // fraction in fixed point, 1.5 as 98304 with Qt's factor of 65536.
            return int(m_ratio * devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        // Resolutions: those of the widget's screen, so that text is laid out as it is there.
        case PdmDpiX:
            return m_like->logicalDpiX();
        case PdmDpiY:
            return m_like->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like->physicalDpiY();
        case PdmWidthMM:
            return m_like->window()->widthMM();
        case PdmHeightMM:
            return m_like->window()->heightMM();
        }
        return 0;
    }

private:
    const QWidget* m_like;
    qreal m_ratio;
    mutable TextRecordingEngine m_engine;
};

// The part of `w` that shows in its window, in the window's frame: cut by every ancestor.
QRect visibleRect(const QWidget* w, const QWidget* window)
{
    if (w == window)
        return window->rect();
    QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
    // All rectangles are mapped to the window before cutting: a 100 pixel wide label in a 60 pixel
    // wide viewport keeps at most 60, and one scrolled out entirely ends up empty.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        rect &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return rect & window->rect();
}

// Takes the most frequent colour as the background and the colour with the highest ratio to it as
// the text. With 300 white pixels, 80 grey edge pixels and 20 black ones this gives black on
// white, 21:1, though grey is more frequent than black. A box of one colour stays at 1.0. The
// image must have 32 bits a pixel and contain the whole box, as pixels are read straight from the
// scan lines.
TextSample measure(const QImage& image, const QRect& box)
{
    TextSample sample;
    sample.rect = box;
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            sample.background = it.key();
        }
    }
    sample.foreground = sample.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double r = ratio(it.key(), sample.background);
        if (r > sample.contrast) {
            sample.contrast = r;
            sample.foreground = it.key();
        }
    }
    return sample;
}

}  // namespace

// The lighter colour goes on top, so the order does not matter. The 0.05 keeps black from dividing
// by zero: white on black is 1.05 / 0.05, or 21.
double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString TextSample::describe() const
{
    return QStringLiteral("%1 “%2” at %3,%4 %5x%6: %7 on %8, %9:1")
        .arg(where, text)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(QColor(foreground).name(), QColor(background).name())
        .arg(contrast, 0, 'f', 2) +
           (least < READABLE ? QStringLiteral(" (on the selection, needs %1)").arg(least, 0, 'f', 2) : QString());
}

// The image has a device pixel ratio of 1 whatever the screen's, so its pixels match the window's
// logical coordinates and widgetTexts can look boxes up without scaling. A new QImage is
// uninitialised, hence the fill before rendering.
QImage renderWindow(QWidget* window)
{
    QImage image(window->size(), QImage::Format_RGB32);
    image.fill(window->palette().color(QPalette::Window));
    window->render(&image);
    return image;
}

QList<TextSample> widgetTexts(QWidget* window)
{
    const QImage image = renderWindow(window);
    QList<TextSample> samples;
    QList<QWidget*> widgets{window};
    widgets += window->findChildren<QWidget*>();
    TextRecorder recorder(window, 1.0);
    for (QWidget* w : widgets) {
        if (w->isWindow() && w != window)
            continue;
        if (!w->isVisibleTo(window) || !w->isEnabled())
            continue;
        const QRect shown = visibleRect(w, window);
        if (shown.isEmpty())
            continue;
        // Without the children flag a widget draws only itself, so a text is credited to the
        // widget that drew it and is not recorded again for its ancestors.
        w->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
        const QPoint origin = w->mapTo(window, QPoint(0, 0));
        for (const TextRecordingEngine::Item& item : recorder.take()) {
            const QRect box = item.rect.toAlignedRect().translated(origin) & shown;
            if (box.width() < 2 || box.height() < 4)
                continue;
            // A menu's disabled commands are greyed on purpose, as disabled controls are.
            if (const auto* menu = qobject_cast<const QMenu*>(w)) {
                // actionAt() wants the menu's own coordinates, so the shift to the window is
                // undone.
                if (const QAction* action = menu->actionAt(box.center() - origin); action && !action->isEnabled())
                    continue;
            }
            TextSample sample = measure(image, box);
            sample.where = nameOf(w);
            sample.text = item.text;
            // On the selection, the desktop's own pair of colours is the measure (a light
            // style's white on blue is often below 4.5:1): no worse than it, the edges of
            // small letters allowed for.
            const QColor highlight = w->palette().color(QPalette::Highlight);
            const QColor background(sample.background);
            // The background counts as the selection when its three channel differences add up to
            // less than 24. A selection pair of 4:1 then asks for 3.2; with one of 8:1 the 0.8
            // share is 6.4, and the minimum keeps 4.5.
            if (std::abs(background.red() - highlight.red()) + std::abs(background.green() - highlight.green()) +
                    std::abs(background.blue() - highlight.blue()) < 24)
                sample.least = std::min(sample.least, 0.8 * ratio(w->palette().color(QPalette::HighlightedText).rgb(),
                                                                   highlight.rgb()));
            samples.append(sample);
        }
    }
    return samples;
}

QString Stretched::describe() const
{
    return QStringLiteral("%1: %2x%3 pixels over %4x%5 (%6 times)")
        .arg(where)
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(devicePixels.width(), 0, 'f', 1)
        .arg(devicePixels.height(), 0, 'f', 1)
        .arg(factor, 0, 'f', 2);
}

// Records at the screen's ratio, so a picture with one pixel per logical pixel shows as stretched
// by 2 on a screen of ratio 2. Disabled widgets are looked at too, unlike in widgetTexts.
QList<Stretched> stretchedPictures(QWidget* window, const QWidget* except, double tolerance)
{
    QList<Stretched> found;
    QList<QWidget*> widgets{window};
    widgets += window->findChildren<QWidget*>();
    TextRecorder recorder(window, window->devicePixelRatioF());
    for (QWidget* w : widgets) {
        if ((w->isWindow() && w != window) || !w->isVisibleTo(window) || visibleRect(w, window).isEmpty())
            continue;
        if (except && (w == except || except->isAncestorOf(w)))
            continue;
        // A file dialog's icons are the desktop's icon theme's (none where tests run).
        bool inFileDialog = false;
        for (const QWidget* p = w; p && !inFileDialog; p = p->parentWidget())
            inFileDialog = qobject_cast<const QFileDialog*>(p);
        if (inFileDialog)
            continue;
        w->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
        recorder.take();
        for (const TextRecordingEngine::Picture& p : recorder.takePictures()) {
            // Pieces of a picture (a style draws a frame from its corners, edges and middle)
            // and slivers (a line) have nothing to blur.
            if (!p.whole || p.pixels.isEmpty() || std::min(p.pixels.width(), p.pixels.height()) <= 2)
                continue;
            // The worse direction counts: 16x16 pixels over 32x24 give 2.0.
            const double factor = std::max(p.devicePixels.width() / p.pixels.width(), p.devicePixels.height() / p.pixels.height());
            if (factor > tolerance)
                found.append({nameOf(w), p.pixels, p.devicePixels, factor});
        }
    }
    return found;
}

// Marks the pixels that differ, then grows a patch from each one not yet in a patch. Images of
// different sizes give an empty list, just as equal ones do. The samples' text stays empty, as
// only pixels are known.
QList<TextSample> paintedTexts(const QImage& first, const QImage& second, const QString& where, const QPoint& offset)
{
    QList<TextSample> samples;
    if (first.size() != second.size())
        return samples;
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    const int w = a.width();
    const int h = a.height();
    auto at = [](const QImage& image, int x, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | 0xff000000u;
    };
    std::vector<char> differs(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            differs[size_t(y) * size_t(w) + size_t(x)] = at(a, x, y) != at(b, x, y);
    }
    // The letters of one word, or one line, are a few pixels apart: one patch.
    constexpr int kReach = 3;
    // Holds each pixel's patch number, -1 for none yet. With a reach of 3, differing pixels at x
    // 10 and 13 join directly; those at 10 and 14 join only through others.
    std::vector<int> patch(differs.size(), -1);
    int patches = 0;
    for (size_t start = 0; start < differs.size(); ++start) {
        if (!differs[start] || patch[start] >= 0)
            continue;
        TextSample sample;
        sample.where = where;
        int pixels = 0;
        QRect box;
        std::vector<size_t> todo{start};
        patch[start] = patches;
        while (!todo.empty()) {
            const size_t i = todo.back();
            todo.pop_back();
            const int x = int(i % size_t(w));
            const int y = int(i / size_t(w));
            ++pixels;
            box |= QRect(x, y, 1, 1);
            const double r = ratio(at(a, x, y), at(b, x, y));
            if (r > sample.contrast) {
                sample.contrast = r;
                sample.foreground = at(a, x, y);
                sample.background = at(b, x, y);
            }
            for (int ny = std::max(0, y - kReach); ny <= std::min(h - 1, y + kReach); ++ny) {
                for (int nx = std::max(0, x - kReach); nx <= std::min(w - 1, x + kReach); ++nx) {
                    const size_t n = size_t(ny) * size_t(w) + size_t(nx);
                    if (differs[n] && patch[n] < 0) {
                        // Marked when put on the stack, not when taken off, so that no pixel goes
                        // on it twice.
                        patch[n] = patches;
                        todo.push_back(n);
                    }
                }
            }
        }
        ++patches;
        // A stray pixel or two (a rounding of the antialiasing) is no text.
        if (pixels < 4)
            continue;
        sample.rect = box.translated(offset);
        samples.append(sample);
    }
    return samples;
}

}  // namespace contrast
