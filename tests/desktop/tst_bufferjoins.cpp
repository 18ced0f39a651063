// The sound device's buffer switched while one loop plays, through the application and a
// PulseAudio server of the test's own: the shell plays the world of one 3 s loop with no
// cross-fade (LoopJoins.h) in real time into a 48 kHz null sink whose monitor the test records,
// while the buffer goes from long to short and back several times, at different points of the
// loop, by each of the shell's ways: the editor shown and hidden, a volume command, and a direct
// request. After each switch the server reports the buffer asked for; in the recording every join
// is in place, no cycle is cut or doubled, and nothing is silent. Runs under dbus-run-session.

#include "DesktopTestSupport.h"
#include "LoopJoins.h"
#include "ShellHeard.h"
#include "TestTools.h"

#include "app/AppShell.h"
#include "app/playback/VolumeLevels.h"
#include "audio/AudioEngine.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <functional>
#include <vector>

using namespace loopjoins;

namespace {

constexpr int kWaitMs = 20000;
// The most that the server reports our stream holding over a few of its sink's periods. Of the
// 85 or 250 ms asked for, the server keeps its device's share apart, which a null sink hardly
// holds: it reports up to 65 ms for the short buffer and 150 to 165 ms for the long one.
constexpr double kShortAtMostMs = 100.0;
constexpr double kLongAtLeastMs = 130.0;
constexpr int kLookMs = 600;

}  // namespace

class TestBufferJoins final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void switchingTheBufferKeepsEveryJoin();

private:
    qint64 framesHeard() const { return m_heard.framesHeard(); }
    // Waits `ms`, then until the server reports our stream's buffer on the wanted side (at most
    // three seconds more: a long buffer drains to a short one over its length). Empty, or what
    // was reported.
    QString waitThenExpect(int ms, bool longBuffer);

    ShellHeard m_heard;
};

void TestBufferJoins::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
    QString error;
    QVERIFY2(m_heard.start(kOutputRate, &error), qPrintable(error));
}

void TestBufferJoins::cleanupTestCase()
{
    m_heard.stop();
}

QString TestBufferJoins::waitThenExpect(int ms, bool longBuffer)
{
    QTest::qWait(ms);
    double most = -1.0;
    QElapsedTimer timer;
    timer.start();
    do {
        most = m_heard.server().mostStreamLatencyMs(kLookMs, [] { QCoreApplication::processEvents(); });
        if (most > 0.0 && (longBuffer ? most >= kLongAtLeastMs : most <= kShortAtMostMs))
            return {};
    } while (timer.elapsed() < 3000);
    return QStringLiteral("%1 buffer expected at %2 s, the server reports at most %3 ms")
        .arg(longBuffer ? QStringLiteral("long") : QStringLiteral("short"))
        .arg(double(framesHeard()) / kOutputRate, 0, 'f', 2)
        .arg(most, 0, 'f', 1);
}

void TestBufferJoins::switchingTheBufferKeepsEveryJoin()
{
    const QString package = m_heard.filePath(QStringLiteral("Joins.vellisca"));
    QVERIFY(writeWorld(package, kOutputRate));
    desktoptest::SilentDialogs dialogs;
    AlertRecorder alerts;
    AppShellOptions options;
    options.preferencesPath = m_heard.filePath(QStringLiteral("preferences.plist"));
    options.dialogs = &dialogs;
    options.alerts = &alerts;
    options.trayAvailable = false;
    auto shell = std::make_unique<AppShell>(options);
    shell->startUp();
    const qint64 launch = framesHeard();
    QCOMPARE(shell->doOpenDocsEvent({package}), status::kOK);
    QVERIFY(gCurrentWorld->isPlaying());
    QVERIFY2(AudioEngine::outputDescription().startsWith(QStringLiteral("pulseaudio, ")),
             qPrintable(AudioEngine::outputDescription()));
    QCOMPARE(gCurrentWorld->getVolume(), 1.0);

    // What the server reported wrong, told together with what the recording shows.
    QStringList faults;
    // Short for the first sound, long once it has played a few seconds.
    faults << waitThenExpect(500, false);
    faults << waitThenExpect(4300, true);

    struct Step {
        int waitMs;
        std::function<void()> act;
        bool longAfter;
    };
    const std::vector<Step> steps = {
        {1100, [] { gWorldEditorWindow->startEditing(); }, false},
        {2600, [] { gWorldEditorWindow->hide(); }, true},
        // The volume's highest level, which it has already: nothing heard changes.
        {1500, [&shell] { shell->handleCommand(command::volumeLevel(NUM_VOLUME_LEVELS - 1)); }, false},
        // Long again a few seconds after the last change.
        {0, [] {}, true},
        {1700, [] { AudioEngine::setResponsive(true); }, false},
        {2300, [] { AudioEngine::setResponsive(false); }, true},
        {1300, [] { gWorldEditorWindow->startEditing(); }, false},
        {2900, [] { gWorldEditorWindow->hide(); }, true},
    };
    for (const Step& step : steps) {
        step.act();
        qInfo("at %.3f s, then %s", double(framesHeard() - launch) / kOutputRate, step.longAfter ? "long" : "short");
        faults << waitThenExpect(step.waitMs, step.longAfter);
    }
    faults.removeAll(QString());
    QTest::qWait(3500);
    QVERIFY(alerts.alerts.isEmpty());
    const qint64 end = framesHeard();
    shell.reset();

    QVERIFY(m_heard.stopRecording());
    const std::vector<float> heard = m_heard.heard(end);
    QVERIFY(!heard.empty());

    const Measured m = measure(heard, launch);
    qInfo("%d joins, %lld to %lld frames apart", int(m.markers.size()) - 1, m.minSpacing, m.maxSpacing);
    faults += m.faults;
    const qint64 cycles = (end - launch) / kCycleFrames;
    if (qint64(m.markers.size()) < cycles - 2)
        faults << QStringLiteral("%1 cycles heard, %2 expected").arg(m.markers.size()).arg(cycles);
    if (!faults.isEmpty()) {
        m_heard.keep();
        faults << QStringLiteral("recording (mono float, %1 Hz, launch at frame %2) kept at %3")
                      .arg(kOutputRate).arg(launch).arg(m_heard.recordingPath());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestBufferJoins)
#include "tst_bufferjoins.moc"
