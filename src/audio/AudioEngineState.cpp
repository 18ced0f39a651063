#include "audio/AudioEngineState.h"

#include "audio/AudioLog.h"
#include "audio/DeviceOutput.h"
#include "audio/NullOutput.h"
#include "audio/OfflineFiller.h"
#include "audio/StreamFiller.h"
#include "audio/StreamReplays.h"
#include "audio/StreamSource.h"
#include "platform/EventClock.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace {

constexpr int kPreferredRate = 48000;
constexpr qint64 kOfflineBlock = 1024;

// Holds the running engine. At exit it stops the output and the threads while the rest of the
// program still exists; movies that outlive it keep the engine's memory alive, inert.
struct EngineHolder {
    std::shared_ptr<AudioEngineState> engine;
    // A real-time engine being opened on a thread of its own (beginRealtime): `engine` is set by
    // that thread, and read by anyone else only once it has been joined (awaitOpening).
    std::thread opening;
    std::atomic<bool> openingUnderWay{false};
    std::mutex openingLock;
    ~EngineHolder() { AudioEngineState::stopCurrent(); }
};

EngineHolder& holder()
{
    static EngineHolder instance;
    return instance;
}

void awaitOpening()
{
    EngineHolder& h = holder();
    if (!h.openingUnderWay.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(h.openingLock);
    if (h.opening.joinable())
        h.opening.join();
    h.openingUnderWay.store(false, std::memory_order_release);
}

QString& chosenDevice()
{
    static QString name;
    return name;
}

bool& responsiveWanted()
{
    static bool responsive = false;
    return responsive;
}

// A device's first sound does not wait for a long buffer to fill: it begins short and goes long
// once it has played this long.
constexpr auto kShortBufferFirst = std::chrono::seconds(3);

// The chosen device when it opens, else the default one.
std::unique_ptr<DeviceOutput> openChosenOrDefault(int rate, bool exactRate, QString* why)
{
    if (!chosenDevice().isEmpty()) {
        if (std::unique_ptr<DeviceOutput> device = DeviceOutput::open(rate, exactRate, why, chosenDevice()))
            return device;
        qCInfo(lcAudio) << "chosen sound device not there:" << chosenDevice() << *why;
    }
    return DeviceOutput::open(rate, exactRate, why);
}

std::function<void()>& noOutputHandler()
{
    static std::function<void()> handler;
    return handler;
}

// The processors this process may run on: fewer than the machine has under a CPU set or an
// affinity mask, and then more threads would only take turns.
int usableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// The smallest power of two of frames, at least 1024, that holds `seconds` of sound.
qint64 ringFramesFor(int rate, double seconds)
{
    qint64 frames = 1024;
    while (frames < qint64(rate * seconds))
        frames *= 2;
    return frames;
}

// Offline a ring is filled on once a quarter empty, by helpers that decode in long runs.
constexpr double kOfflineRingSeconds = 1.25;
// What an offline render keeps of the long sounds it decoded, for their later plays: the
// demo world's three loops take 72 MB. Sounds that never play again cost their share of it.
constexpr qint64 kOfflineReplayBytes = qint64(128) << 20;
// In real time the decoder threads top a ring up once all but a quarter of a second of it is
// free, and they begin a fill within milliseconds even on a loaded machine (at most 12 ms
// measured with twice as many busy processes as cores). The shortest ring holds a third of a
// second, so it is topped up a quarter at a time. A few streams get rings four times as long,
// topped up a second at a time: their decoders wake a thirteenth as often and decode in long
// runs (a processor just woken decodes a short run at half its speed). Many streams share the
// memory of eight short rings.
constexpr double kRealtimeRingSeconds = 0.3;
constexpr int kRealtimeLongRingFactor = 4;
constexpr int kRealtimeRingBudgetFactor = 8;

}  // namespace

AudioEngineState::AudioEngineState(int rate, const AudioEngine::Limits& limits)
    : m_rate(rate)
    , m_limits(limits)
    , m_mixer(std::make_unique<Mixer>(rate, limits.peakLimiter))
    , m_slots(Mixer::kMaxVoices)
    , m_ringFrames(ringFramesFor(rate, kOfflineRingSeconds))
{
    for (int i = Mixer::kMaxVoices - 1; i >= 0; --i)
        m_freeSlots.push_back(i);
}

