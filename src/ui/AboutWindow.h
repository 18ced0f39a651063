#pragma once

#include "ui/MyCarbonWindow.h"

namespace Ui {
class AboutWindow;
}

// The about window: the title graphic and the application's version.
class AboutWindow final : public MyCarbonWindow {
    Q_OBJECT

public:
    AboutWindow();
    ~AboutWindow() override;

    // Fills the window at the first call, then shows it.
    void show() override;

private:
    Ui::AboutWindow* ui;
    bool contentLoaded = false;
};
