#include "audio/SoundMovie.h"

#include "audio/AudioEngineState.h"
#include "audio/StreamSource.h"
#include "platform/FileRef.h"

#include <QFile>

SoundMovie::SoundMovie(std::shared_ptr<AudioEngineState> engine, std::shared_ptr<SoundData> data, int voice)
    : m_engine(std::move(engine))
    , m_data(std::move(data))
    , m_voice(voice)
{
}

Status SoundMovie::create(const FileRef& file, std::unique_ptr<SoundMovie>* out)
{
    if (!file.isValid() || !file.stillExists())
        return status::kNotFound;
    return createFromPath(file.path(), out);
}

Status SoundMovie::createFromPath(const QString& path, std::unique_ptr<SoundMovie>* out)
{
    if (path.isEmpty() || out == nullptr)
        return status::kParamError;
    std::shared_ptr<AudioEngineState> engine = AudioEngineState::current();
    std::shared_ptr<SoundData> data;
    const Status err = engine->soundFor(QFile::encodeName(path), &data);
    if (err != status::kOK)
        return err;
    const int voice = engine->attachVoice(data);
    if (voice < 0)
        return status::kOutOfMemory;
    out->reset(new SoundMovie(std::move(engine), std::move(data), voice));
    return status::kOK;
}

SoundMovie::~SoundMovie()
{
    if (m_stream != nullptr)
        m_engine->retireStream(m_voice, std::move(m_stream));
    m_engine->releaseVoice(m_voice);
}

qint64 SoundMovie::duration() const
{
    return m_data->sourceFrames;
}

qint32 SoundMovie::timeScale() const
{
    return m_data->sourceRate;
}

qint64 SoundMovie::currentTime() const
{
    return m_data->sourceTimeAt(m_engine->view(m_voice).position);
}

qint32 SoundMovie::rate() const
{
    return m_engine->view(m_voice).playing ? kNormalRate : 0;
}

bool SoundMovie::isDone() const
{
    return m_engine->view(m_voice).done;
}

void SoundMovie::setVolume(qint16 volume)
{
    m_volume = volume;
    MixCommand command;
    command.type = MixCommand::SetGain;
    command.gain = volume <= 0 ? 0.0f : float(volume) / float(kFullVolume);
    m_engine->post(m_voice, command, false);
}

qint16 SoundMovie::volume() const
{
    return m_volume;
}

void SoundMovie::start()
{
    AudioEngineState::VoiceView& view = m_engine->view(m_voice);
    if (view.done)
        return;
    if (m_data->streamed && m_stream == nullptr)
        m_stream = m_engine->startStream(m_voice, m_data);
    MixCommand command;
    command.type = MixCommand::Play;
    m_engine->post(m_voice, command, true);
    view.playing = true;
}

void SoundMovie::stop()
{
    MixCommand command;
    command.type = MixCommand::Stop;
    m_engine->post(m_voice, command, true);
    m_engine->view(m_voice).playing = false;
}

void SoundMovie::goToBeginning()
{
    // A stream carries the frames of one play; the beginning is decoded already, and the next
    // play gets a fresh stream.
    if (m_stream != nullptr)
        m_engine->retireStream(m_voice, std::move(m_stream));
    MixCommand command;
    command.type = MixCommand::Rewind;
    m_engine->post(m_voice, command, true);
    AudioEngineState::VoiceView& view = m_engine->view(m_voice);
    view.position = 0;
    view.done = false;
    if (view.playing && m_data->streamed)
        m_stream = m_engine->startStream(m_voice, m_data);
}

void moviesTask()
{
    if (const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny())
        engine->moviesTask();
}