AudioEngineState::~AudioEngineState()
{
    shutdown();
}

std::shared_ptr<AudioEngineState> AudioEngineState::currentIfAny()
{
    awaitOpening();
    return holder().engine;
}

std::shared_ptr<AudioEngineState> AudioEngineState::current()
{
    awaitOpening();
    if (holder().engine == nullptr)
        startRealtime(AudioEngine::Limits());
    return holder().engine;
}

void AudioEngineState::stopCurrent()
{
    awaitOpening();
    EngineHolder& h = holder();
    if (h.engine != nullptr) {
        h.engine->shutdown();
        h.engine.reset();
    }
}

Status AudioEngineState::startRealtime(const AudioEngine::Limits& limits)
{
    stopCurrent();
    holder().engine = openRealtime(limits);
    return status::kOK;
}

void AudioEngineState::beginRealtime(const AudioEngine::Limits& limits)
{
    stopCurrent();
    EngineHolder& h = holder();
    h.openingUnderWay.store(true, std::memory_order_release);
    h.opening = std::thread([&h, limits] {
        h.engine = openRealtime(limits);
        DeviceOutput::forgetCallingThread();
    });
}

std::shared_ptr<AudioEngineState> AudioEngineState::openRealtime(const AudioEngine::Limits& limits)
{
    initFfmpegOnce();
    QString why;
    std::unique_ptr<DeviceOutput> device = openChosenOrDefault(kPreferredRate, false, &why);
    const int rate = device != nullptr ? device->sampleRate() : kPreferredRate;
    std::shared_ptr<AudioEngineState> engine(new AudioEngineState(rate, limits));
    if (device != nullptr) {
        engine->m_outputKind = AudioEngine::Output::Device;
        engine->m_deviceName = device->deviceName();
        engine->m_deviceSince = std::chrono::steady_clock::now();
        engine->m_output = std::move(device);
    } else {
        qCInfo(lcAudio) << "no sound output:" << why;
        engine->m_outputKind = AudioEngine::Output::NullDevice;
        engine->m_output = std::make_unique<NullOutput>(rate);
        engine->m_noOutputNotice = true;
        engine->m_noticeGiven = true;
    }
    engine->m_outputDescription = engine->m_output->description();
    // One thread decodes a stream many times faster than it plays; a second keeps a slow file
    // (a network disk) from holding up the rest. More would only sit idle, however many cores.
    const int threads = std::clamp(usableCores() / 2, 1, 2);
    engine->m_ringFrames = ringFramesFor(rate, kRealtimeRingSeconds);
    engine->m_filler = std::make_unique<StreamFiller>(threads, rate, engine->m_ringFrames * 3 / 4);
    engine->m_output->start(engine->m_mixer.get());
    return engine;
}

Status AudioEngineState::startOffline(int sampleRate, const AudioEngine::Limits& limits)
{
    if (sampleRate < 1000 || sampleRate > 768000 || limits.shortSoundSeconds < 0.0 || limits.prerollSeconds <= 0.0 ||
        limits.openDeadlineSeconds < 0.0)
        return status::kParamError;
    awaitOpening();
    std::shared_ptr<AudioEngineState>& running = holder().engine;
    if (running != nullptr && running->m_outputKind == AudioEngine::Output::Offline && running->m_rate == sampleRate &&
        running->m_limits == limits)
        return status::kOK;
    stopCurrent();
    initFfmpegOnce();
    std::shared_ptr<AudioEngineState> engine(new AudioEngineState(sampleRate, limits));
    engine->m_outputKind = AudioEngine::Output::Offline;
    engine->m_outputDescription = QStringLiteral("offline, %1 Hz").arg(sampleRate);
    holder().engine = std::move(engine);
    return status::kOK;
}

Status AudioEngineState::startManualDevice(int sampleRate, const AudioEngine::Limits& limits)
{
    if (sampleRate < 1000 || sampleRate > 768000)
        return status::kParamError;
    stopCurrent();
    initFfmpegOnce();
    std::shared_ptr<AudioEngineState> engine(new AudioEngineState(sampleRate, limits));
    engine->m_outputKind = AudioEngine::Output::ManualDevice;
    engine->m_outputDescription = QStringLiteral("manual device, %1 Hz").arg(sampleRate);
    holder().engine = std::move(engine);
    return status::kOK;
}

