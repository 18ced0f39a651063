#pragma once

#include "platform/Status.h"
#include "ui/MyCarbonWindow.h"
#include "world/SoundPreviewControl.h"
#include "world/WorldPlay.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

struct Alert;
class AlertPresenter;
class EnvironmentSoundsTab;
class LiveTimelineView;
class LiveWorld;
class LoopSoundsTab;
class SoundListView;
class SoundPreview;
class TypingSteps;
class WorldTextsAndPicture;
class WorldUndoStack;

namespace Ui {
class WorldEditorWindow;
}

// The editor of the current world: five tabs (loop sounds, environment sounds, picture, world
// info, and the world seen as it plays) that read and change gCurrentWorld at once, also in the running playback; there is no
// apply step. Its title names the world and carries the modified mark while the world has
// unsaved changes; Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp go through the tabs. Showing or hiding it starts the world's playback, which does nothing while the
// world plays. The window holds what the tabs share: their commands, the file dialogs, the
// messages, the sound preview and the history of the world's edits; each tab's own controls
// are in LoopSoundsTab, EnvironmentSoundsTab and WorldTextsAndPicture. Its alerts go out through
// the presenter it is given. Main thread only.
class WorldEditorWindow final : public MyCarbonWindow, public SoundPreviewControl {
    Q_OBJECT

public:
    enum WorldEditorTabs {
        LOOP_SOUNDS_TAB = 1,
        ENVIRONMENT_SOUNDS_TAB = 2,
        PICTURE_TAB = 3,
        WORLD_INFO_TAB = 4,
        LIVE_VIEW_TAB = 5,
    };

    // The editor's own commands, carried by its buttons.
    static constexpr CommandID kAddLoopSounds = fourCharCode("ADLS");
    static constexpr CommandID kAddEnvironmentSounds = fourCharCode("ADES");
    static constexpr CommandID kNewGroup = fourCharCode("FLDR");
    static constexpr CommandID kRemoveLoopSounds = fourCharCode("RMLS");
    static constexpr CommandID kRemoveEnvironmentItems = fourCharCode("RMES");
    static constexpr CommandID kSelectPicture = fourCharCode("SELP");
    static constexpr CommandID kHelp = fourCharCode("HELP");

    // `alerts` outlives the window, and so does `live`, the playing world's model that its
    // Playing tab shows; without one the window keeps its own, fed by the world's ticks.
    explicit WorldEditorWindow(AlertPresenter& alerts, LiveWorld* live = nullptr);
    ~WorldEditorWindow() override;

    // Fills every tab from gCurrentWorld and shows the window on the tab it last showed; when
    // the window was hidden, with the focus in that tab's first field.
    void startEditing();
    void showTab(WorldEditorTabs tab);
    WorldEditorTabs currentTab() const;

    void show() override;
    void hide() override;
    // True for the commands above, whatever their outcome; for Undo and Redo when the world's
    // history carries them out (else a text field's own may).
    bool handleCommand(CommandID id) override;

    // The history of the world's edits; the shell tells it of loads and saves.
    WorldUndoStack* undoHistory() const { return history; }
    bool undoAllowed() override;
    bool redoAllowed() override;
    void doUndo() override;
    void doRedo() override;

    // Stops the sound preview; a save calls it before it lets go of the package's files.
    void killSound() override;
    void setPreviewListener(SoundPreviewListener* listener) override;
    Status playSound(bool isLoopSound, quint32 itemID);
    quint32 previewSoundID() const;
    SoundPreview* soundPreview() const { return preview; }

    // The selection of the lists.
    quint32 getSelectedLoopingSoundID() const;
    quint32 getSelectedEnvironmentItemID() const;
    // The selected group, or the group of the selected sound; 0 for none.
    quint32 getSelectedEnvironmentGroupID() const;
    quint32 getSelectedEnvironmentSoundID() const;

    void updateDisplayedInfoForSelectedLoopingSound();
    void updateDisplayedInfoForSelectedEnvironmentSound();
    void updatePicture();

    // The playing world as a timeline, followed after every playback tick, and the views of it:
    // the Playing tab's and any other attached. A click on a lane selects its group or sound in
    // the lists; selecting in a list shows its lane selected in every view.
    LiveWorld* liveWorld() const { return live; }
    LiveTimelineView* liveView() const { return liveTabView; }
    void attachLiveView(LiveTimelineView* view);
    // Selects in the lists what the lane plays: its group, its lone sound, or for the loop chain
    // the loop sound heard last (else the first).
    void selectLane(const PlayLane& lane);
    // The lane of what the list last selected in holds selected; none for nothing selected.
    std::optional<PlayLane> laneOfListSelection() const;

    // Opens the file dialog for sound files (for the list that is shown) or for a picture;
    // with a dialog open already, a beep. The dialog is window-modal and answers later.
    void promptForSoundFiles();
    void promptForPictureFile();
    QFileDialog* openFileDialog() const { return navDialog.data(); }

    // Adds files as if they were dropped on a list (0: its top level, else a group) or on the
    // picture well; what a drop and a dialog end in.
    void addSoundFilesToList(SoundListView* list, const QStringList& paths, quint32 container);
    void setPictureFromFiles(const QStringList& paths);

signals:
    // The world was changed here: an edit, or an undo or redo of one.
    void worldEdited();

protected:
    // The fields' text-change notices reach the window; each tab takes those of its fields.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleEditTextChanged(QWidget* field);
    void focusTab(WorldEditorTabs tab);
    void updateWindowTitle();
    void navDialogChose(const QStringList& paths);
    void openFileDialogFor(bool pictures);
    void showRefusal(Alert alert);
    void recordEdit(const QString& text, quint32 run);
    void showRestoredWorld(const QList<quint32>& changed);
    void listSelectionChanged(SoundListView* list);

    Ui::WorldEditorWindow* ui;
    AlertPresenter& alerts;
    WorldUndoStack* history = nullptr;
    SoundPreview* preview = nullptr;
    TypingSteps* typing = nullptr;
    LoopSoundsTab* loopSoundsTab = nullptr;
    EnvironmentSoundsTab* environmentSoundsTab = nullptr;
    WorldTextsAndPicture* textsAndPicture = nullptr;
    QPointer<QFileDialog> navDialog;
    QString lastSoundFolder;
    QString lastPictureFolder;
    bool settingTab = false;
    std::unique_ptr<LiveWorld> ownLive;
    LiveWorld* live = nullptr;
    LiveTimelineView* liveTabView = nullptr;
    QList<QPointer<LiveTimelineView>> liveViews;
    SoundListView* lastSelectedList = nullptr;
};
