#pragma once

#include "audio/FileSyncer.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Writes a stereo 24-bit FLAC file block by block with FFmpeg's FLAC encoder, as WavWriter
// writes WAV: the file is written through QSaveFile, so it appears complete on commit() or not
// at all, and it is synced to the disk as it goes (FileSyncer). Samples beyond full scale are
// clipped.
class FlacWriter final {
public:
    static constexpr int kMaxRate = 655350;  // what a FLAC stream can state

    FlacWriter(const QString& path, int sampleRate);
    ~FlacWriter();
    FlacWriter(const FlacWriter&) = delete;
    FlacWriter& operator=(const FlacWriter&) = delete;

    Status open();
    Status write(const float* interleavedStereo, qint64 frames);
    Status commit();  // encodes what is left, completes the stream's header, replaces the target

private:
    Status sendFrame(bool last);
    Status receivePackets();
    Status put(const char* data, qint64 size);

    QSaveFile m_file;
    std::unique_ptr<FileSyncer> m_syncer;  // made on open()
    const int m_rate;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_filled = 0;       // frames in m_frame not yet sent
    qint64 m_sent = 0;      // frames sent to the encoder
    QByteArray m_streamInfo;  // the encoder's final stream header, once it gives one
};