bool AudioEngineState::rendersOnThisThread() const
{
    return m_outputKind == AudioEngine::Output::Offline || m_outputKind == AudioEngine::Output::ManualDevice;
}

void AudioEngineState::shutdown()
{
    if (m_stopped)
        return;
    m_stopped = true;
    fadeOutForShutdown();
    // The output first: once it is gone no audio thread reads anything below.
    m_retiredOutput.reset();
    m_output.reset();
    m_filler.reset();
    m_offlineFiller.reset();
    m_overflow.clear();
}

// What may still sound on a device fades out before the output closes, so that quitting does
// not click. That is also a voice released just before (the end of a run releases every movie
// first), whose own fade may not have been rendered yet; the whole mix glides to silence over
// the stop ramp. Closing drops what the device still holds, and a device asks for a block only
// once it has room for it: the fade has been heard when two more blocks have been asked for
// after the one that ends it. The wait is bounded, in case the device has stalled.
void AudioEngineState::fadeOutForShutdown()
{
    if (m_output == nullptr || !m_output->isDevice())
        return;
    if (std::all_of(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.state == Slot::Free; }))
        return;
    MixCommand fade;
    fade.type = MixCommand::WorldFade;
    fade.gain = 0.0f;
    fade.frames = m_mixer->stopRampFrames();
    if (!m_mixer->post(fade))
        return;
    const qint64 faded = m_mixer->framesRendered() + m_mixer->stopRampFrames() + m_mixer->latencyFrames();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (m_mixer->framesRendered() < faded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qint64 seen = m_mixer->framesRendered();
    for (int blocks = 0; blocks < 2 && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const qint64 now = m_mixer->framesRendered();
        if (now != seen) {
            seen = now;
            ++blocks;
        }
    }
}

Status AudioEngineState::soundFor(const QByteArray& nativePath, std::shared_ptr<SoundData>* out)
{
    FileIdentity identity;
    Status err = identifyFile(nativePath, &identity);
    if (err == status::kNotAFile)
        return status::kBadSoundFile;  // a folder, pipe or device is never a sound
    if (err != status::kOK)
        return err;
    std::shared_ptr<SoundData> data = m_cache.find(nativePath, identity);
    if (data == nullptr && m_inBatch) {
        const auto refused = m_batchRefused.constFind(nativePath);
        if (refused != m_batchRefused.constEnd())
            return refused.value();
    }
    if (data == nullptr) {
        soundloading::Limits limits;
        limits.shortSoundSeconds = shortSecondsWithin(m_limits.heldSoundBytes - m_cache.bytesHeld());
        limits.prerollSeconds = m_limits.prerollSeconds;
        limits.openDeadlineSeconds = m_limits.openDeadlineSeconds;
        err = soundloading::load(nativePath, identity, m_rate, limits, &data);
        m_freedMemory = true;
        if (err != status::kOK)
            return err;
        m_cache.insert(data);
    }
    *out = std::move(data);
    return status::kOK;
}

// The longest sound held whole in `bytes` (none above the short-sound limit).
double AudioEngineState::shortSecondsWithin(qint64 bytes) const
{
    const double seconds = double(std::max<qint64>(0, bytes)) / (double(m_rate) * 2.0 * double(sizeof(float)));
    return std::min(m_limits.shortSoundSeconds, seconds);
}

