/*
 * Keeps the world, the loop-sound list and the volume and cross-fade controls in step. Slider
 * moves and typed numbers are written straight to the world, while a fill, a new selection or a
 * restored world is read back from it into the controls. The cross-fade mark is worked out anew
 * whenever the cross-fade is shown or changed, or the list's rows change, so the world has to be
 * up to date before the list is.
 */
#include "ui/editor/LoopSoundsTab.h"

#include "platform/SystemBeep.h"
#include "ui/editor/LoopSeamMarks.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/SoundPreview.h"
#include "ui_WorldEditorWindow.h"
#include "world/World.h"

#include <QLocale>

#include <cmath>

LoopSoundsTab::LoopSoundsTab(World& world, Ui::WorldEditorWindow& ui, SoundPreview& preview,
                             WorldUndoStack& history, QObject* parent)
    : SoundsTab(world, SoundListModel::Kind::LoopSounds, ui.loopSoundList, ui.removeLoopSoundsButton, preview,
                history, parent),
      ui(ui)
{
    // Made before the first fill, because it learns of sounds only from rows being inserted. The
    // tab is its parent and deletes it.
    new LoopSeamMarks(model(), this);
    ui.loopSoundList->setRootIsDecorated(false);
    ui.loopSoundList->setDragEnabled(false);
    connectSlider(ui.loopVolumeSlider);
    connectSlider(ui.crossFadeSlider);
    watchNumberField(ui.loopVolumeField, PERCENT_FIELD_MAXIMUM);
    watchNumberField(ui.crossFadeField, SECONDS_FIELD_MAXIMUM);
    // Whatever comes into the list or leaves it may be the shortest sound.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model(), signal, this, &LoopSoundsTab::updateCrossFadeMark);
    // Connected apart from the two above: modelReset carries no row arguments, so its pointer has
    // another type and can't stand in the same list.
    connect(model(), &QAbstractItemModel::modelReset, this, &LoopSoundsTab::updateCrossFadeMark);
}

// The list is emptied and built again from the world, so the shown items are noted before clear().
// A world without loop sounds leaves the list empty, and the two calls at the end still run to
// bring the button and the volume box in line with that.
void LoopSoundsTab::fill()
{
    showCrossFade();
    const ShownItems shown = shownItems();
    clear();
    if (m_world.getNumLoopSounds() > 0) {
        QList<quint32> ids;
        for (qint32 i = 0; i < m_world.getNumLoopSounds(); ++i)
            ids.append(m_world.getIndLoopSoundID(i));
        model()->addItems(ids);
        // The same world filled again (after a save) keeps its selection.
        if (!showItems(shown))
            list()->selectOnly(ids.first());
    }
    updateRemoveButton();
    updateDisplayedInfoForSelectedLoopingSound();
}

void LoopSoundsTab::showCrossFade()
{
    ui.crossFadeSlider->showExactValue(m_world.getLoopSoundsCrossFadeDuration());
    syncEditTextWithSlider(ui.crossFadeSlider, ui.crossFadeField);
    updateCrossFadeMark();
}

namespace {

// A sound's length as the mark gives it, never rounded up: a cross-fade that is longer than
// the sound is longer than the length shown.
QString lengthText(double seconds)
{
    // Whole seconds from ten up: 12.8 gives 12.
    if (seconds >= 10.0)
        return QLocale().toString(std::floor(seconds), 'f', 0);
    // One decimal, cut off: 9.97 becomes floor(99.7) / 10 = 9.9, where formatting alone would
    // round it to 10.0.
    return QLocale().toString(std::floor(seconds * 10.0) / 10.0, 'f', 1);
}

}  // namespace

// Finds the shortest loop sound with a known length and shows the mark when the cross-fade exceeds
// it. With sounds of 8 and 5.5 seconds, a cross-fade of 6 names the second one and a cross-fade of
// 5 hides the mark.
void LoopSoundsTab::updateCrossFadeMark()
{
    // The loaded movies know the lengths; a sound that could not be loaded has none.
    quint32 shortest = 0;
    double shortestLength = 0.0;
    for (qint32 i = 0; i < m_world.getNumMovies(); ++i) {
        const MovieSlot& slot = m_world.getMovieSlot(i);
        // Skips slots that are not loop sounds, have no length, or belong to a sound the world no
        // longer lists.
        if (!slot.isLoopSound || slot.duration <= 0.0 || m_world.getLoopSoundIndex(slot.itemID) < 0)
            continue;
        // An id of 0 means none found yet, so the first candidate is taken whatever its length; of
        // equal lengths the earlier slot stays.
        if (shortest == 0 || slot.duration < shortestLength) {
            shortest = slot.itemID;
            shortestLength = slot.duration;
        }
    }
    // Without the test for 0, a world with no measured sound would compare against 0.0 and mark
    // any positive cross-fade. A cross-fade exactly as long as the sound is not marked.
    const bool tooLong = shortest != 0 && m_world.getLoopSoundsCrossFadeDuration() > shortestLength;
    if (tooLong) {
        // Both texts go in with one arg() call: chained calls would search the inserted filename
        // too, and a name holding “%2” would be altered.
        ui.crossFadeMark->setText(tr("longer than “%1” (%2 s)")
                                      .arg(m_world.getLoopSoundFilename(shortest), lengthText(shortestLength)));
    } else {
        ui.crossFadeMark->clear();
    }
    ui.crossFadeMark->setVisible(tooLong);
}

