#pragma once

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/SoundData.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <array>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class AudioOutput;
class OfflineFiller;
class StreamFiller;
class StreamReplays;
class StreamSource;

// The running engine's state, behind AudioEngine's public face: the mixer and its output, the
// voice table with what each voice's last report said, the sounds in use, the streams, and
// everything waiting until the mixer confirms it no longer needs it. Every SoundMovie shares
// the state of the engine it was made on; AudioEngine's static functions reach the current one.
// Controlling thread only.
class AudioEngineState final {
public:
    struct VoiceView {
        qint64 position = 0;  // engine frames
        qint64 origin = 0;    // the output frame of position 0 (while playing, armed or done)
        bool playing = false;
        bool armed = false;   // to start at an output frame not yet reached
        bool done = false;
        bool settled = false; // the mixer has reported on every command that changes the above
    };

    static std::shared_ptr<AudioEngineState> current();  // the running engine, started real-time when none
    static std::shared_ptr<AudioEngineState> currentIfAny();
    static Status startRealtime(const AudioEngine::Limits& limits);
    // startRealtime on a thread of its own; every call above waits for it to end.
    static void beginRealtime(const AudioEngine::Limits& limits);
    static Status startOffline(int sampleRate, const AudioEngine::Limits& limits);
    static Status startManualDevice(int sampleRate, const AudioEngine::Limits& limits);
    static void stopCurrent();
    // Helper threads an offline render decodes on: one core is the rendering thread's.
    static int offlineHelperCount();

    ~AudioEngineState();
    AudioEngineState(const AudioEngineState&) = delete;
    AudioEngineState& operator=(const AudioEngineState&) = delete;

    AudioEngine::Output output() const { return m_outputKind; }
    QString outputDescription() const { return m_outputDescription; }
    QString deviceName() const { return m_deviceName; }  // empty: the default device, or none
    // The device chosen for real-time output, for the process (AudioEngine::setOutputDevice).
    static void setWantedDevice(const QString& name);
    static QString wantedDevice();
    // AudioEngine::setResponsive: applied to the running device at once.
    static void setResponsive(bool responsive);
    static bool responsive();
    int sampleRate() const { return m_rate; }
    const AudioEngine::Limits& limits() const { return m_limits; }

    // The sound of a file: shared with the other movies of the file, or loaded now.
    Status soundFor(const QByteArray& nativePath, std::shared_ptr<SoundData>* out);

    // AudioEngine::Batch: false when a batch is under way already (batches do not nest).
    bool beginBatch(const QStringList& paths, double deadlineSeconds);
    void endBatch();

    // A voice for a new movie of `data`, or -1 when all are taken.
    int attachVoice(const std::shared_ptr<SoundData>& data);
    // Releases a voice and the stream it was playing (may be null): the stream lives until the
    // mixer has applied the release, since an audible voice's fade-out still reads it.
    void releaseVoice(int voice, std::shared_ptr<StreamSource> stream);
    // Posts a command to a voice; returns its number in the voice's sequence. A command that
    // changes position or playing state makes the voice's view wait for the mixer's report of it.
    quint64 post(int voice, MixCommand command, bool changesState);
    VoiceView& view(int voice) { return m_slots[size_t(voice)].view; }

    // A stream for the next play of `data` on `voice`, already attached to the voice.
    std::shared_ptr<StreamSource> startStream(int voice, const std::shared_ptr<SoundData>& data);
    // Detaches a stream from its voice; it is freed once the mixer confirms.
    void retireStream(int voice, std::shared_ptr<StreamSource> stream);

    void moviesTask();
    void setWorldFadeGain(float target, double seconds);
    float worldFadeGain() const { return m_mixer->worldFadeGain(); }
    void setWorldDuckGain(float target, double seconds);
    float worldDuckGain() const { return m_mixer->worldDuckGain(); }

