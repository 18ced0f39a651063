#include "audio/WavWriter.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kPieceBytes = 1 << 20;  // what the writing thread writes at a time
// A full queue makes the caller wait, which bounds the memory used when the disk is slower than
// the rendering.
constexpr std::size_t kMaxPieces = 4;       // waiting for it, at most

void put16(QByteArray* out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out->append(b, 2);
}

void put32(QByteArray* out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out->append(b, 4);
}

}  // namespace

template <typename Sample>
Status WavWriter::writeWhole(const QString& path, int sampleRate, int channels, Format format, const Sample* samples,
                             qint64 frames)
{
    WavWriter writer(path, sampleRate, format, channels);
    Status err = writer.open();
    if (err == status::kOK)
        err = writer.write(samples, frames);
    if (err == status::kOK)
        err = writer.commit();
    return err;
}

WavWriter::WavWriter(const QString& path, int sampleRate, Format format, int channels)
    : m_file(path)
    , m_rate(sampleRate)
    , m_format(format)
    , m_channels(channels)
{
}

WavWriter::~WavWriter()
{
    // A std::thread destroyed while joinable ends the program, and the thread uses members of this
    // object, so it is joined even when commit() was never called.
    stopWriting();
}

Status WavWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        return status::forFailedFile(m_file);
    m_syncer = std::make_unique<FileSyncer>(m_file.handle());
    return writeHeader(0);
}

// The layout every reader takes without a word (sox warns about the extensible one): for
// float the format chunk with its (empty) extension and the fact chunk that non-PCM data needs.
Status WavWriter::writeHeader(qint64 frames)
{
    const bool isFloat = m_format == Format::Float32;
    const quint16 bytesPerSample = isFloat ? 4 : 2;
    const quint64 dataBytes = quint64(frames) * quint64(m_channels) * bytesPerSample;
    const quint32 headerBytes = isFloat ? kFloatHeaderBytes : kIntHeaderBytes;
    if (dataBytes > 0xFFFFFFFFull - headerBytes)
        return status::kParamError;  // beyond what a WAV file can describe
    QByteArray header;
    header.append("RIFF", 4);
    put32(&header, quint32(headerBytes - 8 + dataBytes));
    header.append("WAVEfmt ", 8);
    put32(&header, isFloat ? 18 : 16);
    put16(&header, isFloat ? 3 : 1);  // IEEE float, or PCM
    put16(&header, quint16(m_channels));
    put32(&header, quint32(m_rate));
    put32(&header, quint32(m_rate) * quint32(m_channels) * bytesPerSample);
    put16(&header, quint16(m_channels * bytesPerSample));
    put16(&header, bytesPerSample * 8);
    if (isFloat) {
        put16(&header, 0);  // no extension
        header.append("fact", 4);
        put32(&header, 4);
        put32(&header, quint32(frames));
    }
    header.append("data", 4);
    put32(&header, quint32(dataBytes));
    if (!m_file.seek(0) || m_file.write(header) != header.size())
        return status::forFailedFile(m_file);
    return status::kOK;
}

Status WavWriter::write(const float* samples, qint64 frames)
{
    const qint64 count = frames * m_channels;
    if (m_format == Format::Float32) {
        // A copy where the machine is little-endian, as WAV is.
        qToLittleEndian<float>(samples, qsizetype(count), reserve(count * 4));
    } else {
        char* to = reserve(count * 2);
        for (qint64 i = 0; i < count; ++i) {
            const float x = std::clamp(samples[i], -1.0f, 1.0f);
            qToLittleEndian(qint16(std::lrint(x * 32767.0f)), to + i * 2);
        }
    }
    return appended(frames);
}

Status WavWriter::write(const qint16* samples, qint64 frames)
{
    const qint64 count = frames * m_channels;
    if (m_format == Format::Float32) {
        char* to = reserve(count * 4);
        for (qint64 i = 0; i < count; ++i)
            qToLittleEndian(float(samples[i]) / 32768.0f, to + i * 4);
    } else {
        char* to = reserve(count * 2);
        for (qint64 i = 0; i < count; ++i)
            qToLittleEndian(samples[i], to + i * 2);
    }
    return appended(frames);
}

// Room for `bytes` more at the end of the piece being gathered; the block is converted straight
// into it.
char* WavWriter::reserve(qint64 bytes)
{
    // The returned pointer holds only until m_pending is next resized or handed over.
    const qsizetype at = m_pending.size();
    m_pending.resize(at + qsizetype(bytes));
    return m_pending.data() + at;
}

Status WavWriter::appended(qint64 frames)
{
    // A block is never split, so a piece may exceed kPieceBytes by almost a whole block. An error
    // returned here may stem from an earlier piece, as writing lags behind.
    const Status err = m_pending.size() < kPieceBytes ? status::kOK : handOver();
    if (err == status::kOK)
        m_frames += frames;
    return err;
}

Status WavWriter::handOver()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_writeError != status::kOK)
        return m_writeError;
    if (!m_writer.joinable())
        m_writer = std::thread([this] { runWriter(); });
    m_changed.wait(lock, [&] { return m_pieces.size() < kMaxPieces; });
    m_pieces.push_back(std::move(m_pending));
    // A piece the writing thread is done with, or a new one: 230 MB rendered in new pieces of
    // 2 MB spent more time in the allocator than in the conversion.
    if (!m_spare.empty()) {
        m_pending = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        m_pending = QByteArray();
        m_pending.reserve(2 * kPieceBytes);
    }
    m_changed.notify_all();
    return status::kOK;
}

void WavWriter::runWriter()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_pieces.empty(); });
        if (m_pieces.empty())
            return;
        QByteArray piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_changed.notify_all();
        if (m_writeError != status::kOK)
            continue;
        lock.unlock();
        const bool written = m_file.write(piece) == piece.size();
        const Status err = written ? status::kOK : status::forFailedFile(m_file);
        if (written)
            m_syncer->written(piece.size());
        piece.resize(0);  // keeps its memory
        lock.lock();
        m_writeError = err;
        m_spare.push_back(std::move(piece));
    }
}

// Returns once every piece handed over is written (or failed) and the writing thread is gone.
void WavWriter::stopWriting()
{
    // Makes a second call harmless, such as the destructor's after commit().
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

Status WavWriter::commit()
{
    Status err = m_pending.isEmpty() ? status::kOK : handOver();
    stopWriting();
    if (err == status::kOK)
        err = m_writeError;
    // Before the file is let go, whatever happens to it.
    const Status synced = m_syncer != nullptr ? m_syncer->finish() : status::kOK;
    if (err == status::kOK)
        err = synced;
    if (err == status::kOK)
        err = writeHeader(m_frames);
    if (err != status::kOK) {
        m_file.cancelWriting();
        return err;
    }
    if (!m_file.commit())
        return status::forFailedFile(m_file);
    return status::kOK;
}

Status WavWriter::writeFile(const QString& path, int sampleRate, int channels, Format format, const float* samples,
                            qint64 frames)
{
    return writeWhole(path, sampleRate, channels, format, samples, frames);
}

Status WavWriter::writeFile(const QString& path, int sampleRate, int channels, const qint16* samples, qint64 frames)
{
    return writeWhole(path, sampleRate, channels, Format::Int16, samples, frames);
}
