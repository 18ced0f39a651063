#pragma once

#include "ui/editor/SoundsTab.h"

class QLineEdit;
class QTimer;
class QWidget;

namespace Ui {
class WorldEditorWindow;
}

// The editor's environment-sound tab: the world's groups holding their sounds and the sounds in
// no group, renamed in place and made and removed here; the volume range of the selected sound;
// and the pause between plays of a group or of a sound in no group; volumes and pauses by
// slider or typed. A minimum is never left above its maximum: a slider pushes its partner
// along, and a typed number past the partner is stored in both at once while the partner's
// slider and field catch up half a second after the last keystroke. Main thread only.
class EnvironmentSoundsTab final : public SoundsTab {
    Q_OBJECT
public:
    // After typing a number past its partner, the partner catches up this long after the
    // last keystroke.
    static constexpr int UPDATE_SLIDERS_AFTER_TYPING_DELAY_MS = 500;

    EnvironmentSoundsTab(World& world, Ui::WorldEditorWindow& ui, SoundPreview& preview, WorldUndoStack& history,
                         QObject* parent = nullptr);

    // Lists the world's groups, every one shown closed, and its sounds; selects the first
    // sound, by its group when it is in one, else the first group.
    void fill();
    // Shows the world after an undo or a redo, selecting the first changed item still there.
    void showRestored(const QList<quint32>& changed);

    quint32 getSelectedEnvironmentItemID() const;
    // The selected group, or the group of the selected sound; 0 for none.
    quint32 getSelectedEnvironmentGroupID() const;
    quint32 getSelectedEnvironmentSoundID() const;
    void updateDisplayedInfoForSelectedEnvironmentSound();

    // A new group, its name edited in place; a message when the world holds no more.
    void newGroup();
    void removeSelected() override;
    // A typed pause or volume; false for a field of another tab.
    bool handleEditTextChanged(QWidget* field);

protected:
    void showSelection() override;
    void sliderMoved(ExactValueSlider* slider) override;
    void showWorldValues() override;

private:
    // A minimum and a maximum: their sliders, fields, the timers that bring each slider to its
    // partner's typed value, and how each value is stored.
    struct Pair {
        ExactValueSlider* minSlider;
        ExactValueSlider* maxSlider;
        QLineEdit* minField;
        QLineEdit* maxField;
        QTimer* minTimer;
        QTimer* maxTimer;
        void (EnvironmentSoundsTab::*storeMin)(qint32);
        void (EnvironmentSoundsTab::*storeMax)(qint32);
    };

    void setPositionAndRun(ExactValueSlider* slider, int position);
    void typedIntoPair(const Pair& pair, bool intoMinimum, qint32 v);
    void updateSlidersAfterTyping(const Pair& pair, ExactValueSlider* boundSlider);
    void storeMinInterval(qint32 seconds);
    void storeMaxInterval(qint32 seconds);
    void storeMinVolume(qint32 percent);
    void storeMaxVolume(qint32 percent);

    Ui::WorldEditorWindow& ui;
    QTimer* minIntervalTypingTimer;
    QTimer* maxIntervalTypingTimer;
    QTimer* minVolumeTypingTimer;
    QTimer* maxVolumeTypingTimer;
    Pair intervals;
    Pair volumes;
};
