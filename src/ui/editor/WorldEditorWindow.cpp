#include "ui/editor/WorldEditorWindow.h"

#include "platform/ContentType.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "platform/LocalizedStrings.h"
#include "platform/SystemBeep.h"
#include "ui/editor/ContentTypeFileFilter.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/HelpPages.h"
#include "ui/editor/LoopSeamMarks.h"
#include "ui/editor/PictureWell.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundFileAdder.h"
#include "ui/editor/SoundListModel.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/SoundPreview.h"
#include "ui/TextChangeNotifier.h"
#include "ui/editor/TypingSteps.h"
#include "ui/editor/WorldUndoStack.h"
#include "ui_WorldEditorWindow.h"
#include "world/World.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

WorldEditorWindow::WorldEditorWindow()
    : MyCarbonWindow(QStringLiteral("WorldEditorWindow")), ui(new Ui::WorldEditorWindow)
{
    ui->setupUi(window);
    World& world = *gCurrentWorld;
    ui->loopLayout->setStretch(0, 3);
    ui->loopLayout->setStretch(1, 2);
    ui->environmentLayout->setStretch(0, 3);
    ui->environmentLayout->setStretch(1, 2);

    history = new WorldUndoStack(world, this);
    connect(history, &WorldUndoStack::worldRestored, this, &WorldEditorWindow::showRestoredWorld);
    typing = new TypingSteps(*history, *this, this);
    loopSounds = new SoundListModel(world, SoundListModel::Kind::LoopSounds, this);
    environmentItems = new SoundListModel(world, SoundListModel::Kind::EnvironmentSounds, this);
    new LoopSeamMarks(loopSounds, this);
    setUpList(ui->loopSoundList, loopSounds);
    setUpList(ui->environmentList, environmentItems);
    ui->loopSoundList->setRootIsDecorated(false);
    ui->loopSoundList->setDragEnabled(false);
    connect(ui->loopSoundList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        updateDisplayedInfoForSelectedLoopingSound();
        ui->removeLoopSoundsButton->setEnabled(getSelectedLoopingSoundID() != 0);
    });
    connect(ui->environmentList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        updateDisplayedInfoForSelectedEnvironmentSound();
        ui->removeEnvironmentItemsButton->setEnabled(getSelectedEnvironmentItemID() != 0);
    });
    connect(ui->environmentList, &SoundListView::editingEnded, environmentItems, &SoundListModel::sortAll);
    // A group renamed in the list.
    connect(environmentItems, &SoundListModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(Qt::EditRole))
                    recordEdit(tr("Rename Group"));
            });

    connect(ui->pictureWell, &PictureWell::filesDropped, this, &WorldEditorWindow::setPictureFromFiles);

    minIntervalTypingTimer = new QTimer(this);
    maxIntervalTypingTimer = new QTimer(this);
    for (QTimer* timer : {minIntervalTypingTimer, maxIntervalTypingTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(UPDATE_SLIDERS_AFTER_TYPING_DELAY_MS);
    }
    connect(minIntervalTypingTimer, &QTimer::timeout, this, [this] { updateSlidersAfterTyping(ui->minIntervalSlider); });
    connect(maxIntervalTypingTimer, &QTimer::timeout, this, [this] { updateSlidersAfterTyping(ui->maxIntervalSlider); });

    for (QWidget* field : {static_cast<QWidget*>(ui->crossFadeField), static_cast<QWidget*>(ui->minIntervalField),
                           static_cast<QWidget*>(ui->maxIntervalField), static_cast<QWidget*>(ui->nameField),
                           static_cast<QWidget*>(ui->authorField), static_cast<QWidget*>(ui->descriptionField)}) {
        TextChangeNotifier::installTextChangeNotifier(field);
        typing->watch(field);
    }
    // A group's name edited in place is a text field too: Ctrl+Z goes to the world's history.
    connect(ui->environmentList, &SoundListView::editingStarted, typing, &TypingSteps::watch);

    const QString percent = tr("%1 %");
    ui->loopVolumeSlider->setValueLabel(ui->loopVolumeValue, percent);
    ui->minVolumeSlider->setValueLabel(ui->minVolumeValue, percent);
    ui->maxVolumeSlider->setValueLabel(ui->maxVolumeValue, percent);
    for (ExactValueSlider* slider : {ui->loopVolumeSlider, ui->crossFadeSlider, ui->minVolumeSlider,
                                     ui->maxVolumeSlider, ui->minIntervalSlider, ui->maxIntervalSlider})
        connectSlider(slider);

    const auto commandButton = [this](QAbstractButton* button, CommandID id) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { handleCommand(id); });
    };
    commandButton(ui->addLoopSoundsButton, kAddLoopSounds);
    commandButton(ui->removeLoopSoundsButton, kRemoveLoopSounds);
    commandButton(ui->addEnvironmentSoundsButton, kAddEnvironmentSounds);
    commandButton(ui->newGroupButton, kNewGroup);
    commandButton(ui->removeEnvironmentItemsButton, kRemoveEnvironmentItems);
    commandButton(ui->choosePictureButton, kSelectPicture);
    commandButton(ui->helpButton, kHelp);

    preview = new SoundPreview(world, this);
    connect(preview, &SoundPreview::previewStarted, this, [this](quint32 id) {
        loopSounds->setPreviewedItem(id);
        environmentItems->setPreviewedItem(id);
    });
    connect(preview, &SoundPreview::previewStopped, this, [this] {
        loopSounds->setPreviewedItem(0);
        environmentItems->setPreviewedItem(0);
    });

    connect(ui->tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!settingTab)
            showTab(WorldEditorTabs(index + 1));
    });
    showTab(LOOP_SOUNDS_TAB);
    updateDisplayedInfoForSelectedLoopingSound();
    updateDisplayedInfoForSelectedEnvironmentSound();
    ui->removeLoopSoundsButton->setEnabled(false);
    ui->removeEnvironmentItemsButton->setEnabled(false);

    gSoundPreviewControl = this;
}

