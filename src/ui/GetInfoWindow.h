#pragma once

#include "ui/MyCarbonWindow.h"

#include <QImage>

namespace Ui {
class GetInfoWindow;
}

// The world info window: the current world's picture with its name, author and description.
class GetInfoWindow final : public MyCarbonWindow {
    Q_OBJECT

public:
    GetInfoWindow();
    ~GetInfoWindow() override;

    // Presents the window for the current world.
    void show() override;
    void hide() override;
    // Takes over the current world's texts, picture and title.
    void updateDisplay();

private:
    Ui::GetInfoWindow* ui;
    QImage picture;
    QString name;
    QString author;
    QString description;
};
