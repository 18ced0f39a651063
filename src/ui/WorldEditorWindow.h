#pragma once

#include "ui/MyCarbonWindow.h"
#include "world/SoundPreviewControl.h"

namespace Ui {
class WorldEditorWindow;
}

// The editor of the current world: four tabs (loop sounds, environment sounds, picture, world
// info) that read and change gCurrentWorld at once. Showing or hiding it starts the world's
// playback, which does nothing while the world plays.
class WorldEditorWindow final : public MyCarbonWindow, public SoundPreviewControl {
    Q_OBJECT

public:
    enum WorldEditorTabs {
        LOOP_SOUNDS_TAB = 1,
        ENVIRONMENT_SOUNDS_TAB = 2,
        PICTURE_TAB = 3,
        WORLD_INFO_TAB = 4,
    };

    WorldEditorWindow();
    ~WorldEditorWindow() override;

    // Fills every tab from gCurrentWorld and shows the window.
    void startEditing();
    void showTab(WorldEditorTabs tab);

    void show() override;
    void hide() override;
    bool handleCommand(CommandID id) override;

    // The sound preview, stopped by a save.
    void killSound() override;

private:
    Ui::WorldEditorWindow* ui;
};