WorldEditorWindow::~WorldEditorWindow()
{
    if (gSoundPreviewControl == this)
        gSoundPreviewControl = nullptr;
    killSound();
    delete navDialog.data();
    loopSounds->clear();
    environmentItems->clear();
    delete ui;
}

void WorldEditorWindow::setUpList(SoundListView* view, SoundListModel* model)
{
    view->setModel(model);
    const CommandID removal = model->kind() == SoundListModel::Kind::LoopSounds ? kRemoveLoopSounds : kRemoveEnvironmentItems;
    connect(view, &SoundListView::removeRequested, this, [this, removal] { handleCommand(removal); });
    connect(model, &SoundListModel::filesDropped, this,
            [this, view](const QStringList& paths, quint32 container) { addSoundFilesToList(view, paths, container); });
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this, view](const QModelIndex& index) { listItemDoubleClicked(view, index); });
}

void WorldEditorWindow::connectSlider(ExactValueSlider* slider)
{
    slider->setExactValue(slider->value());
    connect(slider, &QSlider::valueChanged, this, [this, slider] { sliderChanged(slider); });
    connect(slider, &QSlider::sliderPressed, this, [this] { dragRun = history->newRun(); });
}

void WorldEditorWindow::sliderChanged(ExactValueSlider* slider)
{
    liveSliderChanged(slider);
    // A drag is one step; a step of the keyboard or the wheel is one of its own.
    recordEdit(tr("Slider Change"), slider->isSliderDown() ? dragRun : 0);
}

// Filling and showing