// Brings the list to the world's state by difference instead of clearing it: rows whose sound is
// gone are removed, then the world's sounds are added.
void LoopSoundsTab::showRestored(const QList<quint32>& changed)
{
    // Collected first and removed in one call after the loop.
    QList<quint32> gone;
    for (quint32 id : listedItems()) {
        if (m_world.getLoopSoundIndex(id) < 0)
            gone.append(id);
    }
    model()->removeItems(gone);
    for (qint32 i = 0; i < m_world.getNumLoopSounds(); ++i)
        model()->addItems({m_world.getIndLoopSoundID(i)});
    // Ids in `changed` may belong to sounds that the undo or redo took away, so the first one the
    // world still knows is selected.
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
    showWorldValues();
}

void LoopSoundsTab::showWorldValues()
{
    updateDisplayedInfoForSelectedLoopingSound();
    showCrossFade();
}

void LoopSoundsTab::updateDisplayedInfoForSelectedLoopingSound()
{
    const quint32 sound = getSelectedLoopingSoundID();
    if (sound != 0) {
        ui.loopSoundBox->setEnabled(true);
        ui.loopVolumeSlider->showExactValue(volumeToPercent(m_world.getLoopSoundVolume(sound)));
    } else {
        ui.loopSoundBox->setEnabled(false);
        // Moves only the position; the slider's exact value stays that of the sound shown before,
        // which is why the field below is filled from the position.
        ui.loopVolumeSlider->showPosition(100);
    }
    syncPercentFieldWithSlider(ui.loopVolumeSlider, ui.loopVolumeField);
}

// The world loses the sounds before the list does. Removing the rows triggers
// updateCrossFadeMark(), which reads the world and would otherwise still count a removed sound as
// the shortest.
void LoopSoundsTab::removeSelected()
{
    // One copy of the selection serves both the world's removals and the preview test.
    const QList<quint32> ids = list()->selectedItemIDs();
    for (quint32 id : ids)
        m_world.removeLoopSound(id);
    // A preview of some other sound plays on.
    if (ids.contains(m_preview.previewSoundID()))
        m_preview.killSound();
    list()->removeSelectedItems();
    emit edited(tr("Remove Loop Sounds"), 0);
}

void LoopSoundsTab::sliderMoved(ExactValueSlider* slider)
{
    const qint32 s = slider->value();
    // A typed cross-fade may lie beyond the slider's range; once the slider is moved, its position
    // replaces that number as the exact value, and the field shows it.
    slider->setExactValue(s);
    if (slider == ui.loopVolumeSlider) {
        syncPercentFieldWithSlider(slider, ui.loopVolumeField);
        m_world.setLoopSoundVolume(getSelectedLoopingSoundID(), percentToVolume(s));
    } else if (slider == ui.crossFadeSlider) {
        syncEditTextWithSlider(slider, ui.crossFadeField);
        m_world.setLoopSoundsCrossFadeDuration(s);
        updateCrossFadeMark();
    }
}

// Stores a typed number as the user types and leaves the field's text alone, so that the cursor
// and a half-finished entry are not disturbed. Returning true means the field belongs to this tab,
// even when nothing was stored.
bool LoopSoundsTab::handleEditTextChanged(QWidget* field)
{
    const bool crossFade = field == ui.crossFadeField;
    if (!crossFade && field != ui.loopVolumeField)
        return false;
    // The cast holds because the field has just been matched to one of this tab's two line edits.
    auto* typedInto = static_cast<QLineEdit*>(field);
    qint32 v = 0;
    switch (readTypedNumber(typedInto->text(), crossFade ? SECONDS_FIELD_MAXIMUM : PERCENT_FIELD_MAXIMUM, &v)) {
    case TypedNumber::Empty:
        return true;  // nothing to store yet; the edit's end shows the world's value again
    case TypedNumber::Invalid:
        systemBeep();
        return true;
    case TypedNumber::Number:
        break;
    }
    if (crossFade) {
        // The slider emits nothing here, so sliderMoved() can't replace a typed number beyond its
        // range with the pinned position.
        ui.crossFadeSlider->showExactValue(v);
        m_world.setLoopSoundsCrossFadeDuration(v);
        updateCrossFadeMark();
    } else {
        ui.loopVolumeSlider->showExactValue(v);
        m_world.setLoopSoundVolume(getSelectedLoopingSoundID(), percentToVolume(v));
    }
    return true;
}
