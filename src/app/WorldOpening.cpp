// Opening and saving worlds: the launch paths, the open and Save As dialogs, and the
// ask-save-changes dialog with the action that waits for it.

#include "app/AppShell.h"

#include "app/AppMenus.h"
#include "app/ShellDialogs.h"
#include "app/playback/WorldFader.h"
#include "app/WorldPaths.h"
#include "platform/FileRef.h"
#include "platform/LocalizedStrings.h"
#include "platform/SystemBeep.h"
#include "prefs/Preferences.h"
#include "ui/ErrorAlert.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/editor/WorldUndoStack.h"
#include "world/World.h"
#include "world/WorldSaving.h"

#include <QFileInfo>

#include <utility>

namespace {

void alertOpeningFailed(Status error, const QString& detail = QString())
{
    showErrorAlert(localizedString(ERRORS_STRINGS_FILE, UNKNOWN_ERROR_OPENING_WORLD), error, detail);
}

}  // namespace

bool AppShell::fadesBeforeLeaving() const
{
    return m_fader && (m_options.realtimeOutput || m_options.fadesWithChosenOutput);
}

void AppShell::fadeOutThenOpen(const std::function<bool()>& open)
{
    if (!fadesBeforeLeaving() || !gCurrentWorld->isPlaying()) {
        open();
        return;
    }
    m_fader->fadeOutThen([this, open] {
        if (!open() && gCurrentWorld->isPlaying())
            m_fader->startWithFadeIn(nullptr);
    });
}

Status AppShell::openSequence(const FileRef& file)
{
    if (!fadesBeforeLeaving() || !gCurrentWorld->isPlaying())
        return openNow(file);
    // What the open will say is told when it happens.
    fadeOutThenOpen([this, file] { return openNow(file) == status::kOK; });
    return status::kOK;
}

Status AppShell::openNow(const FileRef& file)
{
    const bool known = gPrefs->isAKnownWorld(file);
    const Status err = gCurrentWorld->loadFromPackage(file);
    gWorldEditorWindow->undoHistory()->worldLoaded();
    if (err != status::kOK) {
        alertOpeningFailed(err, tr("“%1” could not be opened as a world.").arg(file.path()));
        return err;
    }
    alertRefusedSounds();
    // A world met for the first time is introduced by its info window.
    if (!known)
        gGetInfoWindow->show();
    else if (gGetInfoWindow->isVisible())
        gGetInfoWindow->updateDisplay();
    emit worldOpened();
    if (gWorldEditorWindow->isVisible())
        gWorldEditorWindow->startEditing();
    else
        startPlayback();
    showAWindowWithoutTray();
    m_menus->updateEnabling();
    return status::kOK;
}

void AppShell::alertRefusedSounds()
{
    const QStringList& refused = gCurrentWorld->getRefusedSoundNames();
    if (refused.isEmpty())
        return;
    const QString message = refused.size() == 1 ? tr("A sound of the world could not be loaded.")
                                                : tr("%1 sounds of the world could not be loaded.").arg(refused.size());
    showErrorAlert(message, status::kOK,
                   tr("Not playable as sound (not a sound format Vellisca reads, damaged, or not readable in "
                      "time): %1. The rest of the world plays.")
                       .arg(refused.join(QStringLiteral(", "))));
}

void AppShell::doOpenAppEvent()
{
    const FileAlias last = gPrefs->getLastWorldAlias();
    if (last.isNull()) {
        openPromptOfLaunch = true;
        doWorldOpenPrompt();
        return;
    }
    FileRef package;
    if (last.resolve(&package) == status::kOK) {
        gCurrentWorld->loadFromPackage(package);
        gWorldEditorWindow->undoHistory()->worldLoaded();
    }
    if (!gCurrentWorld->getPackageAlias().isNull()) {
        alertRefusedSounds();
        startPlayback();
        showAWindowWithoutTray();
    } else {
        gWorldEditorWindow->startEditing();
    }
}

Status AppShell::doOpenDocsEvent(const QStringList& paths)
{
    Status result = status::kOK;
    bool sawWorld = false;
    for (const QString& path : paths) {
        FileRef item;
        result = FileRef::fromPath(path, &item);
        if (result != status::kOK)
            continue;
        const QString package = worldPackageForPath(item.path());
        if (package.isNull())
            continue;
        FileRef packageRef;
        result = FileRef::fromPath(package, &packageRef);
        if (result != status::kOK)
            continue;
        sawWorld = true;
        if (gCurrentWorld->getModified()) {
            FileAlias alias;
            result = FileAlias::make(packageRef, &alias);
            if (result == status::kOK)
                doAskSaveChanges(ASK_SAVE_CHANGES_OPEN_DOCUMENT, alias);
        } else {
            result = openSequence(packageRef);
        }
        break;
    }
    // Paths that held no world at all are not passed over in silence: the user asked for them.
    if (!sawWorld && !paths.isEmpty()) {
        const QString name = QFileInfo(paths.constFirst()).fileName();
        alertOpeningFailed(result, paths.size() == 1 ? tr("“%1” is not a world.").arg(name)
                                                     : tr("None of the items is a world."));
    }
    return result;
}

