/*
 * Shows a SoundListModel as a tree and handles what the user does in it: selecting, renaming
 * groups, removing and dragging. Selections leave as item IDs in list order, since rows shift when
 * the model changes. While a name is being edited, the view filters the events of the window's
 * other widgets so that a click there ends the edit; edit() starts this watch and closeEditor()
 * ends it. Drags in both directions are held to the copy action.
 */
#include "ui/editor/SoundListView.h"

#include "platform/SystemBeep.h"
#include "ui/editor/SoundListModel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QMimeData>

#include <algorithm>

SoundListView::SoundListView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setDragEnabled(true);
    // A double click opens a group's name for editing, so it must not open or close the group as
    // well.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setUniformRowHeights(true);
    setAnimated(false);
    setAllColumnsShowFocus(true);
    connect(this, &QTreeView::collapsed, this, &SoundListView::deselectChildrenOf);
}

// Null without a model or with one of another class; callers check for it.
SoundListModel* SoundListView::soundModel() const
{
    return qobject_cast<SoundListModel*>(model());
}

// The selection model makes no promise about order, so the rows are walked from the top: selecting
// the third row and then the first gives the first, then the third. Sounds follow their group.
QList<quint32> SoundListView::selectedItemIDs() const
{
    QList<quint32> result;
    const SoundListModel* list = soundModel();
    if (!list || !selectionModel())
        return result;
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex& top : [&] {
             QModelIndexList rows;
             for (int r = 0; r < list->rowCount(); ++r)
                 rows.append(list->index(r, 0));
             return rows;
         }()) {
        if (selected.contains(top))
            result.append(list->itemID(top));
        for (int c = 0; c < list->rowCount(top); ++c) {
            const QModelIndex child = list->index(c, 0, top);
            if (selected.contains(child))
                result.append(list->itemID(child));
        }
    }
    return result;
}

quint32 SoundListView::firstSelectedItemID() const
{
    const QList<quint32> ids = selectedItemIDs();
    return ids.isEmpty() ? 0 : ids.first();
}

void SoundListView::selectOnly(quint32 id)
{
    const SoundListModel* list = soundModel();
    if (!list)
        return;
    const QModelIndex index = list->indexOfItem(id);
    if (!index.isValid())
        return;
    // A row in a closed group cannot be seen or scrolled to, so its group is opened first.
    if (index.parent().isValid())
        expand(index.parent());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void SoundListView::editItemName(quint32 id)
{
    const SoundListModel* list = soundModel();
    if (!list || !list->isGroup(id))
        return;
    const QModelIndex index = list->indexOfItem(id);
    setCurrentIndex(index);
    edit(index);
}

bool SoundListView::isEditingItem() const
{
    return state() == QAbstractItemView::EditingState;
}

void SoundListView::endEditing()
{
    if (!isEditingItem())
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // Commit before closing: closing alone would discard the typed name. The item being edited
        // is the current one, which is how its field is found.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool SoundListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!QTreeView::edit(index, trigger, event))
        return false;
    // The base class can also return true when the event was merely handled, so the state tells
    // whether a field is really open.
    if (isEditingItem()) {
        watchClicksElsewhere();
        if (QWidget* field = indexWidget(index))
            emit editingStarted(field);
    }
    return true;
}

// Enter, Escape and a loss of focus all arrive here through the delegate. The signal comes last,
// so its receivers find the field already closed by the base class.
void SoundListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    stopWatchingClicks();
    QTreeView::closeEditor(editor, hint);
    emit editingEnded();
}

// A click on a control that takes the focus ends the edit through the field's loss of focus;
// one on a label, a box or a disabled control moves no focus, so the window's other widgets
// are watched while the edit lasts (also those added since the window was made, such as its
// menu bar).
void SoundListView::watchClicksElsewhere()
{
    // Starts from an empty list, so no widget is entered twice if an earlier watch is still on.
    stopWatchingClicks();
    QWidget* top = window();
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    // findChildren leaves out the window itself, where clicks between its widgets arrive.
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        // Clicks in the view, its name field included, must not end the edit through this filter.
        // Child dialogs are windows of their own and are left out.
        if (widget == this || isAncestorOf(widget) || widget->window() != top)
            continue;
        widget->installEventFilter(this);
        m_clickWatched.append(widget);
    }
}

void SoundListView::stopWatchingClicks()
{
    for (const QPointer<QWidget>& widget : std::as_const(m_clickWatched)) {
        // The pointer is null for a widget destroyed during the edit.
        if (widget)
            widget->removeEventFilter(this);
    }
    m_clickWatched.clear();
}

