// SoundMovie as the playback engine and the editor use it: starting, stopping, going back,
// ending, volumes and their ramps, several movies at once, offline rendering that does not
// depend on how it is cut into blocks.

#include "AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/PeakLimiter.h"
#include "audio/SoundMovie.h"

#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace audiotest;

namespace {

// Most tests write their files at this same rate, so nothing is resampled and the rendered samples
// can be compared exactly with those in the file.
constexpr int kRate = 48000;
// Rounded to the nearest whole frame. Renders that must contain a complete fade have to be at
// least this long.
const qint64 kStopFrames = std::lround(kRate * Mixer::kStopRampSeconds);

// A stop of an audible movie: no jump, from at most the level it had down to nothing over the
// stop ramp, then silence.
bool fadesOutThenSilent(const QVector<float>& out, float level)
{
    // This is an upper limit only, so a quieter fade passes too. Frame 0 may still reach the full
    // level and the frame half way through the ramp half of it; the 1e-6 absorbs float rounding.
    // The buffer must hold at least kStopFrames frames, because it is indexed without a check.
    for (qint64 k = 0; k < kStopFrames; ++k) {
        const float bound = level * (1.0f - float(k) / float(kStopFrames)) + 1e-6f;
        if (std::fabs(out[qsizetype(2 * k)]) > bound || std::fabs(out[qsizetype(2 * k + 1)]) > bound)
            return false;
    }
    // No tolerance here: after the ramp the samples must be exactly zero, in both channels.
    for (qsizetype i = qsizetype(2 * kStopFrames); i < out.size(); ++i) {
        if (out[i] != 0.0f)
            return false;
    }
    return true;
}

// Frames [from, from + count) of interleaved stereo samples.
QVector<float> framesOf(const QVector<float>& stereo, qint64 from, qint64 count)
{
    // mid() cuts off at the end of the data, so a range reaching past it gives a shorter vector,
    // and a comparison with a full-length one then fails on the size.
    return stereo.mid(qsizetype(from * 2), qsizetype(count * 2));
}

// Taken by value, so the caller's samples keep their level and can be used for further
// comparisons.
QVector<float> scaled(QVector<float> samples, float gain)
{
    for (float& s : samples)
        s *= gain;
    return samples;
}

// True for an empty vector as well, so a check that relies on it needs to know that something was
// rendered.
bool allZero(const QVector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

// A stereo 16-bit tone at the engine's rate: its samples are exactly what plays at full volume,
// and two of them add up below the limiter's knee.
QString writeTone(const QTemporaryDir& dir, const QString& name, qint64 frames, QVector<float>* samples = nullptr)
{
    const QVector<float> tone = sine16(frames, 2, kRate, 0.4);
    const QString path = dir.filePath(name);
    // An empty path reports the failed write, and samples is then left untouched.
    if (!writeWav16(path, kRate, 2, tone))
        return QString();
    if (samples != nullptr)
        *samples = tone;
    return path;
}

// A null result stands for any load error; callers check it before they use the movie.
std::unique_ptr<SoundMovie> movieOf(const QString& path)
{
    std::unique_ptr<SoundMovie> movie;
    if (SoundMovie::createFromPath(path, &movie) != status::kOK)
        return nullptr;
    return movie;
}

// A fixed sequence of movie calls at fixed frames, rendered with a chosen way of cutting the
// frames into blocks.
struct Script {
    // An event takes effect just before the frame it names is rendered. Events must be in
    // ascending order of frame, and one placed at the total length is not called, because the loop
    // has ended by then.
    struct Event {
        qint64 frame;
        std::function<void(std::vector<std::unique_ptr<SoundMovie>>&)> call;
    };
    // One movie is made for each entry, in this order, so m[1] in an event is the movie of the
    // second file. The same index rule holds for every script.
    QStringList files;
    QVector<Event> events;
    qint64 frames = 0;

    // Loads the movies, then alternates between calling the events that are due and rendering up
    // to the next one. blockSize gets the running number of the block, from 0, and must return at
    // least 1, or the loop would not advance. On a failed load ok is false and the result is
    // empty.
    QVector<float> run(const std::function<qint64(int)>& blockSize, bool* ok) const
    {
        *ok = true;
        std::vector<std::unique_ptr<SoundMovie>> movies;
        for (const QString& file : files) {
            movies.push_back(movieOf(file));
            if (movies.back() == nullptr)
                *ok = false;
        }
        // Leaves before any event runs, since the events dereference their movies without a check.
        if (!*ok)
            return {};
        QVector<float> out;
        qint64 at = 0;
        int blocks = 0;
        int next = 0;
        while (at < frames) {
            // Several events may share a frame and are called in list order. Testing for equality
            // is enough because no block is rendered across an event's frame.
            while (next < events.size() && events[next].frame == at)
                events[next++].call(movies);
            // Cuts the block at the next event, so that the calls fall on the same frames whatever
            // the block size. With blocks of 4096 and an event at 7001, the first block has 4096
            // frames and the second only 2905.
            const qint64 until = next < events.size() ? events[next].frame : frames;
            const qint64 count = std::min(blockSize(blocks++), until - at);
            out += render(count);
            // Run after every block, as a regular tick would, so the movies' published state
            // follows the mixer during the script.
            moviesTask();
            at += count;
        }
        // The movies' fading ends play out here, not in the next run.
        movies.clear();
        render(kStopFrames);
        return out;
    }
};

}  // namespace

// The tests drive the engine by hand: render() moves the mixer on by a number of frames, and
// moviesTask() then brings its progress to the movies, so position and end are read after both.
// The engine is shared by all tests, and init() sets it up anew before each one. A slot ending in
// _data supplies the rows for the test of the same name. Within a test the temporary directory is
// declared before the movies, so that they are destroyed before their files are removed.
class TestSoundMovie final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void newMovie();
    void startStopGoToBeginning_data();
    void startStopGoToBeginning();
    void readsAgreeWithinATick();
    void volumeReadsBackWhatWasSet();
    void silentAtVolumeZero_data();
    void silentAtVolumeZero();
    void volumeStepIsARamp();
    void volumeSetFifteenTimesASecond();
    void crossFadeVolumeIsTheOneHeard_data();
    void crossFadeVolumeIsTheOneHeard();
    void twoMoviesOfOneFileAreIndependent_data();
    void twoMoviesOfOneFileAreIndependent();
    void disposeFadesOutAtOnce();
    void hundredMoviesPlayAtOnce();
    void sumIsLimitedNotWrapped_data();
    void sumIsLimitedNotWrapped();
    void blockSizesDoNotChangeTheSamples();
    void renderingIsDeterministic();
    void renderToWavFile_data();
    void renderToWavFile();
    void dataIsFreedAfterTheLastMovie();
    void aStreamedSoundPlaysAgainAsItDecoded_data();
    void aStreamedSoundPlaysAgainAsItDecoded();
    void commandsBeyondTheQueueKeepTheirOrder();
    void offlineRefusesBadRates();
};

