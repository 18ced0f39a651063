/*
 * Plays one sound on one voice of the shared audio engine. Creation looks up the sound's data and
 * attaches a voice; from then on control calls post MixCommands to that voice, while queries read
 * the engine's view of it. Starting, stopping and rewinding also update the view directly, so a
 * query made right afterwards already agrees with the call. Volume and crossfade share the voice's
 * one gain, and the crossfade owns it while its length is not zero. A streamed sound also needs a
 * stream, made when it is started or armed and replaced after a rewind.
 */
#include "audio/SoundMovie.h"

#include "audio/AudioEngineState.h"
#include "audio/Crossfade.h"
#include "audio/StreamSource.h"
#include "platform/FileRef.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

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
    // The voice is attached last, so a failed lookup returns with nothing to release, and `out` is
    // written only on success.
    const int voice = engine->attachVoice(data);
    if (voice < 0)
        return status::kOutOfMemory;
    out->reset(new SoundMovie(std::move(engine), std::move(data), voice));
    return status::kOK;
}

SoundMovie::~SoundMovie()
{
    // The stream goes back to the engine together with the voice instead of being destroyed here.
    m_engine->releaseVoice(m_voice, std::move(m_stream));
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
    // The position counts engine frames; it is converted so that it compares with duration() and
    // timeScale(), which use the source's rate.
    return m_data->sourceTimeAt(m_engine->view(m_voice).position);
}

qint32 SoundMovie::rate() const
{
    // An armed sound still reports 0 until its view says it is playing.
    return m_engine->view(m_voice).playing ? kNormalRate : 0;
}

bool SoundMovie::isDone() const
{
    return m_engine->view(m_voice).done;
}

void SoundMovie::postGain(float gain)
{
    MixCommand command;
    command.type = MixCommand::SetGain;
    command.gain = gain;
    command.frames = std::llround(kVolumeGlideSeconds * m_engine->sampleRate());
    m_engine->post(m_voice, command, false);
}

void SoundMovie::setVolume(qint16 volume)
{
    m_volume = volume;
    // During a crossfade the volume is only remembered; setCrossFade() posts it when the fade is
    // taken away.
    if (m_fadeFrames == 0)
        postGain(volume <= 0 ? 0.0f : float(volume) / float(kFullVolume));
}

void SoundMovie::setCrossFade(bool fadeIn, double seconds, double peak)
{
    // A NaN or negative length fails the comparison and means no fade. The cap keeps the product
    // within what llround can return: at 48000 frames a second, 1e7 seconds is 4.8e11 frames.
    const qint64 frames = seconds > 0.0 ? std::llround(std::min(seconds, 1e7) * m_engine->sampleRate()) : 0;
    // std::clamp would pass NaN through, so it becomes silence first.
    const float gain = float(std::clamp(std::isnan(peak) ? 0.0 : peak, 0.0, 128.0));
    if (frames != m_fadeFrames || (frames > 0 && fadeIn != m_fadeIn)) {
        MixCommand command;
        command.type = MixCommand::SetFades;
        command.fadeIn = fadeIn;
        command.frames = frames;
        m_engine->post(m_voice, command, false);
        // Has to be worked out before m_fadeFrames is overwritten below.
        const bool ended = frames == 0 && m_fadeFrames > 0;
        m_fadeFrames = frames;
        m_fadeIn = fadeIn;
        if (ended) {
            // No clamped gain equals -1, so the next crossfade posts its peak even if it is the
            // same as the last one's.
            m_peak = -1.0f;
            postGain(m_volume <= 0 ? 0.0f : float(m_volume) / float(kFullVolume));
            return;
        }
    }
    if (frames > 0 && gain != m_peak) {
        m_peak = gain;
        postGain(gain);
    }
}

qint16 SoundMovie::volume() const
{
    return m_volume;
}

qint16 SoundMovie::currentVolume() const
{
    if (m_fadeFrames == 0)
        return m_volume;
    const qint64 position = m_engine->view(m_voice).position;
    return volumeFor(double(m_peak) * crossfadeGainAt(position, m_data->source.length, m_fadeFrames, m_fadeIn));
}

qint16 SoundMovie::volumeFor(double gain)
{
    const double volume = std::trunc(gain * kFullVolume);
    // Written as a negation so that NaN gives 0 too, along with zero and negative gains.
    if (!(volume > 0.0))
        return 0;
    // Limited before the cast, because converting an out-of-range double to qint16 is undefined.
    return qint16(std::min(volume, double(std::numeric_limits<qint16>::max())));
}

