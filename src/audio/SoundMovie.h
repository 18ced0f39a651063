#pragma once

#include "platform/Status.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class AudioEngineState;
class FileRef;
class StreamSource;
struct SoundData;

// One loaded sound with its own position, rate and volume. Many may play at once; several
// movies of one file share its decoded data. Positions and the done state are what the last
// moviesTask() published (or what this movie's own calls set since), so that all reads within
// one tick agree.
//
// Threads: the controlling thread only (see AudioEngine), like moviesTask().
class SoundMovie final {
public:
    static constexpr qint32 kNormalRate = 0x10000;
    static constexpr qint16 kFullVolume = 256;

    // A movie of the file, positioned at its start, stopped, at full volume. -43 for a missing
    // file; -2048 for one that is not a playable sound (-2049 when it took too long to open,
    // another status for an unreadable one).
    static Status create(const FileRef& file, std::unique_ptr<SoundMovie>* out);
    static Status createFromPath(const QString& path, std::unique_ptr<SoundMovie>* out);

    // Disposes: silent from the next rendered frame; the voice and data are freed once the
    // mixer has let go of them.
    ~SoundMovie();
    SoundMovie(const SoundMovie&) = delete;
    SoundMovie& operator=(const SoundMovie&) = delete;

    qint64 duration() const;     // the exact number of frames of the decoded sound
    qint32 timeScale() const;    // frames per second: the file's own rate
    qint64 currentTime() const;  // in time-scale units
    qint32 rate() const;         // 0 unless playing; kNormalRate while it plays
    bool isDone() const;         // played to its end; false again after goToBeginning()
    // 256 full, 0 (or negative) silence. A playing movie glides to it over kVolumeGlideSeconds
    // instead of jumping. (A loop's cross-fade does not go through here: see setCrossFade.)
    void setVolume(qint16 volume);
    qint16 volume() const;          // as last set
    // The volume it plays at, as of the position published last: volume(), or while a
    // cross-fade is set, its peak along the curve that the mixer follows.
    qint16 currentVolume() const;
    // The movie volume for a gain (1.0 full): truncated toward zero; 0 for a negative gain or
    // none (NaN); at most 32767.
    static qint16 volumeFor(double gain);
    void start();                // plays from the current position; at its end it stays done
    // Plays from the current position beginning at output frame `outputFrame` exactly (at once
    // when that frame has passed). Until then the movie is armed: rate() stays 0.
    void startAt(qint64 outputFrame);
    bool isArmed() const;
    // Stops, and an audible movie fades out over Mixer::kStopRampSeconds; the position stays,
    // and a start that was armed is called off.
    void stop();
    void goToBeginning();

    // The output frame of this play's first frame, and the one just after its last: known while
    // it plays or is armed, and once it is done; -1 otherwise. Exact once isSettled().
    qint64 startFrame() const;
    qint64 endFrame() const;
    // The mixer has reported on the last start, stop or rewind: the frames above are its own.
    bool isSettled() const;

    // Each play from now on runs the sound `count` more times end to start, exactly, before it
    // is done (a very short loop that would otherwise need a start in every block). Only for a
    // sound held whole; 0 by default.
    void setRepeats(qint64 count);
    qint64 repeats() const { return m_repeats; }

    // A movie apart from the world (the editor's preview) is out of reach of the world's duck
    // (AudioEngine::setWorldDuckGain); the world fade reaches it all the same. False by default.
    void setApartFromWorld(bool apart);
    bool isApartFromWorld() const { return m_apart; }
    qint64 lengthFrames() const;  // one run, at the engine's rate

    // The loop cross-fade, from the true position: the gain becomes `peak` times the fade-in
    // curve over the first `seconds` (when fadeIn) or the fade-out curve over the last
    // `seconds`, evaluated in the mixer; setVolume then only records the volume. A peak change
    // glides like a volume. seconds <= 0 ends it, and the volume set counts again.
    void setCrossFade(bool fadeIn, double seconds, double peak);

    static constexpr double kVolumeGlideSeconds = 0.01;

private:
    SoundMovie(std::shared_ptr<AudioEngineState> engine, std::shared_ptr<SoundData> data, int voice);

    std::shared_ptr<AudioEngineState> m_engine;
    std::shared_ptr<SoundData> m_data;
    std::shared_ptr<StreamSource> m_stream;
    void postGain(float gain);

    int m_voice = -1;
    qint16 m_volume = kFullVolume;
    qint64 m_fadeFrames = 0;  // 0: no cross-fade
    bool m_fadeIn = false;
    float m_peak = -1.0f;  // none posted yet
    qint64 m_repeats = 0;
    bool m_apart = false;
};

// The output frame that plays at an event time, and the event time of an output frame, as of
// the last moviesTask(); 0 while no engine runs.
qint64 outputFrameAt(double eventTime);
double eventTimeAtFrame(qint64 outputFrame);
// The first output frame that a start posted now is sure to reach (0 while no engine runs).
qint64 earliestStartFrame();
// The longest block the output has asked for so far (0 while no engine runs).
qint64 outputBlockFrames();

// Lets the movie toolbox advance: publishes every movie's position and done state to the
// controlling thread, frees what the mixer has let go of, and delivers the one-time notice
// that there is no sound output. Called on every tick; does nothing before any engine runs.
void moviesTask();