// Qt Test calls this before each test function and again for each data row. Tests that need
// streaming or the limiter call useOfflineOutput() once more with other settings.
void TestSoundMovie::init()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, unlimited()), status::kOK);
    moviesTask();  // frees what the previous test's movies left
    render(kStopFrames);  // and lets their fading ends play out
}

void TestSoundMovie::newMovie()
{
    QTemporaryDir dir;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 12345);
    QVERIFY(!path.isEmpty());
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    // Times are counted in frames of the file, with its sample rate as the time scale, so an
    // uneven length must come back unrounded.
    QCOMPARE(movie->duration(), qint64(12345));
    QCOMPARE(movie->timeScale(), kRate);
    QCOMPARE(movie->currentTime(), qint64(0));
    QCOMPARE(movie->rate(), 0);
    QVERIFY(!movie->isDone());
    // 256 is full volume, and a new movie starts with it.
    QCOMPARE(movie->volume(), qint16(256));
    // Not playing: nothing sounds.
    QVERIFY(allZero(render(4000)));
}

void TestSoundMovie::startStopGoToBeginning_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("in memory") << false;
    QTest::newRow("streamed") << true;
}

void TestSoundMovie::startStopGoToBeginning()
{
    QFETCH(bool, streamed);
    // Replaces the output from init() before the movie is created, so that the same steps run once
    // on a sound held in memory and once on a streamed one.
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(streamed)), status::kOK);
    QTemporaryDir dir;
    QVector<float> tone;
    // Not a multiple of the 1000-frame blocks used further down: the sound ends 11 frames into the
    // 49th block, so the end is also tested in the middle of a block.
    const qint64 length = 48011;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), length, &tone);
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);

    movie->start();
    QCOMPARE(movie->rate(), SoundMovie::kNormalRate);
    // An exact comparison from the first frame: a start has no fade-in.
    QCOMPARE(render(12000), framesOf(tone, 0, 12000));
    moviesTask();
    QCOMPARE(movie->currentTime(), qint64(12000));

    movie->stop();
    QCOMPARE(movie->rate(), 0);
    // The tone peaks at 0.4, so 0.5 is a safe upper level for the fade wherever in the wave the
    // stop falls.
    QVERIFY(fadesOutThenSilent(render(4800), 0.5f));
    moviesTask();
    // The 4800 frames rendered since the stop, its fade among them, do not move the position. This
    // is why the next start goes on at frame 12000 without a gap.
    QCOMPARE(movie->currentTime(), qint64(12000));
    QCOMPARE(movie->rate(), 0);
    QVERIFY(!movie->isDone());

    // Playing on from where it stopped.
    movie->start();
    QCOMPARE(render(12000), framesOf(tone, 12000, 12000));
    moviesTask();
    QCOMPARE(movie->currentTime(), qint64(24000));

    // Back to the beginning while playing: at once, and it plays from there.
    movie->goToBeginning();
    // Read without a moviesTask() in between: going back shows in the movie at once, not only with
    // the next tick.
    QCOMPARE(movie->currentTime(), qint64(0));
    QCOMPARE(movie->rate(), SoundMovie::kNormalRate);
    // The match is exact from frame 0, so nothing of the old position is mixed in here, unlike
    // after the stop and restart that follow.
    QCOMPARE(render(4800), framesOf(tone, 0, 4800));

    // No frame is rendered between these three calls, so the mixer meets them together at the
    // start of the next block.
    movie->stop();
    movie->goToBeginning();
    movie->start();
    QVector<float> whole;
    renderUntilDone(*movie, length + 10000, 1000, &whole);
    QVERIFY(movie->isDone());
    QCOMPARE(movie->rate(), 0);
    // An ended movie stands exactly at its duration, not at the end of the block in which it
    // ended.
    QCOMPARE(movie->currentTime(), movie->duration());
    // The stop's fading end plays under the new beginning.
    QCOMPARE(framesOf(whole, kStopFrames, length - kStopFrames), framesOf(tone, kStopFrames, length - kStopFrames));
    QVERIFY(allZero(framesOf(whole, length, qint64(whole.size() / 2) - length)));

    // Started at its end it stays done and silent.
    movie->start();
    QVERIFY(allZero(render(2000)));
    moviesTask();
    QVERIFY(movie->isDone());
    QCOMPARE(movie->rate(), 0);

    movie->goToBeginning();
    // Going back clears the done state immediately, again without waiting for a task.
    QVERIFY(!movie->isDone());
    QCOMPARE(movie->currentTime(), qint64(0));
    movie->start();
    QCOMPARE(render(6000), framesOf(tone, 0, 6000));
    moviesTask();
    QVERIFY(!movie->isDone());
    QCOMPARE(movie->currentTime(), qint64(6000));
    QCOMPARE(AudioEngine::stats().underruns, quint64(0));
}

