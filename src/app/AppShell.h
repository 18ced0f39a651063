#pragma once

#include "app/WorldRecovery.h"
#include "app/playback/PlayerShell.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "platform/Status.h"
#include "ui/CommandDispatch.h"
#include "world/LoadedPackageListener.h"
#include "world/SoundPreviewListener.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AlertPresenter;
struct SaveResult;
class AppMenus;
class ExportAudioDialog;
class PreferencesWindow;
class MyCarbonWindow;
class PlaybackControl;
class ShellDialogs;
class SleepTimer;
class SleepTimerMenu;
class QProgressDialog;
class ArchiveUnpacking;
class LiveWorld;
class WorldDrops;
class WorldFader;
class WorldShare;

// The action carried out after the user has answered the ask-save-changes dialog.
enum AskSaveChangesActions : qint32 {
    ASK_SAVE_CHANGES_QUIT = 0,
    ASK_SAVE_CHANGES_OPEN_DOCUMENT = 1,
    ASK_SAVE_CHANGES_OPEN_PROMPT = 2,
    ASK_SAVE_CHANGES_NEW_WORLD = 3,
    ASK_SAVE_CHANGES_NONE = 4,
};

struct AppShellOptions {
    QString preferencesPath;             // empty: the user's preferences file
    ShellDialogs* dialogs = nullptr;     // not owned; null: the dialogs on screen
    AlertPresenter* alerts = nullptr;    // not owned; null: the alerts on screen
    std::optional<bool> trayAvailable;   // unset: ask the desktop
    bool realtimeOutput = true;          // false: whatever output the caller chose
    bool fadesWithChosenOutput = false;  // the fades before an open and a quit, also then
    QString recoveryFolder;              // where unsaved changes are kept; empty: nowhere
    int recoveryDelayMs = WorldRecovery::DEFAULT_DELAY_MS;
    // Where Share World as File writes: `done` gets the chosen file, or a null string on
    // Cancel. Empty: the file dialog.
    std::function<void(const QString& proposed, std::function<void(const QString& chosen)> done)> chooseShareFile;
    // Where opened world archives unpack; empty: worldsFolderForArchives().
    QString worldsFolder;
    QString autostartEntry;              // the login entry; empty: the user's autostart folder
    std::function<QStringList()> listOutputDevices;  // null: the sound system's devices
};

