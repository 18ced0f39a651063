#include "ui/editor/LoopSoundsTab.h"

#include "platform/SystemBeep.h"
#include "ui/editor/LoopSeamMarks.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/SoundPreview.h"
#include "ui_WorldEditorWindow.h"
#include "world/World.h"

LoopSoundsTab::LoopSoundsTab(World& world, Ui::WorldEditorWindow& ui, SoundPreview& preview,
                             WorldUndoStack& history, QObject* parent)
    : SoundsTab(world, SoundListModel::Kind::LoopSounds, ui.loopSoundList, ui.removeLoopSoundsButton, preview,
                history, parent),
      ui(ui)
{
    new LoopSeamMarks(model(), this);
    ui.loopSoundList->setRootIsDecorated(false);
    ui.loopSoundList->setDragEnabled(false);
    ui.loopVolumeSlider->setValueLabel(ui.loopVolumeValue, tr("%1 %"));
    connectSlider(ui.loopVolumeSlider);
    connectSlider(ui.crossFadeSlider);
}

void LoopSoundsTab::fill()
{
    showCrossFade();
    clear();
    if (m_world.getNumLoopSounds() > 0) {
        QList<quint32> ids;
        for (qint32 i = 0; i < m_world.getNumLoopSounds(); ++i)
            ids.append(m_world.getIndLoopSoundID(i));
        model()->addItems(ids);
        list()->selectOnly(ids.first());
    }
    updateRemoveButton();
    updateDisplayedInfoForSelectedLoopingSound();
}

void LoopSoundsTab::showCrossFade()
{
    ui.crossFadeSlider->showExactValue(m_world.getLoopSoundsCrossFadeDuration());
    syncEditTextWithSlider(ui.crossFadeSlider, ui.crossFadeField);
}

void LoopSoundsTab::showRestored(const QList<quint32>& changed)
{
    QList<quint32> gone;
    for (quint32 id : listedItems()) {
        if (m_world.getLoopSoundIndex(id) < 0)
            gone.append(id);
    }
    model()->removeItems(gone);
    for (qint32 i = 0; i < m_world.getNumLoopSounds(); ++i)
        model()->addItems({m_world.getIndLoopSoundID(i)});
    for (quint32 id : changed) {
        if (m_world.getLoopSoundIndex(id) >= 0) {
            list()->selectOnly(id);
            break;
        }
    }
    // A removal redone takes the selection with it; the list's first item takes its place.
    if (getSelectedLoopingSoundID() == 0 && model()->rowCount() > 0)
        list()->selectOnly(model()->itemID(model()->index(0, 0)));
    updateRemoveButton();
    updateDisplayedInfoForSelectedLoopingSound();
    showCrossFade();
}

quint32 LoopSoundsTab::getSelectedLoopingSoundID() const
{
    return list()->firstSelectedItemID();
}

void LoopSoundsTab::showSelection()
{
    updateDisplayedInfoForSelectedLoopingSound();
}

void LoopSoundsTab::updateDisplayedInfoForSelectedLoopingSound()
{
    const quint32 sound = getSelectedLoopingSoundID();
    if (sound != 0) {
        ui.loopSoundBox->setEnabled(true);
        ui.loopVolumeSlider->showExactValue(volumeToPercent(m_world.getLoopSoundVolume(sound)));
    } else {
        ui.loopSoundBox->setEnabled(false);
        ui.loopVolumeSlider->showPosition(100);
    }
}

void LoopSoundsTab::removeSelected()
{
    const QList<quint32> ids = list()->selectedItemIDs();
    for (quint32 id : ids)
        m_world.removeLoopSound(id);
    if (ids.contains(m_preview.previewSoundID()))
        m_preview.killSound();
    list()->removeSelectedItems();
    emit edited(tr("Remove Loop Sounds"), 0);
}

void LoopSoundsTab::sliderMoved(ExactValueSlider* slider)
{
    const qint32 s = slider->value();
    slider->setExactValue(s);
    if (slider == ui.loopVolumeSlider) {
        m_world.setLoopSoundVolume(getSelectedLoopingSoundID(), percentToVolume(s));
    } else if (slider == ui.crossFadeSlider) {
        syncEditTextWithSlider(slider, ui.crossFadeField);
        m_world.setLoopSoundsCrossFadeDuration(s);
    }
}

bool LoopSoundsTab::handleEditTextChanged(QWidget* field)
{
    if (field != ui.crossFadeField)
        return false;
    qint32 v = 0;
    if (!parseTypedSeconds(ui.crossFadeField->text(), &v)) {
        systemBeep();
        return true;
    }
    ui.crossFadeSlider->showExactValue(v);
    m_world.setLoopSoundsCrossFadeDuration(v);
    return true;
}
