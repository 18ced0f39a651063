// The application's commands: from the menu bar, the info window's context menu, the tray menu
// and the keyboard, after the active window has passed them on.

#include "app/AppShell.h"

#include "app/AppMenus.h"
#include "app/TextEditing.h"
#include "app/playback/PlaybackControl.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/VolumeLevels.h"
#include "app/playback/WorldFader.h"
#include "platform/FileRef.h"
#include "platform/LocalizedStrings.h"
#include "prefs/Preferences.h"
#include "ui/about/AboutWindow.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"
#include "ui/HelpPages.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/liveview/LiveViewWindow.h"
#include "ui/Globals.h"
#include "ui/SoundResponsiveness.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/editor/WorldUndoStack.h"
#include "world/World.h"
#include "world/WorldSaving.h"

#include <QApplication>

#include <memory>

namespace {

// A save that fails for want of write permission can still succeed elsewhere.
bool isWriteProtection(Status err)
{
    return err == status::kWritePermission || err == status::kPermissionDenied;
}

}  // namespace

bool AppShell::handleCommand(CommandID id)
{
    const bool handled = applicationCommand(id) || standardCommand(id);
    if (m_menus)
        m_menus->updateEnabling();
    if (handled)
        emit worldChanged();
    return handled;
}

bool AppShell::applicationCommand(CommandID id)
{
    if (!m_started)
        return false;
    switch (id) {
    case command::kNew:
        if (gCurrentWorld->getModified())
            doAskSaveChanges(ASK_SAVE_CHANGES_NEW_WORLD, FileAlias());
        else
            newWorld();
        return true;
    case command::kOpen:
        if (gCurrentWorld->getModified())
            doAskSaveChanges(ASK_SAVE_CHANGES_OPEN_PROMPT, FileAlias());
        else
            doWorldOpenPrompt();
        return true;
    case command::kSave:
        doSaveCommand();
        return true;
    case command::kSaveAs:
        doWorldSaveAsPrompt();
        return true;
    case command::kExportAudio:
        showExportAudioDialog();
        return true;
    case command::kShareWorld:
        shareWorldAsFile();
        return true;
    case command::kPreferences:
        showPreferencesWindow();
        return true;
    case command::kQuit:
        // On its way out already (a signal's quit keeps unsaved changes in the recovery copy),
        // nothing is asked.
        if (m_quitting)
            return true;
        if (!gCurrentWorld->getModified())
            return false;  // the standard handling ends the loop
        doAskSaveChanges(ASK_SAVE_CHANGES_QUIT, FileAlias());
        return true;
    case command::kAbout:
        gAboutWindow->show();
        return true;
    case command::kWorldInfo:
        gGetInfoWindow->show();
        return true;
    case command::kHelp:
        myGotoHelpPage(localizedString(MISC_STRINGS_FILE, HELP_PAGE_CREATING_A_WORLD_KEY));
        return true;
    case command::kPlayPause:
        if (m_playback)
            m_playback->playPause();
        return true;
    case command::kPause:
        if (m_playback)
            m_playback->pause();
        return true;
    case command::kWorldEditor:
        gWorldEditorWindow->startEditing();
        return true;
    case command::kLiveView:
        gLiveViewWindow->show();
        return true;
    case command::kVolumeUp:
        soundresponsiveness::volumeChanging();
        gCurrentWorld->setVolume(gCurrentWorld->getVolume() + VOLUME_STEP);
        gPrefs->setMasterVolume(gCurrentWorld->getVolume());
        return true;
    case command::kVolumeDown:
        soundresponsiveness::volumeChanging();
        gCurrentWorld->setVolume(gCurrentWorld->getVolume() - VOLUME_STEP);
        gPrefs->setMasterVolume(gCurrentWorld->getVolume());
        return true;
    default:
        break;
    }
    if (id >= command::volumeLevel(0) && id <= command::volumeLevel(NUM_VOLUME_LEVELS - 1)) {
        soundresponsiveness::volumeChanging();
        gCurrentWorld->setVolume(VOLUME_LEVEL_VALUES[size_t(id - command::volumeLevel(0))]);
        gPrefs->setMasterVolume(gCurrentWorld->getVolume());
        return true;
    }
    const quint32 index = id - Preferences::KNOWN_WORLD_COMMAND_BASE;
    if (index < quint32(Preferences::MAX_KNOWN_WORLDS)) {
        openKnownWorld(qint32(index));
        return true;
    }
    return false;
}

