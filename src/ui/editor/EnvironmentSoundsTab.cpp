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

EnvironmentSoundsTab::EnvironmentSoundsTab(World& world, Ui::WorldEditorWindow& ui, SoundPreview& preview,
                                           WorldUndoStack& history, QObject* parent)
    : SoundsTab(world, SoundListModel::Kind::EnvironmentSounds, ui.environmentList, ui.removeEnvironmentItemsButton,
                preview, history, parent),
      ui(ui),
      minIntervalTypingTimer(new QTimer(this)),
      maxIntervalTypingTimer(new QTimer(this))
{
    connect(ui.environmentList, &SoundListView::editingEnded, model(), &SoundListModel::sortAll);
    // A group renamed in the list.
    connect(model(), &SoundListModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(Qt::EditRole))
                    emit edited(tr("Rename Group"), 0);
            });

    for (QTimer* timer : {minIntervalTypingTimer, maxIntervalTypingTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(UPDATE_SLIDERS_AFTER_TYPING_DELAY_MS);
    }
    connect(minIntervalTypingTimer, &QTimer::timeout, this, [this] { updateSlidersAfterTyping(this->ui.minIntervalSlider); });
    connect(maxIntervalTypingTimer, &QTimer::timeout, this, [this] { updateSlidersAfterTyping(this->ui.maxIntervalSlider); });

    const QString percent = tr("%1 %");
    ui.minVolumeSlider->setValueLabel(ui.minVolumeValue, percent);
    ui.maxVolumeSlider->setValueLabel(ui.maxVolumeValue, percent);
    for (ExactValueSlider* slider : {ui.minVolumeSlider, ui.maxVolumeSlider, ui.minIntervalSlider, ui.maxIntervalSlider})
        connectSlider(slider);
}

void EnvironmentSoundsTab::fill()
{
    clear();
    QList<quint32> groups;
    for (qint32 i = 0; i < m_world.getNumGroups(); ++i)
        groups.append(m_world.getIndGroupID(i));
    model()->addItems(groups);
    for (qint32 i = 0; i < m_world.getNumEnvironmentSounds(); ++i) {
        const quint32 sound = m_world.getIndEnvironmentSoundID(i);
        model()->addItems({sound}, m_world.getEnvironmentSoundGroupID(sound));
    }
    // Every group is shown closed; a first sound inside one is represented by its group.
    list()->collapseAll();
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
    for (quint32 id : changed) {
        if (m_world.getGroupIndex(id) >= 0 || m_world.getEnvironmentSoundIndex(id) >= 0) {
            list()->selectOnly(id);
            break;
        }
    }
    if (getSelectedEnvironmentItemID() == 0 && model()->rowCount() > 0)
        list()->selectOnly(model()->itemID(model()->index(0, 0)));
    updateRemoveButton();
    updateDisplayedInfoForSelectedEnvironmentSound();
}

// Selection

quint32 EnvironmentSoundsTab::getSelectedEnvironmentItemID() const
{
    return list()->firstSelectedItemID();
}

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

void EnvironmentSoundsTab::updateDisplayedInfoForSelectedEnvironmentSound()
{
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
    emit edited(tr("New Group"), 0);
    list()->selectOnly(id);
    list()->editItemName(id);
}

void EnvironmentSoundsTab::removeSelected()
{
    list()->endEditing();
    const QList<quint32> ids = list()->selectedItemIDs();
    const quint32 previewed = m_preview.previewSoundID();
    const quint32 previewedGroup = previewed != 0 ? m_world.getEnvironmentSoundGroupID(previewed) : 0;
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
    slider->showPosition(position);
    sliderMoved(slider);
}

void EnvironmentSoundsTab::sliderMoved(ExactValueSlider* slider)
{
    const quint32 sound = getSelectedEnvironmentSoundID();
    const qint32 s = slider->value();
    slider->setExactValue(s);
    if (slider == ui.minVolumeSlider) {
        m_world.setEnvironmentSoundMinVolume(sound, percentToVolume(s));
        if (s > ui.maxVolumeSlider->exactValue())
            setPositionAndRun(ui.maxVolumeSlider, s);
    } else if (slider == ui.maxVolumeSlider) {
        m_world.setEnvironmentSoundMaxVolume(sound, percentToVolume(s));
        if (s < ui.minVolumeSlider->exactValue())
            setPositionAndRun(ui.minVolumeSlider, s);
    } else if (slider == ui.minIntervalSlider) {
        syncEditTextWithSlider(slider, ui.minIntervalField);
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

bool EnvironmentSoundsTab::handleEditTextChanged(QWidget* field)
{
    if (field != ui.minIntervalField && field != ui.maxIntervalField)
        return false;
    qint32 v = 0;
    if (!parseTypedSeconds(static_cast<QLineEdit*>(field)->text(), &v)) {
        systemBeep();
        return true;
    }
    if (field == ui.minIntervalField) {
        ui.minIntervalSlider->showExactValue(v);
        const qint32 maximum = ui.maxIntervalSlider->exactValue();
        if (maximum < v) {
            maxIntervalTypingTimer->start();
            storeMaxInterval(v);
        } else {
            storeMaxInterval(maximum);
        }
        storeMinInterval(v);
    } else {
        ui.maxIntervalSlider->showExactValue(v);
        const qint32 minimum = ui.minIntervalSlider->exactValue();
        if (minimum > v) {
            minIntervalTypingTimer->start();
            storeMinInterval(v);
        } else {
            storeMinInterval(minimum);
        }
        storeMaxInterval(v);
    }
    return true;
}

void EnvironmentSoundsTab::updateSlidersAfterTyping(ExactValueSlider* boundSlider)
{
    ExactValueSlider* const minimum = ui.minIntervalSlider;
    ExactValueSlider* const maximum = ui.maxIntervalSlider;
    if (boundSlider == maximum && minimum->exactValue() > maximum->exactValue()) {
        maximum->showExactValue(minimum->exactValue());
        syncEditTextWithSlider(maximum, ui.maxIntervalField);
    } else if (boundSlider == minimum && maximum->exactValue() < minimum->exactValue()) {
        minimum->showExactValue(maximum->exactValue());
        syncEditTextWithSlider(minimum, ui.minIntervalField);
    }
}