bool AudioEngineState::beginBatch(const QStringList& paths, double deadlineSeconds)
{
    if (m_inBatch)
        return false;
    m_inBatch = true;
    const auto started = std::chrono::steady_clock::now();
    struct Job {
        QByteArray path;
        FileIdentity identity;
        Status status = status::kOK;
        std::shared_ptr<SoundData> data;
    };
    std::vector<Job> jobs;
    QSet<QByteArray> seen;
    for (const QString& path : paths) {
        Job job;
        job.path = QFile::encodeName(path);
        if (seen.contains(job.path))
            continue;  // one file named by several sounds is judged once
        seen.insert(job.path);
        if (identifyFile(job.path, &job.identity) != status::kOK)
            continue;  // its add says what is wrong
        if (std::shared_ptr<SoundData> known = m_cache.find(job.path, job.identity)) {
            m_batchHeld.push_back(std::move(known));
            continue;
        }
        jobs.push_back(std::move(job));
    }
    // What the sounds held whole may still take: each load takes a share of it before it
    // starts (as much as its sound could hold whole) and gives back what it did not use, so
    // that loads side by side never hold more together.
    std::atomic<qint64> bytesLeft{std::max<qint64>(0, m_limits.heldSoundBytes - m_cache.bytesHeld())};
    const qint64 wholeBytes = qint64(m_limits.shortSoundSeconds * m_rate + 1) * 2 * qint64(sizeof(float)) + kRingBytes;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const double left = deadlineSeconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (left <= 0.0) {
                jobs[i].status = status::kSoundTimeout;
                continue;
            }
            qint64 share = bytesLeft.load();
            while (!bytesLeft.compare_exchange_weak(share, share - std::min(share, wholeBytes))) {
            }
            share = std::min(share, wholeBytes);
            soundloading::Limits limits;
            limits.shortSoundSeconds = shortSecondsWithin(share - kRingBytes);
            limits.prerollSeconds = m_limits.prerollSeconds;
            limits.openDeadlineSeconds = std::min(m_limits.openDeadlineSeconds, left);
            jobs[i].status = soundloading::load(jobs[i].path, jobs[i].identity, m_rate, limits, &jobs[i].data);
            const qint64 used = jobs[i].data != nullptr && !jobs[i].data->streamed ? jobs[i].data->bytesHeld() : 0;
            bytesLeft += std::max<qint64>(0, share - used);
        }
    };
    // Four decode a world's sounds well within its deadline; more would only add threads to a
    // process that keeps few.
    const size_t helpers = std::min<size_t>(jobs.size(), size_t(std::clamp(usableCores(), 1, 4)));
    std::vector<std::thread> threads;
    for (size_t i = 1; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    m_freedMemory = m_freedMemory || !jobs.empty();
    for (Job& job : jobs) {
        if (job.status == status::kOK && job.data != nullptr) {
            m_cache.insert(job.data);
            m_batchHeld.push_back(std::move(job.data));
        } else {
            m_batchRefused.insert(job.path, job.status != status::kOK ? job.status : status::kBadSoundFile);
        }
    }
    return true;
}

void AudioEngineState::endBatch()
{
    m_inBatch = false;
    m_batchHeld.clear();
    m_batchRefused.clear();
}

int AudioEngineState::attachVoice(const std::shared_ptr<SoundData>& data)
{
    if (m_freeSlots.empty())
        reclaim();
    if (m_freeSlots.empty())
        return -1;
    const int voice = m_freeSlots.back();
    m_freeSlots.pop_back();
    Slot& slot = m_slots[size_t(voice)];
    slot.state = Slot::InUse;
    slot.data = data;
    slot.view = VoiceView();
    ++m_slotsInUse;
    MixCommand attach;
    attach.type = MixCommand::Attach;
    attach.source = &data->source;
    attach.gain = 1.0f;
    post(voice, attach, true);
    return voice;
}

void AudioEngineState::releaseVoice(int voice, std::shared_ptr<StreamSource> stream)
{
    Slot& slot = m_slots[size_t(voice)];
    MixCommand release;
    release.type = MixCommand::Release;
    slot.releaseSeq = post(voice, release, true);
    if (stream != nullptr) {
        stream->abandon();
        slot.garbage.push_back(Garbage{slot.releaseSeq, std::move(stream)});
    }
    slot.state = Slot::Releasing;
    --m_slotsInUse;
    if (m_stopped) {
        // Nothing renders any more, so nothing can refer to the voice's data.
        for (Garbage& garbage : slot.garbage)
            dropStream(garbage.stream);
        slot.garbage.clear();
        slot.data.reset();
    }
}

quint64 AudioEngineState::post(int voice, MixCommand command, bool changesState)
{
    Slot& slot = m_slots[size_t(voice)];
    command.voice = quint16(voice);
    command.seq = slot.nextSeq++;
    if (changesState) {
        slot.stateSeq = command.seq;
        slot.view.settled = false;
    }
    if (m_stopped)
        return command.seq;
    flushOverflow();
    // A full queue (the audio thread stalled, or an offline engine not rendering) keeps the
    // command here, in order, until the mixer has room again.
    if (!m_overflow.empty() || !m_mixer->post(command))
        m_overflow.push_back(command);
    return command.seq;
}

