/*
 * Builds the editor window and joins its tabs, undo history, preview, file dialog and live views.
 * A tab changes the world and reports it with edited; recordEdit then hands the step to the
 * history, renews the title and emits worldEdited, which the live views follow. Typing joins that
 * path through eventFilter, and an undo or redo comes back through showRestoredWorld. The list
 * used last decides which lane the live views mark. The window needs gCurrentWorld from its
 * construction on.
 */
#include "ui/editor/WorldEditorWindow.h"

#include "platform/LocalizedStrings.h"
#include "platform/SystemBeep.h"
#include "ui/AlertPresenter.h"
#include "ui/Globals.h"
#include "ui/DialogLooks.h"
#include "ui/HelpPages.h"
#include "ui/QuietText.h"
#include "ui/SoundResponsiveness.h"
#include "ui/TextChangeNotifier.h"
#include "ui/editor/ContentTypeFileFilter.h"
#include "ui/editor/EnvironmentSoundsTab.h"
#include "ui/editor/LoopSoundsTab.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/SoundPreview.h"
#include "ui/editor/TypingSteps.h"
#include "ui/editor/WorldTextsAndPicture.h"
#include "ui/editor/WorldUndoStack.h"
#include "ui/liveview/LiveTimelineView.h"
#include "ui_WorldEditorWindow.h"
#include "world/LiveWorld.h"
#include "world/World.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QScrollArea>
#include <QShortcut>
#include <QStandardPaths>

