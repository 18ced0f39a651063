#include "audio/SoundDecoder.h"

#include "audio/AudioLog.h"
#include "audio/MixKernels.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>


#include <algorithm>
#include <numeric>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Containers that hold sound. Everything else FFmpeg can read (playlists, network and image
// formats, video-only containers) is refused before its demuxer runs.
constexpr const char* kFormatWhitelist = "wav,w64,aiff,flac,ogg,mp3,aac,mov,caf";

// The decoders we let run: the formats users have, nothing that decodes pictures.
constexpr const char* kCodecWhitelist =
    "pcm_s8,pcm_u8,pcm_s16le,pcm_s16be,pcm_u16le,pcm_u16be,pcm_s24le,pcm_s24be,pcm_u24le,pcm_u24be,"
    "pcm_s32le,pcm_s32be,pcm_u32le,pcm_u32be,pcm_s64le,pcm_s64be,pcm_f16le,pcm_f24le,pcm_f32le,"
    "pcm_f32be,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw,pcm_s8_planar,pcm_s16le_planar,pcm_s16be_planar,"
    "pcm_s24le_planar,pcm_s32le_planar,adpcm_ima_wav,adpcm_ms,adpcm_ima_qt,gsm,gsm_ms,flac,alac,"
    "vorbis,libvorbis,opus,libopus,mp1,mp1float,mp2,mp2float,mp3,mp3float,aac,aac_fixed,aac_latm,"
    "ac3,ac3_fixed,eac3";

// One decoded frame may not expand to more output frames than this (about 22 s at 48 kHz).
constexpr qint64 kMaxFrameOutput = qint64(1) << 20;
// Decode errors: a file whose packets fail more often than they succeed is not a sound, and a
// long unbroken run of failures ends a stream.
constexpr qint64 kMinErrorsToFail = 16;
constexpr qint64 kMaxErrorRun = 256;
// A decoder that ends at most this many output frames before the stated length is padded to it.
// The resampler's rounding costs a frame or two; a truncated file costs far more.
constexpr qint64 kPadTolerance = 64;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 deadlineIn(double seconds)
{
    return nowNs() + qint64(seconds * 1e9);
}

Status statusForAvError(int err)
{
    if (err == AVERROR(ENOENT))
        return status::kNotFound;
    if (err == AVERROR(EACCES) || err == AVERROR(EPERM))
        return status::kPermissionDenied;
    if (err == AVERROR_EXIT)
        return status::kSoundTimeout;
    if (err == AVERROR(ENOMEM))
        return status::kOutOfMemory;
    return status::kBadSoundFile;
}


