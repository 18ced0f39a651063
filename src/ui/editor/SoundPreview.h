#pragma once

#include "platform/RandomSource.h"
#include "platform/Status.h"
#include "world/SoundPreviewControl.h"

#include <QObject>

#include <memory>

class EventLoopTimer;
class SoundMovie;
class World;

// The editor's sound preview: one loop or environment sound of the world played on its own,
// beside the world's playback and without touching it: apart from the world, so that the
// world's duck, which the listener may ask for, lowers the world under it and not the preview. One at a time; it stops by itself at
// the sound's end. A loop sound plays at the world's volume (its own volume is not applied);
// an environment sound at a random volume between its minimum and maximum, drawn anew for
// every preview (the world's volume is not applied). Main thread only.
class SoundPreview final : public QObject, public SoundPreviewControl {
    Q_OBJECT
public:
    static constexpr double MOVIES_TASK_TIMER_DELAY = 1.0 / 15.0;

    explicit SoundPreview(World& world, QObject* parent = nullptr);
    ~SoundPreview() override;
    SoundPreview(const SoundPreview&) = delete;
    SoundPreview& operator=(const SoundPreview&) = delete;

    // Stops any preview, then plays the item. -43 when the world has no such sound; the
    // movie toolbox's status when the file cannot be played. On failure nothing plays.
    Status playSound(bool isLoopSound, quint32 itemID);
    void killSound() override;
    void setPreviewListener(SoundPreviewListener* listener) override { m_listener = listener; }

    quint32 previewSoundID() const { return m_previewSoundID; }
    bool isPlaying() const { return m_previewMovie != nullptr; }
    // The movie volume of the preview (256 full), 0 when nothing plays.
    qint16 movieVolume() const;
    // One step of the preview timer: lets the movie run and stops the preview at its end.
    void moviesTaskTimer();

signals:
    void previewStarted(quint32 itemID);
    // The preview ended: by itself, by killSound or for another sound.
    void previewStopped(quint32 itemID);

private:
    // Stops the movie; the listener hears of the end only when `ended`.
    void stopSound(bool ended);

    World& m_world;
    std::unique_ptr<SoundMovie> m_previewMovie;
    std::unique_ptr<EventLoopTimer> m_previewTimer;
    quint32 m_previewSoundID = 0;
    SoundPreviewListener* m_listener = nullptr;
    bool m_listenerTold = false;  // of a beginning, not yet of its end
    // Its own: a preview must not shift the world's schedule.
    RandomSource m_volumeDraws;
};