void AppShell::doWorldOpenPrompt()
{
    if (navOpenDialog) {
        systemBeep();
        return;
    }
    navOpenDialog = true;
    dialogs->chooseWorldToOpen([this](const QString& chosen) {
        navOpenDialog = false;
        const bool ofLaunch = std::exchange(openPromptOfLaunch, false);
        if (chosen.isNull()) {
            dropPendingAction();
            // Without a tray nothing would be left of the application: the editor opens on
            // the empty world instead.
            if (ofLaunch && !m_trayAvailable)
                gWorldEditorWindow->startEditing();
            return;
        }
        const QString package = worldPackageForPath(chosen);
        FileRef file;
        const Status err = FileRef::fromPath(package.isNull() ? chosen : package, &file);
        if (err != status::kOK) {
            alertOpeningFailed(err);
            return;
        }
        openSequence(file);
    });
}

void AppShell::doWorldSaveAsPrompt()
{
    if (navPutDialog) {
        systemBeep();
        return;
    }
    navPutDialog = true;
    // The dialog starts beside the world's package, where its default name is.
    QString folder;
    FileRef package, parent;
    if (gCurrentWorld->getPackageAlias().resolve(&package) == status::kOK && package.parent(&parent) == status::kOK)
        folder = parent.path();
    dialogs->chooseWhereToSave(folder, gCurrentWorld->copyDefaultSaveAsFilename(true), [this](const QString& folder,
                                                                                              const QString& name) {
        if (folder.isNull()) {
            dropPendingAction();
        } else {
            FileRef directory;
            Status err = FileRef::fromPath(folder, &directory);
            if (err == status::kOK)
                err = gCurrentWorld->doSaveAs(directory, packageNameWithExtension(name));
            if (err == status::kOK) {
                gWorldEditorWindow->undoHistory()->worldSaved();
                gPrefs->updateKnownWorlds(gCurrentWorld->getPackageAlias(), gCurrentWorld->getName());
                if (gWorldEditorWindow->isVisible())
                    gWorldEditorWindow->startEditing();
                emit worldChanged();  // the world's package is another one
            } else {
                dropPendingAction();
                const QString recovery = lastSaveRecoveryPath();
                showErrorAlert(localizedString(ERRORS_STRINGS_FILE, UNKNOWN_ERROR_SAVING_WORLD), err,
                               recovery.isNull() ? QString()
                                                 : tr("A complete copy of the world was kept at “%1”.").arg(recovery));
            }
        }
        // The dialog has ended: an action that waited for this save follows.
        navPutDialog = false;
        doPostAskSaveChangesAction();
    });
}

void AppShell::doAskSaveChanges(AskSaveChangesActions action, const FileAlias& document)
{
    if (navAskSaveChangesDialog) {
        systemBeep();
        return;
    }
    navAskSaveChangesDialog = true;
    gAskSaveChangesAction = action;
    if (action == ASK_SAVE_CHANGES_OPEN_DOCUMENT && !document.isNull())
        gNextOpenDocument = document;
    dialogs->askSaveChanges(gCurrentWorld->copyDefaultSaveAsFilename(false), action == ASK_SAVE_CHANGES_QUIT,
                            [this](ShellDialogs::SaveChangesAnswer answer) {
                                navAskSaveChangesDialog = false;
                                switch (answer) {
                                case ShellDialogs::SaveChangesAnswer::Save:
                                    // Posted, as the application's own save command; the action
                                    // stays pending until the save has succeeded.
                                    QMetaObject::invokeMethod(this, [this] { applicationCommand(command::kSave); },
                                                              Qt::QueuedConnection);
                                    break;
                                case ShellDialogs::SaveChangesAnswer::DontSave:
                                    // Given up for good at a quit; another world's load
                                    // drops the copy as it replaces the changes.
                                    if (gAskSaveChangesAction == ASK_SAVE_CHANGES_QUIT && m_recovery)
                                        m_recovery->forgetChanges();
                                    doPostAskSaveChangesAction();
                                    break;
                                case ShellDialogs::SaveChangesAnswer::Cancel:
                                    dropPendingAction();
                                    break;
                                }
                            });
}

void AppShell::dropPendingAction()
{
    gNextOpenDocument = FileAlias();
    gAskSaveChangesAction = ASK_SAVE_CHANGES_NONE;
    emit pendingActionDropped();
}

void AppShell::doPostAskSaveChangesAction()
{
    switch (gAskSaveChangesAction) {
    case ASK_SAVE_CHANGES_QUIT:
        gAskSaveChangesAction = ASK_SAVE_CHANGES_NONE;
        emit endEventLoop();
        break;
    case ASK_SAVE_CHANGES_OPEN_DOCUMENT: {
        if (gNextOpenDocument.isNull())
            break;
        FileRef file;
        const Status err = gNextOpenDocument.resolve(&file);
        dropPendingAction();
        if (err == status::kOK)
            openSequence(file);
        else
            alertOpeningFailed(err);
        break;
    }
    case ASK_SAVE_CHANGES_OPEN_PROMPT:
        gAskSaveChangesAction = ASK_SAVE_CHANGES_NONE;
        doWorldOpenPrompt();
        break;
    case ASK_SAVE_CHANGES_NEW_WORLD:
        gAskSaveChangesAction = ASK_SAVE_CHANGES_NONE;
        newWorld();
        break;
    case ASK_SAVE_CHANGES_NONE:
        break;
    }
}

void AppShell::newWorld()
{
    fadeOutThenOpen([this] {
        newWorldNow();
        return true;
    });
}

void AppShell::newWorldNow()
{
    if (gGetInfoWindow->isVisible())
        gGetInfoWindow->hide();
    gCurrentWorld->resetToInitialState();
    gWorldEditorWindow->undoHistory()->worldLoaded();
    gWorldEditorWindow->startEditing();
    m_menus->updateEnabling();
}