void WorldEditorWindow::startEditing()
{
    World& world = *gCurrentWorld;
    ui->crossFadeSlider->showExactValue(world.getLoopSoundsCrossFadeDuration());
    syncEditTextWithSlider(ui->crossFadeSlider, ui->crossFadeField);

    loopSounds->clear();
    if (world.getNumLoopSounds() > 0) {
        QList<quint32> ids;
        for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
            ids.append(world.getIndLoopSoundID(i));
        loopSounds->addItems(ids);
        ui->loopSoundList->selectOnly(ids.first());
    }
    ui->removeLoopSoundsButton->setEnabled(getSelectedLoopingSoundID() != 0);
    updateDisplayedInfoForSelectedLoopingSound();

    environmentItems->clear();
    QList<quint32> groups;
    for (qint32 i = 0; i < world.getNumGroups(); ++i)
        groups.append(world.getIndGroupID(i));
    environmentItems->addItems(groups);
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 sound = world.getIndEnvironmentSoundID(i);
        environmentItems->addItems({sound}, world.getEnvironmentSoundGroupID(sound));
    }
    // Every group is shown closed; a first sound inside one is represented by its group.
    ui->environmentList->collapseAll();
    quint32 first = 0;
    if (world.getNumEnvironmentSounds() > 0) {
        const quint32 sound = world.getIndEnvironmentSoundID(0);
        const quint32 group = environmentItems->containerOf(sound);
        first = group != 0 ? group : sound;
    } else if (!groups.isEmpty()) {
        first = groups.first();
    }
    ui->environmentList->selectionModel()->clearSelection();
    if (first != 0) {
        const QModelIndex index = environmentItems->indexOfItem(first);
        ui->environmentList->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ui->environmentList->scrollTo(index);
    }
    ui->removeEnvironmentItemsButton->setEnabled(getSelectedEnvironmentItemID() != 0);
    updateDisplayedInfoForSelectedEnvironmentSound();

    {
        const QSignalBlocker name(ui->nameField), author(ui->authorField), description(ui->descriptionField);
        ui->nameField->setText(world.getName());
        ui->authorField->setText(world.getAuthor());
        ui->descriptionField->setPlainText(world.getDescription());
    }
    updatePicture();
    show();
}

void WorldEditorWindow::show()
{
    if (gCurrentWorld)
        gCurrentWorld->start();
    MyCarbonWindow::show();
}

void WorldEditorWindow::hide()
{
    if (navDialog)
        navDialog->reject();
    killSound();
    ui->environmentList->endEditing();
    loopSounds->clear();
    environmentItems->clear();
    if (gCurrentWorld)
        gCurrentWorld->start();
    MyCarbonWindow::hide();
}

void WorldEditorWindow::showTab(WorldEditorTabs tab)
{
    if (tab < LOOP_SOUNDS_TAB || tab > WORLD_INFO_TAB)
        return;
    killSound();
    settingTab = true;
    ui->tabs->setCurrentIndex(int(tab) - 1);
    settingTab = false;
    if (QWidget* focused = window->focusWidget())
        focused->clearFocus();
    switch (tab) {
    case LOOP_SOUNDS_TAB:
        ui->loopSoundList->setFocus(Qt::TabFocusReason);
        break;
    case ENVIRONMENT_SOUNDS_TAB:
        ui->environmentList->setFocus(Qt::TabFocusReason);
        break;
    case PICTURE_TAB:
        break;
    case WORLD_INFO_TAB:
        ui->nameField->setFocus(Qt::TabFocusReason);
        break;
    }
}

WorldEditorWindow::WorldEditorTabs WorldEditorWindow::currentTab() const
{
    return WorldEditorTabs(ui->tabs->currentIndex() + 1);
}

bool WorldEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window && event->type() == TextChangedEvent::eventType()) {
        QWidget* field = static_cast<TextChangedEvent*>(event)->field();
        handleEditTextChanged(field);
        if (field)
            recordEdit(tr("Typing"), typing->runOf(field));
        return true;
    }
    return MyCarbonWindow::eventFilter(watched, event);
}

// Commands

bool WorldEditorWindow::handleCommand(CommandID id)
{
    switch (id) {
    case kAddLoopSounds:
    case kAddEnvironmentSounds:
        promptForSoundFiles();
        return true;
    case kNewGroup:
        newGroup();
        return true;
    case kRemoveLoopSounds:
        removeSelectedLoopSounds();
        return true;
    case kRemoveEnvironmentItems:
        removeSelectedEnvironmentItems();
        return true;
    case kSelectPicture:
        promptForPictureFile();
        return true;
    case kHelp:
        myGotoHelpPage(localizedString(MISC_STRINGS_FILE, HELP_PAGE_CREATING_A_WORLD_KEY));
        return true;
    case command::kUndo:
        if (!undoAllowed())
            return false;
        doUndo();
        return true;
    case command::kRedo:
        if (!redoAllowed())
            return false;
        doRedo();
        return true;
    default:
        return false;
    }
}

