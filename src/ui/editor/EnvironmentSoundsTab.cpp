/*
 * Joins the list of environment sounds and groups, and the sliders and number fields for their
 * volumes and intervals, to the world. The selected item decides what the controls show and where
 * their values are stored. Slider moves go through sliderMoved(), typed numbers through
 * handleEditTextChanged() and typedIntoPair(); both store in the world and take the partner along
 * when a minimum would pass its maximum. The partner's controls follow a slider at once, a typed
 * number only after a pause. An item ID of 0 stands for no item.
 */
#include "ui/editor/EnvironmentSoundsTab.h"

#include "platform/SystemBeep.h"
#include "ui/AlertTexts.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/SoundPreview.h"
#include "ui_WorldEditorWindow.h"
#include "world/World.h"

#include <QItemSelectionModel>
#include <QTimer>

// Members are initialised in the order of their declaration, so the four timers must be declared
// ahead of the two pairs, which copy their pointers.
EnvironmentSoundsTab::EnvironmentSoundsTab(World& world, Ui::WorldEditorWindow& ui, SoundPreview& preview,
                                           WorldUndoStack& history, QObject* parent)
    : SoundsTab(world, SoundListModel::Kind::EnvironmentSounds, ui.environmentList, ui.removeEnvironmentItemsButton,
                preview, history, parent),
      ui(ui),
      minIntervalTypingTimer(new QTimer(this)),
      maxIntervalTypingTimer(new QTimer(this)),
      minVolumeTypingTimer(new QTimer(this)),
      maxVolumeTypingTimer(new QTimer(this)),
      intervals{ui.minIntervalSlider,
                ui.maxIntervalSlider,
                ui.minIntervalField,
                ui.maxIntervalField,
                minIntervalTypingTimer,
                maxIntervalTypingTimer,
                &EnvironmentSoundsTab::storeMinInterval,
                &EnvironmentSoundsTab::storeMaxInterval},
      volumes{ui.minVolumeSlider,
              ui.maxVolumeSlider,
              ui.minVolumeField,
              ui.maxVolumeField,
              minVolumeTypingTimer,
              maxVolumeTypingTimer,
              &EnvironmentSoundsTab::storeMinVolume,
              &EnvironmentSoundsTab::storeMaxVolume}
{
    connect(ui.environmentList, &SoundListView::editingEnded, model(), &SoundListModel::sortAll);
    // A group renamed in the list.
    connect(model(), &SoundListModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(Qt::EditRole))
                    emit edited(tr("Rename Group"), 0);
            });

    // The lambdas keep the address of a member, which lasts as long as the tab. Each timer belongs
    // to the slider that has to catch up: maxTimer moves the maximum after a number typed into the
    // minimum.
    for (const Pair* pair : {&intervals, &volumes}) {
        for (QTimer* timer : {pair->minTimer, pair->maxTimer}) {
            timer->setSingleShot(true);
            timer->setInterval(UPDATE_SLIDERS_AFTER_TYPING_DELAY_MS);
        }
        connect(pair->minTimer, &QTimer::timeout, this, [this, pair] { updateSlidersAfterTyping(*pair, pair->minSlider); });
        connect(pair->maxTimer, &QTimer::timeout, this, [this, pair] { updateSlidersAfterTyping(*pair, pair->maxSlider); });
    }

    for (ExactValueSlider* slider : {ui.minVolumeSlider, ui.maxVolumeSlider, ui.minIntervalSlider, ui.maxIntervalSlider})
        connectSlider(slider);
    for (QLineEdit* field : {ui.minVolumeField, ui.maxVolumeField})
        watchNumberField(field, PERCENT_FIELD_MAXIMUM);
    for (QLineEdit* field : {ui.minIntervalField, ui.maxIntervalField})
        watchNumberField(field, SECONDS_FIELD_MAXIMUM);
}

