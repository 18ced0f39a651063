// The sound device's buffer under a real sound server: a PulseAudio server of the test's own with
// a null sink. Which output plays for each SDL_AUDIODRIVER, and what the server itself reports
// holding of our stream: short at first and while responsive, long once the device has played a
// few seconds and nothing wants it responsive, switched back and forth on the playing stream.

#include "AudioTestSupport.h"
#include "PulseServer.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <thread>

using namespace audiotest;

namespace {

constexpr int kRate = 48000;
constexpr float kHeard = 0.05f;
constexpr int kWithinMs = 5000;
// What the server reports is what it holds at that moment, which falls as its device takes its
// share and rises as we fill the room: the most of it over a few of the device's periods is
// what the buffer holds when full. Of the 85 or 250 ms asked for, the server keeps its device's
// share apart, which a null sink hardly holds: it reports up to 65 ms for the short buffer and
// 150 to 165 ms for the long one (and a change of volume is heard as late).
constexpr double kShortAtMostMs = 100.0;
constexpr double kLongAtLeastMs = 130.0;
constexpr int kLookMs = 600;

void tick()
{
    moviesTask();
}

double latencyMs(const PulseServer& server)
{
    return server.mostStreamLatencyMs(kLookMs, tick);
}

// Until the stream's buffer is on the wanted side; false after `timeoutMs`.
bool waitForLatency(const PulseServer& server, bool longBuffer, int timeoutMs, double* seen)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        *seen = latencyMs(server);
        if (*seen > 0.0 && (longBuffer ? *seen >= kLongAtLeastMs : *seen <= kShortAtMostMs))
            return true;
    }
    return false;
}

class DriverOverride final {
public:
    explicit DriverOverride(const QByteArray& driver)
        : m_previous(qgetenv("SDL_AUDIODRIVER"))
        , m_had(qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
    {
        if (driver.isEmpty())
            qunsetenv("SDL_AUDIODRIVER");
        else
            qputenv("SDL_AUDIODRIVER", driver);
    }
    ~DriverOverride()
    {
        AudioEngine::shutdown();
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

class TestDeviceBuffer final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void outputForTheDriver_data();
    void outputForTheDriver();
    void bufferFollowsUse();

private:
    std::unique_ptr<PulseServer> m_server;
    QTemporaryDir m_dir;
};

void TestDeviceBuffer::initTestCase()
{
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
    m_server = std::make_unique<PulseServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(m_server->loadNullSink(QStringLiteral("heard"), kRate) >= 0);
    qputenv("PULSE_SERVER", m_server->address().toUtf8());
}

void TestDeviceBuffer::cleanupTestCase()
{
    AudioEngine::setResponsive(false);
    AudioEngine::shutdown();
    m_server.reset();
}

void TestDeviceBuffer::outputForTheDriver_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<bool>("ours");
    QTest::addRow("unset") << QByteArray() << true;
    QTest::addRow("pulseaudio") << QByteArrayLiteral("pulseaudio") << true;
    QTest::addRow("pulse") << QByteArrayLiteral("pulse") << true;
    QTest::addRow("another driver") << QByteArrayLiteral("dummy") << false;
}

void TestDeviceBuffer::outputForTheDriver()
{
    QFETCH(QByteArray, driver);
    QFETCH(bool, ours);
    DriverOverride override(driver);
    QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
    QVERIFY2(AudioEngine::output() == AudioEngine::Output::Device, qPrintable(AudioEngine::outputDescription()));
    QCOMPARE(AudioEngine::outputDescription().startsWith(QStringLiteral("pulseaudio, ")), ours);
    QCOMPARE(AudioEngine::sampleRate(), kRate);
    if (ours)
        QCOMPARE(AudioEngine::outputDevices(), QStringList{QStringLiteral("heard")});
}

void TestDeviceBuffer::bufferFollowsUse()
{
    DriverOverride override("pulseaudio");
    PulseServer::Recording heard(*m_server, QStringLiteral("heard"));
    QVERIFY(heard.waitUntilRunning(kWithinMs, {}));
    AudioEngine::setResponsive(false);
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    QCOMPARE(AudioEngine::useRealtimeOutput(), status::kOK);
    QVERIFY2(AudioEngine::outputDescription().startsWith(QStringLiteral("pulseaudio, ")),
             qPrintable(AudioEngine::outputDescription()));
    const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeWav16(path, kRate, 2, sine16(60 * kRate, 2, kRate, 0.5)));
    std::unique_ptr<SoundMovie> movie;
    QCOMPARE(SoundMovie::createFromPath(path, &movie), status::kOK);
    movie->start();
    QVERIFY2(heard.waitForSound(kHeard, kWithinMs, tick) >= 0, "no sound");

    // The first seconds are short, so that the first sound did not wait for a long buffer.
    double seen = -1.0;
    QVERIFY2(waitForLatency(*m_server, false, kWithinMs, &seen), qPrintable(QString::number(seen)));
    while (sinceOpen.elapsed() < 2000) {
        seen = latencyMs(*m_server);
        QVERIFY2(seen > 0.0 && seen <= kShortAtMostMs, qPrintable(QStringLiteral("%1 ms at first").arg(seen)));
    }
    // Then long, with nothing responsive.
    QVERIFY2(waitForLatency(*m_server, true, kWithinMs, &seen), qPrintable(QStringLiteral("%1 ms, not long").arg(seen)));
    QVERIFY(sinceOpen.elapsed() >= 2500);
    qInfo("long buffer: %.1f ms after %lld ms", seen, qint64(sinceOpen.elapsed()));

    // Responsive and back, twice: the same stream changes its buffer each time.
    for (int round = 0; round < 2; ++round) {
        AudioEngine::setResponsive(true);
        QVERIFY(AudioEngine::isResponsive());
        QVERIFY2(waitForLatency(*m_server, false, 3000, &seen), qPrintable(QStringLiteral("%1 ms, not short").arg(seen)));
        qInfo("short buffer: %.1f ms", seen);
        // It stays short while responsive, however long.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 1500) {
            seen = latencyMs(*m_server);
            QVERIFY2(seen > 0.0 && seen <= kShortAtMostMs, qPrintable(QStringLiteral("%1 ms while responsive").arg(seen)));
        }
        AudioEngine::setResponsive(false);
        QVERIFY2(waitForLatency(*m_server, true, 3000, &seen), qPrintable(QStringLiteral("%1 ms, not long again").arg(seen)));
    }
    QCOMPARE(AudioEngine::stats().outputChanges, 0);
    movie.reset();
}

QTEST_GUILESS_MAIN(TestDeviceBuffer)
#include "tst_devicebuffer.moc"
