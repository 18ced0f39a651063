#pragma once

#include "audio/AudioOutput.h"

#include <QString>
#include <QStringList>

#include <memory>

// A sound device: our own PulseAudio stream when a PulseAudio server answers (and
// SDL_AUDIODRIVER is unset or names it), else SDL2's choice of driver. Both give the devices the
// same names, so a stored choice matches whichever output plays.
class DeviceOutput : public AudioOutput {
public:
    // Opens the device of that name (as deviceNames gives it), or the default device for an
    // empty name, not yet playing. The default follows the system's default device as the sound
    // server moves it; a named one stays on that device. With `exactRate` the output runs at
    // preferredRate whatever the device's (the server or SDL converts); otherwise at the
    // device's own rate. Null when no device opens; `why` says what failed.
    static std::unique_ptr<DeviceOutput> open(int preferredRate, bool exactRate, QString* why,
                                              const QString& deviceName = QString());
    // The playback devices the sound system lists now; empty without one.
    static QStringList deviceNames();
    // Frees what the sound libraries keep for the calling thread; for a thread of our own that
    // opened a device and is about to end, which they do not see end.
    static void forgetCallingThread();

    bool isDevice() const final { return true; }
    virtual QString deviceName() const = 0;  // empty: the default device
    // From the next block on the device plays silence, so that another output may render the
    // mixer; returns once no block of it is being rendered. Main thread.
    virtual void stopRendering() = 0;
    // How much the device holds ahead of what is heard: short (as a volume change should be
    // heard) or long (fewer wake-ups of this process and of the sound server). Outputs that
    // cannot change it on the running device keep what they opened with.
    virtual void setLongBuffer(bool longBuffer) { (void)longBuffer; }
};
