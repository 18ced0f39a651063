/*
 * Forwards the public static calls to the one engine AudioEngineState holds for the process. Calls
 * that choose an output replace or create that engine; most others fetch it with currentIfAny(),
 * which first waits for an opening begun by beginRealtimeOutput. Without an engine, queries give
 * neutral values, renders give kParamError and gain changes are dropped. The device choice and the
 * responsive flag live outside the engine, so they can be set before one exists and outlast a
 * shutdown. Offline WAV rendering is the one longer job done here, block by block.
 */
#include "audio/AudioEngine.h"

#include "audio/AudioEngineState.h"
#include "audio/DeviceOutput.h"
#include "audio/WavWriter.h"

#include <algorithm>
#include <vector>

// Stops and replaces the running engine even when its limits are equal, whereas useOfflineOutput
// keeps a matching one.
Status AudioEngine::useRealtimeOutput(const Limits& limits)
{
    return AudioEngineState::startRealtime(limits);
}

void AudioEngine::beginRealtimeOutput(const Limits& limits)
{
    AudioEngineState::beginRealtime(limits);
}

Status AudioEngine::useOfflineOutput(int sampleRate, const Limits& limits)
{
    return AudioEngineState::startOffline(sampleRate, limits);
}

// The rate is checked before the old engine is stopped, so a refused rate leaves the running
// output as it was.
Status AudioEngine::useManualDevice(int sampleRate, const Limits& limits)
{
    return AudioEngineState::startManualDevice(sampleRate, limits);
}

Status AudioEngine::pullManualDevice(float* interleavedStereo, qint64 frames)
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    if (engine == nullptr)
        return status::kParamError;
    return engine->pullManualDevice(interleavedStereo, frames);
}

// The engine is stopped explicitly before its reference is dropped, because others may still share
// ownership of it.
void AudioEngine::shutdown()
{
    AudioEngineState::stopCurrent();
}

AudioEngine::Output AudioEngine::output()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->output() : Output::None;
}

void AudioEngine::setOutputDevice(const QString& name)
{
    AudioEngineState::setWantedDevice(name);
}

QString AudioEngine::chosenOutputDevice()
{
    return AudioEngineState::wantedDevice();
}

QStringList AudioEngine::outputDevices()
{
    return DeviceOutput::deviceNames();
}

void AudioEngine::setResponsive(bool responsive)
{
    AudioEngineState::setResponsive(responsive);
}

bool AudioEngine::isResponsive()
{
    return AudioEngineState::responsive();
}

QString AudioEngine::outputDeviceName()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->deviceName() : QString();
}

int AudioEngine::sampleRate()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->sampleRate() : 0;
}

int AudioEngine::latencyFrames()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->latencyFrames() : 0;
}

QString AudioEngine::outputDescription()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->outputDescription() : QString();
}

Status AudioEngine::renderOffline(float* interleavedStereo, qint64 frames)
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    if (engine == nullptr)
        return status::kParamError;
    return engine->renderOffline(interleavedStereo, frames);
}

Status AudioEngine::renderOfflineToWav(const QString& path, qint64 frames, WavFormat format)
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    // Checked before the writer exists, so a call in the wrong mode never touches the path.
    if (engine == nullptr || engine->output() != Output::Offline || frames < 0)
        return status::kParamError;
    WavWriter writer(path, engine->sampleRate(),
                     format == WavFormat::Float32 ? WavWriter::Format::Float32 : WavWriter::Format::Int16);
    Status err = writer.open();
    if (err != status::kOK)
        return err;
    // Bounds memory whatever the length: 8192 stereo frames are 16384 floats, 64 KiB.
    constexpr qint64 kBlock = 8192;
    std::vector<float> block(size_t(kBlock) * 2);
    // 20000 frames go out as 8192, 8192 and 3616; zero frames skip the loop and commit a file
    // without samples.
    for (qint64 done = 0; done < frames;) {
        const qint64 count = std::min(kBlock, frames - done);
        err = engine->renderOffline(block.data(), count);
        if (err == status::kOK)
            err = writer.write(block.data(), count);
        // Leaving here skips commit(), but frames already rendered stay consumed: the engine does
        // not rewind.
        if (err != status::kOK)
            return err;
        done += count;
    }
    return writer.commit();
}

AudioEngine::Batch::Batch(const QStringList& paths, double deadlineSeconds)
{
    // Uses current(), which starts a real-time engine if there is none, since sounds are loaded
    // for a particular engine's rate.
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::current();
    m_active = engine != nullptr && engine->beginBatch(paths, deadlineSeconds);
}

AudioEngine::Batch::~Batch()
{
    // beginBatch refuses while another batch is open, so an inner Batch stays inactive and cannot
    // end the outer one.
    if (!m_active)
        return;
    if (const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny())
        engine->endBatch();
}

// Shares one pending flag with the handler moviesTask() calls: whichever comes first consumes the
// notice.
bool AudioEngine::takeNoOutputNotice()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr && engine->takeNoOutputNotice();
}

void AudioEngine::setNoOutputHandler(std::function<void()> handler)
{
    AudioEngineState::setNoOutputHandler(std::move(handler));
}

void AudioEngine::setWorldFadeGain(float target, double seconds)
{
    // A target of 1.5 becomes 1 and negative seconds become 0, an immediate change; 0.5 seconds at
    // 48000 Hz glides over 24000 frames.
    if (const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny())
        engine->setWorldFadeGain(std::clamp(target, 0.0f, 1.0f), std::max(0.0, seconds));
}

void AudioEngine::setWorldDuckGain(float target, double seconds)
{
    if (const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny())
        engine->setWorldDuckGain(std::clamp(target, 0.0f, 1.0f), std::max(0.0, seconds));
}

float AudioEngine::worldDuckGain()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->worldDuckGain() : 1.0f;
}

float AudioEngine::worldFadeGain()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->worldFadeGain() : 1.0f;
}

AudioEngine::Stats AudioEngine::stats()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->stats() : Stats();
}