void AudioEngineState::setWorldFadeGain(float target, double seconds)
{
    postMixGain(MixCommand::WorldFade, target, seconds);
}

void AudioEngineState::setWorldDuckGain(float target, double seconds)
{
    postMixGain(MixCommand::WorldDuck, target, seconds);
}

void AudioEngineState::postMixGain(MixCommand::Type type, float target, double seconds)
{
    if (m_stopped)
        return;
    MixCommand command;
    command.type = type;
    command.gain = target;
    command.frames = qint32(std::clamp(std::llround(seconds * m_rate), 0LL, qint64(INT32_MAX)));
    flushOverflow();
    if (!m_overflow.empty() || !m_mixer->post(command))
        m_overflow.push_back(command);
}

void AudioEngineState::flushOverflow()
{
    while (!m_overflow.empty() && m_mixer->post(m_overflow.front()))
        m_overflow.pop_front();
}

std::shared_ptr<StreamSource> AudioEngineState::startStream(int voice, const std::shared_ptr<SoundData>& data)
{
    qint64 ringFrames = m_ringFrames;
    if (m_filler != nullptr) {
        const qint64 share = m_ringFrames * kRealtimeRingBudgetFactor / qint64(m_streams.size() + 1);
        while (ringFrames * 2 <= share && ringFrames < m_ringFrames * kRealtimeLongRingFactor)
            ringFrames *= 2;
    }
    StreamReplays::Start replay;
    if (m_outputKind == AudioEngine::Output::Offline) {
        if (m_replays == nullptr)
            m_replays = std::make_unique<StreamReplays>(kOfflineReplayBytes);
        replay = m_replays->begin(data);
    }
    auto stream = std::make_shared<StreamSource>(data, ringFrames, std::move(replay.replay), replay.record);
    m_streams.push_back(stream);
    if (m_filler != nullptr)
        m_filler->add(stream);
    MixCommand attach;
    attach.type = MixCommand::SetStream;
    attach.stream = stream->feed();
    post(voice, attach, false);
    return stream;
}

void AudioEngineState::retireStream(int voice, std::shared_ptr<StreamSource> stream)
{
    if (stream == nullptr)
        return;
    stream->abandon();
    MixCommand detach;
    detach.type = MixCommand::SetStream;
    detach.stream = nullptr;
    Garbage garbage;
    garbage.seq = post(voice, detach, false);
    garbage.stream = std::move(stream);
    m_slots[size_t(voice)].garbage.push_back(std::move(garbage));
}

void AudioEngineState::dropStream(const std::shared_ptr<StreamSource>& stream)
{
    if (stream == nullptr)
        return;
    m_freedMemory = true;
    if (m_filler != nullptr)
        m_filler->remove(stream.get());
    if (m_offlineFiller != nullptr)
        m_offlineFiller->forget(stream.get());
    if (m_replays != nullptr)
        m_replays->end(*stream);
    const auto it = std::find(m_streams.begin(), m_streams.end(), stream);
    if (it != m_streams.end())
        m_streams.erase(it);
}

void AudioEngineState::reclaim()
{
    if (m_stopped)
        return;
    flushOverflow();
    if (m_outputKind == AudioEngine::Output::Offline) {
        // Offline the mixer runs on this thread, so it can take its commands now. (A manual
        // device takes them with its next block, as a real one does.)
        m_mixer->applyCommands();
        flushOverflow();
    }
    for (int i = 0; i < Mixer::kMaxVoices; ++i) {
        Slot& slot = m_slots[size_t(i)];
        if (slot.state == Slot::Free)
            continue;
        const VoiceReport report = m_mixer->report(i);
        if (slot.state == Slot::Releasing) {
            if (report.appliedSeq >= slot.releaseSeq) {
                for (Garbage& garbage : slot.garbage)
                    dropStream(garbage.stream);
                slot.garbage.clear();
                slot.data.reset();
                slot.state = Slot::Free;
                m_freeSlots.push_back(i);
            }
            continue;
        }
        if (report.appliedSeq >= slot.stateSeq) {
            slot.view.position = report.position;
            slot.view.origin = report.origin;
            slot.view.playing = report.playing;
            slot.view.armed = report.armed;
            slot.view.done = report.done;
            slot.view.settled = true;
        }
        if (!slot.garbage.empty()) {
            auto keep = slot.garbage.begin();
            for (auto it = slot.garbage.begin(); it != slot.garbage.end(); ++it) {
                if (it->seq <= report.appliedSeq)
                    dropStream(it->stream);
                else
                    *keep++ = std::move(*it);
            }
            slot.garbage.erase(keep, slot.garbage.end());
        }
    }
}

