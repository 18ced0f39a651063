#pragma once

// What the World's tests share: sound files made on the spot, a playback in virtual time
// (offline audio engine + manual clock), a beep counter and a capture of standard error.

#include "platform/EventClock.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"

#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>
#include <functional>

class World;

namespace worldtest {

// A mono 16-bit WAV file of a sine tone, `frames` frames long.
bool writeToneWav(const QString& path, int sampleRate, qint64 frames, double frequency = 440.0,
                  double amplitude = 0.5);

// A mono 16-bit WAV file of white noise (uniform, peak `amplitude`) from a fixed seed:
// two plays of it that overlap at any offset add in power, they never cancel.
bool writeNoiseWav(const QString& path, int sampleRate, qint64 frames, quint32 seed, double amplitude = 0.5);

// A mono 16-bit WAV file whose every sample is `value`: any gap, overlap or fade of its plays
// shows in the level of every frame.
bool writeConstantWav(const QString& path, int sampleRate, qint64 frames, qint16 value);

// A package at packagePath: world "Rain" with group "Birds" (20 to 40 s), the loop sound
// loopSound (volume 1.0) and the lone environment sound environmentSound (volumes 1.0, 20 to
// 40 s), copied into it. data.plist is written as text, independent of our writer.
bool writeSimplePackage(const QString& packagePath, const QString& loopSound, const QString& environmentSound);

// An alias of the item at path (an empty alias when there is none).
inline FileAlias aliasOf(const QString& path)
{
    return FileAlias::ofPath(path);
}

// Virtual time: the offline engine renders exactly the frames of each step, the manual clock
// moves by exactly that time, then the World's tick runs. Times are exact multiples of
// 1 / sampleRate from `startTime`.
class VirtualPlayback final {
public:
    // With `peakLimiter` false the engine's output skips its limiter (and its latency).
    explicit VirtualPlayback(int sampleRate = 12000, double startTime = 1000.0, bool peakLimiter = true);
    ~VirtualPlayback();
    VirtualPlayback(const VirtualPlayback&) = delete;
    VirtualPlayback& operator=(const VirtualPlayback&) = delete;

    int sampleRate() const { return m_rate; }
    double now() const { return m_clock.now(); }

    // Renders `seconds` of audio (rounded to whole frames), moves the clock, no tick.
    void render(double seconds);
    // render(seconds), then one tick of the world.
    void advance(World& world, double seconds);
    // n ticks of 1/15 s each; the tick times stay exact on average.
    void ticks(World& world, int n);

    // When set, every rendered frame is kept (interleaved stereo).
    void setKeepOutput(bool keep) { m_keep = keep; }
    const QVector<float>& output() const { return m_output; }
    void clearOutput() { m_output.clear(); }

private:
    void renderFrames(qint64 frames);

    int m_rate;
    double m_start;
    ManualClock m_clock;
    qint64 m_framesRendered = 0;
    qint64 m_tickRemainder = 0;
    bool m_keep = false;
    QVector<float> m_output;
    QVector<float> m_block;
};

// Real-time playback in virtual time: the engine's output is a stand-in for a sound device
// (AudioEngine::useManualDevice) that pulls blocks at a rate of its own, which drifts from the
// event clock, while the World's tick runs every 1/15 s of the event clock, each as a timer would
// fire it. Whatever happens between them happens in order of the event clock, so an hour of
// playback runs in seconds and the same settings give the same samples.
class DevicePlayback final {
public:
    struct Settings {
        int sampleRate = 48000;
        // The device's block sizes, taken in turn.
        QVector<qint64> blocks{1024};
        // How much faster than the event clock the device consumes frames (0.005: half a per cent).
        double drift = 0.0;
        // Every this many ticks run one comes late by lateTickSeconds (0: none); the ticks it
        // overtakes are skipped, as the event loop's timer skips them.
        int lateTickEvery = 0;
        double lateTickSeconds = 0.25;
        // Every this many blocks one block comes late by lateBlockSeconds (0: none): the device
        // stalls and goes on from there.
        int lateBlockEvery = 0;
        double lateBlockSeconds = 0.2;
        bool peakLimiter = false;
        double startTime = 1000.0;
        // Every firing of the timer runs a tick, none is slept through.
        bool fixedTick = false;
    };

    explicit DevicePlayback(const Settings& settings);
    ~DevicePlayback();
    DevicePlayback(const DevicePlayback&) = delete;
    DevicePlayback& operator=(const DevicePlayback&) = delete;

    double now() const { return m_clock.now(); }
    qint64 framesPulled() const { return m_framesPulled; }
    qint64 ticksRun() const { return m_firings; }
    // The output frame the device asked for at event time `time`, as far as it has run.
    qint64 framesPulledBy(double time) const;

    using BlockHandler = std::function<void(qint64 firstFrame, const float* frames, qint64 count)>;
    // Runs the event clock on by `seconds`: every block the device pulls and every tick of
    // `world` in their order. `onBlock` sees each block as it is pulled (first frame, frames),
    // `onTick` runs after each tick.
    void run(World& world, double seconds, const BlockHandler& onBlock = {},
             const std::function<void()>& onTick = {});

private:
    double nextPullTime() const;

    Settings m_settings;
    ManualClock m_clock;
    qint64 m_framesPulled = 0;
    qint64 m_blocksPulled = 0;
    double m_deviceTime = 0.0;     // event time of the device's next pull, before stalls
    double m_stalls = 0.0;         // seconds the device has lost to late blocks
    qint64 m_ticks = 0;            // ticks of the timer's schedule reached so far
    qint64 m_firings = 0;          // ticks run
    QVector<float> m_block;
    QVector<QPair<double, qint64>> m_pulls;  // (event time, first frame) of recent pulls
};

// Counts system beeps while it lives.
class BeepCounter final {
public:
    BeepCounter();
    ~BeepCounter();
    int count() const { return m_count; }

private:
    int m_count = 0;
};

// Sends standard error to a file while it lives; text() reads what was written so far.
class StderrCapture final {
public:
    StderrCapture();
    ~StderrCapture();
    QString text() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_savedFd = -1;
};

}  // namespace worldtest