void WorldEditorWindow::newGroup()
{
    const quint32 id = gCurrentWorld->addGroup(QString());
    if (id == 0) {
        showMessage(tr("A world holds at most %1 groups. Remove a group to make room for a new one.")
                        .arg(World::MAX_GROUPS));
        return;
    }
    environmentItems->addItems({id});
    recordEdit(tr("New Group"));
    ui->environmentList->selectOnly(id);
    ui->environmentList->editItemName(id);
}

void WorldEditorWindow::removeSelectedLoopSounds()
{
    const QList<quint32> ids = ui->loopSoundList->selectedItemIDs();
    for (quint32 id : ids)
        gCurrentWorld->removeLoopSound(id);
    if (ids.contains(previewSoundID()))
        killSound();
    ui->loopSoundList->removeSelectedItems();
    recordEdit(tr("Remove Loop Sounds"));
}

void WorldEditorWindow::removeSelectedEnvironmentItems()
{
    World& world = *gCurrentWorld;
    ui->environmentList->endEditing();
    const QList<quint32> ids = ui->environmentList->selectedItemIDs();
    const quint32 previewed = previewSoundID();
    const quint32 previewedGroup = previewed != 0 ? world.getEnvironmentSoundGroupID(previewed) : 0;
    for (quint32 id : ids) {
        if (world.getGroupIndex(id) >= 0)
            world.removeGroup(id);
        else
            world.removeEnvironmentSound(id);
    }
    // The previewed sound also goes when its group goes.
    if (previewed != 0 && (ids.contains(previewed) || (previewedGroup != 0 && ids.contains(previewedGroup))))
        killSound();
    ui->environmentList->removeSelectedItems();
    recordEdit(tr("Remove Sounds"));
}

// Lists

quint32 WorldEditorWindow::getSelectedLoopingSoundID() const
{
    return ui->loopSoundList->firstSelectedItemID();
}

quint32 WorldEditorWindow::getSelectedEnvironmentItemID() const
{
    return ui->environmentList->firstSelectedItemID();
}

quint32 WorldEditorWindow::getSelectedEnvironmentGroupID() const
{
    const quint32 id = getSelectedEnvironmentItemID();
    if (id == 0)
        return 0;
    if (gCurrentWorld->getGroupIndex(id) >= 0)
        return id;
    return gCurrentWorld->getEnvironmentSoundGroupID(id);
}

quint32 WorldEditorWindow::getSelectedEnvironmentSoundID() const
{
    const quint32 id = getSelectedEnvironmentItemID();
    return gCurrentWorld->getEnvironmentSoundIndex(id) >= 0 ? id : 0;
}

void WorldEditorWindow::listItemDoubleClicked(SoundListView* list, const QModelIndex& index)
{
    const SoundListModel* model = list->soundModel();
    const quint32 id = model->itemID(index);
    if (id == 0 || model->isGroup(id))
        return;  // a group's double-click edits its name in place
    if (id == previewSoundID())
        killSound();
    else
        playSound(model->kind() == SoundListModel::Kind::LoopSounds, id);
}

void WorldEditorWindow::addSoundFilesToList(SoundListView* list, const QStringList& paths, quint32 container)
{
    SoundListModel* model = list->soundModel();
    const bool asLoopSounds = model->kind() == SoundListModel::Kind::LoopSounds;
    const AddedSoundFiles added = addSoundFiles(*gCurrentWorld, asLoopSounds, paths, asLoopSounds ? 0 : container);
    if (!added.ids.isEmpty()) {
        model->addItems(added.ids, asLoopSounds ? 0 : container);
        list->selectOnly(added.ids.first());
    }
    recordEdit(tr("Add Sounds"));
    reportRefusedFiles(added.refused);
}

// Sliders and fields

void WorldEditorWindow::setPositionAndRun(ExactValueSlider* slider, int position)
{
    slider->showPosition(position);
    liveSliderChanged(slider);
}

