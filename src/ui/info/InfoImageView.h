#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The info window's picture, scaled to fill the view at the screen's device pixel ratio; the
// window keeps the picture's proportions, so it is not distorted. Without a picture, a dark
// background of our own, so that the white texts read on light and dark desktops alike.
class InfoImageView final : public QWidget {
    Q_OBJECT

public:
    explicit InfoImageView(QWidget* parent = nullptr);
    InfoImageView(const InfoImageView&) = delete;
    InfoImageView& operator=(const InfoImageView&) = delete;

    void setPicture(const QImage& picture);
    const QImage& picture() const { return shown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage shown;
    // The picture brought down once to the screen's size, so that a resize scales no more
    // pixels than a screen holds, however large the picture file.
    QImage base;
    QPixmap scaled;  // the picture at the view's size in device pixels; redone when that changes
};
