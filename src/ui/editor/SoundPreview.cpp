/*
 * Plays one sound of the world at a time through a movie of its own, which a repeating timer keeps
 * running until it is done. A preview ends through stopSound, which clears the movie, the ID and
 * the timer together. The signals report each sound, while the listener hears one beginning and
 * one end for a whole run of previews that replace each other.
 */
#include "ui/editor/SoundPreview.h"

#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/EventLoopTimer.h"
#include "world/SoundPreviewListener.h"
#include "world/World.h"

#include <QSignalBlocker>

SoundPreview::SoundPreview(World& world, QObject* parent)
    : QObject(parent)
    , m_world(world)
    , m_volumeDraws(tickCount())
{
}

SoundPreview::~SoundPreview()
{
    const QSignalBlocker blocker(this);
    killSound();
}

Status SoundPreview::playSound(bool isLoopSound, quint32 itemID)
{
    // One preview in place of another is one run for the listener.
    if (m_previewMovie)
        stopSound(false);
    std::unique_ptr<SoundMovie> movie;
    if (const Status err = m_world.makeSoundMovie(isLoopSound, itemID, &movie); err != status::kOK) {
        // The listener was not told of an end when the old preview made way, so the run that fails
        // to go on is closed here.
        stopSound(true);
        return err;
    }
    movie->setApartFromWorld(true);
    m_previewMovie = std::move(movie);
    if (!m_previewTimer)
        m_previewTimer = std::make_unique<EventLoopTimer>(0.0, MOVIES_TASK_TIMER_DELAY, [this] { moviesTaskTimer(); });
    m_previewSoundID = itemID;

    double fraction = m_world.getVolume();
    if (!isLoopSound) {
        const double minimum = m_world.getEnvironmentSoundMinVolume(itemID);
        const double maximum = m_world.getEnvironmentSoundMaxVolume(itemID);
        // With a minimum of 0.2, a maximum of 0.6 and a draw of 0.5, the fraction is 0.2 + 0.5 *
        // 0.4 = 0.4.
        fraction = minimum + m_volumeDraws.fraction() * (maximum - minimum);
    }
    m_previewMovie->setVolume(SoundMovie::volumeFor(fraction));
    m_previewMovie->start();
    moviesTask();
    if (m_listener && !m_listenerTold) {
        m_listenerTold = true;
        m_listener->previewBegan();
    }
    emit previewStarted(itemID);
    return status::kOK;
}

void SoundPreview::killSound()
{
    stopSound(true);
}

void SoundPreview::stopSound(bool ended)
{
    // Kept aside because the members are cleared before the signal goes out: a slot that asks then
    // finds nothing playing.
    const quint32 stopped = m_previewSoundID;
    const bool wasPlaying = m_previewMovie != nullptr;
    m_previewMovie.reset();
    m_previewSoundID = 0;
    m_previewTimer.reset();
    if (ended && m_listenerTold) {
        m_listenerTold = false;
        if (m_listener)
            m_listener->previewEnded();
    }
    if (wasPlaying)
        emit previewStopped(stopped);
}

qint16 SoundPreview::movieVolume() const
{
    return m_previewMovie ? m_previewMovie->volume() : 0;
}

void SoundPreview::moviesTaskTimer()
{
    if (!m_previewMovie) {
        m_previewTimer.reset();
        return;
    }
    moviesTask();
    if (m_previewMovie->isDone())
        killSound();
}
