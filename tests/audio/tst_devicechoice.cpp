// Choosing the sound device under a real sound server: a PulseAudio server of the test's own
// with two null sinks. The sound moves to the chosen sink, falls back to the default one when the
// chosen one goes, and moves back when it returns. What the sinks' monitors record shows where
// the sound went.

#include "AudioTestSupport.h"
#include "PulseServer.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <thread>

using namespace audiotest;

namespace {

constexpr int kRate = 48000;
constexpr float kHeard = 0.05f;
constexpr int kWithinMs = 5000;
// A sink that the sound has left: what it had buffered has played out by then.
constexpr int kSettleMs = 600;
// The tone is a ramp whose every sample tells its frame's place: (phase + 1) / 32768, phase 0 to
// kRampPeriod - 1, exact in 16 bits. What a sink recorded shows which frames reached it.
constexpr int kRampPeriod = 16384;

QVector<float> ramp(qint64 frames)
{
    QVector<float> out(qsizetype(frames * 2));
    for (qint64 i = 0; i < frames; ++i)
        out[qsizetype(2 * i)] = out[qsizetype(2 * i + 1)] = float((i % kRampPeriod) + 1) / 32768.0f;
    return out;
}

// The ramp's phase of a recorded sample; -1 for silence.
int phaseOf(float sample)
{
    const long k = std::lround(sample * 32768.0f);
    return k >= 1 && k <= kRampPeriod ? int(k - 1) : -1;
}

void tick()
{
    moviesTask();
}

bool waitUntilListed(const QString& name, bool listed)
{
    QElapsedTimer timer;
    timer.start();
    while (AudioEngine::outputDevices().contains(name) != listed && timer.elapsed() < kWithinMs) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return AudioEngine::outputDevices().contains(name) == listed;
}

bool waitForDeviceName(const QString& name)
{
    QElapsedTimer timer;
    timer.start();
    while (AudioEngine::outputDeviceName() != name && timer.elapsed() < kWithinMs) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return AudioEngine::outputDeviceName() == name;
}

// Nothing louder than kHeard reaches `sink` for `ms` once what it had buffered has played out.
// Records both sinks while `move` moves the sound from one to the other, until the other has had
// a second of it; then compares the last frame that reached `from` with the first that reached
// `to`. Empty when the one follows the other with no frame twice and none lost (but for what the
// recording cannot see, below); else what went wrong.
QString handsOverFrameForFrame(PulseServer& server, const QString& from, const QString& to,
                               const std::function<void()>& move)
{
    PulseServer::Recording left(server, from);
    PulseServer::Recording joined(server, to);
    if (!left.waitUntilRunning(kWithinMs, tick) || !joined.waitUntilRunning(kWithinMs, tick))
        return QStringLiteral("a sink does not run");
    move();
    QVector<float> onLeft, onJoined;
    QElapsedTimer timer;
    timer.start();
    qsizetype firstJoined = -1;
    while (timer.elapsed() < 3 * kWithinMs) {
        onLeft += left.takeSamples(10);
        onJoined += joined.takeSamples(10);
        tick();
        if (firstJoined < 0) {
            for (qsizetype i = 0; i < onJoined.size() && firstJoined < 0; ++i) {
                if (phaseOf(onJoined[i]) >= 0)
                    firstJoined = i;
            }
        }
        if (firstJoined >= 0 && onJoined.size() - firstJoined >= kRate)
            break;
    }
    if (firstJoined < 0)
        return QStringLiteral("no sound reached %1").arg(to);
    qsizetype lastLeft = -1;
    for (qsizetype i = onLeft.size() - 1; i >= 0 && lastLeft < 0; --i) {
        if (phaseOf(onLeft[i]) >= 0)
            lastLeft = i;
    }
    if (lastLeft < 0)
        return QStringLiteral("nothing recorded from %1").arg(from);
    if (lastLeft > onLeft.size() - kRate / 10)
        return QStringLiteral("%1 still plays").arg(from);
    const int last = phaseOf(onLeft[lastLeft]);
    const int first = phaseOf(onJoined[firstJoined]);
    const int step = (first - last + kRampPeriod) % kRampPeriod;
    qInfo("handover: last frame on %s at phase %d, first on %s at phase %d", qPrintable(from), last, qPrintable(to),
          first);
    // A null sink that takes a new stream rewinds what it had mixed ahead, which its monitor has
    // already delivered: the recording can miss the new stream's first few milliseconds (up to
    // 320 frames seen) that a device would play. A frame twice, or the old stream's unplayed
    // end dropped by an early close (over 1300 frames), shows beyond that.
    if (step < 1 || step > kRate / 50)
        return QStringLiteral("frames from %1 to %2: phase %3, then %4").arg(from, to).arg(last).arg(first);
    return {};
}

bool staysSilent(PulseServer& server, const QString& sink, int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    PulseServer::Recording heard(server, sink);
    return heard.waitUntilRunning(kWithinMs, tick) && heard.waitForSound(kHeard, ms, tick) < 0;
}

}  // namespace

