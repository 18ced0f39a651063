#pragma once

#include "ui/editor/SoundsTab.h"

class QWidget;

namespace Ui {
class WorldEditorWindow;
}

// The editor's loop-sound tab: the list of the world's loop sounds, the volume of the selected
// one, and the cross-fade of them all, by slider or typed. Main thread only.
class LoopSoundsTab final : public SoundsTab {
    Q_OBJECT
public:
    LoopSoundsTab(World& world, Ui::WorldEditorWindow& ui, SoundPreview& preview, WorldUndoStack& history,
                  QObject* parent = nullptr);

    // Lists the world's loop sounds, the first of them selected, and shows the cross-fade.
    void fill();
    // Shows the world after an undo or a redo, selecting the first changed item still there.
    void showRestored(const QList<quint32>& changed);

    quint32 getSelectedLoopingSoundID() const;
    void updateDisplayedInfoForSelectedLoopingSound();
    void removeSelected() override;
    // The typed cross-fade; false for a field of another tab.
    bool handleEditTextChanged(QWidget* field);

protected:
    void showSelection() override;
    void sliderMoved(ExactValueSlider* slider) override;

private:
    void showCrossFade();

    Ui::WorldEditorWindow& ui;
};