void EnvironmentSoundsTab::fill()
{
    // Read before clear() empties the list, so that what was open and selected can be put back
    // below.
    const ShownItems shown = shownItems();
    clear();
    QList<quint32> groups;
    for (qint32 i = 0; i < m_world.getNumGroups(); ++i)
        groups.append(m_world.getIndGroupID(i));
    model()->addItems(groups);
    // The groups are listed by now, so a sound can be put inside the one it belongs to; group ID 0
    // means it is in none.
    for (qint32 i = 0; i < m_world.getNumEnvironmentSounds(); ++i) {
        const quint32 sound = m_world.getIndEnvironmentSoundID(i);
        model()->addItems({sound}, m_world.getEnvironmentSoundGroupID(sound));
    }
    // Every group is shown closed; a first sound inside one is represented by its group. The
    // same world filled again (after a save) keeps what was open and selected.
    list()->collapseAll();
    if (showItems(shown)) {
        updateRemoveButton();
        updateDisplayedInfoForSelectedEnvironmentSound();
        return;
    }
    quint32 first = 0;
    if (m_world.getNumEnvironmentSounds() > 0) {
        const quint32 sound = m_world.getIndEnvironmentSoundID(0);
        const quint32 group = model()->containerOf(sound);
        first = group != 0 ? group : sound;
    } else if (!groups.isEmpty()) {
        first = groups.first();
    }
    list()->selectionModel()->clearSelection();
    if (first != 0) {
        const QModelIndex index = model()->indexOfItem(first);
        list()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list()->scrollTo(index);
    }
    updateRemoveButton();
    updateDisplayedInfoForSelectedEnvironmentSound();
}

// Brings the list in line with the world item by item rather than filling it anew. Every group and
// sound is handed to addItems() again, so that method has to cope with IDs already listed. Groups
// come before sounds, as a sound may belong to a group that has only just come back.
void EnvironmentSoundsTab::showRestored(const QList<quint32>& changed)
{
    QList<quint32> gone;
    for (quint32 id : listedItems()) {
        if (m_world.getGroupIndex(id) < 0 && m_world.getEnvironmentSoundIndex(id) < 0)
            gone.append(id);
    }
    model()->removeItems(gone);
    for (qint32 i = 0; i < m_world.getNumGroups(); ++i)
        model()->addItems({m_world.getIndGroupID(i)});
    for (qint32 i = 0; i < m_world.getNumEnvironmentSounds(); ++i) {
        const quint32 sound = m_world.getIndEnvironmentSoundID(i);
        model()->addItems({sound}, m_world.getEnvironmentSoundGroupID(sound));
    }
    model()->sortAll();
    // Selects the first changed item that the world still has: for 7 and 9 with 7 gone, it is 9.
    // If the list ends up without a selection, its first row is taken.
    for (quint32 id : changed) {
        if (m_world.getGroupIndex(id) >= 0 || m_world.getEnvironmentSoundIndex(id) >= 0) {
            list()->selectOnly(id);
            break;
        }
    }
    if (getSelectedEnvironmentItemID() == 0 && model()->rowCount() > 0)
        list()->selectOnly(model()->itemID(model()->index(0, 0)));
    updateRemoveButton();
    // Called even when the selection is the same as before, since the values of the selected item
    // may have changed.
    updateDisplayedInfoForSelectedEnvironmentSound();
}

// Selection

quint32 EnvironmentSoundsTab::getSelectedEnvironmentItemID() const
{
    return list()->firstSelectedItemID();
}

// Gives the selected group itself or the group around the selected sound, and 0 for a sound in no
// group. A group and a sound ID that are both non-zero therefore mean a sound inside a group.
quint32 EnvironmentSoundsTab::getSelectedEnvironmentGroupID() const
{
    const quint32 id = getSelectedEnvironmentItemID();
    if (id == 0)
        return 0;
    if (m_world.getGroupIndex(id) >= 0)
        return id;
    return m_world.getEnvironmentSoundGroupID(id);
}

