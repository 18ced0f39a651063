#include "ui/editor/SoundPreview.h"

#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/EventLoopTimer.h"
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
    if (m_previewMovie)
        killSound();
    std::unique_ptr<SoundMovie> movie;
    if (const Status err = m_world.makeSoundMovie(isLoopSound, itemID, &movie); err != status::kOK)
        return err;
    m_previewMovie = std::move(movie);
    if (!m_previewTimer)
        m_previewTimer = std::make_unique<EventLoopTimer>(0.0, MOVIES_TASK_TIMER_DELAY, [this] { moviesTaskTimer(); });
    m_previewSoundID = itemID;

    double fraction = m_world.getVolume();
    if (!isLoopSound) {
        const double minimum = m_world.getEnvironmentSoundMinVolume(itemID);
        const double maximum = m_world.getEnvironmentSoundMaxVolume(itemID);
        fraction = minimum + m_volumeDraws.fraction() * (maximum - minimum);
    }
    m_previewMovie->setVolume(SoundMovie::volumeFor(fraction));
    m_previewMovie->start();
    moviesTask();
    emit previewStarted(itemID);
    return status::kOK;
}

void SoundPreview::killSound()
{
    const quint32 stopped = m_previewSoundID;
    const bool wasPlaying = m_previewMovie != nullptr;
    m_previewMovie.reset();
    m_previewSoundID = 0;
    m_previewTimer.reset();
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
