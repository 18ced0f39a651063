// Ctrl+S while one loop plays, through the application and a PulseAudio server of the test's
// own: the shell plays the world of one 3 s loop with no cross-fade (LoopJoins.h) in real time
// into a 48 kHz null sink whose monitor the test records, while the world is edited and saved
// from the editor's keyboard six times, at different points of the loop, on a disk so slow that
// each save takes over a second. Every join is in place,
// no cycle is cut or doubled, and nothing is silent (measure() looks at windows far shorter than
// 10 ms). Runs under dbus-run-session.

#include "DesktopTestSupport.h"
#include "LoopJoins.h"
#include "PulseServer.h"
#include "TestTools.h"

#include "app/AppShell.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "platform/FileIO.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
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
    QString recordingPath() const { return m_dir.filePath(QStringLiteral("heard.f32")); }
    qint64 framesHeard() const { return QFileInfo(recordingPath()).size() / 4; }

    QTemporaryDir m_dir;
    std::unique_ptr<PulseServer> m_server;
    QProcess m_recorder;
};

void TestSaveJoins::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    const QString missing = PulseServer::missingTools();
    VELLISCA_REQUIRE_TOOL(missing.isEmpty(), missing, "pulseaudio pulseaudio-utils");
    QVERIFY(m_dir.isValid());
    // The shell runs here: folders of its own, and the sound server's output.
    for (const char* folder : {"run", "config", "cache"})
        QVERIFY(QDir(m_dir.path()).mkpath(QLatin1String(folder)));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("run"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));

    m_server = std::make_unique<PulseServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(m_server->loadNullSink(QStringLiteral("heard"), kOutputRate) >= 0);
    qputenv("PULSE_SERVER", m_server->address().toUtf8());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    m_recorder.setProcessEnvironment(m_server->clientEnvironment());
    m_recorder.setStandardOutputFile(recordingPath());
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=heard.monitor"), QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                      QStringLiteral("--rate=%1").arg(kOutputRate), QStringLiteral("--channels=1"),
                      QStringLiteral("--latency-msec=10")});
    QVERIFY2(m_recorder.waitForStarted(kWaitMs), qPrintable(m_recorder.errorString()));
    // The sink runs before the application's stream comes (see PulseServer::Recording).
    QTRY_VERIFY_WITH_TIMEOUT(framesHeard() > 0, kWaitMs);
}

void TestSaveJoins::cleanupTestCase()
{
    if (m_recorder.state() != QProcess::NotRunning) {
        m_recorder.terminate();
        m_recorder.waitForFinished(5000);
    }
    m_server.reset();
}

void TestSaveJoins::savingKeepsEveryJoin()
{
    const QString package = m_dir.filePath(QStringLiteral("Joins.vellisca"));
    QVERIFY(writeWorld(package, kOutputRate));
    desktoptest::SilentDialogs dialogs;
    AlertRecorder alerts;
    AppShellOptions options;
    options.preferencesPath = m_dir.filePath(QStringLiteral("preferences.plist"));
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

    m_recorder.terminate();
    QVERIFY(m_recorder.waitForFinished(kWaitMs));
    QFile file(recordingPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<float> heard(size_t(bytes.size() / 4));
    std::memcpy(heard.data(), bytes.constData(), heard.size() * 4);
    heard.resize(std::min(heard.size(), size_t(end)));

    const Measured m = measure(heard, launch);
    qInfo("%d joins, %lld to %lld frames apart", int(m.markers.size()) - 1, m.minSpacing, m.maxSpacing);
    QStringList faults = m.faults;
    // All the time the saves took, and more, in whole cycles.
    const qint64 cycles = (end - launch) / kCycleFrames;
    if (qint64(m.markers.size()) < cycles - 2)
        faults << QStringLiteral("%1 cycles heard, %2 expected").arg(m.markers.size()).arg(cycles);
    if (!faults.isEmpty()) {
        m_dir.setAutoRemove(false);
        faults << QStringLiteral("recording (mono float, %1 Hz, launch at frame %2) kept at %3")
                      .arg(kOutputRate).arg(launch).arg(recordingPath());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestSaveJoins)
#include "tst_savejoins.moc"