// The getters return what the last moviesTask() published, so all reads within one tick agree with
// each other. Here the mixer has played 35000 frames of a 20000-frame sound, yet the movie still
// reports 5000 and playing until the next task.
void TestSoundMovie::readsAgreeWithinATick()
{
    QTemporaryDir dir;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 20000);
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    movie->start();
    render(5000);
    moviesTask();
    const qint64 published = movie->currentTime();
    QCOMPARE(published, qint64(5000));
    // The mixer plays on to the end, but reads stay as published until the next task.
    render(30000);
    QCOMPARE(movie->currentTime(), published);
    QVERIFY(!movie->isDone());
    QCOMPARE(movie->rate(), SoundMovie::kNormalRate);
    moviesTask();
    QVERIFY(movie->isDone());
    QCOMPARE(movie->currentTime(), qint64(20000));
}

void TestSoundMovie::volumeReadsBackWhatWasSet()
{
    QTemporaryDir dir;
    QVector<float> tone;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 9000, &tone);
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    // The getter must return the value as it was set, including negative ones, ones above full and
    // both ends of the qint16 range, with no clamping. The list ends with 128 because that is the
    // volume heard below.
    for (qint16 volume : {qint16(128), qint16(300), qint16(-5), qint16(0), qint16(32767), qint16(-32768), qint16(128)}) {
        movie->setVolume(volume);
        QCOMPARE(movie->volume(), volume);
    }
    // Set while stopped, it applies from the first frame: half volume is exactly half.
    movie->start();
    // 128 / 256 is 0.5, and halving a float loses no precision, so the comparison can be exact. It
    // also shows that no glide runs when the volume was set before the start.
    QCOMPARE(render(9000), scaled(tone, 0.5f));
}

void TestSoundMovie::silentAtVolumeZero_data()
{
    QTest::addColumn<int>("volume");
    // Negative volumes count as silence; they must not play the sound with its sign turned round.
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("-256") << -256;
}

void TestSoundMovie::silentAtVolumeZero()
{
    QFETCH(int, volume);
    QTemporaryDir dir;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 12000);
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    movie->setVolume(qint16(volume));
    movie->start();
    QVERIFY(allZero(render(12000)));
    moviesTask();
    // Silent, but playing: it still ends when its time is up.
    QVERIFY(movie->isDone());
}

