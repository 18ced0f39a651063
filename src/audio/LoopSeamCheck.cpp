/*
 * Judges whether a sound can loop without a gap or a click, by comparing its first and last
 * moments. check() decodes the head, then finds the end, by seeking near the stated length where
 * that works and otherwise by reading through, and cuts off codec padding. measure() takes the two
 * stretches of samples, works out the silence on either side and the jump across the join, and has
 * reasonFor() put the verdict into words. A file that cannot be read comes back as a LoopSeam with
 * the failing status.
 */
#include "audio/LoopSeamCheck.h"

#include "audio/SoundDecoder.h"
#include "audio/SoundLength.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The rate the decoder is opened at before the source's own rate is known.
constexpr int kProbeRate = 48000;
// How far before the stated end reading starts: the container's seek points lie at or before
// the target, and a stated duration may be an estimate. Tried in turn until one gives a second.
constexpr double kSeekMargins[] = {1.5, 5.0, 30.0};
constexpr qint64 kBlockFrames = 4096;

// The functions here belong to no QObject class, so the translation context is named by hand;
// translations are looked up under exactly this name.
QString tr(const char* text)
{
    return QCoreApplication::translate("LoopSeamCheck", text);
}

// Compares each sample with the one before it in the same channel, two floats back. Fewer than two
// frames have no step and give 0.
double largestStepIn(const float* frames, qint64 count)
{
    double largest = 0.0;
    for (qint64 i = 1; i < count; ++i) {
        for (int c = 0; c < 2; ++c)
            largest = std::max(largest, double(std::fabs(frames[i * 2 + c] - frames[(i - 1) * 2 + c])));
    }
    return largest;
}

bool silent(const float* frame)
{
    return std::fabs(frame[0]) <= loopseam::kSilenceLevel && std::fabs(frame[1]) <= loopseam::kSilenceLevel;
}

// Frames from the start of the sound to its end, keeping only the last `keep` of them.
class TailBuffer final {
public:
    // `keep` counts frames, while m_frames holds two floats for each of them.
    explicit TailBuffer(qint64 keep) : m_keep(keep) {}

    void append(const float* frames, qint64 count)
    {
        m_frames.insert(m_frames.end(), frames, frames + count * 2);
        // 4 * m_keep floats are twice the frames to keep. Letting the buffer grow that far before
        // cutting it back means the kept frames are not moved on every append.
        if (qint64(m_frames.size()) > 4 * m_keep)
            trim();
    }
    void clear() { m_frames.clear(); }
    qint64 frames()
    {
        trim();
        return qint64(m_frames.size()) / 2;
    }
    // Does not trim, so call frames() first: only then does this point at the first of the frames
    // counted. The next append may move the buffer.
    const float* data() const { return m_frames.data(); }

private:
    void trim()
    {
        const qint64 excess = qint64(m_frames.size()) / 2 - m_keep;
        if (excess > 0)
            m_frames.erase(m_frames.begin(), m_frames.begin() + excess * 2);
    }

    qint64 m_keep;
    std::vector<float> m_frames;
};

Status readToEnd(SoundDecoder& decoder, TailBuffer* tail)
{
    std::vector<float> block(size_t(kBlockFrames) * 2);
    for (;;) {
        const qint64 got = decoder.read(block.data(), kBlockFrames);
        tail->append(block.data(), got);
        // A short block means the end or a failure; failed() tells them apart below.
        if (got < kBlockFrames)
            break;
    }
    return decoder.failed() ? decoder.failure() : status::kOK;
}

// The sound's length in seconds as its container states it; 0 when it does not.
double statedSeconds(const SoundDecoder& decoder)
{
    const AVStream* stream = decoder.stream();
    // The stream counts in its own time base, the container in AV_TIME_BASE units: 441000 at
    // 1/44100 is 10 s, as is 10000000 in the container.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    if (decoder.format()->duration != AV_NOPTS_VALUE && decoder.format()->duration > 0)
        return double(decoder.format()->duration) / AV_TIME_BASE;
    return 0.0;
}

QString milliseconds(double seconds)
{
    return QString::number(std::lround(seconds * 1000.0));
}

QString reasonFor(const LoopSeam& seam)
{
    QStringList parts;
    if (seam.gaps) {
        if (seam.silenceAtStart > loopseam::kMaxSilenceSeconds && seam.silenceAtEnd > loopseam::kMaxSilenceSeconds)
            parts << tr("It gaps where it loops: %1 ms of silence at its end and %2 ms at its start.")
                         .arg(milliseconds(seam.silenceAtEnd), milliseconds(seam.silenceAtStart));
        else if (seam.silenceAtEnd > loopseam::kMaxSilenceSeconds)
            parts << tr("It gaps where it loops: %1 ms of silence at its end.").arg(milliseconds(seam.silenceAtEnd));
        else
            parts << tr("It gaps where it loops: %1 ms of silence at its start.")
                         .arg(milliseconds(seam.silenceAtStart));
    }
    if (seam.clicks) {
        // The largest step is 0 when both stretches hold constant samples; there is no ratio to
        // state then.
        if (seam.largestStep > 0.0)
            parts << tr("It may click where it loops: the step from its last sample to its first is %1 times the "
                        "largest step near the join.")
                         .arg(seam.joinStep / seam.largestStep, 0, 'f', 1);
        else
            parts << tr("It may click where it loops: its last sample is far from its first.");
    }
    if (parts.isEmpty())
        return tr("Its end joins its start smoothly.");
    return parts.join(QLatin1Char(' '));
}