void AudioEngineState::setWantedDevice(const QString& name)
{
    // An engine being opened reads the choice.
    awaitOpening();
    chosenDevice() = name;
    const std::shared_ptr<AudioEngineState> engine = currentIfAny();
    if (engine == nullptr)
        return;
    // At once, not at the next look.
    engine->m_nextChoiceLook = {};
    engine->m_nextDeviceTry = {};
    engine->followDevice();
}

QString AudioEngineState::wantedDevice()
{
    return chosenDevice();
}

void AudioEngineState::setResponsive(bool responsive)
{
    responsiveWanted() = responsive;
    if (const std::shared_ptr<AudioEngineState> engine = currentIfAny())
        engine->followBufferLength(std::chrono::steady_clock::now());
}

bool AudioEngineState::responsive()
{
    return responsiveWanted();
}

void AudioEngineState::followBufferLength(std::chrono::steady_clock::time_point now)
{
    if (m_outputKind != AudioEngine::Output::Device)
        return;
    if (auto* device = dynamic_cast<DeviceOutput*>(m_output.get()))
        device->setLongBuffer(!responsiveWanted() && now - m_deviceSince >= kShortBufferFirst);
}

// A device that has gone away is replaced by the chosen one or else the default one, at the
// engine's rate, so that everything plays on where it was; with none left the null output keeps
// time (the notice is given once per engine), and a device is looked for again: often just
// after a loss, then every second.
void AudioEngineState::followDevice()
{
    if (m_outputKind != AudioEngine::Output::Device && m_outputKind != AudioEngine::Output::NullDevice)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (m_retiredOutput != nullptr && now >= m_retireAt)
        m_retiredOutput.reset();
    if (m_outputKind == AudioEngine::Output::Device && !m_output->isLost()) {
        followChosenDevice(now);
        return;
    }
    if (m_outputKind == AudioEngine::Output::NullDevice && now < m_nextDeviceTry)
        return;
    const bool wasDevice = m_outputKind == AudioEngine::Output::Device;
    if (wasDevice)
        m_lostAt = now;
    // Soon after a loss (the desktop is switching) look often; later, once a second.
    m_nextDeviceTry = now + (now - m_lostAt < std::chrono::seconds(3) ? std::chrono::milliseconds(200)
                                                                      : std::chrono::milliseconds(1000));
    if (wasDevice) {
        qCInfo(lcAudio) << "sound device lost:" << m_outputDescription;
        m_output.reset();
        m_deviceName.clear();
    }
    QString why;
    std::unique_ptr<DeviceOutput> device = openChosenOrDefault(m_rate, true, &why);
    if (device != nullptr) {
        m_output.reset();  // the null output's thread ends before the device's begins
        m_deviceName = device->deviceName();
        m_deviceSince = now;
        m_output = std::move(device);
        m_outputKind = AudioEngine::Output::Device;
        qCInfo(lcAudio) << "sound device:" << m_output->description();
    } else if (wasDevice) {
        qCInfo(lcAudio) << "no sound output:" << why;
        m_output = std::make_unique<NullOutput>(m_rate);
        m_outputKind = AudioEngine::Output::NullDevice;
        if (!m_noticeGiven) {
            m_noticeGiven = true;
            m_noOutputNotice = true;
        }
    } else {
        return;
    }
    m_outputDescription = m_output->description();
    m_output->start(m_mixer.get());
    ++m_outputChanges;
}