void WorldEditorWindow::liveSliderChanged(ExactValueSlider* slider)
{
    World& world = *gCurrentWorld;
    const quint32 sound = getSelectedEnvironmentSoundID();
    const quint32 loopSound = getSelectedLoopingSoundID();
    const qint32 s = slider->value();
    slider->setExactValue(s);
    if (slider == ui->loopVolumeSlider) {
        world.setLoopSoundVolume(loopSound, percentToVolume(s));
    } else if (slider == ui->crossFadeSlider) {
        syncEditTextWithSlider(slider, ui->crossFadeField);
        world.setLoopSoundsCrossFadeDuration(s);
    } else if (slider == ui->minVolumeSlider) {
        world.setEnvironmentSoundMinVolume(sound, percentToVolume(s));
        if (s > ui->maxVolumeSlider->exactValue())
            setPositionAndRun(ui->maxVolumeSlider, s);
    } else if (slider == ui->maxVolumeSlider) {
        world.setEnvironmentSoundMaxVolume(sound, percentToVolume(s));
        if (s < ui->minVolumeSlider->exactValue())
            setPositionAndRun(ui->minVolumeSlider, s);
    } else if (slider == ui->minIntervalSlider) {
        syncEditTextWithSlider(slider, ui->minIntervalField);
        if (s > ui->maxIntervalSlider->exactValue()) {
            setPositionAndRun(ui->maxIntervalSlider, s);
            ui->maxIntervalSlider->setExactValue(s);
        }
        storeMinInterval(s);
    } else if (slider == ui->maxIntervalSlider) {
        syncEditTextWithSlider(slider, ui->maxIntervalField);
        if (s < ui->minIntervalSlider->exactValue()) {
            setPositionAndRun(ui->minIntervalSlider, s);
            ui->minIntervalSlider->setExactValue(s);
        }
        storeMaxInterval(s);
    }
}

void WorldEditorWindow::storeMinInterval(qint32 seconds)
{
    if (const quint32 sound = getSelectedEnvironmentSoundID())
        gCurrentWorld->setEnvironmentSoundMinInterval(sound, seconds);
    else
        gCurrentWorld->setGroupMinInterval(getSelectedEnvironmentGroupID(), seconds);
}

void WorldEditorWindow::storeMaxInterval(qint32 seconds)
{
    if (const quint32 sound = getSelectedEnvironmentSoundID())
        gCurrentWorld->setEnvironmentSoundMaxInterval(sound, seconds);
    else
        gCurrentWorld->setGroupMaxInterval(getSelectedEnvironmentGroupID(), seconds);
}

void WorldEditorWindow::syncEditTextWithSlider(const ExactValueSlider* slider, QLineEdit* field)
{
    field->setText(QString::number(slider->exactValue()));
}

void WorldEditorWindow::handleEditTextChanged(QWidget* field)
{
    if (!field)
        return;
    World& world = *gCurrentWorld;
    if (field == ui->crossFadeField || field == ui->minIntervalField || field == ui->maxIntervalField) {
        qint32 v = 0;
        if (!parseTypedSeconds(static_cast<QLineEdit*>(field)->text(), &v)) {
            systemBeep();
            return;
        }
        if (field == ui->crossFadeField) {
            ui->crossFadeSlider->showExactValue(v);
            world.setLoopSoundsCrossFadeDuration(v);
        } else if (field == ui->minIntervalField) {
            ui->minIntervalSlider->showExactValue(v);
            const qint32 maximum = ui->maxIntervalSlider->exactValue();
            if (maximum < v) {
                maxIntervalTypingTimer->start();
                storeMaxInterval(v);
            } else {
                storeMaxInterval(maximum);
            }
            storeMinInterval(v);
        } else {
            ui->maxIntervalSlider->showExactValue(v);
            const qint32 minimum = ui->minIntervalSlider->exactValue();
            if (minimum > v) {
                minIntervalTypingTimer->start();
                storeMinInterval(v);
            } else {
                storeMinInterval(minimum);
            }
            storeMaxInterval(v);
        }
        return;
    }
    // A field shows "" for a text the world does not have; reading that back changes nothing.
    // (QString's == takes none and "" as equal.)
    if (field == ui->nameField) {
        if (ui->nameField->text() == world.getName())
            return;
        world.setName(ui->nameField->text());
    } else if (field == ui->authorField) {
        if (ui->authorField->text() == world.getAuthor())
            return;
        world.setAuthor(ui->authorField->text());
    } else if (field == ui->descriptionField) {
        if (ui->descriptionField->toPlainText() == world.getDescription())
            return;
        world.setDescription(ui->descriptionField->toPlainText());
    } else {
        return;
    }
    refreshInfoWindow();
}