void TestSoundMovie::volumeStepIsARamp()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.wav"));
    // With a constant signal each output sample is the gain times 0.5, so the shape of the volume
    // ramp can be read straight from the output.
    QVERIFY(writeWav16(path, kRate, 2, constant(48000, 2, 0.5f)));
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    movie->start();
    QVector<float> out = render(4800);
    QCOMPARE(out.last(), 0.5f);

    movie->setVolume(0);
    out = render(4800);
    const qint64 steps = std::lround(kRate * SoundMovie::kVolumeGlideSeconds);
    // A straight line from full to nothing over the ramp, then silence; never a jump.
    for (qint64 k = 0; k < steps; ++k) {
        // The first frame after the change is already one step down, hence k + 1, and the last
        // frame of the ramp is exactly 0. A ramp of 4 steps would give 0.375, 0.25, 0.125 and 0.
        const double expected = 0.5 * (1.0 - double(k + 1) / double(steps));
        QVERIFY2(std::fabs(out[qsizetype(2 * k)] - expected) < 1e-6,
                 qPrintable(QStringLiteral("frame %1: %2, expected %3").arg(k).arg(out[qsizetype(2 * k)]).arg(expected)));
        QCOMPARE(out[qsizetype(2 * k + 1)], out[qsizetype(2 * k)]);
    }
    QVERIFY(allZero(framesOf(out, steps, 4800 - steps)));
    const double stepPerFrame = 0.5 / double(steps);
    // The ramp spreads the drop of 0.5 evenly over its frames, so no jump between neighbouring
    // frames may exceed one such share; the 1% allows for rounding.
    QVERIFY2(maxJump(out, 0) <= stepPerFrame * 1.01, qPrintable(QString::number(maxJump(out, 0))));

    movie->setVolume(256);
    out = render(4800);
    QVERIFY(maxJump(out, 0) <= stepPerFrame * 1.01);
    // The way up is checked at its middle: after steps / 2 frames the gain is one half and the
    // sample 0.25. That frame has the index steps / 2 - 1, because the first frame already takes a
    // step.
    QVERIFY(std::fabs(out[qsizetype(2 * (steps / 2 - 1))] - 0.25f) < 1e-6);
    QCOMPARE(out.last(), 0.5f);
}

void TestSoundMovie::volumeSetFifteenTimesASecond()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.wav"));
    // Two seconds are 96000 frames, exactly the 30 ticks of 3200 frames rendered below, so the
    // level lasts to the final tick.
    QVERIFY(writeWav16(path, kRate, 2, constant(2 * kRate, 2, 0.5f)));
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    movie->start();
    // A fade-out as the playback tick does it: a new volume every 1/15 s.
    QVector<float> out;
    const qint64 tickFrames = kRate / 15;
    for (int tick = 0; tick < 30; ++tick) {
        // Runs from 256 down to 24 in steps of 8. The first call sets the volume the movie already
        // has, so 29 of the 30 ticks contain a glide.
        movie->setVolume(qint16(256 - 8 * tick));
        out += render(tickFrames);
        moviesTask();
    }
    const qint64 steps = std::lround(kRate * SoundMovie::kVolumeGlideSeconds);
    // Each step of 8/256 glides over the ramp instead of jumping by 1/32 of the level.
    const double largestGlide = 0.5 * (8.0 / 256.0) / double(steps);
    QVERIFY2(maxJump(out, 0) <= largestGlide * 1.01, qPrintable(QString::number(maxJump(out, 0))));
    // And it arrives: each tick ends at its volume.
    for (int tick = 0; tick < 30; ++tick) {
        // Looks at the last frame of each tick, which needs the glide to be shorter than a tick.
        // For tick 1 that is frame 6399 with 0.5 * 248 / 256 = 0.484375.
        const float expected = 0.5f * float(256 - 8 * tick) / 256.0f;
        QCOMPARE(out[qsizetype(2 * ((tick + 1) * tickFrames - 1))], expected);
    }
}

void TestSoundMovie::crossFadeVolumeIsTheOneHeard_data()
{
    // The peak is a share of full volume: 0.75 corresponds to a reported volume of 192 and 1.0 to
    // 256.
    QTest::addColumn<bool>("fadeIn");
    QTest::addColumn<double>("peak");
    QTest::newRow("fading in and out") << true << 0.75;
    QTest::newRow("fading out only") << false << 1.0;
}

// While a cross-fade is set, the volume a movie reports is the one the mixer plays: its peak
// along the curve, at the position it published. The movie's own volume stays as set.
void TestSoundMovie::crossFadeVolumeIsTheOneHeard()
{
    QFETCH(bool, fadeIn);
    QFETCH(double, peak);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.wav"));
    const float level = 0.5f;
    QVERIFY(writeWav16(path, kRate, 2, constant(2 * kRate, 2, level)));
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    // Differs from both peaks, 192 and 256, so a mix-up between the movie's own volume and the
    // cross-fade's would show.
    movie->setVolume(200);
    movie->setCrossFade(fadeIn, 0.5, peak);
    movie->start();
    // Blocks of whole fade steps: the mixer's curve is exact at each block's first frame.
    const qint64 block = 5 * 256;
    QVector<float> out;
    QVector<QPair<qint64, qint16>> read;
    while (out.size() / 2 + block <= 2 * kRate) {
        out += render(block);
        moviesTask();
        // The published position is the first frame of the block still to come. Its sample does
        // not exist yet, so the reads are collected here and compared with the output after the
        // loop.
        read.append({movie->currentTime(), movie->currentVolume()});
        QCOMPARE(movie->volume(), qint16(200));
    }
    // Counts the reads that lie clearly below the peak, so that the test cannot pass on the flat
    // part of the curve alone.
    int inFade = 0;
    for (const auto& [position, volume] : std::as_const(read)) {
        // The last read stands at the end of the sound, where no sample was rendered to compare it
        // with.
        if (2 * position >= out.size())
            break;
        // Turns a sample back into a volume: 0.25 from a level of 0.5 is half of full volume, 128.
        // The reported value is a whole number, hence the tolerance of 1.
        const double heard = double(out[qsizetype(2 * position)]) / double(level) * SoundMovie::kFullVolume;
        QVERIFY2(std::fabs(double(volume) - heard) <= 1.0,
                 qPrintable(QStringLiteral("at %1: read %2, heard %3").arg(position).arg(volume).arg(heard)));
        if (heard < peak * SoundMovie::kFullVolume - 1.0)
            ++inFade;
    }
    // Both ends were in it: the fade-in (when set) and the fade-out.
    QVERIFY2(inFade > (fadeIn ? 30 : 15), qPrintable(QString::number(inFade)));

    // Ended, the movie's own volume counts again.
    movie->setCrossFade(false, 0.0, 0.0);
    QCOMPARE(movie->currentVolume(), qint16(200));
}