// On a device that plays: moves to the chosen one when it is listed (it may have just come
// back), or to the default one when that is the choice now. The list is looked at twice a
// second, which costs SDL a look at its own list.
void AudioEngineState::followChosenDevice(std::chrono::steady_clock::time_point now)
{
    const QString& wanted = chosenDevice();
    if (m_deviceName == wanted || now < m_nextChoiceLook)
        return;
    m_nextChoiceLook = now + std::chrono::milliseconds(500);
    if (!wanted.isEmpty() && !DeviceOutput::deviceNames().contains(wanted))
        return;
    moveToDevice(wanted);
}

bool AudioEngineState::moveToDevice(const QString& name)
{
    QString why;
    std::unique_ptr<DeviceOutput> device = DeviceOutput::open(m_rate, true, &why, name);
    if (device == nullptr) {
        qCInfo(lcAudio) << "sound device did not open:" << name << why;
        return false;
    }
    // The new device waits, paused, while the old one plays on. The old one then renders
    // silence from its next block, the new one renders the frames that follow: one device
    // renders at a time, so no frame is heard twice or skipped. The old one stays open until
    // what the sound server holds of it has played (closing drops that), a second later.
    if (auto* playing = dynamic_cast<DeviceOutput*>(m_output.get()))
        playing->stopRendering();
    m_deviceName = device->deviceName();
    m_deviceSince = std::chrono::steady_clock::now();
    m_retiredOutput.reset();
    m_retiredOutput = std::exchange(m_output, std::move(device));
    m_retireAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    m_outputDescription = m_output->description();
    m_output->start(m_mixer.get());
    ++m_outputChanges;
    qCInfo(lcAudio) << "sound device:" << m_outputDescription;
    return true;
}

