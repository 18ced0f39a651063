#pragma once

#include "audio/DeviceOutput.h"
#include "audio/FirstSoundTrace.h"
#include "audio/Nonblocking.h"

#include <atomic>
#include <cstddef>
#include <memory>

struct pa_defer_event;
struct pa_mainloop_api;
struct pa_stream;
class PulseConnection;

// The sound device through a PulseAudio server (or one that speaks its protocol): one playback
// stream of float stereo, written from the connection's own thread as the server asks. Its
// buffer can be changed while it plays, on the same stream and at the same write position, so a
// change never leaves a gap or plays a frame twice: short while a change should be heard soon,
// long (fewer wake-ups of this process and of the server) while the sound only plays.
// Devices are the server's sinks, named by their descriptions.
class PulseOutput final : public DeviceOutput {
public:
    // What the server is asked to hold ahead of what is heard, all of it, and the least room it
    // asks us to fill. The server gives its device half of what the two requests leave, and
    // wakes us and itself as the device takes its share: a small request leaves the device a
    // longer share, and both wake less often (measured: long with 30 ms requests, 17 and 50
    // wake-ups a second; with 62 ms, 22 and 74; with 90 ms, 16 and 64). What is left beyond the
    // device's share is how late we may answer without a gap.
    static constexpr int kShortBufferMs = 85;
    static constexpr int kShortRequestMs = 15;
    static constexpr int kLongBufferMs = 250;
    static constexpr int kLongRequestMs = 30;

    // True when SDL_AUDIODRIVER is unset or names PulseAudio: the output is ours to choose.
    static bool wanted();
    // As DeviceOutput::open. `answered` says whether a server answered at all: when none does,
    // another output may try; when one does but the device does not open, nothing else will.
    static std::unique_ptr<PulseOutput> open(int preferredRate, bool exactRate, QString* why,
                                             const QString& deviceName, bool* answered);
    // The server's sinks by description; `answered` false when no server answers.
    static QStringList deviceNames(bool* answered);

    ~PulseOutput() override;  // plays out what it holds if it still renders, then closes
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    int sampleRate() const override { return m_rate; }
    QString description() const override { return m_description; }
    QString deviceName() const override { return m_deviceName; }
    void start(Mixer* mixer) override;
    void stopRendering() override;
    bool isLost() const override;
    void setLongBuffer(bool longBuffer) override;
    bool hasLongBuffer() const { return m_long; }

private:
    PulseOutput() = default;
    static void onWrite(pa_stream* stream, size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);
    static void onBufferChanged(pa_stream* stream, void* self);
    static void onStart(pa_mainloop_api* api, pa_defer_event* event, void* self);
    void fill(size_t bytes);
    void playOut();

    std::shared_ptr<PulseConnection> m_link;
    pa_stream* m_stream = nullptr;
    int m_rate = 0;
    QString m_deviceName;
    QString m_description;
    // Under the connection's lock: set on the main thread, read by the writes.
    Mixer* m_mixer = nullptr;
    bool m_started = false;
    bool m_closing = false;
    pa_defer_event* m_startEvent = nullptr;
    bool m_long = false;  // main thread
    std::atomic<bool> m_failed{false};
    std::unique_ptr<FirstSoundTrace> m_trace;  // only when the launch is traced
};
