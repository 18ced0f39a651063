// The shell's sleep timer and Export Audio… as the user reaches them: the menus, the tray's
// tooltip, the end of the timer, and the export dialog.

#include "AppTestSupport.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/ExportAudioDialog.h"
#include "app/playback/PlaybackControl.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/SleepTimerMenu.h"
#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "ui/CommandDispatch.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestShellExtras final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sleepTimerInTheMenus();
    void sleepTimerEndsInSilenceWithTheWorldLoaded();
    void sleepTimerEndsInThePause();
    void exportAudioDialog();
    void sessionEndAsksAboutUnsavedChanges_data();
    void sessionEndAsksAboutUnsavedChanges();

private:
    void startShell();

    ManualClock m_clock{3000.0};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    std::unique_ptr<AppShell> m_shell;
};

void TestShellExtras::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestShellExtras::init()
{
    m_clock.set(3000.0);
    setEventClockSource(&m_clock);
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
}

void TestShellExtras::cleanup()
{
    m_shell.reset();
    setEventClockSource(nullptr);
}

void TestShellExtras::startShell()
{
    AppShellOptions options;
    options.preferencesPath = m_dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = m_dialogs.get();
    options.trayAvailable = true;
    options.realtimeOutput = false;
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    const QString world = m_dir->filePath(QStringLiteral("Rain.vellisca"));
    QVERIFY(apptest::writeWorldPackage(world, QStringLiteral("Rain")));
    QCOMPARE(m_shell->doOpenDocsEvent({world}), status::kOK);
}

void TestShellExtras::sleepTimerInTheMenus()
{
    startShell();
    SleepTimerMenu* timerMenu = m_shell->sleepTimerMenu();
    AppMenus* menus = m_shell->menus();
    menus->populateTrayMenu();
    QVERIFY(menus->trayMenu()->actions().contains(timerMenu->menu()->menuAction()));
    QVERIFY(timerMenu->offAction()->isChecked());
    QCOMPARE(menus->trayIcon()->toolTip(), QApplication::applicationDisplayName());

    timerMenu->presetAction(15)->trigger();
    QVERIFY(m_shell->sleepTimer()->isRunning());
    QVERIFY(timerMenu->presetAction(15)->isChecked());
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes (15 min left)"));
    QVERIFY2(menus->trayIcon()->toolTip().endsWith(QStringLiteral("Sleep timer: 15 min left")),
             qPrintable(menus->trayIcon()->toolTip()));

    m_clock.advance(4 * 60.0 + 1.0);
    m_shell->sleepTimer()->recheck();
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes (11 min left)"));
    QVERIFY(menus->trayIcon()->toolTip().endsWith(QStringLiteral("11 min left")));

    // Chosen again: from the start.
    timerMenu->presetAction(15)->trigger();
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes (15 min left)"));

    // A custom time, as the user types it.
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(7); });
    timerMenu->customAction()->trigger();
    QVERIFY(timerMenu->customAction()->isChecked());
    QCOMPARE(timerMenu->customAction()->text(), QStringLiteral("Custom: 7 Minutes (7 min left)"));
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes"));
    // Cancelled: what ran goes on.
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(1); });
    timerMenu->customAction()->trigger();
    QCOMPARE(timerMenu->customAction()->text(), QStringLiteral("Custom: 1 Minute (60 s left)"));
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(7); });
    timerMenu->customAction()->trigger();
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(0); });
    timerMenu->customAction()->trigger();
    QCOMPARE(m_shell->sleepTimer()->chosenSeconds(), 7 * 60.0);

    timerMenu->offAction()->trigger();
    QVERIFY(!m_shell->sleepTimer()->isRunning());
    QVERIFY(timerMenu->offAction()->isChecked());
    QCOMPARE(menus->trayIcon()->toolTip(), QApplication::applicationDisplayName());
}

void TestShellExtras::sleepTimerEndsInSilenceWithTheWorldLoaded()
{
    startShell();
    QVERIFY(gCurrentWorld->isPlaying());
    const double volume = gCurrentWorld->getVolume();
    const FileAlias package = gCurrentWorld->getPackageAlias();
    m_shell->sleepTimerMenu()->presetAction(15)->trigger();
    m_clock.advance(15 * 60.0 - 30.0);
    m_shell->sleepTimer()->recheck();
    QVERIFY(m_shell->sleepTimer()->isFading());
    QVERIFY(gCurrentWorld->isPlaying());
    m_clock.advance(30.0);
    m_shell->sleepTimer()->recheck();
    QCoreApplication::processEvents();
    QTRY_VERIFY(!gCurrentWorld->isPlaying());
    // Stopped, not closed: the same world, the same volume, and the menus say Off.
    QCOMPARE(gCurrentWorld->getPackageAlias(), package);
    QCOMPARE(gCurrentWorld->getVolume(), volume);
    QVERIFY(m_shell->sleepTimerMenu()->offAction()->isChecked());
    QVERIFY(!m_shell->menus()->trayIcon()->toolTip().contains(QStringLiteral("Sleep timer")));
}

