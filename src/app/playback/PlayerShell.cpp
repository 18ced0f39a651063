/*
 * Connects the sleep timer to the world fade, so that its start, cancelling and expiry drive the
 * fader, with expiry ending in a pause or, without a control, a stop.
 */
#include "app/playback/PlayerShell.h"

#include "app/playback/PlaybackControl.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/WorldFader.h"
#include "ui/Globals.h"
#include "world/World.h"

void PlayerShell::fadeWithSleepTimer(std::function<PlaybackControl*()> playback)
{
    WorldFader* fade = fader();
    SleepTimer* timer = sleepTimer();
    connect(timer, &SleepTimer::fadeStarted, fade, &WorldFader::fadeOutOver);
    connect(timer, &SleepTimer::fadeCancelled, fade, &WorldFader::fadeBackIn);
    connect(timer, &SleepTimer::expired, this, [fade, playback = std::move(playback)] {
        PlaybackControl* control = playback();
        if (!control) {
            fade->fadeOutThen([] { gCurrentWorld->stop(); }, 0.0);
            return;
        }
        control->pause();
        // A world still playing has the pause's fade under way, so its gain is left alone.
        if (!gCurrentWorld->isPlaying())
            fade->restoreGain();
    });
}
