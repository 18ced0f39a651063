// Real-time output: the engine chosen lazily, SDL2 devices (the dummy and disk drivers stand in
// for a sound card), and the null output that keeps time when no device opens.

#include "AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/SoundMovie.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

using namespace audiotest;

namespace {

// The sample rate of most fixtures, and the one the null output is expected to use.
constexpr int kRate = 48000;

// Polls moviesTask() until the movie is done, for at most `timeoutMs`.
bool waitUntilDone(SoundMovie& movie, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        moviesTask();
        if (movie.isDone())
            return true;
        // Waits with the event loop running, so the thread is neither blocked nor spinning.
        QTest::qWait(10);
    }
    return false;
}

// Selects SDL's audio driver through the environment for one scope. Declare it before the movies
// of a test: locals are destroyed in reverse order, so the movies then go before the engine is
// shut down here.
class DriverOverride final {
public:
    explicit DriverOverride(const QByteArray& driver)
        : m_previous(qgetenv("SDL_AUDIODRIVER"))
        , m_had(qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
    {
        qputenv("SDL_AUDIODRIVER", driver);
    }
    ~DriverOverride()
    {
        // Shut down before the variable changes back, so the next engine opens its device with the
        // restored setting and not with a device left over from this test.
        AudioEngine::shutdown();
        // qgetenv() gives an empty array both for an unset and for an empty variable; the flag
        // tells which of the two to restore.
        if (m_had)
            qputenv("SDL_AUDIODRIVER", m_previous);
        else
            qunsetenv("SDL_AUDIODRIVER");
    }

private:
    QByteArray m_previous;
    bool m_had;
};

}  // namespace

class TestAudioOutput final : public QObject {
    Q_OBJECT

private slots:
    void firstMovieChoosesRealTime();
    void deviceKeepsTime();
    void outputOpenedOnAThreadOfItsOwn_data();
    void outputOpenedOnAThreadOfItsOwn();
    void deviceReceivesTheSamples();
    void shutdownFadesOutWhatTheDevicePlays_data();
    void shutdownFadesOutWhatTheDevicePlays();
    void streamsOfEveryRingLengthKeepUp();
    void noDeviceFallsBackToNullOutput();
    void soundLibrariesSayNothingOnTheTerminal();
    void noOutputHandlerIsCalledOnce();
    void shutdownWithMoviesAlive();
};

void TestAudioOutput::firstMovieChoosesRealTime()
{
    DriverOverride driver("dummy");
    // Holds only if no engine was chosen before, which the shutdown in DriverOverride's destructor
    // ensures between tests.
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::None);
    QCOMPARE(AudioEngine::sampleRate(), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(4800, 2, kRate)));
    std::unique_ptr<SoundMovie> movie;
    // No output has been requested here, so opening the movie is what brings up the device.
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::Device);
    QVERIFY(AudioEngine::sampleRate() > 0);
    QVERIFY2(AudioEngine::outputDescription().contains(QLatin1String("dummy")), qPrintable(AudioEngine::outputDescription()));
    QVERIFY(!AudioEngine::takeNoOutputNotice());
}

void TestAudioOutput::deviceKeepsTime()
{
    DriverOverride driver("dummy");
    QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::Device);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    // 13230 frames at 44100 Hz are 0.3 s; mono at this rate also differs from the usual 48 kHz
    // stereo fixture.
    QVERIFY(writeWav16(path, 44100, 1, sine16(13230, 1, 44100)));
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();
    QCOMPARE(movie->rate(), SoundMovie::kNormalRate);
    QVERIFY(waitUntilDone(*movie, 10000));
    QCOMPARE(movie->currentTime(), movie->duration());
    QCOMPARE(movie->rate(), 0);
}

