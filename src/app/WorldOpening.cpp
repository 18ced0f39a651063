// Opening and saving worlds: the one opening path and its routes, the open and Save As dialogs,
// and the ask-save-changes dialog with the action that waits for it.

#include "app/AppShell.h"

#include "app/AppMenus.h"
#include "app/LaunchTrace.h"
#include "app/ShellDialogs.h"
#include "app/WorldPaths.h"
#include "app/playback/WorldFader.h"
#include "platform/FileRef.h"
#include "platform/SystemBeep.h"
#include "prefs/Preferences.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/editor/WorldUndoStack.h"
#include "world/MoreFilesX.h"
#include "world/World.h"
#include "world/WorldSaving.h"

#include <memory>
#include <utility>

// Without a fader, or with an output that is neither real-time nor chosen to fade, callers leave
// the world at once.
bool AppShell::fadesBeforeLeaving() const
{
    return m_fader && (m_options.realtimeOutput || m_options.fadesWithChosenOutput);
}

Status AppShell::openWorld(const Opening& opening)
{
    if (opening.check) {
        if (const Status err = opening.check(); err != status::kOK) {
            if (opening.failed)
                opening.failed(err);
            return err;
        }
    }
    if (!fadesBeforeLeaving() || !gCurrentWorld->isPlaying())
        return openNow(opening);
    m_fader->fadeOutThen([this, opening] {
        // Not replaced after all (an alias that did not resolve): it fades back in.
        if (openNow(opening) != status::kOK && gCurrentWorld->isPlaying())
            m_fader->startWithFadeIn(nullptr);
    });
    return status::kOK;
}

Status AppShell::openNow(const Opening& opening)
{
    // Asked before the load, which itself makes the package a known world.
    const bool known = !opening.introduce.isValid() || gPrefs->isAKnownWorld(opening.introduce);
    const Status err = opening.load();
    traceLaunchStep("loaded");
    // A fresh history, also after a failure: the world is then as the load left it. An editor
    // not made yet starts with one when it is.
    if (WorldEditorWindow* editor = gWorldEditorWindow.ifBuilt())
        editor->undoHistory()->worldLoaded();
    if (err != status::kOK) {
        if (opening.failed)
            opening.failed(err);
        return err;
    }
    if (opening.opened)
        opening.opened();
    if (!opening.empty)
        emit worldOpened();
    // The sound starts as soon as the world is in, before a window is made or shown for it;
    // through the editor it starts as the editor shows, last, so that the editor is in front.
    const bool throughEditor = opening.intoEditor || gWorldEditorWindow.isShown();
    if (!throughEditor)
        startPlayback(false);
    traceLaunchStep("started");
    if (opening.empty) {
        if (gGetInfoWindow.isShown())
            gGetInfoWindow->hide();
    } else {
        alertRefusedSounds();
        offerInterruptedSave();
        // A world met for the first time is introduced by its info window.
        if (!known || opening.showsInfo)
            gGetInfoWindow->show();
        else if (gGetInfoWindow.isShown())
            gGetInfoWindow->updateDisplay();
    }
    if (throughEditor)
        startPlayback(true);
    traceLaunchStep("shown");
    showAWindowWithoutTray();
    m_menus->updateEnabling();
    return status::kOK;
}

Status AppShell::openSequence(const FileRef& file)
{
    Opening opening;
    auto contents = std::make_shared<WorldPackageContents>();
    opening.check = [file, contents] { return gCurrentWorld->readFromPackage(file, contents.get()); };
    opening.load = [contents] { return gCurrentWorld->loadFromPackage(*contents); };
    opening.failed = [this, file](Status err) { m_alerts->present(alerttext::packageNotOpened(err, file.path())); };
    opening.introduce = file;
    opening.showsInfo = m_launchShowsInfo;
    return openWorld(opening);
}

void AppShell::alertRefusedSounds()
{
    const RefusedSounds& refused = gCurrentWorld->getRefusedSounds();
    if (refused.isEmpty())
        return;
    m_alerts->present(alerttext::soundsRefused(refused));
}

QList<FileRef> AppShell::sweepBesidePackage(FileRef* package, FileRef* parent) const
{
    if (gCurrentWorld->getPackageAlias().resolve(package) != status::kOK || package->parent(parent) != status::kOK)
        return {};
    return sweepSaveLeftovers(*parent, package->name());
}

