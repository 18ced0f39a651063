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
    void setVolume(qint16 volume);  // 256 full, 0 (or negative) silence; glides in the mixer
    qint16 volume() const;          // as last set
    void start();                // plays from the current position; at its end it stays done
    void stop();                 // the position stays
    void goToBeginning();

private:
    SoundMovie(std::shared_ptr<AudioEngineState> engine, std::shared_ptr<SoundData> data, int voice);

    std::shared_ptr<AudioEngineState> m_engine;
    std::shared_ptr<SoundData> m_data;
    std::shared_ptr<StreamSource> m_stream;
    int m_voice = -1;
    qint16 m_volume = kFullVolume;
};

// Lets the movie toolbox advance: publishes every movie's position and done state to the
// controlling thread, frees what the mixer has let go of, and delivers the one-time notice
// that there is no sound output. Called on every tick; does nothing before any engine runs.
void moviesTask();