WorldEditorWindow::WorldEditorWindow(AlertPresenter& alerts, LiveWorld* liveModel)
    : MyCarbonWindow(QStringLiteral("WorldEditorWindow")), ui(new Ui::WorldEditorWindow), alerts(alerts), live(liveModel)
{
    ui->setupUi(window);
    useQuietText(window);
    // The history, the preview and the tabs are built on this World, while later methods read
    // gCurrentWorld again, so it must stay the same object as long as the window lives.
    World& world = *gCurrentWorld;
    // The stretch factors share the room 3 to 2: of 500 pixels to give out, the first part gets
    // about 300 and the second about 200.
    ui->loopLayout->setStretch(0, 3);
    ui->loopLayout->setStretch(1, 2);
    ui->environmentLayout->setStretch(0, 3);
    ui->environmentLayout->setStretch(1, 2);

    // Made before the typing steps and the tabs, which take a reference to it.
    history = new WorldUndoStack(world, this);
    connect(history, &WorldUndoStack::worldRestored, this, &WorldEditorWindow::showRestoredWorld);
    connect(history, &WorldUndoStack::modifiedFollowed, this, &WorldEditorWindow::updateWindowTitle);
    preview = new SoundPreview(world, this);
    typing = new TypingSteps(*history, *this, this);

    loopSoundsTab = new LoopSoundsTab(world, *ui, *preview, *history, this);
    environmentSoundsTab = new EnvironmentSoundsTab(world, *ui, *preview, *history, this);
    textsAndPicture = new WorldTextsAndPicture(world, *ui, this);
    for (SoundsTab* tab : std::initializer_list<SoundsTab*>{loopSoundsTab, environmentSoundsTab}) {
        connect(tab, &SoundsTab::edited, this, &WorldEditorWindow::recordEdit);
        connect(tab, &SoundsTab::refused, this, &WorldEditorWindow::showRefusal);
    }
    connect(textsAndPicture, &WorldTextsAndPicture::edited, this, &WorldEditorWindow::recordEdit);
    connect(textsAndPicture, &WorldTextsAndPicture::refused, this, &WorldEditorWindow::showRefusal);

    // Each field needs both calls: the notifier for the text changes that eventFilter turns into
    // steps, and the watch for ending its run of typing and for the undo keys.
    for (QWidget* field : {static_cast<QWidget*>(ui->crossFadeField), static_cast<QWidget*>(ui->minIntervalField),
                           static_cast<QWidget*>(ui->maxIntervalField), static_cast<QWidget*>(ui->nameField),
                           static_cast<QWidget*>(ui->authorField), static_cast<QWidget*>(ui->descriptionField),
                           static_cast<QWidget*>(ui->loopVolumeField), static_cast<QWidget*>(ui->minVolumeField),
                           static_cast<QWidget*>(ui->maxVolumeField)}) {
        TextChangeNotifier::installTextChangeNotifier(field);
        typing->watch(field);
    }
    // A group's name edited in place is a text field too: Ctrl+Z goes to the world's history.
    connect(ui->environmentList, &SoundListView::editingStarted, typing, &TypingSteps::watch);

    // Buttons go through handleCommand, so a click does just what the same command ID does when it
    // comes from elsewhere.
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

    // Without a LiveWorld passed in, the window owns one and feeds it from the world's ticks. For
    // one passed in, no tick listener is set here, and the destructor leaves the listener alone
    // too.
    if (!live) {
        ownLive = std::make_unique<LiveWorld>(world);
        live = ownLive.get();
        world.setTickListener([this] { live->observe(); });
    }
    auto* liveScroller = new QScrollArea(ui->tabs);
    liveScroller->setWidgetResizable(true);
    liveScroller->setFrameShape(QFrame::NoFrame);
    liveScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liveScroller->setFocusPolicy(Qt::NoFocus);  // the view inside takes it
    liveTabView = new LiveTimelineView(*live, liveScroller);
    liveScroller->setWidget(liveTabView);
    ui->tabs->addTab(liveScroller, tr("Pla&ying"));
    attachLiveView(liveTabView);
    // The tabs have set the lists' models by now. Connected earlier, this would hang on a
    // selection model that setModel replaces.
    for (SoundListView* list : {ui->loopSoundList, ui->environmentList}) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, list] { listSelectionChanged(list); });
    }

    // The tab widget counts from 0 and WorldEditorTabs from 1, hence the + 1 here and the - 1 in
    // showTab.
    connect(ui->tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!settingTab)
            showTab(WorldEditorTabs(index + 1));
    });
    // The tab keys of Linux desktops, wherever the focus is in the window.
    const auto tabKey = [this](const QKeySequence& keys, int step) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] {
            // Goes round at both ends. If LIVE_VIEW_TAB is 5, a step on from tab 5 gives (5 - 1 +
            // 1 + 5) % 5 + 1 = 1, and a step back from tab 1 gives (1 - 1 - 1 + 5) % 5 + 1 = 5.
            // Adding LIVE_VIEW_TAB keeps the left side of % from going below 0.
            showTab(WorldEditorTabs((int(currentTab()) - 1 + step + LIVE_VIEW_TAB) % LIVE_VIEW_TAB + 1));
        });
    };
    tabKey(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    tabKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Qt reports Tab pressed with Shift as Key_Backtab, so Key_Tab would not match here.
    tabKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    tabKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    // Called even if this tab is the current one already: no currentChanged would come then, and
    // lastSelectedList and the focus still have to be set.
    showTab(LOOP_SOUNDS_TAB);
    updateDisplayedInfoForSelectedLoopingSound();
    updateDisplayedInfoForSelectedEnvironmentSound();
    ui->removeLoopSoundsButton->setEnabled(false);
    ui->removeEnvironmentItemsButton->setEnabled(false);
    updateWindowTitle();

    // Set once the preview exists, since setPreviewListener uses it without a check.
    gSoundPreviewControl = this;
}

WorldEditorWindow::~WorldEditorWindow()
{
    // The listener captures this window and reads its LiveWorld, so it has to be gone before
    // either of them is.
    if (ownLive)
        gCurrentWorld->setTickListener({});
    if (gSoundPreviewControl == this)
        gSoundPreviewControl = nullptr;
    // Stopped while the tabs still exist, as previewStopped has them take the mark off the item
    // that was playing.
    killSound();
    // Nothing is deleted when no dialog is open, since deleting a null pointer does nothing.
    delete navDialog.data();
    // The tabs go before the window: a field that loses the focus as the window goes would
    // have its tab show the world in controls already deleted.
    delete loopSoundsTab;
    delete environmentSoundsTab;
    delete textsAndPicture;
    delete ui;
}

