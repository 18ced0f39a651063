#pragma once

#include "ui/editor/SoundsTab.h"

class QWidget;

namespace Ui {
class WorldEditorWindow;
}

// The editor's loop-sound tab: the list of the world's loop sounds, the volume of the selected
// one, and the cross-fade of them all, by slider or typed. A cross-fade longer than the shortest
// loop sound is taken, and a mark beside it names that sound. Main thread only.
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
    // The typed cross-fade or volume; false for a field of another tab.
    bool handleEditTextChanged(QWidget* field);

protected:
    void showSelection() override;
    void sliderMoved(ExactValueSlider* slider) override;
    void showWorldValues() override;

private:
    void showCrossFade();
    void updateCrossFadeMark();

    Ui::WorldEditorWindow& ui;
};