quint32 EnvironmentSoundsTab::getSelectedEnvironmentSoundID() const
{
    const quint32 id = getSelectedEnvironmentItemID();
    return m_world.getEnvironmentSoundIndex(id) >= 0 ? id : 0;
}

void EnvironmentSoundsTab::showSelection()
{
    updateDisplayedInfoForSelectedEnvironmentSound();
}

void EnvironmentSoundsTab::showWorldValues()
{
    updateDisplayedInfoForSelectedEnvironmentSound();
}

// Four cases: with nothing selected, both boxes are disabled and the interval fields empty; a
// sound in a group shows its own volumes and, disabled, the group's intervals; a sound outside a
// group can change both; a group can change its intervals only, with the volumes shown as 100.
void EnvironmentSoundsTab::updateDisplayedInfoForSelectedEnvironmentSound()
{
    // What is shown now comes from the world: a partner still to catch up with a number typed
    // before would be brought to that old number.
    for (QTimer* timer : {minIntervalTypingTimer, maxIntervalTypingTimer, minVolumeTypingTimer, maxVolumeTypingTimer})
        timer->stop();
    const quint32 group = getSelectedEnvironmentGroupID();
    const quint32 sound = getSelectedEnvironmentSoundID();
    ExactValueSlider* const minInterval = ui.minIntervalSlider;
    ExactValueSlider* const maxInterval = ui.maxIntervalSlider;
    if (group == 0 && sound == 0) {
        ui.environmentVolumeBox->setEnabled(false);
        ui.intervalBox->setEnabled(false);
        ui.minVolumeSlider->showPosition(100);
        ui.maxVolumeSlider->showPosition(100);
        minInterval->showPosition(minInterval->minimum());
        maxInterval->showPosition(maxInterval->minimum());
        ui.minIntervalField->setText(QString());
        ui.maxIntervalField->setText(QString());
        syncPercentFieldWithSlider(ui.minVolumeSlider, ui.minVolumeField);
        syncPercentFieldWithSlider(ui.maxVolumeSlider, ui.maxVolumeField);
        return;
    }
    if (sound != 0) {
        ui.environmentVolumeBox->setEnabled(true);
        ui.minVolumeSlider->showExactValue(volumeToPercent(m_world.getEnvironmentSoundMinVolume(sound)));
        ui.maxVolumeSlider->showExactValue(volumeToPercent(m_world.getEnvironmentSoundMaxVolume(sound)));
        if (group != 0) {
            ui.intervalBox->setEnabled(false);
            minInterval->showExactValue(m_world.getGroupMinInterval(group));
            maxInterval->showExactValue(m_world.getGroupMaxInterval(group));
        } else {
            ui.intervalBox->setEnabled(true);
            minInterval->showExactValue(m_world.getEnvironmentSoundMinInterval(sound));
            maxInterval->showExactValue(m_world.getEnvironmentSoundMaxInterval(sound));
        }
    } else {
        ui.environmentVolumeBox->setEnabled(false);
        ui.intervalBox->setEnabled(true);
        ui.minVolumeSlider->showPosition(100);
        ui.maxVolumeSlider->showPosition(100);
        minInterval->showExactValue(m_world.getGroupMinInterval(group));
        maxInterval->showExactValue(m_world.getGroupMaxInterval(group));
    }
    syncEditTextWithSlider(minInterval, ui.minIntervalField);
    syncEditTextWithSlider(maxInterval, ui.maxIntervalField);
    syncPercentFieldWithSlider(ui.minVolumeSlider, ui.minVolumeField);
    syncPercentFieldWithSlider(ui.maxVolumeSlider, ui.maxVolumeField);
}

// Groups and removal

void EnvironmentSoundsTab::newGroup()
{
    const quint32 id = m_world.addGroup(QString());
    if (id == 0) {
        emit refused(alerttext::groupsFull());
        return;
    }
    model()->addItems({id});
    // Sent before the name is edited, so that creating the group and naming it are reported as two
    // edits.
    emit edited(tr("New Group"), 0);
    list()->selectOnly(id);
    list()->editItemName(id);
}