void TestSoundMovie::twoMoviesOfOneFileAreIndependent_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("in memory") << false;
    QTest::newRow("streamed") << true;
}

void TestSoundMovie::twoMoviesOfOneFileAreIndependent()
{
    QFETCH(bool, streamed);
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(streamed)), status::kOK);
    QTemporaryDir dir;
    QVector<float> tone;
    const qint64 length = 40000;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), length, &tone);
    std::unique_ptr<SoundMovie> a = movieOf(path);
    std::unique_ptr<SoundMovie> b = movieOf(path);
    QVERIFY(a != nullptr && b != nullptr);
    // Both movies were made from one path and share one loaded sound; only their playing state is
    // separate.
    QCOMPARE(AudioEngine::stats().soundsLoaded, 1);

    a->start();
    QCOMPARE(render(6000), framesOf(tone, 0, 6000));
    b->start();
    const QVector<float> both = render(12000);
    // The first movie is 6000 frames ahead, so the expected mix is the tone from 6000 plus the
    // tone from 0, added sample by sample.
    QVector<float> expected = framesOf(tone, 6000, 12000);
    const QVector<float> second = framesOf(tone, 0, 12000);
    for (qsizetype i = 0; i < expected.size(); ++i)
        expected[i] += second[i];
    QCOMPARE(both, expected);
    moviesTask();
    QCOMPARE(a->currentTime(), qint64(18000));
    QCOMPARE(b->currentTime(), qint64(12000));

    // Stopping one leaves the other playing; its volume is its own.
    b->stop();
    a->setVolume(128);
    // The render below moves a on by the longer of the two ramps. The comparison after it expects
    // a at 18000 + glide, which relies on the glide being no shorter than the stop ramp.
    const qint64 glide = std::lround(kRate * SoundMovie::kVolumeGlideSeconds);
    render(std::max(glide, kStopFrames));  // a's glide, b's fade
    QCOMPARE(render(4000), scaled(framesOf(tone, 18000 + glide, 4000), 0.5f));
    moviesTask();
    QCOMPARE(b->currentTime(), qint64(12000));
    QCOMPARE(b->rate(), 0);
    QCOMPARE(b->volume(), qint16(256));

    // One ends while the other does not; going back with one does not move the other.
    renderUntilDone(*a, length, 1000);
    QVERIFY(a->isDone());
    QVERIFY(!b->isDone());
    a->goToBeginning();
    moviesTask();
    QCOMPARE(b->currentTime(), qint64(12000));
    b->start();
    // The first movie went back to its beginning but was not started again, so the output must be
    // the second one alone, from where it stopped.
    QCOMPARE(render(3000), framesOf(tone, 12000, 3000));
    QCOMPARE(AudioEngine::stats().underruns, quint64(0));
}

void TestSoundMovie::disposeFadesOutAtOnce()
{
    QTemporaryDir dir;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 48000);
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    movie->start();
    QVERIFY(!allZero(render(1000)));
    // The destructor alone starts the fade: the very next render contains it, with no stop() and
    // no moviesTask() before.
    movie.reset();
    QVERIFY(fadesOutThenSilent(render(1000), 0.5f));
}

void TestSoundMovie::hundredMoviesPlayAtOnce()
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SoundMovie>> movies;
    // Ten files, ten movies each; every movie plays the same small level, so the sum is known.
    for (int file = 0; file < 10; ++file) {
        const QString path = dir.filePath(QStringLiteral("level%1.wav").arg(file));
        // 256 / 32768 is exact in 16 bits, and a hundred of them add up to 0.78125, still below
        // full scale. The lengths run from 4800 to 5700 frames, so all movies sound throughout the
        // 4800 frames checked, and the 2000 after that take the longest past its end.
        QVERIFY(writeWav16(path, kRate, 2, constant(4800 + 100 * file, 2, 256.0f / 32768.0f)));
        for (int i = 0; i < 10; ++i) {
            movies.push_back(movieOf(path));
            QVERIFY(movies.back() != nullptr);
        }
    }
    QCOMPARE(AudioEngine::stats().soundsLoaded, 10);
    // Counted before any start(): a movie has its voice from its creation on.
    QCOMPARE(AudioEngine::stats().voicesInUse, 100);
    for (auto& movie : movies)
        movie->start();
    const QVector<float> out = render(4800);
    for (float s : out)
        QVERIFY(std::fabs(s - 100.0f * 256.0f / 32768.0f) < 1e-5f);
    render(2000);
    moviesTask();
    for (auto& movie : movies)
        QVERIFY(movie->isDone());
}

