#pragma once

#include <QList>
#include <QPointer>
#include <QTreeView>

class SoundListModel;

// The view of one of the editor's lists (SoundListModel): sorted, several items selectable,
// groups opened and closed and renamed in place, files dropped from a file manager, and in
// the environment list its sounds dragged between groups and onto the loop-sound list.
// Main thread only.
class SoundListView final : public QTreeView {
    Q_OBJECT
public:
    explicit SoundListView(QWidget* parent = nullptr);
    using QTreeView::edit;

    SoundListModel* soundModel() const;

    // The selected items at every depth, in the order the list shows them (a closed group's
    // children counted at their place). The first of them is "the selected item".
    QList<quint32> selectedItemIDs() const;
    quint32 firstSelectedItemID() const;
    // Makes one item the only selected one and scrolls it into view (opening its group).
    void selectOnly(quint32 id);

    // Starts editing a group's name in place. The edit ends, keeping the typed name, on
    // Return, when its field loses the focus, and on a click anywhere else in the window, also
    // on a control that takes no focus; the click still reaches its target.
    void editItemName(quint32 id);
    bool isEditingItem() const;
    // Ends an edit in place, keeping the typed name.
    void endEditing();

    // Removes the selected items from the list and selects a neighbour: the row just below
    // the last removed row, or, when the last row goes, the nearest row above that stays.
    // The children shown under a removed group go with it. The World is not touched.
    void removeSelectedItems();

signals:
    // The Delete or Backspace key, outside an edit in place.
    void removeRequested();
    // An edit in place began in this field.
    void editingStarted(QWidget* field);
    // An edit in place ended (kept or cancelled); the list is to be sorted again.
    void editingEnded();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<quint32> shownItemIDs() const;
    void deselectChildrenOf(const QModelIndex& group);
    void watchClicksElsewhere();
    void stopWatchingClicks();

    QList<QPointer<QWidget>> m_clickWatched;  // the window's other widgets, while an edit lasts
};
