#pragma once

#include <QObject>

class AppShell;
class QAction;

// Pause and play for the whole application: the tray's Pause/Play item and the desktop's media
// controls. Pausing fades the world out over FADE_SECONDS and stops it, and holds it stopped
// until Play or the opening of a world; the editor's show and hide and a save do not restart it
// meanwhile. Play fades the world in over the fade-in time. Both fades are the shell's world
// fade (WorldFader), so the master volume never moves. Works on gCurrentWorld; main thread
// only. Made after the shell has started up; after its shut-down it does nothing.
class PlaybackControl final : public QObject {
    Q_OBJECT

public:
    static constexpr double FADE_SECONDS = 1.0;

    enum class State { Stopped, Playing, Paused };

    // Puts the Pause/Play item into the shell's tray menu and leaves the pause whenever the
    // shell opens a world.
    explicit PlaybackControl(AppShell& shell);
    ~PlaybackControl() override;
    PlaybackControl(const PlaybackControl&) = delete;
    PlaybackControl& operator=(const PlaybackControl&) = delete;

    State state() const;
    bool isPaused() const;
    // Whether there is anything to play: the world has a sound.
    bool canPlay() const;

    void pause();
    void play();
    void playPause();
    // A world was opened: the pause ends, and the opener starts the playback.
    void leavePause();

    // The master volume, 0.0 to 1.0, as the user set it.
    double masterVolume() const;
    void setMasterVolume(double volume);

    // "Pause" or "Play", for the tray menu.
    QAction* trayAction() const { return m_action; }

signals:
    // The state changed.
    void stateChanged();

private:
    void updateAction();

    AppShell& m_shell;
    QAction* m_action = nullptr;
};
