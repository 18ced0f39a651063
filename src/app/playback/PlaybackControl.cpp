#include "app/playback/PlaybackControl.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "ui/Globals.h"
#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "prefs/Preferences.h"
#include "world/World.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {
// After the pause's fade, the stops' own short ramps finish in silence before the gain goes
// back to full for whatever plays next (a preview, a new world).
constexpr int kRestoreDelayMs = 100;
}  // namespace

PlaybackControl::PlaybackControl(AppShell& shell)
    : m_action(new QAction(this))
{
    connect(&shell, &AppShell::worldOpened, this, &PlaybackControl::leavePause);
    shell.menus()->setPlaybackAction(m_action);
    connect(shell.menus()->trayMenu(), &QMenu::aboutToShow, this, &PlaybackControl::updateAction);
    m_fadeTimer.setSingleShot(true);
    m_fadeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_fadeTimer, &QTimer::timeout, this, &PlaybackControl::recheck);
    m_restore.setSingleShot(true);
    m_restore.setInterval(kRestoreDelayMs);
    connect(&m_restore, &QTimer::timeout, this, [this] {
        if (!m_fading && !gCurrentWorld->isPlaying())
            AudioEngine::setWorldFadeGain(1.0f, 0.0);
    });
    connect(m_action, &QAction::triggered, this, &PlaybackControl::playPause);
    // A quit in the middle of the fade: the world stops at once.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_fading)
            finishFade();
    });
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
    return gCurrentWorld && (gCurrentWorld->getNumLoopSounds() > 0 || gCurrentWorld->getNumEnvironmentSounds() > 0);
}

void PlaybackControl::pause()
{
    if (!gCurrentWorld || isPaused())
        return;
    gCurrentWorld->setPlaybackHeld(true);
    if (gCurrentWorld->isPlaying()) {
        m_restore.stop();
        m_fading = true;
        m_fadeEnd = currentEventTime() + FADE_SECONDS;
        AudioEngine::setWorldFadeGain(0.0f, FADE_SECONDS);
        recheck();
    }
    updateAction();
    emit stateChanged();
}

void PlaybackControl::play()
{
    if (!gCurrentWorld)
        return;
    const State before = state();
    const bool wasPlaying = gCurrentWorld->isPlaying();
    endPause();
    m_restore.stop();
    // From silence; or, the pause's fade called off, back up from where the gain is.
    if (!wasPlaying)
        AudioEngine::setWorldFadeGain(0.0f, 0.0);
    gCurrentWorld->start();
    if (before != State::Playing)
        AudioEngine::setWorldFadeGain(1.0f, gPrefs->getFadeTimes().worldFadeIn);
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
    }
    gCurrentWorld->setPlaybackHeld(false);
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
}

void PlaybackControl::recheck()
{
    if (!m_fading)
        return;
    const double left = m_fadeEnd - currentEventTime();
    if (left > 0.0005 && gCurrentWorld->isPlaying()) {
        m_fadeTimer.start(std::max(1, int(std::ceil(left * 1000.0))));
        return;
    }
    finishFade();
}

void PlaybackControl::finishFade()
{
    m_fadeTimer.stop();
    m_fading = false;
    gCurrentWorld->stop();
    m_restore.start();
    updateAction();
}

void PlaybackControl::updateAction()
{
    m_action->setText(state() == State::Playing ? tr("Pause") : tr("Play"));
    m_action->setEnabled(canPlay());
}
