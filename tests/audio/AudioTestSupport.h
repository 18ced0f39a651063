#pragma once

// What the audio tests share: sound files made on the spot (written directly, or by ffmpeg and
// sox), offline rendering helpers, and reference decodes.

#include "TestTools.h"
#include "audio/AudioEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class SoundMovie;

namespace audiotest {

// Limits for tests of the movies' own behaviour, frame by frame: without the output's peak
// limiter and its latency (the limiter has tests of its own).
AudioLimits unlimited();
// The same, and when `streamed`, a sound longer than 0.2 s streams after a beginning of 50 ms
// held decoded: every fixture of the tests that use it streams.
AudioLimits limitsFor(bool streamed);

// The tools the fixtures are made with; empty when not installed.
QString ffmpegPath();
QString soxPath();

// Runs a program with a timeout of 30 s; false with the reason in `error` when it did not run
// or exited with a failure.
bool run(const QString& program, const QStringList& arguments, QString* error, QByteArray* output = nullptr);

// ffmpeg -y -v error <arguments>.
bool ffmpeg(const QStringList& arguments, QString* error, QByteArray* output = nullptr);
// True when ffmpeg's error says that this build of it lacks an encoder.
bool isMissingEncoder(const QString& ffmpegError);

// A 16-bit PCM WAV of the given interleaved samples (-1..1, rounded to 16 bits).
bool writeWav16(const QString& path, int sampleRate, int channels, const QVector<float>& samples);
// A 32-bit float WAV of the given interleaved samples.
bool writeWavFloat(const QString& path, int sampleRate, int channels, const QVector<float>& samples);

// Interleaved samples: a sine per channel (frequencies differ per channel so that channels can
// be told apart), amplitude `amplitude`.
QVector<float> sine(qint64 frames, int channels, int sampleRate, double amplitude = 0.5);
// Interleaved samples exactly representable in 16 bits: a sine rounded to 16 bits.
QVector<float> sine16(qint64 frames, int channels, int sampleRate, double amplitude = 0.5);
// A constant signal.
QVector<float> constant(qint64 frames, int channels, float value);

// The file decoded by the ffmpeg tool as interleaved float stereo at its own rate (or `rate`).
bool decodeWithFfmpeg(const QString& path, QVector<float>* stereo, int rate = 0, QString* error = nullptr);
// The file decoded by the ffmpeg tool and resampled from `sourceRate` to `rate` as the engine
// resamples: starting and ending on silence of the file's rate. The silence's own output before
// the first frame is dropped; what follows the last frame is the ring after it.
bool decodeResampledWithFfmpeg(const QString& path, int sourceRate, int rate, QVector<float>* stereo,
                               QString* error = nullptr);
// The number of frames the ffmpeg tool decodes from the file.
qint64 framesDecodedByFfmpeg(const QString& path, QString* error);

// Renders `frames` offline frames and returns them (interleaved stereo).
QVector<float> render(qint64 frames);
// Renders in blocks of `block`, calling moviesTask() after each, until `movie` is done or
// `limit` frames have been rendered; returns the frames rendered.
qint64 renderUntilDone(SoundMovie& movie, qint64 limit, qint64 block = 1024, QVector<float>* out = nullptr);

// The largest absolute difference between two sample runs of equal length (-1 when the lengths
// differ), and the largest jump between neighbouring frames of one channel.
double maxDifference(const QVector<float>& a, const QVector<float>& b);
double maxJump(const QVector<float>& stereo, int channel);
double peak(const QVector<float>& samples);

// Keeps a mismatching render next to the test's data for a human to look at.
void keepActual(const QString& name, const QVector<float>& stereo, int sampleRate);

}  // namespace audiotest

// QVERIFY2(made, error) for a fixture made by ffmpeg, except that a missing encoder is reported
// as a missing tool (VELLISCA_REQUIRE_TOOL): a failure under run-tests, a skip by hand.
#define VELLISCA_VERIFY_ENCODED(made, error)                                                    \
    do {                                                                                        \
        const bool made_ = (made);                                                              \
        if (!made_)                                                                             \
            VELLISCA_REQUIRE_TOOL(!audiotest::isMissingEncoder(error), (error), "ffmpeg");      \
        QVERIFY2(made_, qPrintable(error));                                                     \
    } while (false)