void EnvironmentSoundsTab::removeSelected()
{
    list()->endEditing();
    const QList<quint32> ids = list()->selectedItemIDs();
    const quint32 previewed = m_preview.previewSoundID();
    // Asked before the removal, as the world can no longer tell the group of a sound that is gone.
    const quint32 previewedGroup = previewed != 0 ? m_world.getEnvironmentSoundGroupID(previewed) : 0;
    // When a group and a sound inside it are both selected, the sound may have gone with its group
    // before its own turn, so the world has to accept the removal of an ID it no longer has.
    for (quint32 id : ids) {
        if (m_world.getGroupIndex(id) >= 0)
            m_world.removeGroup(id);
        else
            m_world.removeEnvironmentSound(id);
    }
    // The previewed sound also goes when its group goes.
    if (previewed != 0 && (ids.contains(previewed) || (previewedGroup != 0 && ids.contains(previewedGroup))))
        m_preview.killSound();
    list()->removeSelectedItems();
    emit edited(tr("Remove Sounds"), 0);
}

// Sliders and typed pauses

void EnvironmentSoundsTab::setPositionAndRun(ExactValueSlider* slider, int position)
{
    // Moves the partner by program with the same effects as a move by the user: on its field, on
    // the world and, if need be, on its own partner.
    slider->showPosition(position);
    sliderMoved(slider);
}

// An example with volumes: the minimum is 20, the maximum 50, and the minimum is dragged to 60.
// The 60 is stored, exceeds 50 and so sends the maximum to 60 through setPositionAndRun(), which
// calls this method again; there 60 is not below 60, and the calls end.
void EnvironmentSoundsTab::sliderMoved(ExactValueSlider* slider)
{
    const quint32 sound = getSelectedEnvironmentSoundID();
    const qint32 s = slider->value();
    slider->setExactValue(s);
    if (slider == ui.minVolumeSlider) {
        syncPercentFieldWithSlider(slider, ui.minVolumeField);
        m_world.setEnvironmentSoundMinVolume(sound, percentToVolume(s));
        if (s > ui.maxVolumeSlider->exactValue())
            setPositionAndRun(ui.maxVolumeSlider, s);
    } else if (slider == ui.maxVolumeSlider) {
        syncPercentFieldWithSlider(slider, ui.maxVolumeField);
        m_world.setEnvironmentSoundMaxVolume(sound, percentToVolume(s));
        if (s < ui.minVolumeSlider->exactValue())
            setPositionAndRun(ui.minVolumeSlider, s);
    } else if (slider == ui.minIntervalSlider) {
        syncEditTextWithSlider(slider, ui.minIntervalField);
        // Intervals move the partner before storing their own value: with 10 and 30 and the
        // minimum dragged to 40, the world gets the maximum 40 first and then the minimum 40.
        if (s > ui.maxIntervalSlider->exactValue()) {
            setPositionAndRun(ui.maxIntervalSlider, s);
            ui.maxIntervalSlider->setExactValue(s);
        }
        storeMinInterval(s);
    } else if (slider == ui.maxIntervalSlider) {
        syncEditTextWithSlider(slider, ui.maxIntervalField);
        if (s < ui.minIntervalSlider->exactValue()) {
            setPositionAndRun(ui.minIntervalSlider, s);
            ui.minIntervalSlider->setExactValue(s);
        }
        storeMaxInterval(s);
    }
}

void EnvironmentSoundsTab::storeMinInterval(qint32 seconds)
{
    // The interval box is disabled for a sound inside a group, so a sound selected here is one
    // with intervals of its own.
    if (const quint32 sound = getSelectedEnvironmentSoundID())
        m_world.setEnvironmentSoundMinInterval(sound, seconds);
    else
        m_world.setGroupMinInterval(getSelectedEnvironmentGroupID(), seconds);
}

