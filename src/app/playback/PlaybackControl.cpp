#include "app/playback/PlaybackControl.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/playback/WorldFader.h"
#include "prefs/Preferences.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QAction>
#include <QPointer>

#include <cmath>

PlaybackControl::PlaybackControl(AppShell& shell)
    : m_shell(shell), m_action(shell.menus()->action(command::kPlayPause))
{
    shell.attachPlaybackControl(this);
    connect(&shell, &AppShell::worldOpened, this, &PlaybackControl::leavePause);
    // The item is triggered as a command, which the shell hands to playPause. Its text follows
    // whatever starts or stops the world: the shell brings the menus up to date after each
    // command and open, and before a menu shows.
    connect(shell.menus(), &AppMenus::aboutToUpdate, this, &PlaybackControl::updateAction);
    connect(&shell, &AppShell::worldChanged, this, &PlaybackControl::updateAction);
    updateAction();
}

PlaybackControl::~PlaybackControl() = default;

PlaybackControl::State PlaybackControl::state() const
{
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
    if (!gCurrentWorld || std::isnan(volume))
        return;
    gCurrentWorld->setVolume(qBound(0.0, volume, 1.0));
    if (gPrefs)
        gPrefs->setMasterVolume(gCurrentWorld->getVolume());
}

void PlaybackControl::updateAction()
{
    if (!m_action)
        return;
    m_action->setText(state() == State::Playing ? tr("&Pause") : tr("&Play"));
    m_action->setEnabled(canPlay());
}