void TestShellExtras::sleepTimerEndsInThePause()
{
    startShell();
    PlaybackControl playback(*m_shell);
    m_shell->attachPlaybackControl(&playback);
    m_shell->sleepTimerMenu()->presetAction(15)->trigger();
    m_clock.advance(15 * 60.0);
    m_shell->sleepTimer()->recheck();
    // The paused state: held, the world loaded, Play offered.
    QVERIFY(playback.isPaused());
    QCOMPARE(playback.playPauseAction()->text(), QStringLiteral("&Play"));
    QVERIFY(!gCurrentWorld->getPackageAlias().isNull());
    playback.play();
    QCOMPARE(playback.state(), PlaybackControl::State::Playing);
    QVERIFY(!m_shell->sleepTimer()->isRunning());
}

void TestShellExtras::exportAudioDialog()
{
    startShell();
    QVERIFY(m_shell->menus()->action(command::kExportAudio) != nullptr);
    QVERIFY(m_shell->menus()->fileMenu()->actions().contains(m_shell->menus()->action(command::kExportAudio)));
    QVERIFY(dispatchCommand(command::kExportAudio));
    ExportAudioDialog* dialog = m_shell->exportAudioDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    auto* minutes = dialog->findChild<QSpinBox*>(QStringLiteral("minutes"));
    auto* format = dialog->findChild<QComboBox*>(QStringLiteral("format"));
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
    QVERIFY(minutes && format && path);
    QCOMPARE(minutes->value(), 10);  // ten minutes unless changed
    QVERIFY2(path->text().endsWith(QStringLiteral("/Rain.wav")), qPrintable(path->text()));
    QCOMPARE(minutes->maximum(), 186);  // what a WAV file can hold
    format->setCurrentIndex(1);
    QVERIFY2(path->text().endsWith(QStringLiteral("/Rain.flac")), qPrintable(path->text()));
    QCOMPARE(minutes->maximum(), 24 * 60);
    // The same dialog comes forward again; quitting closes it.
    QVERIFY(dispatchCommand(command::kExportAudio));
    QCOMPARE(m_shell->exportAudioDialog(), dialog);
    m_shell->shutDown();
    QCOMPARE(m_shell->exportAudioDialog(), nullptr);
}

void TestShellExtras::sessionEndAsksAboutUnsavedChanges_data()
{
    using Answer = ShellDialogs::SaveChangesAnswer;
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("interaction");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("proceeds");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing unsaved") << false << true << -1 << true << false;
    QTest::newRow("no interaction allowed") << true << false << -1 << true << false;
    QTest::newRow("Save") << true << true << int(Answer::Save) << true << true;
    QTest::newRow("Don't Save") << true << true << int(Answer::DontSave) << true << false;
    QTest::newRow("Cancel") << true << true << int(Answer::Cancel) << false << false;
}

void TestShellExtras::sessionEndAsksAboutUnsavedChanges()
{
    QFETCH(bool, modified);
    QFETCH(bool, interaction);
    QFETCH(int, answer);
    QFETCH(bool, proceeds);
    QFETCH(bool, saved);
    startShell();
    const QString dataFile = m_dir->filePath(QStringLiteral("Rain.vellisca/data.plist"));
    const QByteArray before = apptest::readFile(dataFile);
    if (modified)
        gCurrentWorld->setName(QStringLiteral("Heavy Rain"));
    // The answer comes while the session waits, as the user's would.
    if (answer >= 0) {
        QTimer::singleShot(0, this, [this, answer] {
            QVERIFY(m_dialogs->askIsUp());
            QVERIFY(m_dialogs->askQuitting);
            QVERIFY(m_dialogs->answerAsk(ShellDialogs::SaveChangesAnswer(answer)));
        });
    }
    QSignalSpy endLoop(m_shell.get(), &AppShell::endEventLoop);
    QCOMPARE(m_shell->commitDataForSessionEnd(interaction), proceeds);
    QCOMPARE(m_dialogs->askRequests, answer >= 0 ? 1 : 0);
    QCOMPARE(apptest::readFile(dataFile) != before, saved);
    QCOMPARE(m_shell->pendingAction(), ASK_SAVE_CHANGES_NONE);
    QCOMPARE(gCurrentWorld->getModified(), modified && !saved);
    QCOMPARE(endLoop.count(), answer >= 0 && proceeds ? 1 : 0);
}

QTEST_MAIN(TestShellExtras)
#include "tst_shellextras.moc"