class TestDeviceChoice final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheChoice();

private:
    std::unique_ptr<PulseServer> m_server;
    QTemporaryDir m_dir;
};

void TestDeviceChoice::initTestCase()
{
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
    m_server = std::make_unique<PulseServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    qputenv("PULSE_SERVER", m_server->address().toUtf8());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
}

void TestDeviceChoice::cleanupTestCase()
{
    AudioEngine::setOutputDevice(QString());
    AudioEngine::shutdown();
    m_server.reset();
}

void TestDeviceChoice::followsTheChoice()
{
    const QString first = QStringLiteral("first");
    const QString second = QStringLiteral("second");
    // The first sink loaded is the server's default.
    QVERIFY(m_server->loadNullSink(first, kRate) >= 0);
    int secondModule = m_server->loadNullSink(second, kRate);
    QVERIFY(secondModule >= 0);
    QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
    QVERIFY2(AudioEngine::output() == AudioEngine::Output::Device, qPrintable(AudioEngine::outputDescription()));
    // Our own stream on the server, not SDL's.
    QVERIFY2(AudioEngine::outputDescription().startsWith(QStringLiteral("pulseaudio, ")),
             qPrintable(AudioEngine::outputDescription()));
    QVERIFY(waitUntilListed(second, true));
    QVERIFY(AudioEngine::outputDevices().contains(first));
    QCOMPARE(AudioEngine::outputDeviceName(), QString());

    const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav16(path, kRate, 2, ramp(90 * kRate)));
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();
    {
        PulseServer::Recording heard(*m_server, first);
        QVERIFY2(heard.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound on the default sink");
    }

    // Chosen: the sound moves there at once and plays on where it was.
    {
        PulseServer::Recording onSecond(*m_server, second);
        QVERIFY(onSecond.waitUntilRunning(kWithinMs, tick));
        const qint64 before = movie->currentTime();
        QElapsedTimer moving;
        moving.start();
        AudioEngine::setOutputDevice(second);
        QCOMPARE(AudioEngine::outputDeviceName(), second);
        QVERIFY2(onSecond.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound on the chosen sink");
        qInfo("device_choice_ms: %lld", qint64(moving.elapsed()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tick();
        QVERIFY(movie->currentTime() > before);
        QVERIFY(movie->currentTime() < before + 10 * kRate);
    }
    QVERIFY2(staysSilent(*m_server, first, 1000), "the default sink still plays");
    QCOMPARE(AudioEngine::chosenOutputDevice(), second);

    // The handover itself: no frame played twice or lost, either way.
    QString wrong = handsOverFrameForFrame(*m_server, second, first, [] { AudioEngine::setOutputDevice(QString()); });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    wrong = handsOverFrameForFrame(*m_server, first, second, [&] { AudioEngine::setOutputDevice(second); });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // The chosen sink goes: the default one plays, and the choice is kept.
    {
        PulseServer::Recording onFirst(*m_server, first);
        QVERIFY(onFirst.waitUntilRunning(kWithinMs, tick));
        QVERIFY(m_server->unloadModule(secondModule));
        QVERIFY2(onFirst.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound on the default sink after the loss");
    }
    QVERIFY(waitForDeviceName(QString()));
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::Device);
    QCOMPARE(AudioEngine::chosenOutputDevice(), second);
    QVERIFY(!AudioEngine::takeNoOutputNotice());

    // It returns: the sound moves back.
    secondModule = m_server->loadNullSink(second, kRate);
    QVERIFY(secondModule >= 0);
    {
        PulseServer::Recording onSecond(*m_server, second);
        QVERIFY(onSecond.waitUntilRunning(kWithinMs, tick));
        QVERIFY2(onSecond.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound on the chosen sink once it returned");
    }
    QCOMPARE(AudioEngine::outputDeviceName(), second);
    QVERIFY2(staysSilent(*m_server, first, 1000), "the default sink still plays after the return");

    // Back to the default.
    {
        PulseServer::Recording onFirst(*m_server, first);
        QVERIFY(onFirst.waitUntilRunning(kWithinMs, tick));
        AudioEngine::setOutputDevice(QString());
        QCOMPARE(AudioEngine::outputDeviceName(), QString());
        QVERIFY2(onFirst.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound on the default sink once chosen");
    }
    QVERIFY2(staysSilent(*m_server, second, 1000), "the sink left still plays");
    movie.reset();
}

QTEST_GUILESS_MAIN(TestDeviceChoice)
#include "tst_devicechoice.moc"
