#include "audio/AudioEngine.h"

#include "audio/EngineCore.h"
#include "audio/WavWriter.h"

#include <algorithm>
#include <vector>

Status AudioEngine::useRealtimeOutput(const Limits& limits)
{
    return EngineCore::startRealtime(limits);
}

Status AudioEngine::useOfflineOutput(int sampleRate, const Limits& limits)
{
    return EngineCore::startOffline(sampleRate, limits);
}

void AudioEngine::shutdown()
{
    EngineCore::stopCurrent();
}

AudioEngine::Output AudioEngine::output()
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    return engine != nullptr ? engine->output() : Output::None;
}

int AudioEngine::sampleRate()
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    return engine != nullptr ? engine->sampleRate() : 0;
}

QString AudioEngine::outputDescription()
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    return engine != nullptr ? engine->outputDescription() : QString();
}

Status AudioEngine::renderOffline(float* interleavedStereo, qint64 frames)
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    if (engine == nullptr)
        return status::kParamError;
    return engine->renderOffline(interleavedStereo, frames);
}

Status AudioEngine::renderOfflineToWav(const QString& path, qint64 frames, WavFormat format)
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    if (engine == nullptr || engine->output() != Output::Offline || frames < 0)
        return status::kParamError;
    WavWriter writer(path, engine->sampleRate(),
                     format == WavFormat::Float32 ? WavWriter::Format::Float32 : WavWriter::Format::Int16);
    Status err = writer.open();
    if (err != status::kOK)
        return err;
    constexpr qint64 kBlock = 8192;
    std::vector<float> block(size_t(kBlock) * 2);
    for (qint64 done = 0; done < frames;) {
        const qint64 count = std::min(kBlock, frames - done);
        err = engine->renderOffline(block.data(), count);
        if (err == status::kOK)
            err = writer.write(block.data(), count);
        if (err != status::kOK)
            return err;
        done += count;
    }
    return writer.commit();
}

bool AudioEngine::takeNoOutputNotice()
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    return engine != nullptr && engine->takeNoOutputNotice();
}

void AudioEngine::setNoOutputHandler(std::function<void()> handler)
{
    EngineCore::setNoOutputHandler(std::move(handler));
}

void AudioEngine::setWorldFadeGain(float target, double seconds)
{
    if (const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny())
        engine->setWorldFadeGain(std::clamp(target, 0.0f, 1.0f), std::max(0.0, seconds));
}

float AudioEngine::worldFadeGain()
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    return engine != nullptr ? engine->worldFadeGain() : 1.0f;
}

AudioEngine::Stats AudioEngine::stats()
{
    const std::shared_ptr<EngineCore> engine = EngineCore::currentIfAny();
    return engine != nullptr ? engine->stats() : Stats();
}