void TestAudioOutput::outputOpenedOnAThreadOfItsOwn_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<QString>("then");
    QTest::addColumn<AudioEngine::Output>("expected");
    QTest::newRow("a device, then a sound") << QByteArray("dummy") << "sound" << AudioEngine::Output::Device;
    QTest::newRow("a device, then the chosen one") << QByteArray("dummy") << "choice" << AudioEngine::Output::Device;
    QTest::newRow("no device, then a sound") << QByteArray("no-such-driver") << "sound" << AudioEngine::Output::NullDevice;
    QTest::newRow("a device, shut down at once") << QByteArray("dummy") << "shutdown" << AudioEngine::Output::None;
}

// Whatever comes first after the opening has begun waits for it and finds its engine: a sound
// plays on it to its end, a chosen device is followed from it, a shutdown ends it.
void TestAudioOutput::outputOpenedOnAThreadOfItsOwn()
{
    QFETCH(QByteArray, driver);
    QFETCH(QString, then);
    QFETCH(AudioEngine::Output, expected);

    DriverOverride override(driver);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(kRate / 5, 2, kRate)));
    AudioEngine::beginRealtimeOutput();
    // The first look waits for the opening.
    if (then != QLatin1String("shutdown"))
        QCOMPARE(AudioEngine::output(), expected);
    if (then == QLatin1String("sound")) {
        std::unique_ptr<SoundMovie> movie;
        QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
        movie->start();
        QVERIFY(waitUntilDone(*movie, 10000));
        QCOMPARE(movie->currentTime(), movie->duration());
    } else if (then == QLatin1String("choice")) {
        AudioEngine::setOutputDevice(QString());
        QCOMPARE(AudioEngine::chosenOutputDevice(), QString());
    } else {
        AudioEngine::shutdown();
    }
    QCOMPARE(AudioEngine::output(), expected);
    QCOMPARE(AudioEngine::takeNoOutputNotice(), expected == AudioEngine::Output::NullDevice);
}

void TestAudioOutput::deviceReceivesTheSamples()
{
    // SDL's disk driver writes what the device would play into a file.
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("device.raw"));
    // Has to be set before the engine opens the device. The inner block ends the engine before the
    // variable is removed again.
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(raw));
    {
        DriverOverride driver("disk");
        AudioLimits limits = unlimited();
        limits.shortSoundSeconds = 0.5;  // streamed, from decoder threads
        limits.prerollSeconds = 1.0;     // generous: a loaded machine must not underrun here
        QCOMPARE(AudioEngine::useRealtimeOutput(limits), status::kOK);
        // At another rate the sound would be resampled and could not match the written samples one
        // by one.
        if (AudioEngine::output() != AudioEngine::Output::Device || AudioEngine::sampleRate() != kRate)
            QSKIP("SDL's disk driver is not available at 48 kHz");
        // A level under the tone, so that the first played frame is not zero.
        QVector<float> samples = sine16(2 * kRate, 2, kRate, 0.3);
        // 0.25 is exactly 8192 / 32768, so the sum is still a 16-bit value, and 0.3 + 0.25 stays
        // below full scale. The tone's first sample is 0, which becomes 0.25 and marks where the
        // sound begins.
        for (float& s : samples)
            s += 0.25f;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeWav16(path, kRate, 2, samples));
        std::unique_ptr<SoundMovie> movie;
        QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
        movie->start();
        QVERIFY(waitUntilDone(*movie, 20000));
        QCOMPARE(AudioEngine::stats().underruns, quint64(0));
        QTest::qWait(100);
        // Shut down explicitly, ahead of the destructor, so that the device is finished with the
        // file before it is read.
        AudioEngine::shutdown();

        QFile file(raw);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVector<float> played(bytes.size() / 4);
        std::memcpy(played.data(), bytes.constData(), size_t(played.size()) * 4);
        // The device may play silence before the movie starts, so leading zeros are skipped.
        qsizetype first = 0;
        while (first < played.size() && played[first] == 0.0f)
            ++first;
        // An even index is a left sample. An odd one would mean that the channels were swapped or
        // a sample was lost.
        QVERIFY(first % 2 == 0);
        QVERIFY(played.size() - first >= samples.size());
        // Both sides hold 2 * 48000 stereo frames, 192000 samples; silence after the sound is
        // ignored.
        QCOMPARE(played.mid(first, samples.size()), samples);
    }
    qunsetenv("SDL_DISKAUDIOFILE");
}