    // The output clock, the one answer to "which output frame is now". The mixer counts the
    // frames it has rendered; a device may be rendering the next block while we ask, so the
    // first frame a start posted now is sure to reach in time is one block further on.
    qint64 nextOutputFrame() const { return m_mixer->framesRendered(); }
    qint64 earliestStartFrame() const;
    // Offline and on a manual device the mixer renders only when the controlling thread asks.
    bool rendersOnThisThread() const;
    qint64 largestBlock() const { return m_mixer->largestBlock(); }
    // Output frames against the event clock, as of the last moviesTask(): the frame at which
    // something meant for an event time begins, and the event time of a frame. Offline the two
    // clocks move together exactly. A device's clock drifts from the event clock and stalls
    // with its callback, so there the event time now stands for the first frame a start posted
    // now can reach (earliestStartFrame, at its latest over the last seconds): the mapping never
    // sends a start for now into frames already rendered, and it follows the device's drift.
    qint64 outputFrameAt(double eventTime) const;
    double eventTimeAt(qint64 outputFrame) const;
    qint32 stopRampFrames() const { return m_mixer->stopRampFrames(); }
    int latencyFrames() const { return m_mixer->latencyFrames(); }
    Status renderOffline(float* out, qint64 frames);
    Status pullManualDevice(float* out, qint64 frames);
    bool takeNoOutputNotice();
    static void setNoOutputHandler(std::function<void()> handler);  // kept across engines
    AudioEngine::Stats stats() const;
    int outputChanges() const { return m_outputChanges; }

private:
    // A real-time engine on the chosen or the default device, else on the null output.
    static std::shared_ptr<AudioEngineState> openRealtime(const AudioEngine::Limits& limits);

    struct Garbage {
        quint64 seq = 0;
        std::shared_ptr<StreamSource> stream;
    };
    struct Slot {
        enum State { Free, InUse, Releasing };
        State state = Free;
        quint64 nextSeq = 1;
        quint64 stateSeq = 0;
        quint64 releaseSeq = 0;
        VoiceView view;
        std::shared_ptr<SoundData> data;
        std::vector<Garbage> garbage;
    };

    AudioEngineState(int rate, const AudioEngine::Limits& limits);
    double shortSecondsWithin(qint64 bytes) const;
    // Room for a resampled sound's rings, beside its frames.
    static constexpr qint64 kRingBytes = 64 * 1024;
    void shutdown();
    void fadeOutForShutdown();
    void followDevice();
    void followChosenDevice(std::chrono::steady_clock::time_point now);
    // Plays on that device from the next block on; false (the old one plays on) when it does not open.
    bool moveToDevice(const QString& name);
    // The device's buffer: short while responsive and in a device's first seconds, else long.
    void followBufferLength(std::chrono::steady_clock::time_point now);
    void flushOverflow();
    void reclaim();
    void returnFreedMemory();
    void dropStream(const std::shared_ptr<StreamSource>& stream);
    void fillOfflineStreams(qint64 frames);
    void followOutputClock();
    // A glide of the world fade or the world's duck.
    void postMixGain(MixCommand::Type type, float target, double seconds);

    const int m_rate;
    const AudioEngine::Limits m_limits;
    AudioEngine::Output m_outputKind = AudioEngine::Output::None;
    QString m_outputDescription;
    std::unique_ptr<Mixer> m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<AudioOutput> m_retiredOutput;  // a device left, silent, until m_retireAt
    std::chrono::steady_clock::time_point m_retireAt;
    std::unique_ptr<StreamFiller> m_filler;       // real-time decoder threads
    std::unique_ptr<OfflineFiller> m_offlineFiller;  // offline helpers, made when first needed
    std::unique_ptr<StreamReplays> m_replays;  // offline, made with the first stream
    bool m_stopped = false;

    std::vector<Slot> m_slots;
    std::vector<int> m_freeSlots;
    int m_slotsInUse = 0;
    std::deque<MixCommand> m_overflow;
    SoundCache m_cache;
    std::vector<std::shared_ptr<StreamSource>> m_streams;  // every live stream (offline fills these)
    qint64 m_ringFrames = 0;
    bool m_freedMemory = false;  // a load or a dropped stream has freed a decoder since the last tick

    bool m_noOutputNotice = false;
    bool m_noticeGiven = false;
    std::chrono::steady_clock::time_point m_nextDeviceTry;
    std::chrono::steady_clock::time_point m_lostAt;
    std::chrono::steady_clock::time_point m_nextChoiceLook;
    std::chrono::steady_clock::time_point m_deviceSince;  // the playing device began then
    QString m_deviceName;
    int m_outputChanges = 0;
    bool m_inBatch = false;
    std::vector<std::shared_ptr<SoundData>> m_batchHeld;
    QHash<QByteArray, Status> m_batchRefused;  // by native path
    // The output clock: frame = llround(eventTime x rate) + m_clockOffset. On a device the
    // offset is the largest of the recent samples of earliestStartFrame() against the event time.
    struct ClockSample {
        double time = 0.0;
        qint64 offset = 0;
    };
    static constexpr int kClockSamples = 64;
    std::array<ClockSample, kClockSamples> m_clockSamples{};
    int m_clockSampleCount = 0;
    int m_clockSampleNext = 0;
    qint64 m_clockOffset = 0;
    bool m_clockSet = false;
};
