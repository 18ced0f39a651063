/*
 * Encodes interleaved stereo floats as a 24-bit FLAC stream. open() sets up the encoder before it
 * creates the file, then writes a provisional header. write() gathers samples in one reused frame
 * and sends it whenever it is full; receivePackets() takes what the encoder has ready and hands it
 * to put(), which writes it and tells the syncer. commit() drains the encoder, rewrites the header
 * in place and lets the file replace the target. The calls must come in that order.
 */
#include "audio/FlacWriter.h"

#include "audio/AudioLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[] = "fLaC";
constexpr int kStreamInfoSize = 34;
constexpr qint64 kStreamInfoOffset = 4 + 4;  // after the magic and the block's own header
constexpr double kFullScale = 8388608.0;     // 2^23: 24-bit samples

qint32 toSample24(float x)
{
    // std::clamp lets a NaN through, and converting one to an integer is undefined, so it becomes
    // silence.
    if (std::isnan(x))
        return 0;
    // The upper limit is one step lower because 24 signed bits end at 8388607: 1.0 gives 8388607,
    // -1.0 gives -8388608, and 0.5 gives 4194304, returned as 4194304 * 256 = 1073741824.
    const double scaled = std::clamp(double(x) * kFullScale, -kFullScale, kFullScale - 1.0);
    // Rounded to the nearest, halves to even, as nearbyint does, but without a library call
    // for every sample: adding 1.5 * 2^52 leaves no bits below the point. (The same result as
    // nearbyint for every float.)
    constexpr double kRound = 6755399441055744.0;
    // The encoder takes 24-bit samples in the top bits of 32.
    return qint32((scaled + kRound) - kRound) * 256;
}

}  // namespace

FlacWriter::FlacWriter(const QString& path, int sampleRate)
    : m_file(path)
    , m_rate(sampleRate)
{
}

FlacWriter::~FlacWriter()
{
    // These calls accept null, so an open() that stopped halfway is cleaned up here too. m_syncer
    // is declared after m_file and so destroyed before it: a sync under way ends while the
    // descriptor is still open.
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
}

Status FlacWriter::open()
{
    if (m_rate < 1 || m_rate > kMaxRate)
        return status::kParamError;
    initFfmpegOnce();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLAC);
    if (codec == nullptr)
        return status::kParamError;
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (m_codec == nullptr || m_frame == nullptr || m_packet == nullptr)
        return status::kOutOfMemory;
    m_codec->sample_fmt = AV_SAMPLE_FMT_S32;
    m_codec->bits_per_raw_sample = 24;
    m_codec->sample_rate = m_rate;
    m_codec->time_base = AVRational{1, m_rate};
    av_channel_layout_default(&m_codec->ch_layout, 2);
    // The same samples give the same file, whatever the FFmpeg build.
    m_codec->flags |= AV_CODEC_FLAG_BITEXACT;
    m_codec->thread_count = 1;
    // With less extradata than this the header copy below would read past its end, and with a
    // frame_size of 0 the loop in write() would never advance.
    if (avcodec_open2(m_codec, codec, nullptr) < 0 || m_codec->extradata_size < kStreamInfoSize ||
        m_codec->frame_size <= 0)
        return status::kParamError;

    m_frame->format = m_codec->sample_fmt;
    m_frame->sample_rate = m_rate;
    m_frame->nb_samples = m_codec->frame_size;
    if (av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout) < 0 || av_frame_get_buffer(m_frame, 0) < 0)
        return status::kOutOfMemory;

    if (!m_file.open(QIODevice::WriteOnly))
        return status::forFailedFile(m_file);
    m_syncer = std::make_unique<FileSyncer>(m_file.handle());
    // The stream header as the encoder has it now; commit() writes the final one over it.
    m_streamInfo = QByteArray(reinterpret_cast<const char*>(m_codec->extradata), kStreamInfoSize);
    // The high bit marks the last metadata block, the low seven bits are type 0 (STREAMINFO), and
    // the other three bytes are the length, 34, high byte first.
    const char blockHeader[4] = {char(0x80), 0, 0, char(kStreamInfoSize)};  // the last (only) block
    Status err = put(kMagic, 4);
    if (err == status::kOK)
        err = put(blockHeader, 4);
    if (err == status::kOK)
        err = put(m_streamInfo.constData(), kStreamInfoSize);
    return err;
}

