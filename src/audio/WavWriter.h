#pragma once

#include "audio/FileSyncer.h"
#include "platform/Status.h"

#include <QSaveFile>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Writes a WAV file block by block: 32-bit float or 16-bit integer samples, stereo unless told
// otherwise. The file is written through QSaveFile, so it appears complete on commit() or not at
// all. The one writer of WAV files: the tests and benchmarks make theirs with writeFile. Samples
// are converted on the caller's thread and written in large pieces on a thread of the writer's
// own, so that a long render mixes while the file is written; a failed write is reported by a
// later write() or by commit(). What is written is synced to the disk as it goes (FileSyncer).
class WavWriter final {
public:
    enum class Format { Float32, Int16 };
    // Bytes before the samples: RIFF, the format chunk, (for float) the fact chunk, and the
    // data chunk's header.
    static constexpr quint32 kIntHeaderBytes = 12 + 24 + 8;
    static constexpr quint32 kFloatHeaderBytes = 12 + 26 + 12 + 8;

    WavWriter(const QString& path, int sampleRate, Format format, int channels = 2);
    ~WavWriter();  // without commit(): nothing appears
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    Status open();
    Status write(const float* interleaved, qint64 frames);
    // 16-bit samples as they are (Int16), or scaled by 1/32768 (Float32).
    Status write(const qint16* interleaved, qint64 frames);
    Status commit();  // fills in the sizes and replaces the target

    // A whole file in one call: `frames` frames of `channels` interleaved samples.
    static Status writeFile(const QString& path, int sampleRate, int channels, Format format, const float* samples,
                            qint64 frames);
    static Status writeFile(const QString& path, int sampleRate, int channels, const qint16* samples, qint64 frames);

private:
    Status writeHeader(qint64 frames);
    char* reserve(qint64 bytes);
    Status appended(qint64 frames);
    Status handOver();
    void stopWriting();
    void runWriter();
    template <typename Sample>
    static Status writeWhole(const QString& path, int sampleRate, int channels, Format format, const Sample* samples,
                             qint64 frames);

    QSaveFile m_file;
    const int m_rate;
    const Format m_format;
    const int m_channels;
    qint64 m_frames = 0;
    QByteArray m_pending;  // blocks gathered for the writing thread

    std::thread m_writer;  // started with the first piece
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pieces;  // for the writing thread, a few at most
    std::vector<QByteArray> m_spare;  // written pieces, emptied, kept for their memory
    bool m_stopping = false;
    Status m_writeError = status::kOK;  // the writing thread's first failure
    std::unique_ptr<FileSyncer> m_syncer;  // made on open(); fed by the writing thread
};
