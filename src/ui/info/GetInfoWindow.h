#pragma once

#include "ui/MyCarbonWindow.h"
#include "ui/info/ScrollTextState.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

class QTimer;

namespace Ui {
class GetInfoWindow;
}

// The world info window: the current world's picture filling the window, with its name,
// author and description over it on a transparent layer (InfoTextView) that the info button
// scrolls away and back. The window keeps the picture's proportions, opens at the picture's
// pixel size and grows no larger. Main thread only.
class GetInfoWindow final : public MyCarbonWindow {
    Q_OBJECT

public:
    GetInfoWindow();
    ~GetInfoWindow() override;

    // Presents the window for the current world, its text in place.
    void show() override;
    // Hides it; the text is in place again at the next show.
    void hide() override;
    // Takes over the current world's texts, picture and title; a new picture zooms the window
    // to its ideal size.
    void updateDisplay();

    // The picture's pixel size (500 x 300 without one), scaled down to fit the screen.
    QSize getIdealWindowSize() const;

    // 'TINF', the info button's command, scrolls the text out or in.
    bool handleCommand(CommandID id) override;

    // For inspection.
    const ScrollTextState& textState() const { return scroll; }
    QSize contentSize() const;
    void scrollTextTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize chromeSize() const;
    void stopScrolling();
    void zoomToIdealSize();
    void resizeContent(const QSize& content);
    void holdAspect();
    void applySizeRules();
    void placeControls();
    void showScroll();

    Ui::GetInfoWindow* ui;
    QFont fontID;
    QImage picture;
    QString name;
    QString author;
    QString description;
    ScrollTextState scroll;
    QTimer* scrollTimer;
    // Runs after the last resize of a series: the size rules are applied when a resize ends,
    // since not every window system lets a window hold its proportions while dragged.
    QTimer* settleTimer;
};