Status FlacWriter::write(const float* samples, qint64 frames)
{
    if (m_codec == nullptr || !m_file.isOpen())
        return status::kParamError;
    qint64 done = 0;
    while (done < frames) {
        // The encoder may still hold a reference to the buffer sent last; the frame then gets a
        // new one, so that fresh samples do not overwrite those.
        if (m_filled == 0 && av_frame_make_writable(m_frame) < 0)
            return status::kOutOfMemory;
        // With a frame_size of 4608, writing 10000 frames into an empty buffer sends two full ones
        // and leaves 784 in m_filled for the next write() or commit().
        const int count = int(std::min<qint64>(frames - done, m_codec->frame_size - m_filled));
        auto* to = reinterpret_cast<qint32*>(m_frame->data[0]) + qint64(m_filled) * 2;
        const float* from = samples + done * 2;
        for (qint64 i = 0; i < qint64(count) * 2; ++i)
            to[i] = toSample24(from[i]);
        m_filled += count;
        done += count;
        if (m_filled == m_codec->frame_size) {
            if (const Status err = sendFrame(false); err != status::kOK)
                return err;
        }
    }
    return status::kOK;
}

Status FlacWriter::sendFrame(bool last)
{
    if (m_filled > 0) {
        m_frame->nb_samples = m_filled;
        m_frame->pts = m_sent;
        if (avcodec_send_frame(m_codec, m_frame) < 0)
            return status::kIOError;
        m_sent += m_filled;
        m_filled = 0;
        // Back to the full size after a short frame, since av_frame_make_writable sizes a new
        // buffer by nb_samples.
        m_frame->nb_samples = m_codec->frame_size;
    }
    // A null frame tells the encoder that the input has ended, so it gives out all it still holds;
    // it takes no more frames after that.
    if (last && avcodec_send_frame(m_codec, nullptr) < 0)
        return status::kIOError;
    return receivePackets();
}

Status FlacWriter::receivePackets()
{
    for (;;) {
        const int ret = avcodec_receive_packet(m_codec, m_packet);
        // EAGAIN means it needs more input first, EOF that it is fully drained; neither is a
        // failure.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return status::kOK;
        if (ret < 0)
            return status::kIOError;
        size_t size = 0;
        // The encoder's last word: the header with the length, frame sizes and checksum.
        const uint8_t* info = av_packet_get_side_data(m_packet, AV_PKT_DATA_NEW_EXTRADATA, &size);
        if (info != nullptr && size >= size_t(kStreamInfoSize))
            m_streamInfo = QByteArray(reinterpret_cast<const char*>(info), kStreamInfoSize);
        const Status err = put(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
        av_packet_unref(m_packet);
        if (err != status::kOK)
            return err;
    }
}

Status FlacWriter::put(const char* data, qint64 size)
{
    if (m_file.write(data, size) != size)
        return status::forFailedFile(m_file);
    m_syncer->written(size);
    return status::kOK;
}

Status FlacWriter::commit()
{
    if (m_codec == nullptr || !m_file.isOpen())
        return status::kParamError;
    Status err = sendFrame(true);
    if (err == status::kOK) {
        // Byte 8 is where open() put the provisional header. Both are 34 bytes long, so the audio
        // after it stays untouched.
        if (!m_file.seek(kStreamInfoOffset))
            err = status::forFailedFile(m_file);
        else
            err = put(m_streamInfo.constData(), kStreamInfoSize);
    }
    // Before the file is let go, whatever happens to it.
    const Status synced = m_syncer->finish();
    if (err == status::kOK)
        err = synced;
    if (err != status::kOK) {
        m_file.cancelWriting();
        return err;
    }
    if (!m_file.commit())
        return status::forFailedFile(m_file);
    return status::kOK;
}