void EnvironmentSoundsTab::storeMaxInterval(qint32 seconds)
{
    if (const quint32 sound = getSelectedEnvironmentSoundID())
        m_world.setEnvironmentSoundMaxInterval(sound, seconds);
    else
        m_world.setGroupMaxInterval(getSelectedEnvironmentGroupID(), seconds);
}

void EnvironmentSoundsTab::storeMinVolume(qint32 percent)
{
    m_world.setEnvironmentSoundMinVolume(getSelectedEnvironmentSoundID(), percentToVolume(percent));
}

void EnvironmentSoundsTab::storeMaxVolume(qint32 percent)
{
    m_world.setEnvironmentSoundMaxVolume(getSelectedEnvironmentSoundID(), percentToVolume(percent));
}

// Returns whether the field is one of this tab's four, not whether a number was stored: an empty
// or invalid text is dealt with here too, and leaves the world as it was.
bool EnvironmentSoundsTab::handleEditTextChanged(QWidget* field)
{
    const Pair* pair = nullptr;
    if (field == ui.minIntervalField || field == ui.maxIntervalField)
        pair = &intervals;
    else if (field == ui.minVolumeField || field == ui.maxVolumeField)
        pair = &volumes;
    else
        return false;
    const qint32 maximum = pair == &volumes ? PERCENT_FIELD_MAXIMUM : SECONDS_FIELD_MAXIMUM;
    qint32 v = 0;
    switch (readTypedNumber(static_cast<QLineEdit*>(field)->text(), maximum, &v)) {
    case TypedNumber::Empty:
        return true;  // nothing to store yet; the edit's end shows the world's values again
    case TypedNumber::Invalid:
        systemBeep();
        return true;
    case TypedNumber::Number:
        break;
    }
    typedIntoPair(*pair, field == pair->minField, v);
    return true;
}

// With a minimum of 20 and a maximum of 50, typing 30 over the maximum first gives 3: 20 is above
// it, so the world gets 3 for both and minTimer starts, while the minimum's slider still says 20.
// The next key gives 30; 20 now fits and is stored as the minimum again.
void EnvironmentSoundsTab::typedIntoPair(const Pair& pair, bool intoMinimum, qint32 v)
{
    // The partner's slider keeps its value until it catches up: a number typed on the way to
    // another (the 3 of 30) moves the partner in the world only while it is past it.
    if (intoMinimum) {
        pair.minSlider->showExactValue(v);
        const qint32 maximum = pair.maxSlider->exactValue();
        if (maximum < v) {
            pair.maxTimer->start();
            (this->*pair.storeMax)(v);
        } else {
            (this->*pair.storeMax)(maximum);
        }
        (this->*pair.storeMin)(v);
    } else {
        pair.maxSlider->showExactValue(v);
        const qint32 minimum = pair.minSlider->exactValue();
        if (minimum > v) {
            pair.minTimer->start();
            (this->*pair.storeMin)(v);
        } else {
            (this->*pair.storeMin)(minimum);
        }
        (this->*pair.storeMax)(v);
    }
}

// Moves the partner's slider and field to the typed number when the pause ends. The values are
// compared again because the typed number may have changed since the timer started: a maximum that
// went from 3 to 30 leaves a minimum of 20 alone. The world is not written, as typedIntoPair() has
// stored both values.
void EnvironmentSoundsTab::updateSlidersAfterTyping(const Pair& pair, ExactValueSlider* boundSlider)
{
    ExactValueSlider* const minimum = pair.minSlider;
    ExactValueSlider* const maximum = pair.maxSlider;
    if (boundSlider == maximum && minimum->exactValue() > maximum->exactValue()) {
        maximum->showExactValue(minimum->exactValue());
        syncEditTextWithSlider(maximum, pair.maxField);
    } else if (boundSlider == minimum && maximum->exactValue() < minimum->exactValue()) {
        minimum->showExactValue(maximum->exactValue());
        syncEditTextWithSlider(minimum, pair.minField);
    }
}
