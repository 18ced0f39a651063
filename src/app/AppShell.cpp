#include "app/AppShell.h"

#include "app/AppMenus.h"
#include "app/ExportAudioDialog.h"
#include "app/playback/PlaybackControl.h"
#include "app/ShellDialogs.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/SleepTimerMenu.h"
#include "app/playback/WorldFader.h"
#include "audio/AudioEngine.h"
#include "platform/SystemBeep.h"
#include "prefs/Preferences.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"
#include "ui/DialogLooks.h"
#include "ui/about/AboutWindow.h"
#include "ui/help/HelpWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/liveview/LiveViewWindow.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/editor/WorldUndoStack.h"
#include "world/SoundPreviewControl.h"
#include "world/World.h"

#include <QApplication>
#include <QMainWindow>
#include <QSystemTrayIcon>

#include <utility>

AppShell::AppShell(const AppShellOptions& options) : m_options(options)
{
    m_dialogs = options.dialogs;
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtShellDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    m_alerts = options.alerts;
    if (!m_alerts) {
        m_ownAlerts = std::make_unique<QtAlertPresenter>();
        m_alerts = m_ownAlerts.get();
    }
}

AppShell::~AppShell()
{
    shutDown();
}

void AppShell::startUp()
{
    if (m_started)
        return;
    m_started = true;
    m_askSaveChangesAction = ASK_SAVE_CHANGES_NONE;
    m_nextOpenDocument = FileAlias();

    setSystemBeepHandler(&QApplication::beep);
    useDialogButtonsWithoutIcons();
    // Told once, without holding anything up: the world keeps playing in silence. A device that
    // cannot be opened now is told at once, a later fallback when the playback meets it.
    auto tellNoOutput = [this] { m_alerts->present(alerttext::noSoundOutput()); };
    if (m_options.realtimeOutput) {
        AudioEngine::useRealtimeOutput();
        if (AudioEngine::takeNoOutputNotice())
            tellNoOutput();
    }
    AudioEngine::setNoOutputHandler(tellNoOutput);

    gPrefs = m_options.preferencesPath.isEmpty() ? new Preferences : new Preferences(m_options.preferencesPath);
    gCurrentWorld = new World;
    gCurrentWorld->setLoadedPackageListener(this);
    gWorldEditorWindow = new WorldEditorWindow(*m_alerts);
    connect(gWorldEditorWindow, &WorldEditorWindow::worldEdited, this, &AppShell::worldChanged);
    gGetInfoWindow = new GetInfoWindow;
    gAboutWindow = new AboutWindow;
    gHelpWindow = new HelpWindow;
    gLiveViewWindow = new LiveViewWindow(*gWorldEditorWindow->liveWorld());
    gWorldEditorWindow->attachLiveView(gLiveViewWindow->view());
    gSoundPreviewControl = gWorldEditorWindow;
    gSoundPreviewControl->setPreviewListener(this);

    gPrefs->loadPreferences();
    gCurrentWorld->setVolume(gPrefs->getMasterVolume());
    // The known worlds, the last played world and the volume reach the disk as they change, not
    // only at a quit that a kill or a power cut may never come to.
    gPrefs->writeChangesAsTheyCome();

    m_menus = std::make_unique<AppMenus>();
    m_menus->attachToWindows(gWorldEditorWindow, gGetInfoWindow, {gAboutWindow, gHelpWindow, gLiveViewWindow});
    connect(gWorldEditorWindow->undoHistory(), &WorldUndoStack::historyChanged, m_menus.get(), &AppMenus::updateEnabling);
    setApplicationCommandHandler(this);
    for (MyCarbonWindow* window : windows())
        connect(window, &MyCarbonWindow::closedByUser, this, &AppShell::windowClosedByUser);

    m_trayAvailable = m_options.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    if (m_trayAvailable) {
        m_menus->createTrayIcon();
        connect(m_menus.get(), &AppMenus::trayIconClicked, this, [] {
            if (gGetInfoWindow->isVisible() && gGetInfoWindow->widget()->isActiveWindow())
                gGetInfoWindow->hide();
            else
                gGetInfoWindow->show();
        });
    }
    setUpSleepTimer();
    if (!m_options.recoveryFolder.isEmpty()) {
        m_recovery = std::make_unique<WorldRecovery>(*gCurrentWorld, m_options.recoveryFolder, m_options.recoveryDelayMs);
        // Told once a run: the next edits are tried again in silence.
        connect(m_recovery.get(), &WorldRecovery::copyFailed, this, [this, told = false](Status) mutable {
            if (std::exchange(told, true))
                return;
            m_alerts->present(alerttext::changesNotKept(m_recovery->folder()));
        });
    }
    m_menus->updateEnabling();
}

void AppShell::packageLoaded(const FileAlias& package, const QString& worldName)
{
    gPrefs->updateKnownWorlds(package, worldName);
    // What the quit would record, kept from now on in case there is none.
    gPrefs->setLastWorldAlias(package);
}

void AppShell::previewBegan()
{
    if (m_fader)
        m_fader->setDucked(true);
}

void AppShell::previewEnded()
{
    if (m_fader)
        m_fader->setDucked(false);
}

