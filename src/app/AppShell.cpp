#include "app/AppShell.h"

#include "app/AppMenus.h"
#include "app/ExportAudioDialog.h"
#include "app/LaunchTrace.h"
#include "app/playback/PlaybackControl.h"
#include "app/ShellDialogs.h"
#include "app/sharing/ArchiveUnpacking.h"
#include "app/sharing/WorldDrops.h"
#include "app/sharing/WorldShare.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/SleepTimerMenu.h"
#include "app/playback/WorldFader.h"
#include "audio/AudioEngine.h"
#include "platform/AutostartEntry.h"
#include "platform/SystemBeep.h"
#include "prefs/Preferences.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"
#include "ui/DialogLooks.h"
#include "ui/about/AboutWindow.h"
#include "ui/help/HelpWindow.h"
#include "ui/prefs/PreferencesWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/liveview/LiveViewWindow.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/editor/WorldUndoStack.h"
#include "world/SoundPreviewControl.h"
#include "world/LiveWorld.h"
#include "world/World.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressDialog>
#include <QSystemTrayIcon>
#include <QTimer>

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
    // cannot be opened now is told at once (once the shell is made, as the device opens beside
    // it: the first look at the engine waits for it), a later fallback when the playback meets it.
    auto tellNoOutput = [this] { m_alerts->present(alerttext::noSoundOutput()); };
    if (m_options.realtimeOutput)
        AudioEngine::beginRealtimeOutput();
    AudioEngine::setNoOutputHandler(tellNoOutput);

    gPrefs = m_options.preferencesPath.isEmpty() ? new Preferences : new Preferences(m_options.preferencesPath);
    gCurrentWorld = new World;
    gCurrentWorld->setLoadedPackageListener(this);
    // Follows every tick from the start, so a live view opened later shows the last minute.
    m_liveWorld = std::make_unique<LiveWorld>(*gCurrentWorld);
    gCurrentWorld->setTickListener([this] { m_liveWorld->observe(); });

    gPrefs->loadPreferences();
    gCurrentWorld->setVolume(gPrefs->getMasterVolume());
    // The known worlds, the last played world and the volume reach the disk as they change, not
    // only at a quit that a kill or a power cut may never come to.
    gPrefs->writeChangesAsTheyCome();

    m_menus = std::make_unique<AppMenus>();
    // A world dropped on any window opens as one handed over from outside.
    m_drops = std::make_unique<WorldDrops>([this](const QStringList& paths) { openRequestedFromOutside(paths); });
    buildWindowsOnFirstUse();
    setApplicationCommandHandler(this);

    m_trayAvailable = m_options.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    if (m_trayAvailable) {
        m_menus->createTrayIcon();
        connect(m_menus.get(), &AppMenus::trayIconClicked, this, [] {
            if (gGetInfoWindow.isShown() && gGetInfoWindow->widget()->isActiveWindow())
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
    // Before anything plays: the default device opened above hands over to the chosen one.
    applyOutputDevice();
    traceLaunchStep("output");
    if (m_options.realtimeOutput && AudioEngine::takeNoOutputNotice())
        tellNoOutput();
}

void AppShell::buildWindowsOnFirstUse()
{
    // Each is made with what it needs of the shell, as the menus and the shell would have
    // met it at start-up; it shows the world as it is when it is first shown.
    gWorldEditorWindow.setBuilder([this] {
        auto* editor = new WorldEditorWindow(*m_alerts, m_liveWorld.get());
        if (LiveViewWindow* liveView = gLiveViewWindow.ifBuilt())
            editor->attachLiveView(liveView->view());
        connect(editor, &WorldEditorWindow::worldEdited, this, &AppShell::worldChanged);
        gSoundPreviewControl = editor;
        gSoundPreviewControl->setPreviewListener(this);
        m_menus->attachEditor(editor);
        connect(editor->undoHistory(), &WorldUndoStack::historyChanged, m_menus.get(), &AppMenus::updateEnabling);
        watchWindow(editor);
        return editor;
    });
    gGetInfoWindow.setBuilder([this] {
        auto* info = new GetInfoWindow;
        m_menus->attachInfoWindow(info);
        watchWindow(info);
        return info;
    });
    gAboutWindow.setBuilder([this] {
        auto* about = new AboutWindow;
        m_menus->attachWindow(about);
        watchWindow(about);
        return about;
    });
    gLiveViewWindow.setBuilder([this] {
        auto* liveView = new LiveViewWindow(*m_liveWorld);
        // A lane clicked selects in the editor's lists, once there is an editor.
        if (WorldEditorWindow* editor = gWorldEditorWindow.ifBuilt())
            editor->attachLiveView(liveView->view());
        m_menus->attachWindow(liveView);
        watchWindow(liveView);
        return liveView;
    });
    gHelpWindow.setBuilder([this] {
        auto* help = new HelpWindow;
        m_menus->attachWindow(help);
        watchWindow(help);
        return help;
    });
}

void AppShell::watchWindow(MyCarbonWindow* window)
{
    connect(window, &MyCarbonWindow::closedByUser, this, &AppShell::windowClosedByUser);
    m_drops->watch(window->widget());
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

void AppShell::applyFadeTimes()
{
    const Preferences::FadeTimes& times = gPrefs->getFadeTimes();
    m_fader->setFadeInSeconds(times.worldFadeIn);
    m_fader->setFadeOutSeconds(times.worldFadeOut);
    m_sleepTimer->setFadeSeconds(times.sleepFade);
}

void AppShell::applyOutputDevice()
{
    AudioEngine::setOutputDevice(gPrefs->getOutputDevice());
}

void AppShell::setUpSleepTimer()
{
    m_fader = std::make_unique<WorldFader>();
    m_sleepTimer = std::make_unique<SleepTimer>();
    applyFadeTimes();
    m_sleepTimerMenu = std::make_unique<SleepTimerMenu>(m_sleepTimer.get());
    m_menus->setSleepTimerMenu(m_sleepTimerMenu->menu());
    connect(m_sleepTimerMenu.get(), &SleepTimerMenu::statusTextChanged, m_menus.get(), &AppMenus::setTrayStatus);
    fadeWithSleepTimer([this] { return m_playback.data(); });
}

void AppShell::attachPlaybackControl(PlaybackControl* playback)
{
    m_playback = playback;
    if (!playback || !m_menus)
        return;
    // The World menu's and the tray's Pause/Play item is the control's; its text follows
    // whatever starts or stops the world, as the menus come up to date after each command and
    // open, and before a menu shows.
    playback->setPlayPauseAction(m_menus->action(command::kPlayPause));
    connect(m_menus.get(), &AppMenus::aboutToUpdate, playback, &PlaybackControl::updateAction, Qt::UniqueConnection);
}

void AppShell::startPlayback(bool intoEditor)
{
    // The editor reloads itself from the world, and its show starts the playback.
    m_fader->startWithFadeIn([intoEditor] {
        if (intoEditor || gWorldEditorWindow.isShown())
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
    // The dialog deletes itself on close, so this keeps m_exportDialog from dangling: the next
    // call makes a new dialog, and the delete in shutDown meets either a live dialog or null.
    connect(m_exportDialog, &QObject::destroyed, this, [this] { m_exportDialog = nullptr; });
    m_exportDialog->open();
}

void AppShell::showPreferencesWindow()
{
    if (!m_preferencesWindow) {
        PreferencesWindow::Setup setup;
        setup.autostartEntry = m_options.autostartEntry.isEmpty() ? autostart::entryPath() : m_options.autostartEntry;
        setup.program = QCoreApplication::applicationFilePath();
        setup.listDevices = m_options.listOutputDevices ? m_options.listOutputDevices : &AudioEngine::outputDevices;
        m_preferencesWindow = std::make_unique<PreferencesWindow>(*gPrefs, *m_alerts, std::move(setup));
        connect(m_preferencesWindow.get(), &PreferencesWindow::fadeTimesChanged, this, &AppShell::applyFadeTimes);
        connect(m_preferencesWindow.get(), &PreferencesWindow::outputDeviceChanged, this, &AppShell::applyOutputDevice);
    }
    m_preferencesWindow->show();
    m_preferencesWindow->raise();
    m_preferencesWindow->activateWindow();
}

void AppShell::shutDown()
{
    if (!m_started)
        return;
    m_started = false;
    // Quitting ends the timer and any export or share under way (which leave no file).
    delete m_exportDialog;
    delete m_shareProgress;
    m_share.reset();
    m_unpacking.reset();
    m_drops.reset();
    m_preferencesWindow.reset();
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
    if (gSoundPreviewControl)
        gSoundPreviewControl->setPreviewListener(nullptr);
    gSoundPreviewControl = nullptr;
    delete gLiveViewWindow.ifBuilt();
    delete gHelpWindow.ifBuilt();
    delete gAboutWindow.ifBuilt();
    delete gGetInfoWindow.ifBuilt();
    delete gWorldEditorWindow.ifBuilt();
    gCurrentWorld->setTickListener({});
    m_liveWorld.reset();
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

std::array<MyCarbonWindow*, 5> AppShell::builtWindows()
{
    return {gWorldEditorWindow.ifBuilt(), gGetInfoWindow.ifBuilt(), gAboutWindow.ifBuilt(), gHelpWindow.ifBuilt(),
            gLiveViewWindow.ifBuilt()};
}

bool AppShell::aWindowShows()
{
    for (MyCarbonWindow* window : builtWindows()) {
        if (window && window->isVisible())
            return true;
    }
    return false;
}

void AppShell::windowClosedByUser()
{
    if (m_trayAvailable)
        return;
    // Without a tray, closing the last window is quitting, unsaved changes asked about.
    if (!aWindowShows())
        handleCommand(command::kQuit);
}

void AppShell::showAWindowWithoutTray()
{
    if (m_trayAvailable || !gCurrentWorld->isPlaying() || aWindowShows())
        return;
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

void AppShell::quitFromOutside()
{
    QTimer::singleShot(0, this, [this] { handleCommand(command::kQuit); });
}

void AppShell::raise()
{
    if (gGetInfoWindow)
        gGetInfoWindow->show();
}

void AppShell::bringForward()
{
    for (MyCarbonWindow* window : builtWindows()) {
        if (window && window->isVisible()) {
            window->show();
            return;
        }
    }
    if (gCurrentWorld->getPackageAlias().isNull())
        gWorldEditorWindow->startEditing();
    else
        gGetInfoWindow->show();
}
