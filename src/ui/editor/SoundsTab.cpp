/*
 * Ties one sound list to the world, the preview and the undo history. Dropped files go into the
 * world first, then into the list's model, and the change leaves as the edited signal, whose run
 * number decides whether steps merge. The preview's signals come back to mark the item that plays,
 * and a change of the selection renews the values beside the list and the Remove button. Around a
 * refill of the list, shownItems notes what is open and selected and showItems brings it back.
 */
#include "ui/editor/SoundsTab.h"

#include "ui/AlertTexts.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundFileAdder.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/SoundPreview.h"
#include "ui/editor/WorldUndoStack.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

SoundsTab::SoundsTab(World& world, SoundListModel::Kind kind, SoundListView* list, QAbstractButton* removeButton,
                     SoundPreview& preview, WorldUndoStack& history, QObject* parent)
    : QObject(parent),
      m_world(world),
      m_preview(preview),
      m_history(history),
      m_list(list),
      m_model(new SoundListModel(world, kind, this)),
      m_removeButton(removeButton)
{
    // Has to come before the connection to selectionModel() below: setting a model gives the view
    // a new selection model.
    m_list->setModel(m_model);
    connect(m_list, &SoundListView::removeRequested, this, [this] { removeSelected(); });
    connect(m_model, &SoundListModel::filesDropped, this, &SoundsTab::addSoundFiles);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &SoundsTab::itemDoubleClicked);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        showSelection();
        updateRemoveButton();
    });
    connect(&m_preview, &SoundPreview::previewStarted, this, [this](quint32 id) { m_model->setPreviewedItem(id); });
    connect(&m_preview, &SoundPreview::previewStopped, this, [this] { m_model->setPreviewedItem(0); });
}

SoundsTab::~SoundsTab() = default;

void SoundsTab::addSoundFiles(const QStringList& paths, quint32 container)
{
    const bool asLoopSounds = m_model->kind() == SoundListModel::Kind::LoopSounds;
    // Loop sounds go to the top level whatever container was asked for; the model below gets the
    // same container as the world.
    const AddedSoundFiles added = ::addSoundFiles(m_world, asLoopSounds, paths, asLoopSounds ? 0 : container);
    if (!added.ids.isEmpty()) {
        m_model->addItems(added.ids, asLoopSounds ? 0 : container);
        m_list->selectOnly(added.ids.first());
    }
    emit edited(tr("Add Sounds"), 0);
    if (!added.refused.isEmpty())
        emit refused(alerttext::filesNotAdded(added.refused));
}

void SoundsTab::clear()
{
    m_model->clear();
}

void SoundsTab::connectSlider(ExactValueSlider* slider)
{
    // Done before valueChanged is connected, so that setting up the slider is not recorded as an
    // edit.
    slider->setExactValue(slider->value());
    connect(slider, &QSlider::valueChanged, this, [this, slider] {
        sliderMoved(slider);
        // A drag is one step; a step of the keyboard or the wheel is one of its own.
        emit edited(tr("Slider Change"), slider->isSliderDown() ? m_dragRun : 0);
    });
    // Each press asks for a new run, so a second drag of the same slider does not merge into the
    // first.
    connect(slider, &QSlider::sliderPressed, this, [this] { m_dragRun = m_history.newRun(); });
}

void SoundsTab::watchNumberField(QLineEdit* field, qint32 maximum)
{
    makeNumberField(field, maximum);
    field->installEventFilter(this);
}

bool SoundsTab::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        // A context menu of the field is still its edit (its Paste among others).
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            showWorldValues();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            showWorldValues();
        break;
    }
    default:
        break;
    }
    // The filter watches without taking anything: the field still gets its Return key and its
    // focus events.
    return QObject::eventFilter(watched, event);
}

void SoundsTab::updateRemoveButton()
{
    m_removeButton->setEnabled(m_list->firstSelectedItemID() != 0);
}

namespace {

// Goes depth first, each item followed by its children: a group 5 holding 6 and 7, then a sound 8,
// gives 5, 6, 7, 8.
QList<quint32> itemsUnder(const SoundListModel* model, const QModelIndex& parent)
{
    QList<quint32> ids;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        ids.append(model->itemID(index));
        ids.append(itemsUnder(model, index));
    }
    return ids;
}

}  // namespace

QList<quint32> SoundsTab::listedItems() const
{
    return itemsUnder(m_model, QModelIndex());
}

SoundsTab::ShownItems SoundsTab::shownItems() const
{
    ShownItems shown;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_list->isExpanded(index))
            shown.open.append(m_history.keyOf(m_model->itemID(index)));
    }
    for (quint32 id : m_list->selectedItemIDs())
        shown.selected.append(m_history.keyOf(id));
    // An ID of 0 stands for no item, and then shown.current keeps its 0.
    if (const quint32 current = m_model->itemID(m_list->currentIndex()))
        shown.current = m_history.keyOf(current);
    return shown;
}

bool SoundsTab::showItems(const ShownItems& shown)
{

    // Each key is turned into the item's present ID; one whose item the list no longer holds gives
    // an invalid index and is passed over.
    for (quint32 key : shown.open) {
        const QModelIndex index = m_model->indexOfItem(m_history.liveID(key));
        if (index.isValid())
            m_list->expand(index);
    }
    QItemSelection selection;
    for (quint32 key : shown.selected) {
        const QModelIndex index = m_model->indexOfItem(m_history.liveID(key));
        if (index.isValid())
            selection.select(index, index);
    }
    if (selection.isEmpty())
        return false;
    // The current item has to be one of the selected ones, so when the old one is gone the first
    // of the selection takes its place.
    QModelIndex current = m_model->indexOfItem(m_history.liveID(shown.current));
    if (!current.isValid() || !selection.contains(current))
        current = selection.indexes().first();
    // NoUpdate moves the current item without touching the selection. The select call then
    // replaces the whole selection in one go, so selectionChanged does not report a half-restored
    // one.
    m_list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(current);
    return true;
}

void SoundsTab::itemDoubleClicked(const QModelIndex& index)
{
    const quint32 id = m_model->itemID(index);
    if (id == 0 || m_model->isGroup(id))
        return;  // a group's double-click edits its name in place
    // The preview's ID is 0 while nothing plays and id is not 0 here, so equal IDs mean that this
    // very sound is playing.
    if (id == m_preview.previewSoundID())
        m_preview.killSound();
    else
        m_preview.playSound(m_model->kind() == SoundListModel::Kind::LoopSounds, id);
}