void TestSoundMovie::sumIsLimitedNotWrapped_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("voices");
    // The largest positive 16-bit sample is 32767 / 32768, while the negative side reaches -1.0
    // exactly. Even the smallest row, two at half, adds up to 1.0 at full volume, above the
    // limiter's ceiling.
    QTest::newRow("10 at full scale") << 32767.0f / 32768.0f << 10;
    QTest::newRow("10 at negative full scale") << -1.0f << 10;
    QTest::newRow("100 at half") << 0.5f << 100;
    QTest::newRow("2 at half") << -0.5f << 2;
}

void TestSoundMovie::sumIsLimitedNotWrapped()
{
    QFETCH(float, level);
    QFETCH(int, voices);
    QCOMPARE(AudioEngine::useOfflineOutput(kRate), status::kOK);  // with the limiter
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.wav"));
    QVERIFY(writeWav16(path, kRate, 2, constant(4800, 2, level)));
    std::vector<std::unique_ptr<SoundMovie>> movies;
    for (int i = 0; i < voices; ++i) {
        movies.push_back(movieOf(path));
        QVERIFY(movies.back() != nullptr);
        // The highest value the type holds, far above the 256 of full volume.
        movies.back()->setVolume(qint16(32767));
        movies.back()->start();
    }
    // The limiter delays the output by 240 frames, 5 ms at this rate. That many extra frames are
    // rendered and the first 240 dropped, so that the checked part lines up with the 4800 frames
    // of sound.
    const qint64 latency = AudioEngine::latencyFrames();
    QCOMPARE(latency, qint64(240));
    const QVector<float> out = framesOf(render(4800 + latency), latency, 4800);
    for (float s : out) {
        // At the ceiling, on the side of the sum: never wrapped, never above -0.1 dBFS.
        QVERIFY2(std::fabs(s) <= PeakLimiter::kCeiling && std::fabs(s) > 0.9f, qPrintable(QString::number(s)));
        QVERIFY((s > 0) == (level > 0));
    }
}

void TestSoundMovie::blockSizesDoNotChangeTheSamples()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
    QTemporaryDir dir;
    Script script;
    script.files << writeTone(dir, QStringLiteral("a.wav"), 30011);
    const QString resampled = dir.filePath(QStringLiteral("b.wav"));
    // A mono file at another rate brings the resampler into the test; its state has to carry over
    // from block to block as well.
    QVERIFY(writeWav16(resampled, 44100, 1, sine16(50021, 1, 44100)));
    script.files << resampled;
    script.frames = 70000;
    // The first movie stops at 20011, goes on at 26000 and ends at 36000, its last 10000 frames
    // played. The calls at 45000 therefore restart a finished movie. The second is sent back while
    // it plays and is still sounding when the script ends.
    script.events = {
        {0, [](auto& m) { m[0]->start(); }},
        {7001, [](auto& m) { m[0]->setVolume(100); m[1]->start(); }},
        {20011, [](auto& m) { m[0]->stop(); }},
        {26000, [](auto& m) { m[0]->start(); m[1]->setVolume(300); }},
        {30000, [](auto& m) { m[1]->goToBeginning(); }},
        {45000, [](auto& m) { m[1]->setVolume(0); m[0]->goToBeginning(); m[0]->start(); }},
        {45200, [](auto& m) { m[1]->setVolume(200); }},
    };
    bool ok = false;
    const QVector<float> reference = script.run([](int) { return qint64(4096); }, &ok);
    QVERIFY(ok);
    QCOMPARE(reference.size(), qsizetype(script.frames * 2));
    // From single frames up to one more than the reference's 4096. The eight sizes repeat in turn,
    // so block edges fall at many different distances from the events.
    const qint64 odd[] = {1, 7, 333, 1021, 2, 4097, 64, 999};
    const QVector<float> cut = script.run([&](int block) { return odd[block % 8]; }, &ok);
    QVERIFY(ok);
    QVERIFY(!allZero(reference));
    // Equal sample for sample, with no tolerance; the largest difference is worked out just for
    // the message.
    QVERIFY2(cut == reference, qPrintable(QStringLiteral("largest difference %1").arg(maxDifference(cut, reference))));
}

