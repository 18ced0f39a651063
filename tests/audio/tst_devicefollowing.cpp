// Following the sound device under a real sound server: a PulseAudio server of the test's own
// with null sinks. The sink we play on goes while another is there; then the server goes; then
// it comes back with a sink. What the sinks' monitors record shows where the sound went.

#include "AudioTestSupport.h"
#include "PulseServer.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QElapsedTimer>
#include <QtTest>

#include <thread>

using namespace audiotest;

namespace {

constexpr int kRate = 48000;
constexpr float kHeard = 0.05f;
constexpr int kWithinMs = 5000;

// Lets the engine look at its device, as the playback tick does 15 times a second.
void tick()
{
    moviesTask();
}

bool waitForOutput(AudioEngine::Output wanted)
{
    QElapsedTimer timer;
    timer.start();
    while (AudioEngine::output() != wanted && timer.elapsed() < kWithinMs) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return AudioEngine::output() == wanted;
}

}  // namespace

class TestDeviceFollowing final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheSinks();

private:
    std::unique_ptr<PulseServer> m_server;
    QTemporaryDir m_dir;
};

void TestDeviceFollowing::initTestCase()
{
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
    m_server = std::make_unique<PulseServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    qputenv("PULSE_SERVER", m_server->address().toUtf8());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
}

void TestDeviceFollowing::cleanupTestCase()
{
    AudioEngine::shutdown();
    m_server.reset();
}

void TestDeviceFollowing::followsTheSinks()
{
    const int first = m_server->loadNullSink(QStringLiteral("first"));
    QVERIFY(first >= 0);
    QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
    QVERIFY2(AudioEngine::output() == AudioEngine::Output::Device, qPrintable(AudioEngine::outputDescription()));
    // Our own stream on the server, not SDL's.
    QVERIFY2(AudioEngine::outputDescription().startsWith(QStringLiteral("pulseaudio, ")),
             qPrintable(AudioEngine::outputDescription()));
    QVERIFY(!AudioEngine::takeNoOutputNotice());
    const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(60 * kRate, 2, kRate, 0.5)));
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();
    {
        PulseServer::Recording heard(*m_server, QStringLiteral("first"));
        QVERIFY(heard.waitForSound(kHeard, kWithinMs, tick) >= 0);
    }

    // The sink goes; another is there: the sound moves to it and plays on where it was.
    const int second = m_server->loadNullSink(QStringLiteral("second"));
    QVERIFY(second >= 0);
    PulseServer::Recording onSecond(*m_server, QStringLiteral("second"));
    QVERIFY(onSecond.waitUntilRunning(kWithinMs, tick));
    const qint64 before = movie->currentTime();
    QElapsedTimer unloading;  // from the request, pactl's own time included
    unloading.start();
    QVERIFY(m_server->unloadModule(first));
    QVERIFY2(onSecond.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound on the second sink");
    const qint64 switchMs = unloading.elapsed();
    qInfo("device_switch_ms: %lld", switchMs);
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::Device);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few of the device's blocks
    tick();
    QVERIFY(movie->currentTime() > before);
    QVERIFY(movie->currentTime() < before + 10 * kRate);
    QVERIFY(!AudioEngine::takeNoOutputNotice());

    // No sound server left (SDL 2.26 cannot be asked to open on a server without sinks: it
    // crashes): the null output keeps time, and the user is told once.
    m_server->stop();
    QVERIFY(waitForOutput(AudioEngine::Output::NullDevice));
    QVERIFY(AudioEngine::takeNoOutputNotice());
    QVERIFY(!AudioEngine::takeNoOutputNotice());

    // The server and a sink come back: so does the sound.
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(m_server->loadNullSink(QStringLiteral("third")) >= 0);
    PulseServer::Recording onThird(*m_server, QStringLiteral("third"));
    QVERIFY2(onThird.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound on the third sink");
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::Device);

    // Gone again: no second notice.
    m_server->stop();
    QVERIFY(waitForOutput(AudioEngine::Output::NullDevice));
    QVERIFY(!AudioEngine::takeNoOutputNotice());
    movie.reset();
}

QTEST_GUILESS_MAIN(TestDeviceFollowing)
#include "tst_devicefollowing.moc"
