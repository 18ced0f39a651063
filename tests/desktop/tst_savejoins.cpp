// Ctrl+S while one loop plays, through the application and a PulseAudio server of the test's
// own: the shell plays the world of one 3 s loop with no cross-fade (LoopJoins.h) in real time
// into a 48 kHz null sink whose monitor the test records, while the world is edited and saved
// from the editor's keyboard six times, at different points of the loop, on a disk so slow that
// each save takes over a second. Every join is in place,
// no cycle is cut or doubled, and nothing is silent (measure() looks at windows far shorter than
// 10 ms). Runs under dbus-run-session.

#include "DesktopTestSupport.h"
#include "LoopJoins.h"
#include "ShellHeard.h"
#include "TestTools.h"

#include "app/AppShell.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "platform/FileIO.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <vector>

using namespace loopjoins;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kSyncMs = 150;

}  // namespace

class TestSaveJoins final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void savingKeepsEveryJoin();

private:
    qint64 framesHeard() const { return m_heard.framesHeard(); }

    ShellHeard m_heard;
};

void TestSaveJoins::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
    QString error;
    QVERIFY2(m_heard.start(kOutputRate, &error), qPrintable(error));
}

void TestSaveJoins::cleanupTestCase()
{
    m_heard.stop();
}

void TestSaveJoins::savingKeepsEveryJoin()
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
    // A slow disk: every sync takes a while, so that a save holds the event loop for over a
    // second, beyond the next start of the loop where it falls near a join.
    fileio::setFaultHook([](const char* operation) {
        if (qstrcmp(operation, fileio::op::kSync) == 0)
            QThread::msleep(kSyncMs);
        return status::kOK;
    });
    auto shell = std::make_unique<AppShell>(options);
    shell->startUp();
    const qint64 launch = framesHeard();
    QCOMPARE(shell->doOpenDocsEvent({package}), status::kOK);
    QVERIFY(gCurrentWorld->isPlaying());
    gWorldEditorWindow->startEditing();
    QVERIFY(QTest::qWaitForWindowActive(gWorldEditorWindow->widget()));

    // Saves at different points of the 3 s loop, one of them right at a join.
    const int waitsMs[] = {4300, 3700, 2900, 3000, 4100, 2600};
    int save = 0;
    for (const int waitMs : waitsMs) {
        QTest::qWait(waitMs);
        const QString author = QStringLiteral("Save %1").arg(++save);
        gCurrentWorld->setAuthor(author);
        QVERIFY(gCurrentWorld->getModified());
        QElapsedTimer took;
        took.start();
        QTest::keyClick(gWorldEditorWindow->widget(), Qt::Key_S, Qt::ControlModifier);
        const qint64 tookMs = took.elapsed();
        qInfo("save %d at %.3f s took %lld ms", save, double(framesHeard() - launch) / kOutputRate, tookMs);
        QVERIFY(tookMs >= 1000);
        QVERIFY2(!gCurrentWorld->getModified(), qPrintable(author));
        QFile data(package + QStringLiteral("/data.plist"));
        QVERIFY(data.open(QIODevice::ReadOnly));
        QVERIFY2(data.readAll().contains(author.toUtf8()), qPrintable(author));
        QVERIFY(gCurrentWorld->isPlaying());
    }
    QTest::qWait(4000);
    QVERIFY(alerts.alerts.isEmpty());
    const qint64 end = framesHeard();
    shell.reset();
    fileio::setFaultHook(nullptr);

    QVERIFY(m_heard.stopRecording());
    const std::vector<float> heard = m_heard.heard(end);
    QVERIFY(!heard.empty());

    const Measured m = measure(heard, launch);
    qInfo("%d joins, %lld to %lld frames apart", int(m.markers.size()) - 1, m.minSpacing, m.maxSpacing);
    QStringList faults = m.faults;
    // All the time the saves took, and more, in whole cycles.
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

QTEST_MAIN(TestSaveJoins)
#include "tst_savejoins.moc"