void TestSoundMovie::renderingIsDeterministic()
{
    QTemporaryDir dir;
    Script script;
    for (int i = 0; i < 4; ++i) {
        const QString path = dir.filePath(QStringLiteral("f%1.wav").arg(i));
        // Files with an odd index carry a rate of 22050 in their header although the tone was
        // computed for 48000. That only changes the pitch; what counts is that they pass through
        // the resampler.
        QVERIFY(writeWav16(path, i % 2 == 0 ? kRate : 22050, 2, sine16(40000 + 1000 * i, 2, kRate, 0.3)));
        script.files << path;
    }
    script.frames = 90000;
    for (int i = 0; i < 4; ++i) {
        script.events.append({qint64(i) * 3001, [i](auto& m) { m[i]->start(); }});
        script.events.append({qint64(i) * 3001 + 20000, [i](auto& m) { m[i]->setVolume(qint16(50 + 40 * i)); }});
    }
    // The loop above appends a start and a volume change for each movie, 0 and 20000, then 3001
    // and 23001, which is out of order for Script::run(). No two events share a frame, so an
    // unstable sort still gives one definite order.
    std::sort(script.events.begin(), script.events.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    QVector<float> runs[2];
    // Script::run() has destroyed its movies by the time it returns, so none of them is alive when
    // the engine is shut down for the next round.
    for (QVector<float>& out : runs) {
        // A fresh engine each time, streaming the longer sounds.
        AudioEngine::shutdown();
        QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
        bool ok = false;
        out = script.run([](int) { return qint64(1024); }, &ok);
        QVERIFY(ok);
    }
    QVERIFY(!allZero(runs[0]));
    QVERIFY(runs[0] == runs[1]);
}

void TestSoundMovie::renderToWavFile_data()
{
    QTest::addColumn<bool>("asFloat");
    QTest::newRow("float") << true;
    QTest::newRow("16-bit") << false;
}

void TestSoundMovie::renderToWavFile()
{
    QFETCH(bool, asFloat);
    QTemporaryDir dir;
    QVector<float> tone;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 30000, &tone);
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    movie->start();
    const QString target = dir.filePath(QStringLiteral("out.wav"));
    // Longer than the 30000 frames of the tone, so the file must end with 10000 frames of silence.
    const qint64 frames = 40000;
    QCOMPARE(AudioEngine::renderOfflineToWav(target, frames,
                                             asFloat ? AudioEngine::WavFormat::Float32 : AudioEngine::WavFormat::Int16),
             status::kOK);
    // Rendering to a file publishes nothing by itself; the movie learns of its end here, as after
    // render().
    moviesTask();
    QVERIFY(movie->isDone());

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const int bytesPerSample = asFloat ? 4 : 2;
    // Float: the format chunk with its empty extension, then the fact chunk with the length.
    const qsizetype header = asFloat ? 58 : 44;
    QCOMPARE(bytes.size(), qsizetype(header + frames * 2 * bytesPerSample));
    QCOMPARE(bytes.mid(0, 4), QByteArray("RIFF"));
    // The RIFF size leaves out the 8 bytes of its own tag and size field.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // The float format chunk is 2 bytes longer, for the length field of its empty extension. So
    // the float header adds up to 12 + 26 + 12 + 8 = 58 bytes and the 16-bit one to 12 + 24 + 8 =
    // 44.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 16), quint32(asFloat ? 18 : 16));
    // Format tag 3 is IEEE float and 1 is integer PCM.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 20), quint16(asFloat ? 3 : 1));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), quint16(2));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), quint32(kRate));
    if (asFloat) {
        // The fact chunk begins after the 12 bytes of RIFF header and the 26 of the format chunk,
        // at 38. Its value follows the tag and size, at 46, and counts frames, not samples.
        QCOMPARE(bytes.mid(38, 4), QByteArray("fact"));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 46), quint32(frames));
    }
    QCOMPARE(bytes.mid(header - 8, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + header - 4), quint32(frames * 2 * bytesPerSample));
    for (qint64 i = 0; i < frames * 2; ++i) {
        // The index runs over interleaved samples, and those past the tone are silence. For 16-bit
        // output the value is scaled by 32767 and rounded: 0.25 gives 8191.75 and is stored as
        // 8192.
        const float expected = i < tone.size() ? tone[qsizetype(i)] : 0.0f;
        const char* at = bytes.constData() + header + i * bytesPerSample;
        if (asFloat)
            QCOMPARE(qFromLittleEndian<float>(at), expected);
        else
            QCOMPARE(qFromLittleEndian<qint16>(at), qint16(std::lrint(expected * 32767.0f)));
    }
    // Other tools read it without a complaint.
#ifndef VELLISCA_UNDER_TSAN
    const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
#else
    // Stays empty under the thread sanitizer, so the external check below is skipped there.
    const QString soxi;
#endif
    // Where the tool is not installed the test passes without this check.
    if (!soxi.isEmpty()) {
        QProcess process;
        process.start(soxi, {target});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        QVERIFY(process.readAllStandardOutput().contains(QByteArray::number(frames) + " samples"));
    }
    // Only offline.
    QCOMPARE(AudioEngine::renderOfflineToWav(dir.filePath(QStringLiteral("none.wav")), -1), status::kParamError);
}

