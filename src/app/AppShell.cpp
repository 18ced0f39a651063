#include "app/AppShell.h"

#include "app/AppMenus.h"
#include "app/ShellDialogs.h"
#include "audio/AudioEngine.h"
#include "platform/SystemBeep.h"
#include "prefs/Preferences.h"
#include "ui/AboutWindow.h"
#include "ui/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/WorldEditorWindow.h"
#include "world/SoundPreviewControl.h"
#include "world/World.h"

#include <QApplication>
#include <QMainWindow>
#include <QSystemTrayIcon>

AppShell::AppShell(const AppShellOptions& options) : m_options(options)
{
    dialogs = options.dialogs;
    if (!dialogs) {
        ownDialogs = std::make_unique<QtShellDialogs>();
        dialogs = ownDialogs.get();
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
    gAskSaveChangesAction = ASK_SAVE_CHANGES_NONE;
    gNextOpenDocument = FileAlias();

    setSystemBeepHandler(&QApplication::beep);
    // Told once, without holding anything up: the world keeps playing in silence. A device that
    // cannot be opened now is told at once, a later fallback when the playback meets it.
    auto tellNoOutput = [this] {
        dialogs->showNotice(tr("No sound output could be opened, so Vellisca plays in silence. "
                               "Check the sound settings of the desktop, then start Vellisca again."));
    };
    if (m_options.realtimeOutput) {
        AudioEngine::useRealtimeOutput();
        if (AudioEngine::takeNoOutputNotice())
            tellNoOutput();
    }
    AudioEngine::setNoOutputHandler(tellNoOutput);

    gPrefs = m_options.preferencesPath.isEmpty() ? new Preferences : new Preferences(m_options.preferencesPath);
    gCurrentWorld = new World;
    gWorldEditorWindow = new WorldEditorWindow;
    gGetInfoWindow = new GetInfoWindow;
    gAboutWindow = new AboutWindow;
    gSoundPreviewControl = gWorldEditorWindow;

    gPrefs->loadPreferences();
    gCurrentWorld->setVolume(gPrefs->getMasterVolume());

    m_menus = std::make_unique<AppMenus>();
    m_menus->attachToWindows(gWorldEditorWindow, gGetInfoWindow, gAboutWindow);
    setApplicationCommandHandler(this);
    for (MyCarbonWindow* window : std::initializer_list<MyCarbonWindow*>{gWorldEditorWindow, gGetInfoWindow, gAboutWindow})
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
    m_menus->updateEnabling();
}

void AppShell::shutDown()
{
    if (!m_started)
        return;
    m_started = false;
    gPrefs->setLastWorldAlias(gCurrentWorld->getPackageAlias());
    gPrefs->setMasterVolume(gCurrentWorld->getVolume());
    gPrefs->savePreferences();

    setApplicationCommandHandler(nullptr);
    AudioEngine::setNoOutputHandler(nullptr);
    m_menus.reset();
    gSoundPreviewControl = nullptr;
    delete gAboutWindow;
    delete gGetInfoWindow;
    delete gWorldEditorWindow;
    delete gCurrentWorld;
    delete gPrefs;
    gAboutWindow = nullptr;
    gGetInfoWindow = nullptr;
    gWorldEditorWindow = nullptr;
    gCurrentWorld = nullptr;
    gPrefs = nullptr;
    gNextOpenDocument = FileAlias();
}

void AppShell::windowClosedByUser()
{
    if (m_trayAvailable)
        return;
    // Without a tray, closing the last window is quitting, unsaved changes asked about.
    for (MyCarbonWindow* window : std::initializer_list<MyCarbonWindow*>{gWorldEditorWindow, gGetInfoWindow, gAboutWindow}) {
        if (window->isVisible())
            return;
    }
    handleCommand(command::kQuit);
}

void AppShell::showAWindowWithoutTray()
{
    if (m_trayAvailable || !gCurrentWorld->isPlaying())
        return;
    for (MyCarbonWindow* window : std::initializer_list<MyCarbonWindow*>{gWorldEditorWindow, gGetInfoWindow, gAboutWindow}) {
        if (window->isVisible())
            return;
    }
    gGetInfoWindow->show();
}

void AppShell::openRequestedFromOutside(const QStringList& paths)
{
    if (navOpenDialog || navPutDialog || navAskSaveChangesDialog) {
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
    for (MyCarbonWindow* window : std::initializer_list<MyCarbonWindow*>{gWorldEditorWindow, gGetInfoWindow, gAboutWindow}) {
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
