/*
 * Makes sound fixtures for the audio tests, has ffmpeg decode files as a reference, and renders
 * the engine offline so that the two can be compared. Signals travel as vectors of interleaved
 * float samples: a generator fills one, a WAV writer stores it, and a decode or a render gives
 * another for the comparison helpers. External tools go through one process runner, which gathers
 * their standard output and turns a failed run into a message. Renders that wait for a movie
 * alternate between the engine and the movies' task, one block at a time.
 */
#include "AudioTestSupport.h"
#include "audio/SoundDecoder.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "audio/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstring>

namespace audiotest {

AudioLimits unlimited()
{
    AudioLimits limits;
    limits.peakLimiter = false;
    return limits;
}

AudioLimits limitsFor(bool streamed)
{
    // Both variants start without the limiter, so a streamed and an unstreamed run differ only in
    // the two durations.
    AudioLimits limits = unlimited();
    if (streamed) {
        limits.shortSoundSeconds = 0.2;
        limits.prerollSeconds = 0.05;
    }
    return limits;
}

QString ffmpegPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString soxPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("sox"));
}

bool run(const QString& program, const QStringList& arguments, QString* error, QByteArray* output)
{
    // The path helpers give an empty string for a tool that isn't installed, so that case ends
    // here with its own message.
    if (program.isEmpty()) {
        *error = QStringLiteral("tool not installed");
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("%1 did not start").arg(program);
        return false;
    }
    QByteArray collected;
    while (process.state() != QProcess::NotRunning) {
        // The 30 s count from the last output, not from the start, so a long decode that keeps
        // writing isn't cut off. The wait also returns false when the process ends, hence the
        // second look at the state.
        if (!process.waitForReadyRead(30000) && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
            *error = QStringLiteral("%1 timed out").arg(program);
            return false;
        }
        collected += process.readAllStandardOutput();
    }
    process.waitForFinished(30000);
    // What arrived between the last read and the exit is still buffered; without this read the
    // tail would be lost.
    collected += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    // Written on success only: after a failure the caller's bytes are as they were.
    if (output != nullptr)
        *output = collected;
    return true;
}

bool ffmpeg(const QStringList& arguments, QString* error, QByteArray* output)
{
    // With -nostdin ffmpeg doesn't wait on a terminal, and with -y it replaces an existing file
    // instead of asking. At level "error" its messages hold little but the reason, which run()
    // puts into the error text that isMissingEncoder() searches.
    return run(ffmpegPath(), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-v"),
                                         QStringLiteral("error")} + arguments,
               error, output);
}

bool isMissingEncoder(const QString& ffmpegError)
{
    return ffmpegError.contains(QLatin1String("Unknown encoder")) || ffmpegError.contains(QLatin1String("Encoder not found"));
}

namespace {

bool writeWav(const QString& path, int sampleRate, int channels, const QVector<float>& samples, bool asFloat)
{
    const qint64 frames = samples.size() / channels;
    if (asFloat)
        return WavWriter::writeFile(path, sampleRate, channels, WavWriter::Format::Float32, samples.constData(), frames) ==
               status::kOK;
    // Full scale is 32768 here, as the decoders read it.
    QVector<qint16> ints(samples.size());
    // The upper bound is one step below 1.0, because 1.0 * 32768 doesn't fit a qint16: 1.0 is
    // stored as 32767, -1.0 as -32768 and 0.5 as 16384.
    for (qsizetype i = 0; i < samples.size(); ++i)
        ints[i] = qint16(std::lround(std::clamp(samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    return WavWriter::writeFile(path, sampleRate, channels, ints.constData(), frames) == status::kOK;
}

}  // namespace

bool writeWav16(const QString& path, int sampleRate, int channels, const QVector<float>& samples)
{
    return writeWav(path, sampleRate, channels, samples, false);
}

bool writeWavFloat(const QString& path, int sampleRate, int channels, const QVector<float>& samples)
{
    return writeWav(path, sampleRate, channels, samples, true);
}

QVector<float> sine(qint64 frames, int channels, int sampleRate, double amplitude)
{
    QVector<float> out(qsizetype(frames * channels));
    for (qint64 i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Gives 220 Hz for the first channel and 471 Hz for the second; the 31 Hz offset keeps
            // the second from being a plain octave of the first.
            const double frequency = 220.0 * (c + 1) + 31.0 * c;
            out[qsizetype(i * channels + c)] = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / sampleRate));
        }
    }
    return out;
}

QVector<float> sine16(qint64 frames, int channels, int sampleRate, double amplitude)
{
    QVector<float> out = sine(frames, channels, sampleRate, amplitude);
    // A multiple of 1/32768 in this range is exact in a float, so writing it with writeWav16()
    // loses nothing and a decode can be compared for equality.
    for (float& s : out)
        s = float(std::lround(s * 32768.0f)) / 32768.0f;
    return out;
}