void TestSoundMovie::dataIsFreedAfterTheLastMovie()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
    QTemporaryDir dir;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 30000);
    std::unique_ptr<SoundMovie> a = movieOf(path);
    std::unique_ptr<SoundMovie> b = movieOf(path);
    QVERIFY(a != nullptr && b != nullptr);
    a->start();
    b->start();
    // Leaves both movies in the middle of the 30000-frame sound, so that they are disposed of
    // while playing.
    render(20000);
    // The loaded sound is shared, but each playing movie reads through a stream of its own.
    QCOMPARE(AudioEngine::stats().streams, 2);
    a.reset();
    QCOMPARE(AudioEngine::stats().soundsLoaded, 1);
    b.reset();
    // The mixer first has to take in the disposals, which happens in a render; moviesTask() then
    // frees what nobody uses any more. The counts are read after both, in this order.
    render(100);
    moviesTask();
    const AudioEngine::Stats stats = AudioEngine::stats();
    QCOMPARE(stats.voicesInUse, 0);
    QCOMPARE(stats.soundsLoaded, 0);
    QCOMPARE(stats.streams, 0);
}

void TestSoundMovie::aStreamedSoundPlaysAgainAsItDecoded_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("at the engine's rate") << kRate << 2 << false;
    QTest::newRow("resampled, with rings") << 44100 << 1 << false;
    QTest::newRow("file replaced between plays") << kRate << 2 << true;
}

void TestSoundMovie::aStreamedSoundPlaysAgainAsItDecoded()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, replaced);
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limitsFor(true)), status::kOK);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    const qint64 length = 61003;
    // 61003 frames at 44100 become about 66400 at the engine's rate, well within the limit of 2 *
    // length given to each play below.
    QVERIFY(writeWav16(path, rate, channels, sine16(length, channels, rate, 0.4)));
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    // Each play from its start to a little past its end, the ring after it included; the
    // stream of the play before is let go of first.
    const auto play = [&] {
        // For the first play these steps change nothing, as the movie is new; they are kept so
        // that every play goes through the same calls. The 100 frames are not part of the result.
        movie->goToBeginning();
        render(100);
        moviesTask();
        movie->start();
        QVector<float> out;
        renderUntilDone(*movie, 2 * length, 1024, &out);
        out += render(2048);
        return out;
    };
    const QVector<float> first = play();
    QVERIFY(movie->isDone());
    QVERIFY(!allZero(first));
    // Only an unresampled sound can be compared with the tone itself. The resampled row relies on
    // the later plays matching the first.
    if (rate == kRate)
        QCOMPARE(framesOf(first, 0, length), sine16(length, 2, kRate, 0.4));
    if (replaced) {
        // Another sound in its place: the next play ends after the decoded beginning, as a
        // stream of a file changed since the load does.
        QVERIFY(writeWav16(path, rate, channels, sine16(length + 999, channels, rate, 0.3)));
        const QVector<float> next = play();
        QVERIFY2(next.size() < first.size() / 2, qPrintable(QString::number(next.size())));
        return;
    }
    // Plays 2 and 3: one follows the first decoding, the other follows a repeat. The comparison
    // covers the length too, so a play that ends early fails.
    for (int again = 0; again < 2; ++again) {
        const QVector<float> next = play();
        QVERIFY2(next == first, qPrintable(QStringLiteral("play %1: largest difference %2")
                                                .arg(again + 2)
                                                .arg(maxDifference(next, first))));
    }
    QCOMPARE(AudioEngine::stats().underruns, quint64(0));
}

void TestSoundMovie::commandsBeyondTheQueueKeepTheirOrder()
{
    QTemporaryDir dir;
    QVector<float> tone;
    const QString path = writeTone(dir, QStringLiteral("tone.wav"), 9000, &tone);
    std::unique_ptr<SoundMovie> movie = movieOf(path);
    QVERIFY(movie != nullptr);
    // Far more changes than the mixer's queue holds, none rendered in between: the last wins.
    for (int i = 0; i < 30000; ++i)
        movie->setVolume(qint16(i % 250));
    // The loop leaves 249 behind, so a lost or reordered command would be heard as another level
    // than 64 / 256 = 0.25. start() is queued last and must also take effect after all the
    // volumes.
    movie->setVolume(64);
    movie->start();
    QCOMPARE(render(9000), scaled(tone, 0.25f));
}

void TestSoundMovie::offlineRefusesBadRates()
{
    // Zero, a rate that is too low and one that is too high are refused with an error, while 8000
    // is accepted. The engine is left at that rate, which the init() of a following test sets
    // back.
    QCOMPARE(AudioEngine::useOfflineOutput(0), status::kParamError);
    QCOMPARE(AudioEngine::useOfflineOutput(999), status::kParamError);
    QCOMPARE(AudioEngine::useOfflineOutput(10000000), status::kParamError);
    QCOMPARE(AudioEngine::useOfflineOutput(8000), status::kOK);
    QCOMPARE(AudioEngine::sampleRate(), 8000);
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::Offline);
    QCOMPARE(AudioEngine::renderOffline(nullptr, 10), status::kParamError);
}

// The tests need no window system, so this main creates a QCoreApplication. The moc file is
// included below because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSoundMovie)
#include "tst_soundmovie.moc"