void WorldEditorWindow::updateSlidersAfterTyping(ExactValueSlider* boundSlider)
{
    ExactValueSlider* const minimum = ui->minIntervalSlider;
    ExactValueSlider* const maximum = ui->maxIntervalSlider;
    if (boundSlider == maximum && minimum->exactValue() > maximum->exactValue()) {
        maximum->showExactValue(minimum->exactValue());
        syncEditTextWithSlider(maximum, ui->maxIntervalField);
    } else if (boundSlider == minimum && maximum->exactValue() < minimum->exactValue()) {
        minimum->showExactValue(maximum->exactValue());
        syncEditTextWithSlider(minimum, ui->minIntervalField);
    }
}

void WorldEditorWindow::updateDisplayedInfoForSelectedLoopingSound()
{
    const quint32 sound = getSelectedLoopingSoundID();
    if (sound != 0) {
        ui->loopSoundBox->setEnabled(true);
        ui->loopVolumeSlider->showExactValue(volumeToPercent(gCurrentWorld->getLoopSoundVolume(sound)));
    } else {
        ui->loopSoundBox->setEnabled(false);
        ui->loopVolumeSlider->showPosition(100);
    }
}

void WorldEditorWindow::updateDisplayedInfoForSelectedEnvironmentSound()
{
    World& world = *gCurrentWorld;
    const quint32 group = getSelectedEnvironmentGroupID();
    const quint32 sound = getSelectedEnvironmentSoundID();
    ExactValueSlider* const minInterval = ui->minIntervalSlider;
    ExactValueSlider* const maxInterval = ui->maxIntervalSlider;
    if (group == 0 && sound == 0) {
        ui->environmentVolumeBox->setEnabled(false);
        ui->intervalBox->setEnabled(false);
        ui->minVolumeSlider->showPosition(100);
        ui->maxVolumeSlider->showPosition(100);
        minInterval->showPosition(minInterval->minimum());
        maxInterval->showPosition(maxInterval->minimum());
        ui->minIntervalField->setText(QString());
        ui->maxIntervalField->setText(QString());
        return;
    }
    if (sound != 0) {
        ui->environmentVolumeBox->setEnabled(true);
        ui->minVolumeSlider->showExactValue(volumeToPercent(world.getEnvironmentSoundMinVolume(sound)));
        ui->maxVolumeSlider->showExactValue(volumeToPercent(world.getEnvironmentSoundMaxVolume(sound)));
        if (group != 0) {
            ui->intervalBox->setEnabled(false);
            minInterval->showExactValue(world.getGroupMinInterval(group));
            maxInterval->showExactValue(world.getGroupMaxInterval(group));
        } else {
            ui->intervalBox->setEnabled(true);
            minInterval->showExactValue(world.getEnvironmentSoundMinInterval(sound));
            maxInterval->showExactValue(world.getEnvironmentSoundMaxInterval(sound));
        }
    } else {
        ui->environmentVolumeBox->setEnabled(false);
        ui->intervalBox->setEnabled(true);
        ui->minVolumeSlider->showPosition(100);
        ui->maxVolumeSlider->showPosition(100);
        minInterval->showExactValue(world.getGroupMinInterval(group));
        maxInterval->showExactValue(world.getGroupMaxInterval(group));
    }
    syncEditTextWithSlider(minInterval, ui->minIntervalField);
    syncEditTextWithSlider(maxInterval, ui->maxIntervalField);
}

// Picture

void WorldEditorWindow::updatePicture()
{
    World& world = *gCurrentWorld;
    ui->pictureWell->setPicture(world.getPicture());
    ui->pictureFileName->setText(world.copyPictureDisplayFilename());
    ui->pictureFileName->setEnabled(!world.getPictureFileAlias().isNull());
    refreshInfoWindow();
}

void WorldEditorWindow::setPictureFromFiles(const QStringList& paths)
{
    bool accepted = false;
    QList<RefusedFile> refused;
    for (const QString& path : paths) {
        FileRef file;
        FileAlias alias;
        if (FileRef::fromPath(path, &file) != 0 || !conformsToImage(file) || FileAlias::make(file, &alias) != 0) {
            refused.append({path, tr("it is not a picture file")});
            continue;
        }
        gCurrentWorld->setPictureFileAlias(alias);
        accepted = true;
    }
    if (accepted) {
        updatePicture();
        recordEdit(tr("Choose Picture"));
    } else
        reportRefusedFiles(refused);
}

