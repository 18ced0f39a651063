// The info window's text over a 960 x 600 picture (the demo world's size) on the offscreen
// platform, whose 800 x 600 screen holds the window at 800 x 500, with a six-line description:
// info_text_layer_ms: drawing the whole text layer with its shadow, as after every resize;
// info_scroll_frame_ms: one frame of the scroll, as the timer does 90 times a second (the
// layer moved and the window repainted under it), against a budget of 11.1 ms;
// info_resize_frame_ms_4000x3000: one step of a user's resize with a 4000 x 3000 picture (the
// picture and the text layer drawn anew at the new size).

#include "BenchSupport.h"

#include "platform/FileAlias.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/info/InfoTextLayer.h"
#include "ui/info/InfoTextView.h"
#include "world/World.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kDescription = QStringLiteral(
    "Wind over the hills, rain that comes and goes, birds in the hedge, water dripping from the "
    "eaves and, now and then, thunder far away. The evening settles slowly over the valley; a dog "
    "barks at a farm beyond the river, a gate creaks, and the last swallows circle the church tower.");

// Counts the paint events of a widget, so that a frame that painted nothing is noticed.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const InfoTexts texts{QStringLiteral("Evening Rain"), QStringLiteral("The Vellisca developers"), kDescription};
    std::vector<double> layer;
    for (int i = 0; i < 20; ++i) {
        const double start = bench::wallSeconds();
        const QImage image = renderInfoTextLayer(texts, getGetInfoWindowFontRef(), QSize(800, 500), 1.0);
        layer.push_back((bench::wallSeconds() - start) * 1000.0);
        if (image.isNull())
            return 1;
    }
    bench::figure("info_text_layer_ms", median(layer), "ms");

    QTemporaryDir dir;
    QImage picture(960, 600, QImage::Format_RGB32);
    picture.fill(QColor(40, 70, 90));
    const QString picturePath = dir.filePath(QStringLiteral("picture.png"));
    if (!picture.save(picturePath))
        return 1;
    gCurrentWorld = new World;
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(picturePath));
    gCurrentWorld->setName(texts.name);
    gCurrentWorld->setAuthor(texts.author);
    gCurrentWorld->setDescription(texts.description);
    auto* info = new GetInfoWindow;
    info->show();
    QApplication::processEvents();
    auto* view = info->widget()->findChild<InfoTextView*>();
    if (!view)
        return 1;
    std::fprintf(stderr, "bench_info_window: text layer %d x %d\n", view->width(), view->height());
    PaintCounter counter;
    view->installEventFilter(&counter);
    view->repaint();  // the layer is drawn once, before the frames
    std::vector<double> frames;
    for (int i = 1; i <= 300; ++i) {
        const double start = bench::wallSeconds();
        view->setScroll(true, (i % 30) / 30.0);
        view->repaint();
        frames.push_back((bench::wallSeconds() - start) * 1000.0);
    }
    if (counter.paints < 300) {
        std::fprintf(stderr, "bench_info_window: %d of 301 frames painted\n", counter.paints);
        return 1;
    }
    bench::figure("info_scroll_frame_ms", median(frames), "ms");

    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(QColor(90, 60, 40));
    const QString largePath = dir.filePath(QStringLiteral("large.png"));
    if (!large.save(largePath))
        return 1;
    gCurrentWorld->setPictureFileAlias(FileAlias::ofPath(largePath));
    info->updateDisplay();
    QApplication::processEvents();
    info->widget()->repaint();
    std::vector<double> resizes;
    for (int i = 0; i < 20; ++i) {
        const double start = bench::wallSeconds();
        info->widget()->resize(600 - 4 * i, 450 - 3 * i);
        info->widget()->repaint();
        resizes.push_back((bench::wallSeconds() - start) * 1000.0);
    }
    bench::figure("info_resize_frame_ms_4000x3000", median(resizes), "ms");
    delete info;
    delete gCurrentWorld;
    return 0;
}
