#pragma once

#include "platform/Status.h"

#include <QObject>
#include <QStringList>

#include <functional>

class PlaybackControl;
class SleepTimer;
class WorldFader;

// What the playback's controls, the desktop's media controls and the command line need of the
// shell that runs: the one with windows (AppShell) or the one without (HeadlessShell). Main
// thread only.
class PlayerShell : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The world fade and the sleep timer; null before start-up and after shut-down.
    virtual WorldFader* fader() const = 0;
    virtual SleepTimer* sleepTimer() const = 0;
    // The application's pause: the sleep timer ends in it.
    virtual void attachPlaybackControl(PlaybackControl* playback) = 0;

    // Paths from outside (the media controls' OpenUri): the first world package among them
    // opens. The status of the last item examined.
    virtual Status doOpenDocsEvent(const QStringList& paths) = 0;
    // What a later launch hands over: its paths, or none.
    virtual void openRequestedFromOutside(const QStringList& paths) = 0;
    // The media controls or the command line ask to quit, as the Quit command does.
    virtual void quitFromOutside() = 0;
    // Whether there are windows to bring forward, and bringing them.
    virtual bool canRaise() const = 0;
    virtual void raise() = 0;

protected:
    // The timer's fade is the world fade (the world's own volume, the menus and the stored
    // master volume never see it); silent by then, it ends in `playback`'s pause (without one
    // the world stops), the world stays loaded and the gain is full again for the next start.
    // Once fader() and sleepTimer() are made.
    void fadeWithSleepTimer(std::function<PlaybackControl*()> playback);

signals:
    // A world was opened and is about to play.
    void worldOpened();
    // What the desktop is told of the world may have changed: a command ran (a volume level,
    // Save As, a new world) or the editor changed the world.
    void worldChanged();
};
