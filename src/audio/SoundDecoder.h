#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

// Sound-file limits that no real file comes near; a file beyond them is refused.
namespace soundlimits {
inline constexpr int kMinRate = 1000;
inline constexpr int kMaxRate = 768000;
inline constexpr int kMaxChannels = 32;
inline constexpr qint64 kMaxSeconds = 24 * 3600;
inline constexpr double kOpenDeadlineSeconds = 5.0;   // opening, probing, measuring
inline constexpr double kReadDeadlineSeconds = 5.0;   // each step of decoding afterwards
}  // namespace soundlimits

// Decodes one sound file with FFmpeg into stereo float frames at the engine's rate. Opening is
// guarded: only the file protocol, only audio containers and audio decoders, a deadline on
// every step, plausible channels and rate, a bounded share of undecodable packets. Used by one
// thread at a time (whichever loads or streams the sound); never by the audio thread.
class SoundDecoder final {
public:
    // Opens the file and decodes up to its first frame, which sets the source's rate and
    // channel count. -43 when the file is missing, -2049 when the deadline passed, -2048 for
    // anything that is not a playable sound.
    static Status open(const QByteArray& nativePath, int outputRate, std::unique_ptr<SoundDecoder>* out,
                       double deadlineSeconds = soundlimits::kOpenDeadlineSeconds);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    int sourceRate() const { return m_sourceRate; }
    int sourceChannels() const { return m_sourceChannels; }
    int outputRate() const { return m_outputRate; }

    // The container as FFmpeg read it, for working out the exact length.
    const AVFormatContext* format() const { return m_format; }
    const AVStream* stream() const { return m_stream; }
    qint64 dataOffset() const { return m_dataOffset; }

    // The number of output frames the whole sound has. Reading stops there; a decoder that ends
    // a few frames short of it (resampler rounding) is padded with silence up to it, one that
    // ends far short (a truncated file) ends where its data ends. -1: no limit.
    void setOutputLength(qint64 frames) { m_length = frames; }
    qint64 outputLength() const { return m_length; }

    // Drops this many output frames before the first one read: a codec delay that the file
    // does not state, so FFmpeg keeps it. They count in no position and no length. Set before
    // the first read.
    void setLeadingSkip(qint64 frames) { m_leadingSkip = frames; }

    // Every FFmpeg call from now on gives up (the sound ends, failed with -2049) once this many
    // seconds have passed. Opening sets the opening deadline; a streaming decoder sets a new
    // one before each fill.
    void setDeadline(double secondsFromNow);

    // Up to `frames` output frames (interleaved stereo); fewer only at the end.
    qint64 read(float* out, qint64 frames);
    // Decodes and drops up to `frames` output frames; returns how many.
    qint64 skip(qint64 frames);
    // Moves reading to the container's seek point at or before `seconds` from the start, so
    // that a reader can get at a sound's end without decoding all of it. Not exact: what is
    // read next starts at that point. Forgets the output length and the leading skip;
    // framesRead() counts on.
    Status seekBefore(double seconds);
    // Moves reading to byte `offset` of the file, where a packet begins (a frame header of an
    // MPEG audio stream): at once, where a seek by time may read the whole file to find its
    // place. Otherwise as seekBefore.
    Status seekToByte(qint64 offset);

    // A resampled sound rings a little before its first frame and after its last: the filter
    // reaches that far. Played under the end of the sound before it and the start of the one
    // after, the rings make a join of two sounds what resampling them as one stream would give.
    // Resampling starts and ends on silence of the source's rate, on the output's grid, so that
    // the frames between are what the whole stream would give too. Frames at each end; 0 when
    // nothing is resampled.
    static qint64 ringFrames(int sourceRate, int outputRate);
    // Source frames of that silence at each end (0 when nothing is resampled).
    static qint64 edgeSilenceFrames(int sourceRate, int outputRate);
    // The frames just before the first one read (zeros and the ring). Known once reading began.
    const std::vector<float>& ringBefore() const { return m_ringBefore; }
    // Once the whole output length has been read: up to `frames` frames of the ring after it.
    qint64 readRingAfter(float* out, qint64 frames);

    // Source frames FFmpeg trims from the start of the sound (an MP4's priming from its edit
    // list or iTunSMPB, an MP3's gapless delay, Opus's pre-skip), as the first packet asked of
    // the codec: what decoding leaves out before the first frame handed out.
    qint64 startSkip() const { return m_startSkip; }

    // Whether the codec leaves out what the ear misses (Vorbis, MP3, AAC, Opus...), as FFmpeg
    // describes it.
    bool lossy() const;

    qint64 framesRead() const { return m_out; }              // output frames handed out so far
    qint64 sourceFramesDecoded() const { return m_sourceFrames; }  // frames the codec produced
    bool atEnd() const;
    bool failed() const { return m_failed; }  // ended by a read error, a deadline or bad data
    Status failure() const { return m_failure; }
    qint64 packets() const { return m_packets; }
    qint64 decodeErrors() const { return m_errors; }

private:
    SoundDecoder(int outputRate);
    Status openFile(const QByteArray& nativePath, double deadlineSeconds);
    void pump();
    void receiveFrames();
    bool convert(const AVFrame* frame);
    bool configureResampler(const AVFrame* frame);
    void flushResampler();
    void appendOutput(qint64 frames);
    float* reserveOutput(qint64 frames);
    void fail(Status why);
    Status seeked(int ret);  // after FFmpeg's seek: the codec and the resampler start afresh
    qint64 available() const { return m_fifoEnd - m_fifoStart; }
    static int interrupted(void* self);

    const int m_outputRate;
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_resamplerRate = 0;
    int m_resamplerFormat = -1;
    int m_resamplerChannels = 0;
    quint64 m_resamplerLayoutMask = 0;
    int m_streamIndex = -1;
    qint64 m_dataOffset = 0;
    qint64 m_deadlineNs = 0;

    int m_sourceRate = 0;
    int m_sourceChannels = 0;
    qint64 m_sourceFrames = 0;
    qint64 m_packets = 0;
    qint64 m_startSkip = 0;
    qint64 m_errors = 0;
    qint64 m_errorRun = 0;
    bool m_demuxDone = false;
    bool m_eof = false;
    bool m_failed = false;
    Status m_failure = status::kOK;

    std::vector<float> m_fifo;  // decoded, resampled frames not yet read
    // While read() decodes: where in its buffer the next frames go, the frames it still has room
    // for, how many have been put there, and whether the output now being made goes there.
    float* m_direct = nullptr;
    qint64 m_directRoom = 0;
    qint64 m_directGot = 0;
    bool m_writingDirect = false;
    qint64 m_fifoStart = 0;
    qint64 m_fifoEnd = 0;
    qint64 m_length = -1;
    qint64 m_leadingSkip = 0;
    qint64 m_out = 0;
    qint64 m_silenceFrames = 0;   // source frames of silence the resampler starts and ends with
    qint64 m_leadIn = 0;          // output frames of it still to drop before the first frame read
    std::vector<float> m_ringBefore;
};
