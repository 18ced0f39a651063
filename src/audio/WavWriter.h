#pragma once

#include "platform/Status.h"

#include <QSaveFile>
#include <QString>

// Writes a stereo WAV file block by block: 32-bit float or 16-bit integer samples. The file is
// written through QSaveFile, so it appears complete on commit() or not at all.
class WavWriter final {
public:
    enum class Format { Float32, Int16 };
    // Bytes before the samples: RIFF, the format chunk, (for float) the fact chunk, and the
    // data chunk's header.
    static constexpr quint32 kIntHeaderBytes = 12 + 24 + 8;
    static constexpr quint32 kFloatHeaderBytes = 12 + 26 + 12 + 8;

    WavWriter(const QString& path, int sampleRate, Format format);
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    Status open();
    Status write(const float* interleavedStereo, qint64 frames);
    Status commit();  // fills in the sizes and replaces the target

private:
    Status writeHeader(qint64 frames);

    QSaveFile m_file;
    const int m_rate;
    const Format m_format;
    qint64 m_frames = 0;
    QByteArray m_buffer;
};