bool SoundListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_clickWatched.contains(qobject_cast<QWidget*>(watched))) {
        // endEditing leads to closeEditor, which ends the watch.
        if (isEditingItem())
            endEditing();
        else
            stopWatchingClicks();  // the edit went with its row
    }
    // The click is not swallowed: it still reaches the widget it was meant for.
    return QTreeView::eventFilter(watched, event);
}

// The rows as the user sees them, from the top; sounds in closed groups are left out.
// removeSelectedItems counts its positions in this list.
QList<quint32> SoundListView::shownItemIDs() const
{
    QList<quint32> rows;
    const SoundListModel* list = soundModel();
    if (!list)
        return rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QModelIndex top = list->index(r, 0);
        rows.append(list->itemID(top));
        if (isExpanded(top)) {
            for (int c = 0; c < list->rowCount(top); ++c)
                rows.append(list->itemID(list->index(c, 0, top)));
        }
    }
    return rows;
}

// Removes the selection and selects a neighbour, so that repeated removal works down the list. Of
// five rows 0 to 4, removing 1 and 2 selects 3, the row below the lowest one removed. Removing 3
// and 4 leaves nothing below, so the last remaining row, 2, is selected.
void SoundListView::removeSelectedItems()
{
    SoundListModel* list = soundModel();
    if (!list)
        return;
    const QList<quint32> selected = selectedItemIDs();
    if (selected.isEmpty())
        return;
    const QList<quint32> shown = shownItemIDs();
    const qsizetype n = shown.size();
    QVector<bool> removed(n, false);
    for (qsizetype row = 0; row < n; ++row) {
        const quint32 id = shown[row];
        // A sound goes with its group even when it is not selected itself, so it cannot be the
        // neighbour.
        removed[row] = selected.contains(id) || selected.contains(list->containerOf(id));
    }
    qsizetype chosen = -1;
    if (n > 0) {
        // The search stops at row 1, so 0 stands for the first row without being tested.
        qsizetype highest = 0;
        for (qsizetype row = n - 1; row >= 1; --row) {
            if (removed[row]) {
                highest = row;
                break;
            }
        }
        if (highest < n - 1) {
            chosen = highest + 1;
        } else {
            // If every row goes, this stays 0 and names a removed item, which the contains() check
            // below turns into no selection.
            chosen = 0;
            for (qsizetype row = n - 1; row >= 1; --row) {
                if (!removed[row]) {
                    chosen = row;
                    break;
                }
            }
        }
    }
    // Kept as an ID, because the row numbers are void after the removal.
    const quint32 next = chosen >= 0 ? shown[chosen] : 0;
    list->removeItems(selected);
    selectionModel()->clearSelection();
    if (next != 0 && list->contains(next))
        selectOnly(next);
}

void SoundListView::deselectChildrenOf(const QModelIndex& group)
{
    // A closed group shows no children, so none of them stays selected unseen.
    bool hadSelectedChild = false;
    for (int c = 0; c < model()->rowCount(group); ++c) {
        const QModelIndex child = model()->index(c, 0, group);
        if (selectionModel()->isSelected(child)) {
            selectionModel()->select(child, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            hadSelectedChild = true;
        }
    }
    // If that emptied the selection, the closed group takes it over; other selected rows are left
    // as they are.
    if (hadSelectedChild && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(group, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SoundListView::keyPressEvent(QKeyEvent* event)
{
    // The key only asks for the removal through a signal. In a name being edited, and with any
    // modifier, it keeps its usual meaning.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && event->modifiers() == Qt::NoModifier &&
        !isEditingItem()) {
        emit removeRequested();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Replaces Qt's own version, which removes the dragged rows after a move. Only a copy is offered,
// whatever actions are passed in, so the rows stay.
void SoundListView::startDrag(Qt::DropActions)
{
    const QModelIndexList indexes = selectionModel()->selectedRows();
    QMimeData* data = model()->mimeData(indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// Files from elsewhere are always taken as a copy: the world keeps referring to them where
// they are, and a move would let the file manager delete them.
void SoundListView::dragEnterEvent(QDragEnterEvent* event)
{
    // The base class decides whether the drag is accepted; the action is corrected only after
    // that.
    QTreeView::dragEnterEvent(event);
    if (event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}

void SoundListView::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    if (event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}

void SoundListView::dropEvent(QDropEvent* event)
{
    // Set before the base class runs, so the model is handed a copy, and again afterwards, because
    // the base class may accept the action the source proposed. The source is told the final one.
    event->setDropAction(Qt::CopyAction);
    QTreeView::dropEvent(event);
    if (event->isAccepted()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}