// Filling and showing

void WorldEditorWindow::startEditing()
{
    // Asked before show() below changes the answer.
    const bool opening = !isVisible();
    loopSoundsTab->fill();
    environmentSoundsTab->fill();
    textsAndPicture->fill();
    updateWindowTitle();
    show();
    // Opened (also with a new world), the editor takes typing in the shown tab's first field;
    // filled again while it is open (after a save), the focus stays where the user left it.
    if (opening || !window->focusWidget())
        focusTab(currentTab());
}

void WorldEditorWindow::updateWindowTitle()
{
    // "[*]" is where the modified mark goes; one in the name itself is written twice.
    const QString name = gCurrentWorld ? gCurrentWorld->copyDisplayName() : QString();
    // Both values go in with one call of arg, so a %2 in a world's name is kept as text and not
    // filled in.
    window->setWindowTitle(tr("%1[*] — World Editor — %2")
                               .arg(QString(name).replace(QLatin1String("[*]"), QLatin1String("[*][*]")),
                                    copyApplicationNameCFString()));
    window->setWindowModified(gCurrentWorld && gCurrentWorld->getModified());
}

void WorldEditorWindow::show()
{
    if (gCurrentWorld)
        gCurrentWorld->start();
    soundresponsiveness::setEditorShown(true);
    MyCarbonWindow::show();
}

void WorldEditorWindow::hide()
{
    // An open file dialog goes first: files chosen in it later would find no tab visible to take
    // them.
    if (navDialog)
        navDialog->reject();
    killSound();
    // Has to come before the lists are emptied, which takes away the row being edited; ending the
    // edit keeps the typed name. The lists stay empty until startEditing fills them again.
    ui->environmentList->endEditing();
    loopSoundsTab->clear();
    environmentSoundsTab->clear();
    if (gCurrentWorld)
        gCurrentWorld->start();
    soundresponsiveness::setEditorShown(false);
    MyCarbonWindow::hide();
}

void WorldEditorWindow::showTab(WorldEditorTabs tab)
{
    // Also turns away the 0 that comes from a tab index of -1, when the tab widget has no current
    // tab.
    if (tab < LOOP_SOUNDS_TAB || tab > LIVE_VIEW_TAB)
        return;
    killSound();
    // setCurrentIndex emits currentChanged before it returns. The flag keeps the slot connected to
    // it from calling showTab a second time for the same change.
    settingTab = true;
    ui->tabs->setCurrentIndex(int(tab) - 1);
    settingTab = false;
    focusTab(tab);
    // The list shown is the one whose selection the live views show.
    if (tab == LOOP_SOUNDS_TAB || tab == ENVIRONMENT_SOUNDS_TAB) {
        lastSelectedList = tab == LOOP_SOUNDS_TAB ? ui->loopSoundList : ui->environmentList;
        listSelectionChanged(lastSelectedList);
    }
}

void WorldEditorWindow::focusTab(WorldEditorTabs tab)
{
    // A field that holds the keyboard focus gets its FocusOut here, which ends its run of typing.
    // This matters for the picture tab above all, where nothing else takes the focus over.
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
    case LIVE_VIEW_TAB:
        liveTabView->setFocus(Qt::TabFocusReason);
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
        // The world has to hold the new text before recordEdit is called, which is given no more
        // than a name and a run.
        handleEditTextChanged(field);
        // Letters typed one after another in the same field share its run and make one step; the
        // next field gets a run of its own.
        if (field)
            recordEdit(tr("Typing"), typing->runOf(field));
        return true;
    }
    return MyCarbonWindow::eventFilter(watched, event);
}