// The application shell: it makes the global objects and destroys them, opens worlds at launch,
// from the desktop, the open dialog and the known-worlds menu, saves them, guards unsaved
// changes with the ask-save-changes dialog and its pending action, and carries out the
// application's commands from the menu bar, the info window's context menu and the tray menu.
// It keeps the known-worlds list: the world tells it of every package it loads. Every alert, its
// own and the windows', goes through one AlertPresenter.
// One exists while the application runs. Main thread only.
class AppShell final : public PlayerShell,
                       public CommandHandler,
                       private LoadedPackageListener,
                       private SoundPreviewListener {
    Q_OBJECT

public:
    explicit AppShell(const AppShellOptions& options = AppShellOptions());
    ~AppShell() override;
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Start-up: the globals in their order, the preferences, the master volume, the menus and
    // the tray. The first world comes from doOpenAppEvent or doOpenDocsEvent afterwards.
    void startUp();
    // Shut-down: the last played world and the master volume into the preferences, saved; the
    // globals destroyed in reverse order. Also run by the destructor when not yet done.
    void shutDown();

    // The first world of a launch: the changes an earlier run kept and never saved are offered
    // first; then the paths, or without paths the last played world.
    void launch(const QStringList& paths);
    // A launch without paths: the last played world plays, its info window in front; without
    // one, the open dialog.
    void doOpenAppEvent();
    // A launch with paths, or paths handed over by a second launch: the first world package
    // among them opens. The status of the last item examined.
    Status doOpenDocsEvent(const QStringList& paths) override;
    // A second launch without paths: the running application comes forward.
    void bringForward();
    // What a second launch hands over: its paths are opened, or without paths the application
    // comes forward. While one of the shell's dialogs is up, the request waits for no one: it
    // is refused with a beep and the dialog comes forward, so that its answer does not apply
    // to a world the user did not see it for.
    void openRequestedFromOutside(const QStringList& paths) override;
    // The Quit command, after the caller's reply has gone out.
    void quitFromOutside() override;
    // The info window comes forward.
    bool canRaise() const override { return true; }
    void raise() override;

    // The application's commands, then the standard handling (quit, the edit commands on the
    // focused text field).
    bool handleCommand(CommandID id) override;

    // The open, Save As and ask-save-changes flows.
    void doWorldOpenPrompt();
    void doWorldSaveAsPrompt();
    void doAskSaveChanges(AskSaveChangesActions action, const FileAlias& document);
    void doPostAskSaveChangesAction();

    AskSaveChangesActions pendingAction() const { return m_askSaveChangesAction; }
    bool trayAvailable() const { return m_trayAvailable; }
    AppMenus* menus() const { return m_menus.get(); }
    SleepTimer* sleepTimer() const override { return m_sleepTimer.get(); }
    SleepTimerMenu* sleepTimerMenu() const { return m_sleepTimerMenu.get(); }
    ExportAudioDialog* exportAudioDialog() const { return m_exportDialog; }
    PreferencesWindow* preferencesWindow() const { return m_preferencesWindow.get(); }  // once shown
    WorldRecovery* recovery() const { return m_recovery.get(); }
    WorldFader* fader() const override { return m_fader.get(); }
    // The share under way, or the last one; null before the first.
    WorldShare* worldShare() const { return m_share.get(); }
    // True while a world archive that was opened unpacks.
    bool isUnpacking() const;

    // The session ends (a logout): unsaved changes are asked about as at a quit, and the
    // session waits for the answers when the user may give them. False: the user cancelled,
    // and so does the logout. Without interaction nothing is asked and nothing held up.
    bool commitDataForSessionEnd(bool interactionAllowed);

    // SIGTERM or SIGINT (a logout, the service manager, Ctrl+C): the run ends as a quit does,
    // the world faded out first, but without asking about unsaved changes, which the recovery
    // copy keeps for the next start. Asked again while the quit fades, the run ends at once.
    void quitOnSignal();

    // The application's pause: the sleep timer ends in it, and Play afterwards glides the
    // sound back in. Without one the timer's end stops the world.
    void attachPlaybackControl(PlaybackControl* playback) override;

signals:
    // The event loop is to end: a quit without (or after dealing with) unsaved changes.
    void endEventLoop();
    // What waited for the ask-save-changes dialog (and a save) was called off.
    void pendingActionDropped();

private:
    // A package the world loaded becomes a known world, or its entry takes the world's name.
    void packageLoaded(const FileAlias& package, const QString& worldName) override;
    // The world is ducked while the editor previews a sound, so that the sound is heard on its own.
    void previewBegan() override;
    void previewEnded() override;
    // The application's own commands; false for any other.
    bool applicationCommand(CommandID id);
    bool standardCommand(CommandID id);
    void openKnownWorld(qint32 index);
    void doSaveCommand();
    // Fades the playing world out, then ends the event loop; without sound to fade, at once.
    void fadeOutThenQuit();
    // One way into the opening path (WorldOpening.cpp): how a world comes into gCurrentWorld,
    // and what about it the path is to do.
    struct Opening {
        // Reads and checks the world to come before anything of the current one changes (before
        // its fade): a world refused here leaves the one playing as it was. Empty: no check.
        std::function<Status()> check;
        // Puts the world into gCurrentWorld; kOK when it is in.
        std::function<Status()> load;
        // Tells of a failed check or load; empty: nothing is said.
        std::function<void(Status)> failed;
        // Runs once the world is in, before it is shown or plays.
        std::function<void()> opened;
        // When set: a package not yet among the known worlds (asked before the load) is
        // introduced by its info window.
        FileRef introduce;
        // A new, empty world: the info window hides, and no world counts as opened.
        bool empty = false;
        // The editor opens on the world, also where it was hidden.
        bool intoEditor = false;
        // The info window shows the world, as at a plain launch: a launch must show something.
        bool showsInfo = false;
    };
    // The one path every open takes (a launch, the desktop, the open dialog, a pending open,
    // the known-worlds menu, a new world, recovered changes): the world that plays fades out,
    // then openNow. The status of the load when it came at once, else kOK: what the open says
    // is told when it happens.
    Status openWorld(const Opening& opening);
    Status openNow(const Opening& opening);
    // The open sequence of a world package: from the desktop, the open dialog, a pending open.
    Status openSequence(const FileRef& file);
    // After a world has opened: one alert naming the sounds its load refused, if any.
    void alertRefusedSounds();
    // After a world package has opened: what saves cut short left beside it is swept, and the
    // newest whole copy they left is offered.
    void offerInterruptedSave();
    // What saves cut short left beside the world's package is swept; the whole copies newer
    // than it are returned (sweepSaveLeftovers).
    QList<FileRef> sweepBesidePackage(FileRef* package, FileRef* parent) const;
    // After a save: the leftovers beside the package are swept, and one alert names the files
    // the save left out, if any.
    void saveSucceeded(const SaveResult& saved);
    // Whether the world fades out before another opens and before a quit.
    bool fadesBeforeLeaving() const;
    void dropPendingAction();
    void newWorld();
    // Gives each window its builder: it is made when first used.
    void buildWindowsOnFirstUse();
    // A window made: its close by the user and worlds dropped on it reach the shell.
    void watchWindow(MyCarbonWindow* window);
    // The application's windows that were made so far, null for one that was not.
    static std::array<MyCarbonWindow*, 5> builtWindows();
    static bool aWindowShows();
    void windowClosedByUser();
    // Without a tray, a world that plays shows at least the info window.
    void showAWindowWithoutTray();
    void setUpSleepTimer();
    // Starts the current world, fading it in; through the editor, which reloads itself, when
    // it shows or `intoEditor`.
    void startPlayback(bool intoEditor);
    static constexpr double kQuitFadeSeconds = 1.0;
    void showExportAudioDialog();
    // Share World as File… (sharing/WorldSharing.cpp): asks where, then writes the archive on a
    // thread of its own, its progress shown with Cancel for a world that takes a while.
    void shareWorldAsFile();
    void startShare(const QString& output);
    // The world package a path to open stands for (worldPackageForPath): every route that opens
    // a world asks here. A world archive is unpacked into the worlds folder first, on a thread
    // of its own: *unpacking is then set, and the package it unpacks to opens once it is there
    // as if handed over from outside, or the refusal is told. *package is null for a path that
    // is no world, and while an archive unpacks. The status of an unpacking that could not start.
    Status packageToOpen(const QString& path, QString* package, bool* unpacking);
    void showPreferencesWindow();
    // The fade times and the sound device as the preferences hold them now.
    void applyFadeTimes();
    static void applyOutputDevice();
    void openAtLaunch(const QStringList& paths);
    // False: it could not be restored, and the user has been told.
    bool restoreRecoveredWorld(const WorldRecovery::Offer& offer);

    ShellDialogs* m_dialogs = nullptr;
    std::unique_ptr<ShellDialogs> m_ownDialogs;
    AlertPresenter* m_alerts = nullptr;
    std::unique_ptr<AlertPresenter> m_ownAlerts;
    std::unique_ptr<AppMenus> m_menus;
    std::unique_ptr<SleepTimer> m_sleepTimer;
    std::unique_ptr<SleepTimerMenu> m_sleepTimerMenu;
    std::unique_ptr<WorldFader> m_fader;
    std::unique_ptr<WorldRecovery> m_recovery;
    ExportAudioDialog* m_exportDialog = nullptr;  // while it shows; deletes itself
    std::unique_ptr<WorldShare> m_share;
    QPointer<QProgressDialog> m_shareProgress;
    std::unique_ptr<WorldDrops> m_drops;
    std::unique_ptr<ArchiveUnpacking> m_unpacking;
    std::unique_ptr<LiveWorld> m_liveWorld;  // the playing world as the live views show it
    std::unique_ptr<PreferencesWindow> m_preferencesWindow;  // made when first shown
    QPointer<PlaybackControl> m_playback;
    AppShellOptions m_options;
    bool m_trayAvailable = false;
    bool m_started = false;
    bool m_quitting = false;  // the quit's fade is under way

    AskSaveChangesActions m_askSaveChangesAction = ASK_SAVE_CHANGES_NONE;
    FileAlias m_nextOpenDocument;
    bool m_navOpenDialog = false;
    bool m_navPutDialog = false;
    bool m_navAskSaveChangesDialog = false;
    bool m_navRecoveryDialog = false;
    bool m_navInterruptedSaveDialog = false;
    bool m_openPromptOfLaunch = false;  // the open dialog stands in for a last played world
    bool m_launchShowsInfo = false;     // the worlds of a launch show their info window
};
