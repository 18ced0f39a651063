#pragma once

#include <QObject>
#include <QTimer>

class AppShell;
class QAction;

// Pause and play for the whole application: the tray's Pause/Play item and the desktop's media
// controls. Pausing fades the world out over FADE_SECONDS and stops it, and holds it stopped
// until Play or the opening of a world; the editor's show and hide and a save do not restart it
// meanwhile. Play fades the world in over the preferences' fade-in time. Both fades go through
// the engine's world fade, so the master volume never moves. Times are on the event clock.
// Works on gCurrentWorld; main thread only. Made after the shell has started up.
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

public slots:
    // Looks at the clock: stops the world once the pause's fade has ended.
    void recheck();

private:
    void endPause();
    void finishFade();
    void updateAction();

    QAction* m_action = nullptr;
    QTimer m_fadeTimer;
    QTimer m_restore;
    bool m_fading = false;
    double m_fadeEnd = 0.0;
};