void WorldEditorWindow::refreshInfoWindow()
{
    if (gGetInfoWindow && gGetInfoWindow->isVisible())
        gGetInfoWindow->updateDisplay();
}

// File dialogs

void WorldEditorWindow::promptForSoundFiles()
{
    openFileDialogFor(false);
}

void WorldEditorWindow::promptForPictureFile()
{
    openFileDialogFor(true);
}

namespace {

// Where a file dialog opens: the folder it was last chosen from, else the user's folder for
// that kind of file, else home. Each dialog keeps its own, as Qt's dialogs would share one.
QString startFolder(const QString& last, QStandardPaths::StandardLocation kind)
{
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString standard = QStandardPaths::writableLocation(kind);
    return QFileInfo(standard).isDir() ? standard : QDir::homePath();
}

}  // namespace

void WorldEditorWindow::openFileDialogFor(bool pictures)
{
    if (navDialog) {
        systemBeep();
        return;
    }
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    QString message;
    if (pictures) {
        dialog->setFileMode(QFileDialog::ExistingFile);
        message = localizedString(MISC_STRINGS_FILE, SELECT_PICTURE_FILE_PROMPT_KEY);
        dialog->setProxyModel(new ContentTypeFileFilter(ContentTypeFileFilter::Kind::Pictures, dialog));
        dialog->setDirectory(startFolder(lastPictureFolder, QStandardPaths::PicturesLocation));
    } else {
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (ui->loopSoundList->isVisible())
            message = localizedString(MISC_STRINGS_FILE, SELECT_LOOPING_SOUND_FILES_PROMPT_KEY);
        else if (ui->environmentList->isVisible())
            message = localizedString(MISC_STRINGS_FILE, SELECT_ENVIRONMENT_SOUND_FILES_PROMPT_KEY);
        dialog->setProxyModel(new ContentTypeFileFilter(ContentTypeFileFilter::Kind::Sounds, dialog));
        dialog->setDirectory(startFolder(lastSoundFolder, QStandardPaths::MusicLocation));
    }
    dialog->setLabelText(QFileDialog::Accept, tr("Choose"));
    dialog->setWindowTitle(message.isEmpty() ? QApplication::applicationDisplayName() : message);
    connect(dialog, &QFileDialog::filesSelected, this, [this, dialog, pictures](const QStringList& paths) {
        (pictures ? lastPictureFolder : lastSoundFolder) = dialog->directory().absolutePath();
        navDialogChose(paths);
    });
    navDialog = dialog;
    dialog->open();
}

void WorldEditorWindow::navDialogChose(const QStringList& paths)
{
    const quint32 group = getSelectedEnvironmentGroupID();
    if (ui->loopSoundList->isVisible())
        addSoundFilesToList(ui->loopSoundList, paths, 0);
    else if (ui->environmentList->isVisible())
        addSoundFilesToList(ui->environmentList, paths, group);
    else if (ui->pictureWell->isVisible())
        setPictureFromFiles(paths.mid(0, 1));
}

void WorldEditorWindow::reportRefusedFiles(const QList<RefusedFile>& refused)
{
    const QString text = describeRefusedFiles(refused);
    if (!text.isEmpty())
        showMessage(text);
}

void WorldEditorWindow::showMessage(const QString& text)
{
    delete refusal.data();
    auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                                QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    refusal = box;
    box->open();
}

// Preview

Status WorldEditorWindow::playSound(bool isLoopSound, quint32 itemID)
{
    return preview->playSound(isLoopSound, itemID);
}

void WorldEditorWindow::killSound()
{
    if (preview)
        preview->killSound();
}

quint32 WorldEditorWindow::previewSoundID() const
{
    return preview ? preview->previewSoundID() : 0;
}

// Undo and redo

void WorldEditorWindow::recordEdit(const QString& text, quint32 run)
{
    history->recordEdit(text, run);
    emit worldEdited();
}

