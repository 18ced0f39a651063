#pragma once

#include "ui/MyCarbonWindow.h"

class QWidget;

namespace Ui {
class AboutWindow;
}

// The about window: the title graphic, the program's version and two links, the contact
// address (opened as a "mailto:" URL) and the home page. Main thread only.
class AboutWindow final : public MyCarbonWindow {
    Q_OBJECT

public:
    static constexpr char CONTROLS_SIGNATURE[] = "ABOU";
    static constexpr char TITLE_GRAPHIC_IMAGE_FILENAME[] = "AboutWindowGraphic.svg";
    static constexpr char EMAIL_URL_PREFIX[] = "mailto:";

    AboutWindow();
    ~AboutWindow() override;

    // Fills the window at the first call, then shows it.
    void show() override;

    bool isContentLoaded() const { return contentLoaded; }

private:
    // A link was clicked: the e-mail link (control 4) opens as "mailto:" and its text, any
    // other link's text is its URL.
    void linkHit(const QWidget* control);

    Ui::AboutWindow* ui;
    bool contentLoaded = false;
};