void TestAudioOutput::shutdownFadesOutWhatTheDevicePlays_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("a movie playing") << false;
    // As at the end of a run: the world's movies go before the engine does.
    QTest::newRow("a movie released just before") << true;
}

void TestAudioOutput::shutdownFadesOutWhatTheDevicePlays()
{
    QFETCH(bool, released);
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("device.raw"));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(raw));
    {
        DriverOverride driver("disk");
        QCOMPARE(AudioEngine::useRealtimeOutput(unlimited()), status::kOK);
        if (AudioEngine::output() != AudioEngine::Output::Device || AudioEngine::sampleRate() != kRate)
            QSKIP("SDL's disk driver is not available at 48 kHz");
        // A constant level: a cut is one step of its whole height.
        constexpr float kLevel = 0.5f;
        const QString path = dir.filePath(QStringLiteral("level.wav"));
        QVERIFY(writeWavFloat(path, kRate, 2, constant(10 * kRate, 2, kLevel)));
        std::unique_ptr<SoundMovie> movie;
        QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
        movie->start();
        QTRY_VERIFY((moviesTask(), movie->currentTime() > kRate / 2));
        if (released)
            movie.reset();
        AudioEngine::shutdown();

        QFile file(raw);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVector<float> played(bytes.size() / 4);
        std::memcpy(played.data(), bytes.constData(), size_t(played.size()) * 4);
        const qsizetype first = played.indexOf(kLevel);
        QVERIFY(first >= 0);
        played.remove(0, first);
        QCOMPARE(played.back(), 0.0f);
        // From full level to silence over the stop ramp: a released voice's own ramp and the
        // mix's together are steeper than either, never a step.
        const double ramp = double(std::lround(kRate * Mixer::kStopRampSeconds));
        QVERIFY2(maxJump(played, 0) < 2.0 * kLevel / ramp, qPrintable(QString::number(maxJump(played, 0))));
    }
    qunsetenv("SDL_DISKAUDIOFILE");
}

// The first streams get long rings, topped up seldom in long runs, the later ones short
// rings; one decoder thread keeps time for all of them while another decodes.
void TestAudioOutput::streamsOfEveryRingLengthKeepUp()
{
    DriverOverride driver("dummy");
    AudioLimits limits = unlimited();
    limits.shortSoundSeconds = 0.2;  // streamed
    limits.prerollSeconds = 1.0;     // generous: a loaded machine must not underrun here
    QCOMPARE(AudioEngine::useRealtimeOutput(limits), status::kOK);
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SoundMovie>> movies;
    for (int i = 0; i < 6; ++i) {
        const QString path = dir.filePath(QStringLiteral("tone%1.wav").arg(i));
        // The lengths run from 144000 to 147885 frames, so the streams do not all end together.
        // Six tones at amplitude 0.1 add up to 0.6 at most, below full scale without the limiter.
        QVERIFY(writeWav16(path, kRate, 2, sine16(3 * kRate + 777 * i, 2, kRate, 0.1)));
        std::unique_ptr<SoundMovie> movie;
        QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
        movie->start();
        movies.push_back(std::move(movie));
    }
    // Confirms that all six are streamed; sounds held whole in memory would not exercise the
    // rings.
    QCOMPARE(AudioEngine::stats().streams, 6);
    // All movies play at once, so the first wait takes about 3 s and the later ones little more.
    for (const std::unique_ptr<SoundMovie>& movie : movies) {
        QVERIFY(waitUntilDone(*movie, 20000));
        QCOMPARE(movie->currentTime(), movie->duration());
    }
    QCOMPARE(AudioEngine::stats().underruns, quint64(0));
}

