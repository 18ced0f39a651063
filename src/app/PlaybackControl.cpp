#include "app/PlaybackControl.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "ui/Globals.h"
#include "world/Crossfade.h"
#include "world/World.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <cmath>

namespace {
// The world takes a new volume at its next tick; stepping twice as often keeps every tick's
// value fresh.
constexpr int kFadeStepMs = 33;
}  // namespace

PlaybackControl::PlaybackControl(AppShell& shell)
    : m_action(new QAction(this))
{
    connect(&shell, &AppShell::worldOpened, this, &PlaybackControl::leavePause);
    shell.menus()->setPlaybackAction(m_action);
    connect(shell.menus()->trayMenu(), &QMenu::aboutToShow, this, &PlaybackControl::updateAction);
    m_fadeTimer.setInterval(kFadeStepMs);
    connect(&m_fadeTimer, &QTimer::timeout, this, &PlaybackControl::fadeStep);
    connect(m_action, &QAction::triggered, this, &PlaybackControl::playPause);
    // A quit in the middle of the fade: the world stops at once and keeps the user's volume,
    // which is what the preferences will store.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_fading)
            finishFade();
    });
    updateAction();
}

PlaybackControl::~PlaybackControl() = default;

PlaybackControl::State PlaybackControl::state() const
{
    // The hold is tested first because the world still plays during the fade, and that already
    // counts as Paused.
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
    return gCurrentWorld && (gCurrentWorld->getNumLoopSounds() > 0 || gCurrentWorld->getNumEnvironmentSounds() > 0);
}

void PlaybackControl::pause()
{
    if (!gCurrentWorld || isPaused())
        return;
    gCurrentWorld->setPlaybackHeld(true);
    if (gCurrentWorld->isPlaying()) {
        m_fading = true;
        m_fadeMaster = gCurrentWorld->getVolume();
        m_lastFadeVolume = m_fadeMaster;
        m_fadeClock.start();
        m_fadeTimer.start();
    }
    updateAction();
    emit stateChanged();
}

void PlaybackControl::play()
{
    if (!gCurrentWorld)
        return;
    const State before = state();
    endPause();
    gCurrentWorld->start();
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
    // Read before endPause() clears the hold, so that the signal goes out just when a pause really
    // ended.
    const bool wasPaused = isPaused();
    endPause();
    updateAction();
    if (wasPaused)
        emit stateChanged();
}

void PlaybackControl::endPause()
{
    if (m_fading) {
        m_fadeTimer.stop();
        m_fading = false;
        gCurrentWorld->setVolume(m_fadeMaster);
    }
    gCurrentWorld->setPlaybackHeld(false);
}

double PlaybackControl::masterVolume() const
{
    if (m_fading)
        return m_fadeMaster;
    return gCurrentWorld ? gCurrentWorld->getVolume() : 1.0;
}

void PlaybackControl::setMasterVolume(double volume)
{
    if (!gCurrentWorld || std::isnan(volume))
        return;
    volume = qBound(0.0, volume, 1.0);
    if (m_fading) {
        m_fadeMaster = volume;  // the fade goes on from the new level
        fadeStep();
    } else
        gCurrentWorld->setVolume(volume);
}

void PlaybackControl::fadeStep()
{
    // Someone else set the volume meanwhile (the volume menu): that is the user's new level.
    if (std::fabs(gCurrentWorld->getVolume() - m_lastFadeVolume) > 0.001)
        m_fadeMaster = gCurrentWorld->getVolume();
    const double t = double(m_fadeClock.elapsed()) / (FADE_SECONDS * 1000.0);
    if (t >= 1.0 || !gCurrentWorld->isPlaying()) {
        finishFade();
        return;
    }
    m_lastFadeVolume = m_fadeMaster * equalPowerCrossfade(t, false);
    gCurrentWorld->setVolume(m_lastFadeVolume);
    // setVolume ignores changes below its resolution; what it keeps is what counts.
    m_lastFadeVolume = gCurrentWorld->getVolume();
}

void PlaybackControl::finishFade()
{
    m_fadeTimer.stop();
    m_fading = false;
    gCurrentWorld->stop();
    gCurrentWorld->setVolume(m_fadeMaster);
    updateAction();
}

void PlaybackControl::updateAction()
{
    m_action->setText(state() == State::Playing ? tr("Pause") : tr("Play"));
    m_action->setEnabled(canPlay());
}