void WorldEditorWindow::handleEditTextChanged(QWidget* field)
{
    if (!field)
        return;
    // Each tab answers whether the field is one of its own, and what neither takes goes to the
    // texts and the picture.
    if (!loopSoundsTab->handleEditTextChanged(field) && !environmentSoundsTab->handleEditTextChanged(field))
        textsAndPicture->handleEditTextChanged(field);
}

// Commands

bool WorldEditorWindow::handleCommand(CommandID id)
{
    switch (id) {
    case kAddLoopSounds:
    case kAddEnvironmentSounds:
        // Both commands open the same dialog. Which list gets the files depends on the one visible
        // when they are chosen, not on the command.
        promptForSoundFiles();
        return true;
    case kNewGroup:
        environmentSoundsTab->newGroup();
        return true;
    case kRemoveLoopSounds:
        loopSoundsTab->removeSelected();
        return true;
    case kRemoveEnvironmentItems:
        environmentSoundsTab->removeSelected();
        return true;
    case kSelectPicture:
        promptForPictureFile();
        return true;
    case kHelp:
        myGotoHelpPage(localizedString(MISC_STRINGS_FILE, HELP_PAGE_CREATING_A_WORLD_KEY));
        return true;
    // With nothing to undo the command counts as not handled, and the caller gets false; redo does
    // the same.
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

// The tabs' selections and displays

quint32 WorldEditorWindow::getSelectedLoopingSoundID() const
{
    return loopSoundsTab->getSelectedLoopingSoundID();
}

quint32 WorldEditorWindow::getSelectedEnvironmentItemID() const
{
    return environmentSoundsTab->getSelectedEnvironmentItemID();
}

quint32 WorldEditorWindow::getSelectedEnvironmentGroupID() const
{
    return environmentSoundsTab->getSelectedEnvironmentGroupID();
}

quint32 WorldEditorWindow::getSelectedEnvironmentSoundID() const
{
    return environmentSoundsTab->getSelectedEnvironmentSoundID();
}

void WorldEditorWindow::updateDisplayedInfoForSelectedLoopingSound()
{
    loopSoundsTab->updateDisplayedInfoForSelectedLoopingSound();
}

void WorldEditorWindow::updateDisplayedInfoForSelectedEnvironmentSound()
{
    environmentSoundsTab->updateDisplayedInfoForSelectedEnvironmentSound();
}

void WorldEditorWindow::updatePicture()
{
    textsAndPicture->updatePicture();
}

void WorldEditorWindow::addSoundFilesToList(SoundListView* list, const QStringList& paths, quint32 container)
{
    // The list is told by its pointer, and one that belongs to neither tab is ignored.
    if (list == loopSoundsTab->list())
        loopSoundsTab->addSoundFiles(paths, container);
    else if (list == environmentSoundsTab->list())
        environmentSoundsTab->addSoundFiles(paths, container);
}

void WorldEditorWindow::setPictureFromFiles(const QStringList& paths)
{
    textsAndPicture->setPictureFromFiles(paths);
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
    // A folder deleted since the last choice is passed over, and so is a standard folder that does
    // not exist.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString standard = QStandardPaths::writableLocation(kind);
    return QFileInfo(standard).isDir() ? standard : QDir::homePath();
}

}  // namespace

void WorldEditorWindow::openFileDialogFor(bool pictures)
{
    // One file dialog at a time, for sounds and pictures together: a second request just beeps.
    if (navDialog) {
        systemBeep();
        return;
    }
    auto* dialog = new QFileDialog(window);
    // The dialog deletes itself when it closes, so navDialog must not be taken as valid without
    // the check made above.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The proxy model set below works in Qt's own dialog and not in a native one, and Qt wants
    // this option set before the dialog's other properties.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the user from renaming or deleting files and from making folders inside the dialog.
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    QString message;
    if (pictures) {
        dialog->setFileMode(QFileDialog::ExistingFile);
        message = localizedString(MISC_STRINGS_FILE, SELECT_PICTURE_FILE_PROMPT_KEY);
        dialog->setProxyModel(new ContentTypeFileFilter(ContentTypeFileFilter::Kind::Pictures, dialog));
        dialog->setNameFilter(tr("Picture files (*)"));
        dialog->setDirectory(startFolder(lastPictureFolder, QStandardPaths::PicturesLocation));
    } else {
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // The prompt follows the list that is visible. When neither is, the message stays empty
        // and the title falls back to the application's name.
        if (ui->loopSoundList->isVisible())
            message = localizedString(MISC_STRINGS_FILE, SELECT_LOOPING_SOUND_FILES_PROMPT_KEY);
        else if (ui->environmentList->isVisible())
            message = localizedString(MISC_STRINGS_FILE, SELECT_ENVIRONMENT_SOUND_FILES_PROMPT_KEY);
        dialog->setProxyModel(new ContentTypeFileFilter(ContentTypeFileFilter::Kind::Sounds, dialog));
        dialog->setNameFilter(tr("Sound files (*)"));
        dialog->setDirectory(startFolder(lastSoundFolder, QStandardPaths::MusicLocation));
    }
    // The filter goes by what a file holds, not by its name: the pattern would say nothing.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setLabelText(QFileDialog::Accept, tr("Choose"));
    fitFileDialog(dialog);
    dialog->setWindowTitle(message.isEmpty() ? QApplication::applicationDisplayName() : message);
    // The folder is remembered when files are chosen, so a cancelled dialog leaves the last one as
    // it was. Pictures and sounds each keep their own.
    connect(dialog, &QFileDialog::filesSelected, this, [this, dialog, pictures](const QStringList& paths) {
        (pictures ? lastPictureFolder : lastSoundFolder) = dialog->directory().absolutePath();
        navDialogChose(paths);
    });
    // open() returns at once and the choice arrives later through filesSelected, so navDialog is
    // what marks the dialog as open in the meantime.
    navDialog = dialog;
    dialog->open();
}

void WorldEditorWindow::navDialogChose(const QStringList& paths)
{
    // The files go to whatever is visible now: the loop list at its top level, the environment
    // list into the selected group, or the picture. The picture gets at most the first path, and
    // mid leaves an empty list empty.
    const quint32 group = getSelectedEnvironmentGroupID();
    if (ui->loopSoundList->isVisible())
        loopSoundsTab->addSoundFiles(paths, 0);
    else if (ui->environmentList->isVisible())
        environmentSoundsTab->addSoundFiles(paths, group);
    else if (ui->pictureWell->isVisible())
        textsAndPicture->setPictureFromFiles(paths.mid(0, 1));
}

void WorldEditorWindow::showRefusal(Alert alert)
{
    // The alert is taken by value, so it can be tied to this window without changing the sender's.
    alert.window = window;
    alerts.present(alert);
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

void WorldEditorWindow::setPreviewListener(SoundPreviewListener* listener)
{
    preview->setPreviewListener(listener);
}

quint32 WorldEditorWindow::previewSoundID() const
{
    return preview ? preview->previewSoundID() : 0;
}

// Undo and redo

void WorldEditorWindow::recordEdit(const QString& text, quint32 run)
{
    history->recordEdit(text, run);
    // A step merged into the one before leaves the history's state as it was; the name may not.
    updateWindowTitle();
    // Comes last, when the history and the title already match the change that the receivers are
    // about to show.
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
    // An open edit of a group's name ends first, keeping what was typed, because the restored
    // world may no longer have the group whose row is being edited.
    ui->environmentList->endEditing();
    history->undo();
}

void WorldEditorWindow::doRedo()
{
    ui->environmentList->endEditing();
    history->redo();
}

void WorldEditorWindow::showRestoredWorld(const QList<quint32>& changed)
{
    // Typing that went on with its old run number after a redo would merge into the step just
    // redone.
    typing->endRuns();
    updateWindowTitle();
    emit worldEdited();
    World& world = *gCurrentWorld;
    // The preview is stopped when its sound is in neither list of the restored world, as when
    // adding it is undone while it plays. Otherwise it plays on.
    const quint32 previewed = previewSoundID();
    if (previewed != 0 && world.getLoopSoundIndex(previewed) < 0 && world.getEnvironmentSoundIndex(previewed) < 0)
        killSound();
    // While the window is hidden its lists are empty, and startEditing fills them from the world,
    // so there is nothing to restore in them here.
    if (isVisible()) {
        loopSoundsTab->showRestored(changed);
        environmentSoundsTab->showRestored(changed);
        textsAndPicture->showRestored();
    } else {
        textsAndPicture->refreshInfoWindow();
    }
}

// The live view

void WorldEditorWindow::attachLiveView(LiveTimelineView* view)
{
    liveViews << view;
    connect(view, &LiveTimelineView::laneClicked, this, &WorldEditorWindow::selectLane);
    // An edit shows at once, also while nothing plays and no tick comes.
    connect(this, &WorldEditorWindow::worldEdited, view, &LiveTimelineView::followChange);
    // A new view gets the present lane at once, as no change of selection may come for a while.
    view->setSelectedLane(laneOfListSelection());
}

void WorldEditorWindow::selectLane(const PlayLane& lane)
{
    World& world = *gCurrentWorld;
    // Lanes other than the loop chain carry the ID of their own group or sound, which is the item
    // to select.
    if (lane.kind != PlayLane::Kind::LoopChain) {
        ui->environmentList->selectOnly(lane.itemID);
        // Called directly because selecting an item that is selected already sends no signal,
        // while lastSelectedList may still be the other list.
        listSelectionChanged(ui->environmentList);
        return;
    }
    // The first loop sound is the answer when the lane is not in the snapshot or none of its plays
    // has begun.
    quint32 heard = world.getNumLoopSounds() > 0 ? world.getIndLoopSoundID(0) : 0;
    const LiveWorld::Snapshot now = live->snapshot();
    for (const LiveWorld::Lane& shown : now.lanes) {
        if (shown.id != lane)
            continue;
        // The last play in the list that has begun wins. With starts at 0, 4000 and 9000 in that
        // order and nowFrame at 5000, the second play's sound is selected.
        for (const LiveWorld::Play& play : shown.plays) {
            if (play.play.startFrame <= now.nowFrame)
                heard = play.play.soundID;
        }
    }
    // Still 0 when the world has no loop sounds and no play was found; the list's selection then
    // stays as it is.
    if (heard != 0)
        ui->loopSoundList->selectOnly(heard);
    listSelectionChanged(ui->loopSoundList);
}

std::optional<PlayLane> WorldEditorWindow::laneOfListSelection() const
{
    if (!lastSelectedList)
        return std::nullopt;
    const quint32 id = lastSelectedList->firstSelectedItemID();
    if (id == 0)
        return std::nullopt;
    // All loop sounds share the one chain lane, so its ID is 0 whichever of them is selected. In
    // the environment list a group is its own lane, and for a sound laneOfSound finds the lane.
    if (lastSelectedList == ui->loopSoundList)
        return PlayLane{PlayLane::Kind::LoopChain, 0};
    if (gCurrentWorld->getGroupIndex(id) >= 0)
        return PlayLane{PlayLane::Kind::Group, id};
    return laneOfSound(*gCurrentWorld, false, id);
}

void WorldEditorWindow::listSelectionChanged(SoundListView* list)
{
    // A list emptied by a reload says nothing about the other's selection.
    if (list->firstSelectedItemID() == 0 && list != lastSelectedList)
        return;
    // The list used last gets here even when its selection has become empty. The lane is then
    // nullopt, which takes the mark off in the views.
    lastSelectedList = list;
    const std::optional<PlayLane> lane = laneOfListSelection();
    // A view may be destroyed before this window; its guarded pointer is null then and is skipped.
    for (const QPointer<LiveTimelineView>& view : liveViews) {
        if (view)
            view->setSelectedLane(lane);
    }
}