void AppShell::offerInterruptedSave()
{
    FileRef package, parent;
    const QList<FileRef> copies = sweepBesidePackage(&package, &parent);
    if (copies.isEmpty() || m_navInterruptedSaveDialog)
        return;
    const FileRef copy = copies.constFirst();
    const FileAlias opened = gCurrentWorld->getPackageAlias();
    m_navInterruptedSaveDialog = true;
    m_dialogs->offerInterruptedSave(package.displayName(), copy.path(), [this, copy, package, parent, opened](
                                                                            ShellDialogs::InterruptedSaveAnswer answer) {
        m_navInterruptedSaveDialog = false;
        // Only for the world it was offered for, as it was opened.
        if (answer != ShellDialogs::InterruptedSaveAnswer::Open || gCurrentWorld->getModified() ||
            !(gCurrentWorld->getPackageAlias() == opened))
            return;
        if (const Status err = putInterruptedSaveInPlace(copy, package); err != status::kOK) {
            m_alerts->present(alerttext::interruptedSaveNotPlaced(err, copy.path()));
            return;
        }
        // The package's folder is another one now, under the same name; the world is read from
        // it anew, which the name alone would not do.
        FileRef placed;
        if (FSMakeFSRefCFString(parent, package.name(), &placed) != status::kOK)
            return;
        Opening opening;
        opening.load = [placed] {
            gCurrentWorld->resetToInitialState();
            return gCurrentWorld->loadFromPackage(placed);
        };
        opening.failed = [this, placed](Status err) {
            m_alerts->present(alerttext::packageNotOpened(err, placed.path()));
        };
        openWorld(opening);
    });
}

void AppShell::saveSucceeded(const SaveResult& saved)
{
    FileRef package, parent;
    sweepBesidePackage(&package, &parent);
    if (!saved.filesLeftOut.isEmpty())
        m_alerts->present(alerttext::filesLeftOutOfSave(saved.filesLeftOut));
}

void AppShell::doOpenAppEvent()
{
    // Without the last world the user is asked for one, as on the first launch.
    const FileAlias last = gPrefs->getStartWithLastWorld() ? gPrefs->getLastWorldAlias() : FileAlias();
    if (last.isNull()) {
        m_openPromptOfLaunch = true;
        doWorldOpenPrompt();
        return;
    }
    // Whatever went wrong, the world is open when it has its package; nothing is said of it.
    Opening opening;
    opening.load = [last] {
        FileRef package;
        Status err = last.resolve(&package);
        if (err == status::kOK)
            err = gCurrentWorld->loadFromPackage(package);
        if (!gCurrentWorld->getPackageAlias().isNull())
            return status::kOK;
        return err != status::kOK ? err : status::kNotFound;
    };
    // The editor opens on the empty world instead.
    opening.failed = [](Status) { gWorldEditorWindow->startEditing(); };
    // Started from the launcher, the user is to see it start, tray or not, unless the
    // preferences say otherwise.
    opening.showsInfo = gPrefs->getShowInfoAtLaunch();
    openWorld(opening);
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
        QString package;
        bool unpacking = false;
        result = packageToOpen(item.path(), &package, &unpacking);
        if (unpacking || result != status::kOK) {
            sawWorld = true;  // an archive: it opens once unpacked, or the user was told why not
            break;
        }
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
    if (!sawWorld && !paths.isEmpty())
        m_alerts->present(alerttext::noWorldAmong(result, paths));
    return result;
}

void AppShell::doWorldOpenPrompt()
{
    if (m_navOpenDialog) {
        systemBeep();
        return;
    }
    m_navOpenDialog = true;
    m_dialogs->chooseWorldToOpen([this](const QString& chosen) {
        m_navOpenDialog = false;
        const bool ofLaunch = std::exchange(m_openPromptOfLaunch, false);
        if (chosen.isNull()) {
            dropPendingAction();
            // Without a tray nothing would be left of the application: the editor opens on
            // the empty world instead.
            if (ofLaunch && !m_trayAvailable)
                gWorldEditorWindow->startEditing();
            return;
        }
        QString package;
        bool unpacking = false;
        if (packageToOpen(chosen, &package, &unpacking) != status::kOK || unpacking)
            return;
        FileRef file;
        const Status err = FileRef::fromPath(package.isNull() ? chosen : package, &file);
        if (err != status::kOK) {
            m_alerts->present(alerttext::packageNotOpened(err, package.isNull() ? chosen : package));
            return;
        }
        openSequence(file);
    });
}

