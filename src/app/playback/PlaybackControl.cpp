/*
 * Pauses by a hold kept in the world, not by a flag here, so the state is worked out from
 * gCurrentWorld on each call. pause and play set the hold and leave the sound to the shell's
 * fader; then the menu item is refreshed and listeners are told. Without a world the state reads
 * as stopped and the volume as 1.0.
 */
#include "app/playback/PlaybackControl.h"

#include "app/playback/PlayerShell.h"
#include "app/playback/VolumeLevels.h"
#include "app/playback/WorldFader.h"
#include "prefs/Preferences.h"
#include "ui/Globals.h"
#include "ui/SoundResponsiveness.h"
#include "world/World.h"

#include <QAction>
#include <QPointer>

#include <cmath>

PlaybackControl::PlaybackControl(PlayerShell& shell)
    : m_shell(shell)
{
    shell.attachPlaybackControl(this);
    connect(&shell, &PlayerShell::worldOpened, this, &PlaybackControl::leavePause);
    connect(&shell, &PlayerShell::worldChanged, this, &PlaybackControl::updateAction);
    updateAction();
}

PlaybackControl::~PlaybackControl() = default;

PlaybackControl::State PlaybackControl::state() const
{
    // Tested first: during the pause's fade the world still plays but already counts as paused, so
    // playPause resumes it.
    if (isPaused())
        return State::Paused;
    return gCurrentWorld && gCurrentWorld->isPlaying() ? State::Playing : State::Stopped;
}

bool PlaybackControl::isPaused() const
{
    return gCurrentWorld && gCurrentWorld->isPlaybackHeld();
}

bool PlaybackControl::canPlay() const
{
    return gCurrentWorld && gCurrentWorld->hasPlayableSound();
}

void PlaybackControl::pause()
{
    if (!gCurrentWorld || !m_shell.fader() || isPaused())
        return;
    // Set even if the world is stopped, which is then held without a fade.
    gCurrentWorld->setPlaybackHeld(true);
    if (gCurrentWorld->isPlaying()) {
        // Called off by Play or an open, which start a world of their own.
        m_shell.fader()->fadeOutOverThen(FADE_SECONDS, [self = QPointer<PlaybackControl>(this)] {
            gCurrentWorld->stop();
            if (self)
                self->updateAction();
        });
    }
    updateAction();
    emit stateChanged();
}

void PlaybackControl::play()
{
    if (!gCurrentWorld || !m_shell.fader())
        return;
    // Read before the hold is released. Afterwards a world in its pause's fade would read as
    // Playing, and the fade would go on to stop it.
    const State before = state();
    gCurrentWorld->setPlaybackHeld(false);
    // From silence; or, the pause's fade called off, back up from where the gain is.
    if (before != State::Playing)
        m_shell.fader()->startWithFadeIn([] { gCurrentWorld->start(); });
    updateAction();
    if (state() != before)
        emit stateChanged();
}

void PlaybackControl::playPause()
{
    if (state() == State::Playing)
        pause();
    else
        play();
}

void PlaybackControl::leavePause()
{
    if (!gCurrentWorld)
        return;
    // Read before the release, so that opening a world without a pause emits nothing.
    const bool wasPaused = isPaused();
    gCurrentWorld->setPlaybackHeld(false);
    updateAction();
    if (wasPaused)
        emit stateChanged();
}

double PlaybackControl::masterVolume() const
{
    return gCurrentWorld ? gCurrentWorld->getVolume() : 1.0;
}

void PlaybackControl::setMasterVolume(double volume)
{
    // NaN fails every comparison, so qBound could not be relied on to bring it into range.
    if (!gCurrentWorld || std::isnan(volume))
        return;
    soundresponsiveness::volumeChanging();
    gCurrentWorld->setVolume(qBound(0.0, volume, 1.0));
    if (gPrefs)
        gPrefs->setMasterVolume(gCurrentWorld->getVolume());
    emit volumeChanged();
}

void PlaybackControl::stepMasterVolume(int levels)
{
    // Negative levels step down; a step past either end is bounded by setMasterVolume.
    if (gCurrentWorld)
        setMasterVolume(gCurrentWorld->getVolume() + levels * VOLUME_STEP);
}

void PlaybackControl::setPlayPauseAction(QAction* action)
{
    // The item is triggered as a command, which the shell hands to playPause.
    m_action = action;
    updateAction();
}

void PlaybackControl::updateAction()
{
    if (!m_action)
        return;
    m_action->setText(state() == State::Playing ? tr("&Pause") : tr("&Play"));
    m_action->setEnabled(canPlay());
}
