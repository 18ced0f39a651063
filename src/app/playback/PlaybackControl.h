#pragma once

#include <QObject>
#include <QPointer>

#include <QAction>

class PlayerShell;

// Pause and play for the whole application: the Pause/Play item of the World menu and the tray
// menu (one action, whose text and enabling it keeps), its keys, the desktop's media controls
// and the command line. Pausing fades the world out over FADE_SECONDS and stops it, and holds it stopped
// until Play or the opening of a world; the editor's show and hide and a save do not restart it
// meanwhile. Play fades the world in over the fade-in time. Both fades are the shell's world
// fade (WorldFader), so the master volume never moves. Works on gCurrentWorld; main thread
// only. Made after the shell has started up; after its shut-down it does nothing.
class PlaybackControl final : public QObject {
    Q_OBJECT

public:
    static constexpr double FADE_SECONDS = 1.0;

    enum class State { Stopped, Playing, Paused };

    // Becomes the shell's pause, keeps the Pause/Play item the shell gives it (if any), and
    // leaves the pause whenever the shell opens a world.
    explicit PlaybackControl(PlayerShell& shell);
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
    // One volume level up or down, as the Volume menu's commands step.
    void stepMasterVolume(int levels);

    // The menus' item: "Pause" while the world plays, else "Play"; enabled while there is
    // anything to play. Null after the shell's shut-down.
    QAction* playPauseAction() const { return m_action; }
    void setPlayPauseAction(QAction* action);
    // Brings the item's text and enabling up to date.
    void updateAction();

signals:
    // The state changed.
    void stateChanged();
    // The master volume was set here.
    void volumeChanged();

private:
    PlayerShell& m_shell;
    QPointer<QAction> m_action;
};