bool AppShell::standardCommand(CommandID id)
{
    if (id == command::kQuit) {
        if (!m_quitting)  // else already on its way out
            fadeOutThenQuit();
        return true;
    }
    return performTextEditCommand(QApplication::focusWidget(), id);
}

void AppShell::fadeOutThenQuit()
{
    // Heard on the user's output, the world fades out first (1 s at most). Where the caller
    // chose the output (tests, tools), quitting is immediate.
    if (fadesBeforeLeaving() && gCurrentWorld->isPlaying()) {
        m_quitting = true;
        m_sleepTimer->cancel();
        m_fader->fadeOutThen([this] { emit endEventLoop(); }, kQuitFadeSeconds);
    } else {
        emit endEventLoop();
    }
}

void AppShell::quitOnSignal()
{
    if (!m_quitting) {
        fadeOutThenQuit();
        return;
    }
    // Asked again while the quit fades: the fade is cut short, and the quit follows now.
    if (m_fader && m_fader->isFadingOut())
        m_fader->finishNow();
    else
        emit endEventLoop();
}

void AppShell::openKnownWorld(qint32 index)
{
    const FileAlias alias = gPrefs->getIndKnownWorldAlias(index);
    if (alias.isNull())
        return;
    if (gCurrentWorld->getModified()) {
        doAskSaveChanges(ASK_SAVE_CHANGES_OPEN_DOCUMENT, alias);
        return;
    }
    const QString name = gPrefs->getIndKnownWorldName(index);
    Opening opening;
    auto contents = std::make_shared<WorldPackageContents>();
    opening.check = [alias, contents] {
        FileRef package;
        const Status err = alias.resolve(&package);
        return err == status::kOK ? gCurrentWorld->readFromPackage(package, contents.get()) : err;
    };
    opening.load = [contents] { return gCurrentWorld->loadFromPackage(*contents); };
    opening.failed = [this, alias, name](Status err) {
        // Found again: the list may have changed during the fade.
        for (qint32 i = 0; i < Preferences::MAX_KNOWN_WORLDS; ++i) {
            if (gPrefs->getIndKnownWorldAlias(i) == alias) {
                gPrefs->removeFromKnownWorlds(i);
                break;
            }
        }
        m_alerts->present(alerttext::openingFailed(err, name));
    };
    openWorld(opening);
}

void AppShell::doSaveCommand()
{
    const SaveResult saved = gCurrentWorld->doSave();
    const Status err = saved.status;
    if (err == status::kOK) {
        saveSucceeded(saved);
        if (WorldEditorWindow* editor = gWorldEditorWindow.ifBuilt())
            editor->undoHistory()->worldSaved();
        if (gWorldEditorWindow.isShown())
            gWorldEditorWindow->startEditing();
        doPostAskSaveChangesAction();
        return;
    }
    if (err == status::kNotFound) {
        // Never saved: the world needs a place first, and what waits for the save keeps waiting.
        doWorldSaveAsPrompt();
        return;
    }
    if (isWriteProtection(err)) {
        // The package cannot be written where it is: say why, then offer another place, the
        // pending action still waiting as for a world never saved.
        m_alerts->present(alerttext::packageNotWritable(err), [this] { doWorldSaveAsPrompt(); });
        return;
    }
    dropPendingAction();
    m_alerts->present(alerttext::saveFailed(saved));
}