// The demuxer for a file whose first bytes say plainly what it is, so that FFmpeg does not
// run every one of its probes over it; null leaves the choice to FFmpeg (among the whitelisted
// containers).
const AVInputFormat* containerByMagic(const QByteArray& nativePath)
{
    QFile file(QFile::decodeName(nativePath));
    unsigned char head[16] = {};
    if (!file.open(QIODevice::ReadOnly) || file.read(reinterpret_cast<char*>(head), sizeof head) < qint64(sizeof head))
        return nullptr;
    auto is = [&](int at, const char* magic) { return std::memcmp(head + at, magic, std::strlen(magic)) == 0; };
    if (is(0, "ID3") && (head[6] | head[7] | head[8] | head[9]) < 0x80) {
        // Tags before the stream (MP3, but also ADTS and FLAC carry them): look behind them.
        const qint64 tags = 10 + ((qint64(head[6]) << 21) | (qint64(head[7]) << 14) | (qint64(head[8]) << 7) | head[9]) +
                            ((head[5] & 0x10) ? 10 : 0);
        if (!file.seek(tags) || file.read(reinterpret_cast<char*>(head), sizeof head) < qint64(sizeof head))
            return nullptr;
        if (is(0, "fLaC"))
            return av_find_input_format("flac");
        if (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0)
            return av_find_input_format("mp3");
        return nullptr;
    }
    const char* name = nullptr;
    if (is(0, "RIFF") && is(8, "WAVE"))
        name = "wav";
    else if (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC")))
        name = "aiff";
    else if (is(0, "fLaC"))
        name = "flac";
    else if (is(0, "OggS"))
        name = "ogg";
    else if (is(0, "caff"))
        name = "caf";
    else if (is(4, "ftyp"))
        name = "mov";
    else if (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0)
        name = "mp3";  // an MPEG audio frame header (layer bits set; ADTS has them clear)
    return name != nullptr ? av_find_input_format(name) : nullptr;
}

// A frame at the output's rate of one or two channels in float or 16 bits, as interleaved stereo
// float: the resampler's own conversion (a 16-bit sample s is s / 32768, exactly) and its mix
// of mono to both sides at full level. False, writing nothing, for any other sample format.
bool copyPlainly(const AVFrame* frame, float* out)
{
    const int samples = frame->nb_samples;
    const bool mono = frame->ch_layout.nb_channels == 1;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (!mono && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_compare(&frame->ch_layout, &stereo) != 0)
        return false;  // two channels that are not left and right: the resampler places them
    const uint8_t* const* planes = frame->extended_data;
    switch (frame->format) {
    case AV_SAMPLE_FMT_FLTP:
    case AV_SAMPLE_FMT_FLT: {
        const bool planar = frame->format == AV_SAMPLE_FMT_FLTP && !mono;
        const auto* left = reinterpret_cast<const float*>(planes[0]);
        const auto* right = planar ? reinterpret_cast<const float*>(planes[1]) : left;
        const int step = planar || mono ? 1 : 2;
        const int second = planar || mono ? 0 : 1;
        for (int i = 0; i < samples; ++i) {
            out[2 * i] = left[i * step];
            out[2 * i + 1] = right[i * step + second];
        }
        return true;
    }
    case AV_SAMPLE_FMT_S16P:
    case AV_SAMPLE_FMT_S16: {
        const bool planar = frame->format == AV_SAMPLE_FMT_S16P && !mono;
        const auto* left = reinterpret_cast<const int16_t*>(planes[0]);
        const auto* right = planar ? reinterpret_cast<const int16_t*>(planes[1]) : left;
        const int step = planar || mono ? 1 : 2;
        const int second = planar || mono ? 0 : 1;
        for (int i = 0; i < samples; ++i) {
            out[2 * i] = float(left[i * step]) * mixkernels::kInt16Scale;
            out[2 * i + 1] = float(right[i * step + second]) * mixkernels::kInt16Scale;
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

SoundDecoder::SoundDecoder(int outputRate)
    : m_outputRate(outputRate)
{
}

qint64 SoundDecoder::ringFrames(int sourceRate, int outputRate)
{
    if (sourceRate <= 0 || outputRate <= 0 || sourceRate == outputRate)
        return 0;
    // swresample's filter spans 16 frames each side at the lower of the two rates; a margin
    // for the window's last small values. Past 512 (sources below 1.5 kHz) what is left out is
    // far below hearing.
    const double perSide = 16.0 * std::max(1.0, double(outputRate) / double(sourceRate));
    return std::min<qint64>(512, qint64(std::ceil(perSide)) + 8);
}

// Enough to hold the rings, and a whole number of output frames long, so that the output's grid
// stays where it would be without them.
qint64 SoundDecoder::edgeSilenceFrames(int sourceRate, int outputRate)
{
    const qint64 ring = SoundDecoder::ringFrames(sourceRate, outputRate);
    if (ring == 0)
        return 0;
    const qint64 unit = sourceRate / std::gcd(sourceRate, outputRate);
    const qint64 needed = qint64(std::ceil(double(ring) * sourceRate / outputRate)) + 8;
    return (needed + unit - 1) / unit * unit;
}

SoundDecoder::~SoundDecoder()
{
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool SoundDecoder::lossy() const
{
    const AVCodecDescriptor* descriptor = m_codec != nullptr ? avcodec_descriptor_get(m_codec->codec_id) : nullptr;
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_LOSSY) != 0;
}

void SoundDecoder::setDeadline(double secondsFromNow)
{
    m_deadlineNs = deadlineIn(secondsFromNow);
}

int SoundDecoder::interrupted(void* self)
{
    return nowNs() > static_cast<SoundDecoder*>(self)->m_deadlineNs ? 1 : 0;
}

Status SoundDecoder::open(const QByteArray& nativePath, int outputRate, std::unique_ptr<SoundDecoder>* out,
                          double deadlineSeconds)
{
    initFfmpegOnce();
    std::unique_ptr<SoundDecoder> decoder(new SoundDecoder(outputRate));
    Status err = decoder->openFile(nativePath, deadlineSeconds);
    // Whatever FFmpeg made of being interrupted (it does not always say so), a failure past
    // the deadline is the deadline's.
    if (err != status::kOK && err != status::kNotFound && nowNs() > decoder->m_deadlineNs)
        err = status::kSoundTimeout;
    if (err != status::kOK) {
        qCDebug(lcAudio) << "cannot open sound" << nativePath << err;
        return err;
    }
    *out = std::move(decoder);
    return status::kOK;
}

Status SoundDecoder::openFile(const QByteArray& nativePath, double deadlineSeconds)
{
    m_deadlineNs = deadlineIn(deadlineSeconds);
    m_format = avformat_alloc_context();
    if (m_format == nullptr)
        return status::kOutOfMemory;
    m_format->interrupt_callback.callback = &SoundDecoder::interrupted;
    m_format->interrupt_callback.opaque = this;
    m_format->protocol_whitelist = av_strdup("file");
    m_format->format_whitelist = av_strdup(kFormatWhitelist);
    m_format->codec_whitelist = av_strdup(kCodecWhitelist);
    m_format->max_streams = 32;
    m_format->max_analyze_duration = 2 * AV_TIME_BASE;
    AVDictionary* options = nullptr;
    // A movie file may name other files holding its samples; never follow such references.
    av_dict_set(&options, "enable_drefs", "0", 0);
    av_dict_set(&options, "use_absolute_path", "0", 0);
    int ret = avformat_open_input(&m_format, nativePath.constData(), containerByMagic(nativePath), &options);
    av_dict_free(&options);
    if (ret < 0)
        return statusForAvError(ret);  // FFmpeg has freed the context
    m_dataOffset = m_format->pb != nullptr ? avio_tell(m_format->pb) : 0;

    // FFmpeg's choice of stream passes over audio whose rate or channels the header left open.
    m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    for (unsigned i = 0; m_streamIndex < 0 && i < m_format->nb_streams; ++i) {
        if (m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_streamIndex = int(i);
    }
    if (m_streamIndex < 0)
        return status::kBadSoundFile;
    const AVCodecParameters* par = m_format->streams[m_streamIndex]->codecpar;
    if (par->codec_id == AV_CODEC_ID_NONE) {
        // The header does not say; FFmpeg reads a little of the stream to find out. (A rate
        // or channel count left open is fine: the decoder finds them in the stream, and each
        // decoded frame is checked.)
        ret = avformat_find_stream_info(m_format, nullptr);
        if (ret < 0)
            return statusForAvError(ret);
        m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_streamIndex < 0)
            return status::kBadSoundFile;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        m_format->streams[i]->discard = int(i) == m_streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    m_stream = m_format->streams[m_streamIndex];
    par = m_stream->codecpar;
    if (m_stream->time_base.num <= 0 || m_stream->time_base.den <= 0)
        return status::kBadSoundFile;
    if (par->ch_layout.nb_channels > soundlimits::kMaxChannels ||
        (par->sample_rate != 0 && (par->sample_rate < soundlimits::kMinRate || par->sample_rate > soundlimits::kMaxRate)))
        return status::kBadSoundFile;

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (codec == nullptr || av_match_list(codec->name, kCodecWhitelist, ',') <= 0)
        return status::kBadSoundFile;
    m_codec = avcodec_alloc_context3(codec);
    if (m_codec == nullptr)
        return status::kOutOfMemory;
    if (avcodec_parameters_to_context(m_codec, par) < 0)
        return status::kBadSoundFile;
    m_codec->pkt_timebase = m_stream->time_base;
    // One thread: decoding must give the same samples every time, and the engine already
    // decodes several sounds side by side.
    m_codec->thread_count = 1;
    m_codec->codec_whitelist = av_strdup(kCodecWhitelist);
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return status::kBadSoundFile;
    // The container and codec are known now. What FFmpeg still probes while reading (whether
    // a WAV's samples are another codec in disguise) needs one packet: without this limit it
    // reads and probes up to 5 MB of every WAV before handing out its first packet.
    m_format->probesize = 4096;
    // FFmpeg indexes every packet of an Ogg or MP3 stream as it reads it, up to 1 MB a stream,
    // for seeks we never make while playing; a small index keeps every other entry once full.
    m_format->max_index_size = 4096;
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_packet == nullptr || m_frame == nullptr)
        return status::kOutOfMemory;

    while (available() == 0 && !m_eof)
        pump();
    if (available() == 0)
        return m_failed && m_failure != status::kOK ? m_failure : status::kBadSoundFile;
    if (m_failed)
        return m_failure;
    return status::kOK;
}

void SoundDecoder::fail(Status why)
{
    if (!m_failed) {
        m_failed = true;
        m_failure = why;
    }
    m_eof = true;
    m_demuxDone = true;
}

bool SoundDecoder::atEnd() const
{
    if (m_length >= 0 && m_out >= m_length)
        return true;
    return m_eof && available() == 0;
}

void SoundDecoder::pump()
{
    if (m_demuxDone) {
        m_eof = true;
        return;
    }
    const int ret = av_read_frame(m_format, m_packet);
    if (ret < 0) {
        if (ret == AVERROR_EXIT || nowNs() > m_deadlineNs) {
            fail(status::kSoundTimeout);
            return;
        }
        if (ret != AVERROR_EOF && !(m_format->pb != nullptr && avio_feof(m_format->pb))) {
            // Unreadable from here on (an I/O error, or a container broken mid-file): the sound
            // ends where its good data ends.
            fail(statusForAvError(ret));
            return;
        }
        avcodec_send_packet(m_codec, nullptr);
        receiveFrames();
        // And ends on silence: its output beyond the sound's last frame is the ring after it.
        if (m_resampler != nullptr && m_silenceFrames > 0)
            swr_inject_silence(m_resampler, int(m_silenceFrames));
        flushResampler();
        m_demuxDone = true;
        m_eof = true;
        return;
    }
    if (m_packet->stream_index != m_streamIndex) {
        av_packet_unref(m_packet);
        return;
    }
    size_t size = 0;
    uint8_t* skip = av_packet_get_side_data(m_packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (m_packets == 0 && skip != nullptr && size >= 4)
        m_startSkip = AV_RL32(skip);
    ++m_packets;
    if (m_length >= 0 && skip != nullptr && size >= 8) {
        // The stated length is exact, and reading stops there. FFmpeg's own cut at the end
        // (from the container's padding) is left out: for Ogg Vorbis it misses by up to a
        // block, in either direction. Skips at the start stay FFmpeg's.
        AV_WL32(skip + 4, 0);
    }
    int sent = avcodec_send_packet(m_codec, m_packet);
    if (sent == AVERROR(EAGAIN)) {
        receiveFrames();
        sent = avcodec_send_packet(m_codec, m_packet);
    }
    av_packet_unref(m_packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        ++m_errors;
        ++m_errorRun;
    }
    receiveFrames();
    if ((m_errors >= kMinErrorsToFail && m_errors * 2 > m_packets) || m_errorRun >= kMaxErrorRun)
        fail(status::kBadSoundFile);
    else if (m_sourceRate > 0 && m_sourceFrames > soundlimits::kMaxSeconds * m_sourceRate)
        fail(status::kBadSoundFile);
}

void SoundDecoder::receiveFrames()
{
    for (;;) {
        const int ret = avcodec_receive_frame(m_codec, m_frame);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return;
        if (ret < 0) {
            ++m_errors;
            ++m_errorRun;
            return;
        }
        if (convert(m_frame)) {
            m_errorRun = 0;
        } else {
            ++m_errors;
            ++m_errorRun;
        }
        av_frame_unref(m_frame);
    }
}

bool SoundDecoder::convert(const AVFrame* frame)
{
    const int samples = frame->nb_samples;
    if (samples <= 0)
        return true;
    const int rate = frame->sample_rate;
    const int channels = frame->ch_layout.nb_channels;
    if (rate < soundlimits::kMinRate || rate > soundlimits::kMaxRate || channels < 1 ||
        channels > soundlimits::kMaxChannels)
        return false;
    if (qint64(samples) * m_outputRate / rate > kMaxFrameOutput)
        return false;
    if (m_sourceRate == 0) {
        m_sourceRate = rate;
        m_sourceChannels = channels;
    }
    if (rate == m_outputRate && channels <= 2 && copyPlainly(frame, reserveOutput(samples))) {
        // What the resampler would give, without it: it would neither resample nor mix.
        if (m_resampler != nullptr) {
            swr_free(&m_resampler);
            m_resamplerRate = 0;
        }
        appendOutput(samples);
        m_sourceFrames += samples;
        return true;
    }
    const quint64 mask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
    if (m_resampler == nullptr || rate != m_resamplerRate || frame->format != m_resamplerFormat ||
        channels != m_resamplerChannels || mask != m_resamplerLayoutMask) {
        if (!configureResampler(frame))
            return false;
        if (m_sourceFrames == 0 && m_out == 0) {
            // The sound's start: resampling begins on silence, whose output is dropped but for
            // the ring before the first frame.
            m_silenceFrames = edgeSilenceFrames(rate, m_outputRate);
            if (m_silenceFrames > 0 && swr_inject_silence(m_resampler, int(m_silenceFrames)) >= 0)
                m_leadIn = m_silenceFrames * m_outputRate / rate;
            else
                m_silenceFrames = 0;
        }
    }
    const int capacity = swr_get_out_samples(m_resampler, samples);
    if (capacity < 0)
        return false;
    float* to = reserveOutput(capacity);
    auto* toBytes = reinterpret_cast<uint8_t*>(to);
    const int got = swr_convert(m_resampler, &toBytes, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                samples);
    if (got < 0)
        return false;
    appendOutput(got);
    m_sourceFrames += samples;
    return true;
}

bool SoundDecoder::configureResampler(const AVFrame* frame)
{
    // A change of format mid-stream drops what the old resampler still held: a few frames at
    // a point where the sound changes anyway.
    swr_free(&m_resampler);
    const int channels = frame->ch_layout.nb_channels;
    AVChannelLayout in = {};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_copy(&in, &frame->ch_layout);
    else
        av_channel_layout_default(&in, channels);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    int ret = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_FLT, m_outputRate, &in,
                                  AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    if (ret >= 0) {
        // Resample in float whatever the source's format: the vectorised float filter is
        // several times faster than the integer one picked for 16-bit sources, and the
        // output is float anyway.
        av_opt_set_sample_fmt(m_resampler, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
        // More channels are mixed down with the usual coefficients as they are (1 for a front
        // side, 0.7071 for the centre and the surrounds): with float samples inside and out,
        // swresample leaves its matrix unscaled unless rematrix_maxval asks for a ceiling. That
        // is the level other players give; a sum beyond full scale meets the output's limiter.
        if (channels == 1) {
            // Mono plays at full level on both sides.
            const double matrix[2] = {1.0, 1.0};
            swr_set_matrix(m_resampler, matrix, 1);
        }
        ret = swr_init(m_resampler);
    }
    if (ret < 0 && channels > 2) {
        // No standard layout for this many channels: every channel goes equally to both sides.
        swr_free(&m_resampler);
        ret = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_FLT, m_outputRate, &in,
                                  AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        if (ret >= 0) {
            std::vector<double> matrix(size_t(channels) * 2, 1.0 / channels);
            swr_set_matrix(m_resampler, matrix.data(), channels);
            ret = swr_init(m_resampler);
        }
    }
    av_channel_layout_uninit(&in);
    if (ret < 0) {
        swr_free(&m_resampler);
        return false;
    }
    m_resamplerRate = frame->sample_rate;
    m_resamplerFormat = frame->format;
    m_resamplerChannels = channels;
    m_resamplerLayoutMask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
    return true;
}

void SoundDecoder::flushResampler()
{
    if (m_resampler == nullptr)
        return;
    const int capacity = swr_get_out_samples(m_resampler, 0);
    if (capacity <= 0)
        return;
    float* to = reserveOutput(capacity);
    auto* toBytes = reinterpret_cast<uint8_t*>(to);
    const int got = swr_convert(m_resampler, &toBytes, capacity, nullptr, 0);
    if (got > 0)
        appendOutput(got);
}

float* SoundDecoder::reserveOutput(qint64 frames)
{
    // Straight into the reader's buffer when nothing decoded earlier waits before it and it has
    // room for all the decoder may give.
    m_writingDirect = m_direct != nullptr && available() == 0 && frames <= m_directRoom - m_directGot;
    if (m_writingDirect)
        return m_direct + m_directGot * 2;
    if (m_fifoStart > 0) {
        const qint64 count = available();
        std::memmove(m_fifo.data(), m_fifo.data() + m_fifoStart * 2, size_t(count) * 2 * sizeof(float));
        m_fifoStart = 0;
        m_fifoEnd = count;
    }
    const size_t needed = size_t(m_fifoEnd + frames) * 2;
    if (m_fifo.size() < needed)
        m_fifo.resize(needed);
    return m_fifo.data() + m_fifoEnd * 2;
}

void SoundDecoder::appendOutput(qint64 frames)
{
    if (m_writingDirect) {
        mixkernels::sanitize(m_direct + m_directGot * 2, frames * 2);
        m_directGot += frames;
        return;
    }
    mixkernels::sanitize(m_fifo.data() + m_fifoEnd * 2, frames * 2);
    m_fifoEnd += frames;
}

qint64 SoundDecoder::read(float* out, qint64 frames)
{
    const qint64 ring = ringFrames(m_sourceRate, m_outputRate);
    // What comes before the first frame read is dropped; its last frames are the ring before.
    auto drop = [&](qint64 count) {
        const float* from = m_fifo.data() + m_fifoStart * 2;
        if (ring > 0) {
            std::vector<float>& kept = m_ringBefore;
            kept.insert(kept.end(), from, from + count * 2);
            if (qint64(kept.size()) > ring * 2)
                kept.erase(kept.begin(), kept.end() - ring * 2);
        }
        m_fifoStart += count;
    };
    while (m_leadIn > 0) {
        if (available() == 0) {
            if (m_eof)
                break;
            pump();
            continue;
        }
        const qint64 count = std::min(m_leadIn, available());
        drop(count);
        m_leadIn -= count;
    }
    while (m_leadingSkip > 0) {
        if (available() == 0) {
            if (m_eof)
                break;
            pump();
            continue;
        }
        const qint64 count = std::min(m_leadingSkip, available());
        drop(count);
        m_leadingSkip -= count;
    }
    if (m_length >= 0)
        frames = std::min(frames, std::max<qint64>(0, m_length - m_out));
    qint64 done = 0;
    while (done < frames) {
        if (available() == 0) {
            if (m_eof)
                break;
            if (out != nullptr) {
                m_direct = out + done * 2;
                m_directRoom = frames - done;
            }
            pump();
            done += m_directGot;
            m_direct = nullptr;
            m_directRoom = m_directGot = 0;
            m_writingDirect = false;
            continue;
        }
        const qint64 count = std::min(frames - done, available());
        if (out != nullptr)
            std::memcpy(out + done * 2, m_fifo.data() + m_fifoStart * 2, size_t(count) * 2 * sizeof(float));
        m_fifoStart += count;
        done += count;
    }
    m_out += done;
    if (done < frames && !m_failed && m_length >= 0 && m_length - m_out <= kPadTolerance) {
        const qint64 pad = frames - done;
        if (out != nullptr)
            std::fill(out + done * 2, out + (done + pad) * 2, 0.0f);
        done += pad;
        m_out += pad;
    }
    return done;
}

qint64 SoundDecoder::readRingAfter(float* out, qint64 frames)
{
    // Only after a whole sound: one that ended short (and was padded) has no ring to give.
    if (m_length < 0 || m_out != m_length || m_silenceFrames == 0 || m_failed)
        return 0;
    frames = std::min(frames, ringFrames(m_sourceRate, m_outputRate));
    qint64 done = 0;
    while (done < frames) {
        if (available() == 0) {
            if (m_eof)
                break;
            pump();
            continue;
        }
        const qint64 count = std::min(frames - done, available());
        std::memcpy(out + done * 2, m_fifo.data() + m_fifoStart * 2, size_t(count) * 2 * sizeof(float));
        m_fifoStart += count;
        done += count;
    }
    return done;
}

qint64 SoundDecoder::skip(qint64 frames)
{
    return read(nullptr, frames);
}

Status SoundDecoder::seekBefore(double seconds)
{
    if (m_failed)
        return m_failure;
    const AVRational tb = m_stream->time_base;
    int64_t target = av_rescale_q(int64_t(std::max(0.0, seconds) * AV_TIME_BASE), AV_TIME_BASE_Q, tb);
    if (m_stream->start_time != AV_NOPTS_VALUE)
        target += m_stream->start_time;
    return seeked(avformat_seek_file(m_format, m_streamIndex, INT64_MIN, target, target, 0));
}

Status SoundDecoder::seekToByte(qint64 offset)
{
    if (m_failed)
        return m_failure;
    return seeked(avformat_seek_file(m_format, m_streamIndex, offset, offset, offset, AVSEEK_FLAG_BYTE));
}

Status SoundDecoder::seeked(int ret)
{
    if (ret < 0)
        return nowNs() > m_deadlineNs ? status::kSoundTimeout : statusForAvError(ret);
    avcodec_flush_buffers(m_codec);
    // The resampler's history belongs to the old position.
    swr_free(&m_resampler);
    m_resamplerRate = 0;
    m_fifoStart = m_fifoEnd = 0;
    m_length = -1;
    m_leadingSkip = 0;
    m_leadIn = 0;
    m_silenceFrames = 0;
    m_errorRun = 0;
    m_demuxDone = false;
    m_eof = false;
    return status::kOK;
}
