#pragma once

#include "platform/Status.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// What the engine holds in memory, for sounds loaded afterwards.
struct AudioLimits {
    double shortSoundSeconds = 10.0;  // sounds up to this long are decoded whole, once
    double prerollSeconds = 0.1;      // longer ones keep this much of their beginning decoded
    double openDeadlineSeconds = 5.0; // opening a file gives up after this (-2049)
    // The output passes the look-ahead peak limiter (never above -0.1 dBFS), which delays
    // everything heard, offline renders included, by latencyFrames().
    bool peakLimiter = true;
    // Sounds held whole take at most this much memory, all together: beyond it a short sound
    // is streamed as a long one is, so that no world (however many sounds it names) holds more.
    qint64 heldSoundBytes = qint64(128) << 20;
    bool operator==(const AudioLimits&) const = default;
};

// The public face of the engine behind every SoundMovie: choosing the output, rendering
// offline, the notice and the figures. The running engine's state (one output for all movies,
// the mixer, the decoder threads, the table of loaded sounds) is AudioEngineState.
//
// Threads: every function here, and every function of SoundMovie and moviesTask(), is called
// from one thread, the controlling thread: the application's main thread, or in offline mode
// the thread that renders. The engine's own threads (the audio callback, the decoders) never
// call back into the caller's code.
class AudioEngine final {
public:
    enum class Output {
        None,        // nothing chosen yet
        Device,      // a sound device through SDL2
        NullDevice,  // no device could be opened: audio is consumed at real-time pace
        Offline,     // renderOffline drives the mixer
        ManualDevice,  // a device whose blocks the caller pulls (pullManualDevice), for tests
    };

    using Limits = AudioLimits;

    // Real-time output through SDL2, the driver from SDL_AUDIODRIVER when it is set: float
    // stereo at the device's rate, 48 kHz asked for. When no device opens, the null output
    // keeps time instead and a notice is pending (see takeNoOutputNotice). The first movie made
    // in a process that chose no output chooses this. kOK also for the null output.
    static Status useRealtimeOutput(const Limits& limits = Limits());
    // The same, opened on a thread of its own so that opening the device overlaps what the
    // caller does next; every other call of AudioEngine waits for it to end.
    static void beginRealtimeOutput(const Limits& limits = Limits());

    // Offline output at `sampleRate` (1000 to 768000 Hz): no device, and nothing that runs
    // alongside can change what is rendered: streamed sounds are decoded before each block that
    // needs them (several side by side on helper threads, the render waiting for all). The
    // same files and the same calls give the same samples, bit for bit. A second call with the
    // same rate and limits keeps the running offline engine.
    static Status useOfflineOutput(int sampleRate, const Limits& limits = Limits());

    // A stand-in for a sound device at `sampleRate`, for tests of real-time playback in virtual
    // time: nothing plays until the caller pulls blocks with pullManualDevice, of any size and at
    // any moment of the event clock, as a device's callback would. The output clock follows the
    // blocks pulled as it follows a device's; streamed sounds are decoded before each block
    // that needs them, as offline.
    static Status useManualDevice(int sampleRate, const Limits& limits = Limits());
    // ManualDevice only (kParamError otherwise): the device asks for `frames` frames now.
    static Status pullManualDevice(float* interleavedStereo, qint64 frames);

    // Stops the output and the engine's threads. Movies still alive fall silent and stay
    // inert; the next movie made (or output chosen) starts a new engine.
    static void shutdown();

    static Output output();
    static int sampleRate();  // 0 while no output is chosen

    // The sound device real-time output is to play on, by one of the names outputDevices()
    // gives; empty: the system's default device, followed as it changes. Kept for the process
    // (a later useRealtimeOutput opens it too); a running output moves to it at once when it is
    // there. While the chosen device is gone the default one plays, and the sound moves back
    // when the chosen one returns.
    static void setOutputDevice(const QString& name);
    static QString chosenOutputDevice();
    // The playback devices the sound system lists now, by name.
    static QStringList outputDevices();
    // The device playing now: its name, empty for the default device or when none plays.
    static QString outputDeviceName();
    // While responsive (the editor is shown, a volume is being changed) a sound device holds
    // little ahead of what is heard, so that a change is heard soon; otherwise, from a few
    // seconds after a device began to play, it holds more, and it and the sound server wake
    // less often. Switched on the playing device without a gap. Kept for the process.
    static void setResponsive(bool responsive);
    static bool isResponsive();
    // Frames between the mixer and what is heard: the limiter's look-ahead (0 without it).
    static int latencyFrames();
    static QString outputDescription();

    // Offline only (kParamError otherwise): renders `frames` frames of interleaved stereo float.
    // How a run of frames is cut into calls does not change the samples.
    static Status renderOffline(float* interleavedStereo, qint64 frames);

    enum class WavFormat { Float32, Int16 };
    // Offline only: renders `frames` frames into a WAV file at the engine's rate, written
    // safely (the file appears complete or not at all).
    static Status renderOfflineToWav(const QString& path, qint64 frames, WavFormat format = WavFormat::Float32);

    // True once after real-time output had to fall back to the null output: the application
    // tells the user that there is no sound output. Consumes the notice.
    static bool takeNoOutputNotice();
    // Instead of polling: moviesTask() calls `handler` once, on the controlling thread, when the
    // notice is pending. Null removes it.
    static void setNoOutputHandler(std::function<void()> handler);

    // The world fade: a gain over the whole mix, apart from every movie's volume, that glides
    // to `target` (0 to 1) over `seconds` (0: at once) on a curve with no step at either end. A
    // new call glides on from wherever the gain is. Nothing else reads or stores it.
    static void setWorldFadeGain(float target, double seconds);
    // The world fade's gain as of the last block the output rendered (1 with no engine).
    static float worldFadeGain();
    // The world's duck: a gain over the world's movies only, not over those apart from it
    // (SoundMovie::setApartFromWorld), under the world fade and on the same curve. The two
    // multiply, so the duck never makes anything louder than the world fade has it.
    static void setWorldDuckGain(float target, double seconds);
    static float worldDuckGain();

    // Decoding many sounds at once, as opening a world does. While a batch lives, the sounds
    // of its files have been loaded side by side on helper threads and are held, so that the
    // movies made of them start at once; a file that was refused is refused again without being
    // judged a second time. All of it is done within `deadlineSeconds` (each file within the
    // opening deadline as well); files not reached by then are refused with -2049.
    class Batch final {
    public:
        Batch(const QStringList& paths, double deadlineSeconds);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        bool m_active = false;
    };

    struct Stats {
        qint64 framesRendered = 0;
        quint64 underruns = 0;  // blocks in which a streamed voice had no data in time
        int voicesInUse = 0;
        int streams = 0;        // live streams of long sounds
        int soundsLoaded = 0;   // distinct sounds held
        int outputChanges = 0;  // times playback moved to another device or to the null output
        quint64 lateStarts = 0;  // starts armed for a frame that had passed when they reached the mixer
        quint64 lateFrames = 0;  // the frames they came late by, in all
    };
    static Stats stats();
};