// A load leaves what its decoder used free between the sounds kept, and a dropped stream its
// decoder's on a decoder thread's heap; the allocator keeps such pieces resident. They go back
// to the system on the next tick (about half a millisecond after a hundred loads).
void AudioEngineState::returnFreedMemory()
{
    if (!m_freedMemory)
        return;
    m_freedMemory = false;
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void AudioEngineState::moviesTask()
{
    reclaim();
    returnFreedMemory();
    followDevice();
    followBufferLength(std::chrono::steady_clock::now());
    followOutputClock();
    if (m_noOutputNotice && noOutputHandler()) {
        m_noOutputNotice = false;
        // A copy: the handler may replace itself.
        const std::function<void()> handler = noOutputHandler();
        handler();
    }
}

qint64 AudioEngineState::earliestStartFrame() const
{
    const qint64 next = m_mixer->framesRendered();
    // Offline nothing renders while the controlling thread looks.
    if (m_outputKind == AudioEngine::Output::Offline)
        return next;
    return next + std::max<qint64>(m_mixer->largestBlock(), 1);
}

namespace {

// A device's samples of the clock count for this long: longer than any pause between two of
// its blocks, so that a block that comes late does not pull starts planned for now behind the
// frames it renders.
constexpr double kClockWindowSeconds = 2.0;

qint64 framesOfTime(double eventTime, int rate)
{
    const double frames = std::round(eventTime * double(rate));
    if (!(frames > -4e18 && frames < 4e18))
        return frames > 0 ? std::numeric_limits<qint64>::max() / 4 : std::numeric_limits<qint64>::min() / 4;
    return qint64(frames);
}

}  // namespace

void AudioEngineState::followOutputClock()
{
    const double now = currentEventTime();
    const qint64 offset = earliestStartFrame() - framesOfTime(now, m_rate);
    if (m_outputKind == AudioEngine::Output::Offline) {
        m_clockOffset = offset;
        m_clockSet = true;
        return;
    }
    m_clockSamples[size_t(m_clockSampleNext)] = ClockSample{now, offset};
    m_clockSampleNext = (m_clockSampleNext + 1) % kClockSamples;
    m_clockSampleCount = std::min(m_clockSampleCount + 1, kClockSamples);
    qint64 latest = offset;
    for (int i = 0; i < m_clockSampleCount; ++i) {
        const ClockSample& sample = m_clockSamples[size_t(i)];
        if (now - sample.time <= kClockWindowSeconds && sample.time <= now)
            latest = std::max(latest, sample.offset);
    }
    m_clockOffset = latest;
    m_clockSet = true;
}

qint64 AudioEngineState::outputFrameAt(double eventTime) const
{
    const qint64 offset =
        m_clockSet ? m_clockOffset : earliestStartFrame() - framesOfTime(currentEventTime(), m_rate);
    return std::max<qint64>(0, framesOfTime(eventTime, m_rate) + offset);
}

double AudioEngineState::eventTimeAt(qint64 outputFrame) const
{
    const qint64 offset =
        m_clockSet ? m_clockOffset : earliestStartFrame() - framesOfTime(currentEventTime(), m_rate);
    return double(outputFrame - offset) / double(m_rate);
}

bool AudioEngineState::takeNoOutputNotice()
{
    const bool pending = m_noOutputNotice;
    m_noOutputNotice = false;
    return pending;
}

void AudioEngineState::setNoOutputHandler(std::function<void()> handler)
{
    noOutputHandler() = std::move(handler);
}

int AudioEngineState::offlineHelperCount()
{
    return std::clamp(usableCores() - 1, 1, 15);
}

void AudioEngineState::fillOfflineStreams(qint64 frames)
{
    if (m_streams.empty())
        return;
    if (m_offlineFiller == nullptr)
        m_offlineFiller = std::make_unique<OfflineFiller>(offlineHelperCount());
    // Every stream decodes on a helper, a piece at a time, while this thread mixes (a stream
    // that plays alone too: its decoding and the mixing overlap); a ring a quarter empty is
    // filled on. This thread waits only for a stream that does not yet hold every frame the
    // block may read: its frames, and beyond them a stop's ramp or the ring after the end.
    for (const std::shared_ptr<StreamSource>& stream : m_streams) {
        if (!stream->ended() && !stream->abandoned() && stream->room() >= stream->capacity() / 4)
            m_offlineFiller->fillAhead(stream.get());
    }
    for (const std::shared_ptr<StreamSource>& stream : m_streams)
        m_offlineFiller->waitFor(stream.get(), std::min(frames + m_mixer->readsBeyondBlock(), stream->capacity() / 2));
}

Status AudioEngineState::pullManualDevice(float* out, qint64 frames)
{
    if (m_outputKind != AudioEngine::Output::ManualDevice || m_stopped || frames < 0 || (out == nullptr && frames > 0))
        return status::kParamError;
    flushOverflow();
    // Decoded before the block that needs it, so that what is heard does not depend on how fast
    // a thread decodes; the rest is a device's callback.
    fillOfflineStreams(frames);
    m_mixer->render(out, frames);
    flushOverflow();
    return status::kOK;
}

Status AudioEngineState::renderOffline(float* out, qint64 frames)
{
    if (m_outputKind != AudioEngine::Output::Offline || m_stopped || frames < 0 || (out == nullptr && frames > 0))
        return status::kParamError;
    // Every call made before this render takes effect at its first frame, however many there
    // were: offline the mixer runs on this thread, so it can take them all now.
    flushOverflow();
    while (!m_overflow.empty()) {
        m_mixer->applyCommands();
        flushOverflow();
    }
    qint64 done = 0;
    while (done < frames) {
        const qint64 block = std::min(kOfflineBlock, frames - done);
        // Before the mixer needs them: the helpers decode ahead, and a stream that would run
        // short in this block is settled first, so the frames the mixer finds do not depend on
        // timing.
        fillOfflineStreams(block);
        m_mixer->render(out + done * 2, block);
        done += block;
        flushOverflow();
    }
    return status::kOK;
}

AudioEngine::Stats AudioEngineState::stats() const
{
    AudioEngine::Stats stats;
    stats.framesRendered = m_mixer->framesRendered();
    stats.underruns = m_mixer->underrunsTotal();
    stats.voicesInUse = m_slotsInUse;
    stats.streams = int(m_streams.size());
    int sounds = 0;
    std::vector<const SoundData*> seen;
    for (const Slot& slot : m_slots) {
        if (slot.data != nullptr && std::find(seen.begin(), seen.end(), slot.data.get()) == seen.end()) {
            seen.push_back(slot.data.get());
            ++sounds;
        }
    }
    stats.soundsLoaded = sounds;
    stats.outputChanges = m_outputChanges;
    stats.lateStarts = m_mixer->lateStarts();
    stats.lateFrames = m_mixer->lateFrames();
    return stats;
}
