#pragma once

#include "audio/DeviceOutput.h"
#include "audio/FirstSoundTrace.h"
#include "audio/Nonblocking.h"

#include <QStringList>

#include <memory>

// The sound device, through SDL2: float stereo at the device's rate (48 kHz asked for). The
// driver is SDL's choice, or the one SDL_AUDIODRIVER names.
class SdlOutput final : public DeviceOutput {
public:
    // Opens the device of that name (as deviceNames gives it), or the default device for an
    // empty name, paused. The default follows the system's default device as the sound server
    // moves it; a named one stays on that device. With `exactRate` the output runs at
    // preferredRate whatever the device's (SDL converts); otherwise at the device's own rate.
    // Null when no device opens; `why` says what failed.
    static std::unique_ptr<SdlOutput> open(int preferredRate, bool exactRate, QString* why,
                                           const QString& deviceName = QString());
    // The playback devices the sound server lists now, by SDL's names; empty without one.
    static QStringList deviceNames();
    // Frees what SDL keeps for the calling thread (its error text); for a thread of our own
    // that called SDL and is about to end, which SDL does not see end.
    static void forgetCallingThread();
    ~SdlOutput() override;  // closes the device: no callback runs after this
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    int sampleRate() const override { return m_rate; }
    QString description() const override { return m_description; }
    QString deviceName() const override { return m_deviceName; }
    void start(Mixer* mixer) override;
    void stopRendering() override;
    // True once the device has gone away (unplugged, or its sound server dropped the stream).
    bool isLost() const override;

private:
    SdlOutput() = default;
    VELLISCA_NONBLOCKING static void callback(void* self, unsigned char* stream, int bytes);

    unsigned int m_device = 0;
    int m_rate = 0;
    QString m_description;
    QString m_deviceName;
    // Set before the device is unpaused; cleared only under the device's lock, which SDL holds
    // around every callback.
    Mixer* m_mixer = nullptr;
    std::unique_ptr<FirstSoundTrace> m_trace;  // only when the launch is traced
};