bool WorldEditorWindow::undoAllowed()
{
    return history->canUndo();
}

bool WorldEditorWindow::redoAllowed()
{
    return history->canRedo();
}

void WorldEditorWindow::doUndo()
{
    ui->environmentList->endEditing();
    history->undo();
}

void WorldEditorWindow::doRedo()
{
    ui->environmentList->endEditing();
    history->redo();
}

namespace {

QList<quint32> listedItems(const SoundListModel* model, const QModelIndex& parent = QModelIndex())
{
    QList<quint32> ids;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        ids.append(model->itemID(index));
        ids.append(listedItems(model, index));
    }
    return ids;
}

}  // namespace

void WorldEditorWindow::showRestoredWorld(const QList<quint32>& changed)
{
    typing->endRuns();
    emit worldEdited();
    World& world = *gCurrentWorld;
    const quint32 previewed = previewSoundID();
    if (previewed != 0 && world.getLoopSoundIndex(previewed) < 0 && world.getEnvironmentSoundIndex(previewed) < 0)
        killSound();
    if (isVisible()) {
        showRestoredLoopSounds(changed);
        showRestoredEnvironmentItems(changed);
        ui->crossFadeSlider->showExactValue(world.getLoopSoundsCrossFadeDuration());
        syncEditTextWithSlider(ui->crossFadeSlider, ui->crossFadeField);
        const QSignalBlocker name(ui->nameField), author(ui->authorField), description(ui->descriptionField);
        if (ui->nameField->text() != world.getName())
            ui->nameField->setText(world.getName());
        if (ui->authorField->text() != world.getAuthor())
            ui->authorField->setText(world.getAuthor());
        if (ui->descriptionField->toPlainText() != world.getDescription())
            ui->descriptionField->setPlainText(world.getDescription());
        updatePicture();
    } else {
        refreshInfoWindow();
    }
}

void WorldEditorWindow::showRestoredLoopSounds(const QList<quint32>& changed)
{
    World& world = *gCurrentWorld;
    QList<quint32> gone;
    for (quint32 id : listedItems(loopSounds)) {
        if (world.getLoopSoundIndex(id) < 0)
            gone.append(id);
    }
    loopSounds->removeItems(gone);
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        loopSounds->addItems({world.getIndLoopSoundID(i)});
    for (quint32 id : changed) {
        if (world.getLoopSoundIndex(id) >= 0) {
            ui->loopSoundList->selectOnly(id);
            break;
        }
    }
    // A removal redone takes the selection with it; the list's first item takes its place.
    if (getSelectedLoopingSoundID() == 0 && loopSounds->rowCount() > 0)
        ui->loopSoundList->selectOnly(loopSounds->itemID(loopSounds->index(0, 0)));
    ui->removeLoopSoundsButton->setEnabled(getSelectedLoopingSoundID() != 0);
    updateDisplayedInfoForSelectedLoopingSound();
}

void WorldEditorWindow::showRestoredEnvironmentItems(const QList<quint32>& changed)
{
    World& world = *gCurrentWorld;
    QList<quint32> gone;
    for (quint32 id : listedItems(environmentItems)) {
        if (world.getGroupIndex(id) < 0 && world.getEnvironmentSoundIndex(id) < 0)
            gone.append(id);
    }
    environmentItems->removeItems(gone);
    for (qint32 i = 0; i < world.getNumGroups(); ++i)
        environmentItems->addItems({world.getIndGroupID(i)});
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 sound = world.getIndEnvironmentSoundID(i);
        environmentItems->addItems({sound}, world.getEnvironmentSoundGroupID(sound));
    }
    environmentItems->sortAll();
    for (quint32 id : changed) {
        if (world.getGroupIndex(id) >= 0 || world.getEnvironmentSoundIndex(id) >= 0) {
            ui->environmentList->selectOnly(id);
            break;
        }
    }
    if (getSelectedEnvironmentItemID() == 0 && environmentItems->rowCount() > 0)
        ui->environmentList->selectOnly(environmentItems->itemID(environmentItems->index(0, 0)));
    ui->removeEnvironmentItemsButton->setEnabled(getSelectedEnvironmentItemID() != 0);
    updateDisplayedInfoForSelectedEnvironmentSound();
}