void TestAudioOutput::noDeviceFallsBackToNullOutput()
{
    DriverOverride driver("no-such-driver");
    QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::NullDevice);
    QCOMPARE(AudioEngine::sampleRate(), kRate);
    // Taking the notice clears it, hence the opposite result on the second call.
    QVERIFY(AudioEngine::takeNoOutputNotice());
    QVERIFY(!AudioEngine::takeNoOutputNotice());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    // 19200 frames, or 0.4 s. The time check below asks for only half of that, which leaves room
    // for audio mixed ahead, and it sets no upper bound because a busy machine may be slower.
    const qint64 frames = kRate * 2 / 5;
    QVERIFY(writeWav16(path, kRate, 2, sine16(frames, 2, kRate)));
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    QElapsedTimer timer;
    timer.start();
    movie->start();
    QVERIFY(waitUntilDone(*movie, 10000));
    // At the pace of a device, not as fast as the processor can mix.
    QVERIFY2(timer.elapsed() >= 200, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(movie->currentTime(), frames);
}

// ALSA writes "ALSA lib ..." lines to standard error when it finds no card; they go to our log.
void TestAudioOutput::soundLibrariesSayNothingOnTheTerminal()
{
    QTemporaryDir dir;
    const QString captured = dir.filePath(QStringLiteral("stderr.txt"));
    // Text still buffered belongs to the terminal, so it is written out before the descriptor is
    // switched.
    std::fflush(stderr);
    // Redirecting the descriptor itself also catches what C libraries write directly, which a Qt
    // message handler would not see.
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(saved >= 0 && file >= 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    {
        // The status is not checked: with or without a sound card, the point is that nothing is
        // printed. The block ends before the terminal is restored, so messages from the shutdown
        // are captured too.
        DriverOverride driver("alsa");
        AudioEngine::useRealtimeOutput();
        moviesTask();
    }
    // Flushed again while the file is still in place, or buffered text would reach the terminal
    // and escape the check.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile text(captured);
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(text.readAll()), QString());
}

void TestAudioOutput::noOutputHandlerIsCalledOnce()
{
    int notices = 0;
    // The handler refers to a local variable, so it has to be removed before this function
    // returns.
    AudioEngine::setNoOutputHandler([&notices] { ++notices; });
    {
        DriverOverride driver("no-such-driver");
        QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
        for (int i = 0; i < 5; ++i)
            moviesTask();
        QCOMPARE(notices, 1);
        // Calling the handler used up the notice, so there is none left to take.
        QVERIFY(!AudioEngine::takeNoOutputNotice());
    }
    {
        DriverOverride driver("dummy");
        QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
        moviesTask();
        // A device that opens gives no notice, so the count stays at 1.
        QCOMPARE(notices, 1);
    }
    AudioEngine::setNoOutputHandler(nullptr);
}

void TestAudioOutput::shutdownWithMoviesAlive()
{
    DriverOverride driver("dummy");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(kRate, 2, kRate)));
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();
    AudioEngine::shutdown();
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::None);
    // The movie outlives its engine: inert, harmless.
    movie->setVolume(10);
    movie->stop();
    movie->goToBeginning();
    movie->start();
    moviesTask();
    // The volume is kept by the movie itself and can be read back without an engine.
    QCOMPARE(movie->volume(), qint16(10));
    movie.reset();
    // A new engine for what comes next.
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, unlimited()), status::kOK);
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();
    // 48000 frames are exactly 48 blocks of 1000, so the count shows that the new engine plays the
    // movie to its end and no further.
    QCOMPARE(renderUntilDone(*movie, 2 * kRate, 1000), qint64(kRate));
}

QTEST_GUILESS_MAIN(TestAudioOutput)
#include "tst_audiooutput.moc"