void AppShell::doWorldSaveAsPrompt()
{
    if (m_navPutDialog) {
        systemBeep();
        return;
    }
    m_navPutDialog = true;
    // The dialog starts beside the world's package, where its default name is.
    QString folder;
    FileRef package, parent;
    if (gCurrentWorld->getPackageAlias().resolve(&package) == status::kOK && package.parent(&parent) == status::kOK)
        folder = parent.path();
    m_dialogs->chooseWhereToSave(folder, gCurrentWorld->copyDefaultSaveAsFilename(true), [this](const QString& folder,
                                                                                                const QString& name) {
        if (folder.isNull()) {
            dropPendingAction();
        } else {
            FileRef directory;
            SaveResult saved{FileRef::fromPath(folder, &directory)};
            if (saved.succeeded())
                saved = gCurrentWorld->doSaveAs(directory, packageNameWithExtension(name));
            if (saved.succeeded()) {
                saveSucceeded(saved);
                if (WorldEditorWindow* editor = gWorldEditorWindow.ifBuilt())
                    editor->undoHistory()->worldSaved();
                gPrefs->updateKnownWorlds(gCurrentWorld->getPackageAlias(), gCurrentWorld->getName());
                if (gWorldEditorWindow.isShown())
                    gWorldEditorWindow->startEditing();
                emit worldChanged();  // the world's package is another one
            } else {
                dropPendingAction();
                m_alerts->present(alerttext::saveAsFailed(saved));
            }
        }
        // The dialog has ended: an action that waited for this save follows.
        m_navPutDialog = false;
        doPostAskSaveChangesAction();
    });
}

void AppShell::doAskSaveChanges(AskSaveChangesActions action, const FileAlias& document)
{
    if (m_navAskSaveChangesDialog) {
        systemBeep();
        return;
    }
    m_navAskSaveChangesDialog = true;
    m_askSaveChangesAction = action;
    if (action == ASK_SAVE_CHANGES_OPEN_DOCUMENT && !document.isNull())
        m_nextOpenDocument = document;
    m_dialogs->askSaveChanges(gCurrentWorld->copyDisplayName(), action == ASK_SAVE_CHANGES_QUIT,
                              [this](ShellDialogs::SaveChangesAnswer answer) {
                                  m_navAskSaveChangesDialog = false;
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
                                      if (m_askSaveChangesAction == ASK_SAVE_CHANGES_QUIT && m_recovery)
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
    m_nextOpenDocument = FileAlias();
    m_askSaveChangesAction = ASK_SAVE_CHANGES_NONE;
    emit pendingActionDropped();
}

void AppShell::doPostAskSaveChangesAction()
{
    switch (m_askSaveChangesAction) {
    case ASK_SAVE_CHANGES_QUIT:
        m_askSaveChangesAction = ASK_SAVE_CHANGES_NONE;
        emit endEventLoop();
        break;
    case ASK_SAVE_CHANGES_OPEN_DOCUMENT: {
        if (m_nextOpenDocument.isNull())
            break;
        FileRef file;
        const Status err = m_nextOpenDocument.resolve(&file);
        dropPendingAction();
        if (err == status::kOK)
            openSequence(file);
        else
            m_alerts->present(alerttext::openingFailed(err));
        break;
    }
    case ASK_SAVE_CHANGES_OPEN_PROMPT:
        m_askSaveChangesAction = ASK_SAVE_CHANGES_NONE;
        doWorldOpenPrompt();
        break;
    case ASK_SAVE_CHANGES_NEW_WORLD:
        m_askSaveChangesAction = ASK_SAVE_CHANGES_NONE;
        newWorld();
        break;
    case ASK_SAVE_CHANGES_NONE:
        break;
    }
}

void AppShell::newWorld()
{
    Opening opening;
    opening.load = [] {
        gCurrentWorld->resetToInitialState();
        return status::kOK;
    };
    opening.empty = true;
    opening.intoEditor = true;
    openWorld(opening);
}