void SoundMovie::start()
{
    AudioEngineState::VoiceView& view = m_engine->view(m_voice);
    // A finished sound stays finished until goToBeginning() clears the flag.
    if (view.done)
        return;
    if (m_data->streamed && m_stream == nullptr)
        m_stream = m_engine->startStream(m_voice, m_data);
    MixCommand command;
    command.type = MixCommand::Play;
    m_engine->post(m_voice, command, true);
    // The origin is the output frame at which the sound's frame 0 falls: resuming at position 4800
    // when the next output frame is 100000 gives 95200. Starting a sound that already plays leaves
    // it alone.
    if (!view.playing)
        view.origin = m_engine->nextOutputFrame() - view.position;
    view.playing = true;
    view.armed = false;
}

void SoundMovie::startAt(qint64 outputFrame)
{
    AudioEngineState::VoiceView& view = m_engine->view(m_voice);
    if (view.done || view.playing)
        return;
    if (m_data->streamed && m_stream == nullptr)
        m_stream = m_engine->startStream(m_voice, m_data);
    MixCommand command;
    command.type = MixCommand::PlayAt;
    command.frame = outputFrame;
    m_engine->post(m_voice, command, true);
    const qint64 next = m_engine->nextOutputFrame();
    if (outputFrame <= next && m_engine->rendersOnThisThread()) {
        // Nothing renders until this thread asks, so a start at the next frame (or at one that
        // has passed) is a start now.
        view.playing = true;
        view.armed = false;
        view.origin = next - view.position;
        return;
    }
    view.armed = true;
    // Playback begins at `outputFrame` from the current position, so frame 0 lies that much
    // earlier.
    view.origin = outputFrame - view.position;
}

bool SoundMovie::isArmed() const
{
    const AudioEngineState::VoiceView& view = m_engine->view(m_voice);
    return view.armed && !view.playing;
}

qint64 SoundMovie::startFrame() const
{
    const AudioEngineState::VoiceView& view = m_engine->view(m_voice);
    // A finished sound keeps its origin, so its start and end can still be asked for; one merely
    // stopped gives -1.
    if (!view.playing && !view.armed && !view.done)
        return -1;
    return view.origin;
}

qint64 SoundMovie::endFrame() const
{
    const qint64 start = startFrame();
    // Repeats follow the first play without a gap: a start at 1000, a length of 500 and 2 repeats
    // end at 2500.
    return start < 0 ? -1 : start + m_data->source.length * (1 + m_repeats);
}

bool SoundMovie::isSettled() const
{
    return m_engine->view(m_voice).settled;
}

qint64 SoundMovie::lengthFrames() const
{
    return m_data->source.length;
}

void SoundMovie::setRepeats(qint64 count)
{
    // A stream carries the frames of one play, so a streamed sound cannot repeat.
    count = m_data->streamed ? 0 : std::max<qint64>(0, count);
    if (count == m_repeats)
        return;
    m_repeats = count;
    MixCommand command;
    command.type = MixCommand::SetRepeats;
    command.frames = count;
    m_engine->post(m_voice, command, false);
}

void SoundMovie::setApartFromWorld(bool apart)
{
    if (apart == m_apart)
        return;
    m_apart = apart;
    MixCommand command;
    command.type = MixCommand::SetApart;
    command.apart = apart;
    m_engine->post(m_voice, command, false);
}

// Position and stream are kept, so start() resumes where the sound stopped.
void SoundMovie::stop()
{
    MixCommand command;
    command.type = MixCommand::Stop;
    m_engine->post(m_voice, command, true);
    m_engine->view(m_voice).playing = false;
    m_engine->view(m_voice).armed = false;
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
    // Arming had subtracted the position from the start frame; adding it back keeps the sound due
    // at the same output frame, now from its beginning. This must come before the position is
    // cleared.
    if (view.armed && !view.playing)
        view.origin += view.position;
    view.position = 0;
    view.done = false;
    // A sound that is playing or armed needs its new stream at once; a stopped one gets it from
    // its next start.
    if ((view.playing || view.armed) && m_data->streamed)
        m_stream = m_engine->startStream(m_voice, m_data);
}

qint64 outputFrameAt(double eventTime)
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    // Without an engine this gives 0, which is also a valid frame number, so callers cannot tell
    // the two apart.
    return engine != nullptr ? engine->outputFrameAt(eventTime) : 0;
}

double eventTimeAtFrame(qint64 outputFrame)
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->eventTimeAt(outputFrame) : 0.0;
}

qint64 outputBlockFrames()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->largestBlock() : 0;
}

qint64 earliestStartFrame()
{
    const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny();
    return engine != nullptr ? engine->earliestStartFrame() : 0;
}

void moviesTask()
{
    if (const std::shared_ptr<AudioEngineState> engine = AudioEngineState::currentIfAny())
        engine->moviesTask();
}