void AppShell::setUpSleepTimer()
{
    const Preferences::FadeTimes& times = gPrefs->getFadeTimes();
    m_fader = std::make_unique<WorldFader>();
    m_fader->setFadeInSeconds(times.worldFadeIn);
    m_fader->setFadeOutSeconds(times.worldFadeOut);
    m_sleepTimer = std::make_unique<SleepTimer>();
    m_sleepTimer->setFadeSeconds(times.sleepFade);
    m_sleepTimerMenu = std::make_unique<SleepTimerMenu>(m_sleepTimer.get());
    m_menus->setSleepTimerMenu(m_sleepTimerMenu->menu());
    connect(m_sleepTimerMenu.get(), &SleepTimerMenu::statusTextChanged, m_menus.get(), &AppMenus::setTrayStatus);
    // The timer's fade is the world fade: the world's own volume, the menus and the stored
    // master volume never see it.
    connect(m_sleepTimer.get(), &SleepTimer::fadeStarted, m_fader.get(), &WorldFader::fadeOutOver);
    connect(m_sleepTimer.get(), &SleepTimer::fadeCancelled, m_fader.get(), &WorldFader::fadeBackIn);
    // Silent by now: the application pauses (or, without its pause, the world stops); the
    // world stays loaded, and the gain is full again for the next start.
    connect(m_sleepTimer.get(), &SleepTimer::expired, this, [this] {
        if (!m_playback) {
            m_fader->fadeOutThen([] { gCurrentWorld->stop(); }, 0.0);
            return;
        }
        m_playback->pause();
        if (!gCurrentWorld->isPlaying())
            m_fader->restoreGain();
    });
}

void AppShell::attachPlaybackControl(PlaybackControl* playback)
{
    m_playback = playback;
}

void AppShell::startPlayback(bool intoEditor)
{
    // The editor reloads itself from the world, and its show starts the playback.
    m_fader->startWithFadeIn([intoEditor] {
        if (intoEditor || gWorldEditorWindow->isVisible())
            gWorldEditorWindow->startEditing();
        else
            gCurrentWorld->start();
    });
}

void AppShell::showExportAudioDialog()
{
    if (m_exportDialog != nullptr) {
        m_exportDialog->raise();
        m_exportDialog->activateWindow();
        return;
    }
    QWidget* parent = QApplication::activeWindow();
    m_exportDialog = new ExportAudioDialog(*gCurrentWorld, parent);
    m_exportDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_exportDialog, &QObject::destroyed, this, [this] { m_exportDialog = nullptr; });
    m_exportDialog->open();
}

void AppShell::shutDown()
{
    if (!m_started)
        return;
    m_started = false;
    // Quitting ends the timer and any export under way (which leaves no file).
    delete m_exportDialog;
    m_sleepTimerMenu.reset();
    m_sleepTimer.reset();
    // A world asked for during the fade before it opens is still the one the run ends with.
    m_fader->finishNow();
    m_fader.reset();
    if (m_recovery) {
        m_recovery->finish();
        m_recovery.reset();
    }
    gPrefs->setLastWorldAlias(gCurrentWorld->getPackageAlias());
    gPrefs->setMasterVolume(gCurrentWorld->getVolume());
    gPrefs->savePreferences();

    setApplicationCommandHandler(nullptr);
    AudioEngine::setNoOutputHandler(nullptr);
    m_menus.reset();
    gSoundPreviewControl->setPreviewListener(nullptr);
    gSoundPreviewControl = nullptr;
    delete gLiveViewWindow;
    delete gHelpWindow;
    delete gAboutWindow;
    delete gGetInfoWindow;
    delete gWorldEditorWindow;
    delete gCurrentWorld;
    delete gPrefs;
    gLiveViewWindow = nullptr;
    gHelpWindow = nullptr;
    gAboutWindow = nullptr;
    gGetInfoWindow = nullptr;
    gWorldEditorWindow = nullptr;
    gCurrentWorld = nullptr;
    gPrefs = nullptr;
    m_nextOpenDocument = FileAlias();
}

std::array<MyCarbonWindow*, 5> AppShell::windows()
{
    return {gWorldEditorWindow, gGetInfoWindow, gAboutWindow, gHelpWindow, gLiveViewWindow};
}

void AppShell::windowClosedByUser()
{
    if (m_trayAvailable)
        return;
    // Without a tray, closing the last window is quitting, unsaved changes asked about.
    for (MyCarbonWindow* window : windows()) {
        if (window->isVisible())
            return;
    }
    handleCommand(command::kQuit);
}

void AppShell::showAWindowWithoutTray()
{
    if (m_trayAvailable || !gCurrentWorld->isPlaying())
        return;
    for (MyCarbonWindow* window : windows()) {
        if (window->isVisible())
            return;
    }
    gGetInfoWindow->show();
}

void AppShell::openRequestedFromOutside(const QStringList& paths)
{
    if (m_navOpenDialog || m_navPutDialog || m_navAskSaveChangesDialog || m_navRecoveryDialog) {
        systemBeep();
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->raise();
            dialog->activateWindow();
        }
        return;
    }
    if (paths.isEmpty())
        bringForward();
    else
        doOpenDocsEvent(paths);
}

void AppShell::bringForward()
{
    for (MyCarbonWindow* window : windows()) {
        if (window->isVisible()) {
            window->show();
            return;
        }
    }
    if (gCurrentWorld->getPackageAlias().isNull())
        gWorldEditorWindow->startEditing();
    else
        gGetInfoWindow->show();
}
