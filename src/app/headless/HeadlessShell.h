#pragma once

#include "app/playback/PlayerShell.h"
#include "platform/FileRef.h"
#include "world/LoadedPackageListener.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AlertPresenter;
class ArchiveUnpacking;
class PlaybackControl;
class SleepTimer;
class WorldFader;

struct HeadlessShellOptions {
    QString preferencesPath;           // empty: the user's preferences file
    AlertPresenter* alerts = nullptr;  // not owned; null: standard error
    bool realtimeOutput = true;        // false: whatever output the caller chose
};

// The player without windows (vellisca --headless): for a home server, or a bedroom computer
// reached over ssh. It needs no display and no toolkit of windows: a QCoreApplication, the
// world, the preferences, the world fade and the sleep timer. It opens and plays one world at a
// time, takes the pause, the volume, the sleep timer and the quit from the command line and
// the media controls, and keeps the preferences as the application does: the known worlds,
// the last played world and the master volume. What the application would show in an alert
// it writes to standard error. Nothing is edited, so nothing is ever unsaved. Main thread only.
class HeadlessShell final : public PlayerShell, private LoadedPackageListener {
    Q_OBJECT

public:
    explicit HeadlessShell(const HeadlessShellOptions& options = HeadlessShellOptions());
    ~HeadlessShell() override;
    HeadlessShell(const HeadlessShell&) = delete;
    HeadlessShell& operator=(const HeadlessShell&) = delete;

    // The globals the player needs (gPrefs, gCurrentWorld), the preferences and master volume,
    // the fade and the sleep timer.
    void startUp();
    // The last played world and the master volume into the preferences, saved; the globals
    // destroyed. Also run by the destructor when not yet done.
    void shutDown();

    // The first world: the first world package among `paths`, or without paths the last
    // played world. False when `paths` named none that opened: the run is to end.
    bool launch(const QStringList& paths);

    WorldFader* fader() const override { return m_fader.get(); }
    SleepTimer* sleepTimer() const override { return m_sleepTimer.get(); }
    void attachPlaybackControl(PlaybackControl* playback) override;
    Status doOpenDocsEvent(const QStringList& paths) override;
    void openRequestedFromOutside(const QStringList& paths) override;
    void quitFromOutside() override;
    bool canRaise() const override { return false; }
    void raise() override {}

    // SIGTERM or SIGINT: the world fades out over a second, then the run ends; asked again
    // while it fades, at once.
    void quitOnSignal();

signals:
    // The event loop is to end.
    void endEventLoop();

private:
    void packageLoaded(const FileAlias& package, const QString& worldName) override;
    Status openPackage(const FileRef& file);
    // A world archive is unpacked into the worlds folder on a thread, then opened.
    Status unpackAndOpen(const FileRef& archive);
    void fadeOutThenQuit();
    static constexpr double kQuitFadeSeconds = 1.0;

    HeadlessShellOptions m_options;
    AlertPresenter* m_alerts = nullptr;
    std::unique_ptr<AlertPresenter> m_ownAlerts;
    std::unique_ptr<WorldFader> m_fader;
    std::unique_ptr<SleepTimer> m_sleepTimer;
    std::unique_ptr<ArchiveUnpacking> m_unpacking;
    QPointer<PlaybackControl> m_playback;
    bool m_started = false;
    bool m_quitting = false;
};

// Runs the player without windows in a QCoreApplication that exists: becomes the running
// instance, opens `paths` (or the last played world), answers the command line and the media
// controls until a quit or a signal. The process's exit status.
int runHeadless(const QStringList& paths);
