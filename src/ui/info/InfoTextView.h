#pragma once

#include "ui/info/InfoTextLayer.h"

#include <QFont>
#include <QImage>
#include <QWidget>

// The transparent layer over the info window's picture that carries the world's texts. The
// layer is drawn once per size and kept, so that scrolling it only moves a finished image.
// Mouse events go through it to what lies below.
class InfoTextView final : public QWidget {
    Q_OBJECT

public:
    explicit InfoTextView(QWidget* parent = nullptr);
    InfoTextView(const InfoTextView&) = delete;
    InfoTextView& operator=(const InfoTextView&) = delete;

    void setTexts(const InfoTexts& texts);
    void setFace(const QFont& face);
    // Whether the text shows at all, and how far it has scrolled up, in view heights.
    void setScroll(bool textVisible, double position);

    // The drawn layer, made if missing (for inspection).
    const QImage& layer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dropLayer();

    InfoTexts texts;
    QFont face;
    bool visibleText = true;
    double scrollPosition = 0.0;
    QImage cachedLayer;
};
