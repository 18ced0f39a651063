#pragma once

#include "ui/AlertPresenter.h"
#include "ui/editor/SoundListModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ExactValueSlider;
class QAbstractButton;
class QLineEdit;
class QModelIndex;
class SoundListView;
class SoundPreview;
class World;
class WorldUndoStack;

// What the editor's loop-sound tab and environment-sound tab share: a list of the world's
// sounds with its Remove button (enabled exactly while an item is selected), sound files
// dropped on it, a double-click that previews a sound or stops its preview, sliders whose
// changes are steps of the world's history, a drag being one step, and number fields that show
// the world's values again once their edit ends. Main thread only.
class SoundsTab : public QObject {
    Q_OBJECT
public:
    ~SoundsTab() override;
    SoundsTab(const SoundsTab&) = delete;
    SoundsTab& operator=(const SoundsTab&) = delete;

    SoundListView* list() const { return m_list; }
    SoundListModel* model() const { return m_model; }

    // Adds files as if they were dropped on the list: 0 for its top level, else into a group.
    void addSoundFiles(const QStringList& paths, quint32 container);
    // Removes the selected items from the world and from the list.
    virtual void removeSelected() = 0;
    // Empties the list; the world stays as it is.
    void clear();

signals:
    // The world was changed here: a step named `text`; steps of the same nonzero run merge.
    void edited(const QString& text, quint32 run);
    // What the tab did not do: the files that were not added, a new item that does not fit.
    void refused(const Alert& alert);

protected:
    SoundsTab(World& world, SoundListModel::Kind kind, SoundListView* list, QAbstractButton* removeButton,
              SoundPreview& preview, WorldUndoStack& history, QObject* parent);

    // Shows the values of the selected item beside the list; on every change of the selection.
    virtual void showSelection() = 0;
    // A slider's change in position, by the user or pushed by its partner; recorded after it.
    virtual void sliderMoved(ExactValueSlider* slider) = 0;
    void connectSlider(ExactValueSlider* slider);
    // Makes `field` a number field of 0 to `maximum` (a refused key or paste beeps) whose
    // edit ends with Return or when the focus leaves it: then showWorldValues.
    void watchNumberField(QLineEdit* field, qint32 maximum);
    // Shows in every slider and number field of the tab what the world holds.
    virtual void showWorldValues() = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateRemoveButton();
    // Every item the list holds, at every depth.
    QList<quint32> listedItems() const;

    // What the list shows open and selected, by the keys of the world's history: a save gives
    // the items new IDs and keeps their keys, so a list filled again finds them.
    struct ShownItems {
        QList<quint32> open;
        QList<quint32> selected;
        quint32 current = 0;
    };
    ShownItems shownItems() const;
    // Opens the groups of `shown` that the list holds and selects its items that it holds;
    // false when none of them is left to select.
    bool showItems(const ShownItems& shown);

    World& m_world;
    SoundPreview& m_preview;

private:
    void itemDoubleClicked(const QModelIndex& index);

    WorldUndoStack& m_history;
    SoundListView* m_list;
    SoundListModel* m_model;
    QAbstractButton* m_removeButton;
    quint32 m_dragRun = 0;  // the slider drag under way
};