QVector<float> constant(qint64 frames, int channels, float value)
{
    return QVector<float>(qsizetype(frames * channels), value);
}

bool decodeWithFfmpeg(const QString& path, QVector<float>* stereo, int rate, QString* error)
{
    QString why;
    QByteArray bytes;
    QStringList args{QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-ac"),
                     QStringLiteral("2")};
    if (rate > 0)
        args << QStringLiteral("-ar") << QString::number(rate);
    // The dash sends the decoded samples to standard output, where run() collects them.
    args << QStringLiteral("-");
    if (!ffmpeg(args, &why, &bytes)) {
        if (error != nullptr)
            *error = why;
        return false;
    }
    stereo->resize(bytes.size() / 4);
    std::memcpy(stereo->data(), bytes.constData(), size_t(stereo->size()) * 4);
    return true;
}

bool decodeResampledWithFfmpeg(const QString& path, int sourceRate, int rate, QVector<float>* stereo, QString* error)
{
    const qint64 silence = SoundDecoder::edgeSilenceFrames(sourceRate, rate);
    QString why;
    QByteArray bytes;
    // The file is brought to the source rate first, so that the delay, counted in samples by its S
    // suffix, is in source frames. The same silence goes before all channels and after the end.
    const QString pad = QStringLiteral("aresample=%1,adelay=%2S:all=1,apad=pad_len=%2").arg(sourceRate).arg(silence);
    if (!ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-af"), pad, QStringLiteral("-f"), QStringLiteral("f32le"),
                 QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QString::number(rate), QStringLiteral("-")},
                &why, &bytes)) {
        if (error != nullptr)
            *error = why;
        return false;
    }
    // Bytes of output that the leading silence takes, at 8 per stereo float frame: 441 frames at
    // 44100 Hz become 480 at 48000 Hz, or 3840 bytes.
    const qsizetype lead = qsizetype(silence * rate / sourceRate) * 8;
    if (bytes.size() < lead)
        return false;
    stereo->resize((bytes.size() - lead) / 4);
    std::memcpy(stereo->data(), bytes.constData() + lead, size_t(stereo->size()) * 4);
    return true;
}

qint64 framesDecodedByFfmpeg(const QString& path, QString* error)
{
    QByteArray bytes;
    // Mixed down to one 16-bit channel, a frame is 2 bytes whatever the file's channel count, so
    // the byte count gives the frames.
    if (!ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ac"),
                 QStringLiteral("1"), QStringLiteral("-")},
                error, &bytes))
        return -1;
    return bytes.size() / 2;
}

QVector<float> render(qint64 frames)
{
    QVector<float> out(qsizetype(frames * 2));
    AudioEngine::renderOffline(out.data(), frames);
    return out;
}

qint64 renderUntilDone(SoundMovie& movie, qint64 limit, qint64 block, QVector<float>* out)
{
    QVector<float> buffer(qsizetype(block * 2));
    qint64 rendered = 0;
    // Run once before the first block too, so a movie that is done by then returns 0 frames.
    moviesTask();
    while (!movie.isDone() && rendered < limit) {
        // The last block is cut to the limit: 2500 frames in blocks of 1024 go as 1024, 1024 and
        // 452. The end of the movie is noticed between blocks, so the result is counted in whole
        // blocks up to the limit.
        const qint64 count = std::min(block, limit - rendered);
        AudioEngine::renderOffline(buffer.data(), count);
        if (out != nullptr)
            out->append(buffer.mid(0, qsizetype(count * 2)));
        rendered += count;
        moviesTask();
    }
    return rendered;
}

double maxDifference(const QVector<float>& a, const QVector<float>& b)
{
    // A caller that checks only an upper bound would take this -1 for a match, so lengths need a
    // check of their own.
    if (a.size() != b.size())
        return -1.0;
    double worst = 0.0;
    for (qsizetype i = 0; i < a.size(); ++i)
        worst = std::max(worst, double(std::fabs(a[i] - b[i])));
    return worst;
}

double maxJump(const QVector<float>& stereo, int channel)
{
    double worst = 0.0;
    // Compares each sample with the one two places back, the same channel's in the frame before.
    // Left samples 0.1, 0.4, 0.3 give 0.3; fewer than two frames give 0.
    for (qsizetype i = 2 + channel; i < stereo.size(); i += 2)
        worst = std::max(worst, double(std::fabs(stereo[i] - stereo[i - 2])));
    return worst;
}

double peak(const QVector<float>& samples)
{
    double worst = 0.0;
    for (float s : samples)
        worst = std::max(worst, double(std::fabs(s)));
    return worst;
}

void keepActual(const QString& name, const QVector<float>& stereo, int sampleRate)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/vellisca-audio-actual");
    QDir().mkpath(dir);
    writeWavFloat(dir + QLatin1Char('/') + name + QStringLiteral(".actual.wav"), sampleRate, 2, stereo);
}

}  // namespace audiotest