LoopSeam unreadable(Status why)
{
    LoopSeam seam;
    seam.status = why;
    seam.reason = tr("It could not be read (status %1).").arg(why);
    return seam;
}

}  // namespace

namespace loopseam {

LoopSeam measure(const float* head, qint64 headFrames, const float* tail, qint64 tailFrames, int rate)
{
    if (headFrames <= 0 || tailFrames <= 0 || rate <= 0)
        return unreadable(status::kBadSoundFile);
    LoopSeam seam;
    seam.largestStep = std::max(largestStepIn(head, headFrames), largestStepIn(tail, tailFrames));
    const float* last = tail + (tailFrames - 1) * 2;
    // The louder jump of the two channels counts, as a click in one is heard.
    seam.joinStep = std::max(std::fabs(head[0] - last[0]), std::fabs(head[1] - last[1]));

    qint64 leading = 0;
    // Stops at the window's edge, so a longer silence is reported as the length of the window.
    // 2400 silent frames at 48000 Hz are 0.05 s, or 50 ms.
    while (leading < headFrames && silent(head + leading * 2))
        ++leading;
    qint64 trailing = 0;
    while (trailing < tailFrames && silent(tail + (tailFrames - 1 - trailing) * 2))
        ++trailing;
    seam.silenceAtStart = double(leading) / rate;
    seam.silenceAtEnd = double(trailing) / rate;

    seam.gaps = seam.silenceAtStart > kMaxSilenceSeconds || seam.silenceAtEnd > kMaxSilenceSeconds;
    // Both tests must hold: a tiny jump is no click even in a very smooth sound, nor is a big one
    // where the sound itself moves as fast. A join step of 0.3 against a largest step of 0.02 is a
    // ratio of 15.
    seam.clicks = seam.joinStep > kAudibleStep && seam.joinStep > kClickRatio * seam.largestStep;
    seam.reason = reasonFor(seam);
    return seam;
}

LoopSeam check(const QByteArray& nativePath)
{
    std::unique_ptr<SoundDecoder> decoder;
    Status err = SoundDecoder::open(nativePath, kProbeRate, &decoder);
    // Measured at the source's own rate: resampling would smooth the very step looked for.
    if (err == status::kOK && decoder->sourceRate() != kProbeRate)
        err = SoundDecoder::open(nativePath, decoder->sourceRate(), &decoder);
    if (err != status::kOK)
        return unreadable(err);
    const int rate = decoder->outputRate();
    const qint64 window = std::max<qint64>(1, qint64(std::lround(kWindowSeconds * rate)));

    // The join as the movie plays it: without the delay and padding an MP3 states nowhere.
    const qint64 fileSize = QFileInfo(QFile::decodeName(nativePath)).size();
    const qint64 stated = soundlength::statedFrames(*decoder, nativePath, fileSize);
    const soundlength::CodecPadding padding =
        stated > 0 ? soundlength::unstatedPadding(*decoder, nativePath, fileSize, stated, soundlimits::kOpenDeadlineSeconds)
                   : soundlength::CodecPadding();
    // Must come before the first read, so that the head starts at the first frame that counts.
    decoder->setLeadingSkip(padding.leading);

    std::vector<float> head(size_t(window) * 2);
    qint64 headFrames = decoder->read(head.data(), window);
    if (decoder->failed())
        return unreadable(decoder->failure());
    // Room for the padding as well, since it is dropped at the end: with a window of 4800 and 1000
    // frames of padding, 5800 are kept and 4800 remain.
    TailBuffer tail(window + padding.trailing);
    // The head also begins the tail: a sound that ends within it has its end here already, and
    // reading on from here leaves no hole.
    tail.append(head.data(), headFrames);
    if (decoder->atEnd())
        headFrames = std::max<qint64>(0, headFrames - padding.trailing);

    const double seconds = statedSeconds(*decoder);
    bool haveEnd = decoder->atEnd();
    bool moved = false;
    for (double margin : kSeekMargins) {
        // Seeking is pointless once the target falls within the head. An unstated length is 0 and
        // so ends the loop at once; 20 s does so at the last margin, 20 - 30 = -10.
        if (haveEnd || seconds - margin <= kWindowSeconds)
            break;
        decoder->setDeadline(soundlimits::kReadDeadlineSeconds);
        if (decoder->seekBefore(seconds - margin) != status::kOK)
            break;
        // From here on the decoder no longer continues from the head, so the fallback below has to
        // open the file again.
        moved = true;
        tail.clear();
        err = readToEnd(*decoder, &tail);
        if (err != status::kOK)
            return unreadable(err);
        // Too few frames mean the real end lies sooner after the seek point than stated; the next
        // margin starts further back.
        haveEnd = tail.frames() >= window + padding.trailing;
    }
    if (!haveEnd) {
        // A short sound, a container that cannot seek, or a stated length far off: read on
        // from the start.
        if (moved) {
            err = SoundDecoder::open(nativePath, rate, &decoder);
            if (err != status::kOK)
                return unreadable(err);
            // The skip belongs to the decoder, so the new one needs it as well.
            decoder->setLeadingSkip(padding.leading);
            tail.clear();
        }
        decoder->setDeadline(soundlimits::kOpenDeadlineSeconds);
        err = readToEnd(*decoder, &tail);
        if (err != status::kOK)
            return unreadable(err);
    }
    // If nothing but padding was decoded this is 0, which measure() answers with kBadSoundFile.
    const qint64 tailFrames = std::max<qint64>(0, tail.frames() - padding.trailing);
    return measure(head.data(), headFrames, tail.data(), tailFrames, rate);
}

}  // namespace loopseam
