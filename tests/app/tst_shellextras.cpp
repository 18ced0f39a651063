// The shell's sleep timer and Export Audio… as the user reaches them: the menus, the tray's
// tooltip, the end of the timer, and the export dialog.

#include "AppTestSupport.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/AudioExport.h"
#include "app/ExportAudioDialog.h"
#include "app/playback/PlaybackControl.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/SleepTimerMenu.h"
#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "prefs/Preferences.h"
#include "ui/CommandDispatch.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Runs a complete AppShell on a hand-moved clock, in a temporary folder, and checks what the user
// would see in its menus, tray tooltip and export dialog. Before each test, init() sets up the
// clock, the folder and the scripted dialogs; the test then calls startShell(), which opens a
// world named Rain, and cleanup() takes the shell down. The timer's time passes only when a test
// advances m_clock, and a call to recheck() makes the timer notice it. The tests with a _data()
// partner run once for each row of its table.
class TestShellExtras final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sleepTimerInTheMenus();
    void sleepTimerStartedElsewhere_data();
    void sleepTimerStartedElsewhere();
    void sleepTimerEndsInSilenceWithTheWorldLoaded();
    void sleepTimerEndsInThePause();
    void exportAudioDialog();
    void exportLength_data();
    void exportLength();
    void exportRemembersItsChoices();
    void sessionEndAsksAboutUnsavedChanges_data();
    void sessionEndAsksAboutUnsavedChanges();

private:
    void startShell();

    ManualClock m_clock{3000.0};
    // Replaced by init(), not by cleanup(), so a folder outlives the shell that used it. Within
    // one test the folder stays the same, also for a second shell.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The shell gets this as a raw pointer, so it must live longer than the shell. Being declared
    // before m_shell, it is also destroyed after it.
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    std::unique_ptr<AppShell> m_shell;
};

void TestShellExtras::initTestCase()
{
    // Sends the standard paths to Qt's test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // Closing the export dialog may close the last window. Qt would then quit the application in
    // the middle of a test.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestShellExtras::init()
{
    // One test object serves all the tests, so the time an earlier test added has to be taken
    // back.
    m_clock.set(3000.0);
    setEventClockSource(&m_clock);
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
}

void TestShellExtras::cleanup()
{
    // The shell goes while its clock source is still installed and its dialogs still exist.
    m_shell.reset();
    setEventClockSource(nullptr);
}

void TestShellExtras::startShell()
{
    AppShellOptions options;
    // A second startShell() in the same test gets the same file, and so the preferences the first
    // shell left.
    options.preferencesPath = m_dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = m_dialogs.get();
    options.trayAvailable = true;
    options.realtimeOutput = false;
    // On a second call the old shell, already shut down by its test, is destroyed by this
    // assignment, after the new one is built and before startUp().
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    const QString world = m_dir->filePath(QStringLiteral("Rain.vellisca"));
    QVERIFY(apptest::writeWorldPackage(world, QStringLiteral("Rain")));
    // Opens the package as a request from the desktop would. Afterwards it is gCurrentWorld, and
    // it plays.
    QCOMPARE(m_shell->doOpenDocsEvent({world}), status::kOK);
}

// Goes through one chain of choices on a single shell: Off, 15 minutes, 15 again, custom 7, custom
// 1, custom 7, a cancelled question, Off. Each step starts from the state the one before left, so
// their order matters.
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

    // 241 s of 900 leaves 659 s, or 10 min 59 s. The menu must say 11, so minutes are rounded up;
    // the extra second is what tells this from rounding down.
    m_clock.advance(4 * 60.0 + 1.0);
    // Moving the manual clock wakes nothing by itself; the texts change on this call.
    m_shell->sleepTimer()->recheck();
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes (11 min left)"));
    QVERIFY(menus->trayIcon()->toolTip().endsWith(QStringLiteral("11 min left")));

    // Chosen again: from the start.
    timerMenu->presetAction(15)->trigger();
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes (15 min left)"));

    // A custom time, as the user types it.
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(7); });
    // The asker set above answers at once, so the timer already runs on 7 minutes when trigger()
    // returns.
    timerMenu->customAction()->trigger();
    QVERIFY(timerMenu->customAction()->isChecked());
    QCOMPARE(timerMenu->customAction()->text(), QStringLiteral("Custom: 7 Minutes (7 min left)"));
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes"));
    // Cancelled: what ran goes on.
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(1); });
    timerMenu->customAction()->trigger();
    // One minute takes the singular, and its remaining time is given in seconds, not as "1 min
    // left".
    QCOMPARE(timerMenu->customAction()->text(), QStringLiteral("Custom: 1 Minute (60 s left)"));
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(7); });
    timerMenu->customAction()->trigger();
    timerMenu->setCustomTimeAsker([](int, std::function<void(int)> done) { done(0); });
    // An answer of 0 means the question was cancelled. The 7 minutes chosen just before stay in
    // force, 420 s.
    timerMenu->customAction()->trigger();
    QCOMPARE(m_shell->sleepTimer()->chosenSeconds(), 7 * 60.0);

    timerMenu->offAction()->trigger();
    QVERIFY(!m_shell->sleepTimer()->isRunning());
    QVERIFY(timerMenu->offAction()->isChecked());
    QCOMPARE(menus->trayIcon()->toolTip(), QApplication::applicationDisplayName());
}

void TestShellExtras::sleepTimerStartedElsewhere_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("checkedText");
    // 30 minutes is a preset, so that item gets the check mark. 20 is not, so the Custom item
    // takes it.
    QTest::newRow("a preset's time") << 30 << QStringLiteral("30 Minutes (30 min left)");
    QTest::newRow("another time") << 20 << QStringLiteral("Custom: 20 Minutes (20 min left)");
}

void TestShellExtras::sleepTimerStartedElsewhere()
{
    QFETCH(int, minutes);
    QFETCH(QString, checkedText);
    // The command line starts the timer itself: the menus show it as if chosen there.
    startShell();
    SleepTimerMenu* timerMenu = m_shell->sleepTimerMenu();
    // A preset runs first, so that start() has a check mark and a remaining time to move away from
    // the 15-minute item.
    timerMenu->presetAction(15)->trigger();
    m_shell->sleepTimer()->start(minutes * 60.0);
    QAction* checked = nullptr;
    // The menu is searched for its checked item, since which one it is depends on the row. With
    // none checked, the pointer stays null and the next check ends the test.
    for (QAction* action : timerMenu->menu()->actions()) {
        if (action->isChecked())
            checked = action;
    }
    QVERIFY(checked);
    QCOMPARE(checked->text(), checkedText);
    QCOMPARE(timerMenu->presetAction(15)->text(), QStringLiteral("15 Minutes"));
    QVERIFY(m_shell->menus()->trayIcon()->toolTip().endsWith(QStringLiteral("Sleep timer: %1 min left").arg(minutes)));
    m_shell->sleepTimer()->cancel();
    QVERIFY(timerMenu->offAction()->isChecked());
}

// No PlaybackControl is attached here, so the end of the timer stops the world.
// sleepTimerEndsInThePause() covers the other case.
void TestShellExtras::sleepTimerEndsInSilenceWithTheWorldLoaded()
{
    startShell();
    QVERIFY(gCurrentWorld->isPlaying());
    const double volume = gCurrentWorld->getVolume();
    const FileAlias package = gCurrentWorld->getPackageAlias();
    m_shell->sleepTimerMenu()->presetAction(15)->trigger();
    // 870 s of 900: the fade must have begun by 30 s before the end, with the world still playing.
    m_clock.advance(15 * 60.0 - 30.0);
    m_shell->sleepTimer()->recheck();
    QVERIFY(m_shell->sleepTimer()->isFading());
    QVERIFY(gCurrentWorld->isPlaying());
    m_clock.advance(30.0);
    m_shell->sleepTimer()->recheck();
    QCoreApplication::processEvents();
    // The stop need not happen inside recheck(), so the check is repeated while events are
    // processed.
    QTRY_VERIFY(!gCurrentWorld->isPlaying());
    // Stopped, not closed: the same world, the same volume, and the menus say Off.
    QCOMPARE(gCurrentWorld->getPackageAlias(), package);
    // The fade must not leave its lowered level behind in the world's own volume.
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
    // Jumps to the end in one step, with no recheck() during the fade. The pause must come from
    // that single call, as no events are processed before the checks.
    m_clock.advance(15 * 60.0);
    m_shell->sleepTimer()->recheck();
    // The paused state: held, the world loaded, Play offered.
    QVERIFY(playback.isPaused());
    QCOMPARE(playback.playPauseAction()->text(), QStringLiteral("&Play"));
    QVERIFY(!gCurrentWorld->getPackageAlias().isNull());
    playback.play();
    QCOMPARE(playback.state(), PlaybackControl::State::Playing);
    // Playing again does not start the timer anew.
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
    // The fields are found by object name, so renaming them in the dialog breaks these tests.
    auto* length = dialog->findChild<QLineEdit*>(QStringLiteral("length"));
    auto* limit = dialog->findChild<QLabel*>(QStringLiteral("lengthLimit"));
    auto* format = dialog->findChild<QComboBox*>(QStringLiteral("format"));
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
    QVERIFY(length && limit && format && path);
    QCOMPARE(length->text(), QStringLiteral("10"));  // ten minutes unless changed
    QCOMPARE(dialog->lengthMinutes(), 10);
    QVERIFY2(path->text().endsWith(QStringLiteral("/Rain.wav")), qPrintable(path->text()));
    // What a WAV file can hold, shown beside the field.
    QCOMPARE(dialog->maxMinutes(), 186);
    QVERIFY2(limit->text().contains(QStringLiteral("at most 186 min (3:06)")), qPrintable(limit->text()));
    // Index 1 is FLAC. The change must replace the path's extension and raise the limit, from 186
    // minutes to 24 * 60 = 1440.
    format->setCurrentIndex(1);
    QVERIFY2(path->text().endsWith(QStringLiteral("/Rain.flac")), qPrintable(path->text()));
    QCOMPARE(dialog->maxMinutes(), 24 * 60);
    QVERIFY2(limit->text().contains(QStringLiteral("at most 1440 min (24:00)")), qPrintable(limit->text()));
    // The same dialog comes forward again; quitting closes it.
    QVERIFY(dispatchCommand(command::kExportAudio));
    // The same pointer means that no second dialog was made.
    QCOMPARE(m_shell->exportAudioDialog(), dialog);
    m_shell->shutDown();
    QCOMPARE(m_shell->exportAudioDialog(), nullptr);
}

void TestShellExtras::exportLength_data()
{
    QTest::addColumn<QString>("typed");    // as the keys are pressed
    QTest::addColumn<int>("format");       // 0 WAV, 1 FLAC
    QTest::addColumn<QString>("shown");    // what the field holds afterwards
    QTest::addColumn<int>("minutes");      // the length taken; -1: none, Export disabled
    // The text stays as typed and only the length is refused. A field that dropped the last digit
    // would offer 24 minutes, which nobody asked for.
    QTest::newRow("240 min, WAV: too long, not cut to 24") << "240" << 0 << "240" << -1;
    QTest::newRow("240 min, FLAC") << "240" << 1 << "240" << 240;
    QTest::newRow("0") << "0" << 0 << "0" << -1;
    QTest::newRow("nothing") << "" << 0 << "" << -1;
    // Hours and minutes: 1 * 60 + 30 = 90.
    QTest::newRow("1:30") << "1:30" << 0 << "1:30" << 90;
    QTest::newRow("186, the WAV maximum") << "186" << 0 << "186" << 186;
    QTest::newRow("187, WAV") << "187" << 0 << "187" << -1;
    QTest::newRow("3:06, WAV") << "3:06" << 0 << "3:06" << 186;
    QTest::newRow("3:07, WAV") << "3:07" << 0 << "3:07" << -1;
    QTest::newRow("187, FLAC") << "187" << 1 << "187" << 187;
    QTest::newRow("24:00, the FLAC maximum") << "24:00" << 1 << "24:00" << 1440;
    QTest::newRow("1441, FLAC") << "1441" << 1 << "1441" << -1;
    QTest::newRow("0:00") << "0:00" << 1 << "0:00" << -1;
    // The minutes after a colon end at 59, so this is not read as 120.
    QTest::newRow("1:60") << "1:60" << 1 << "1:60" << -1;
    QTest::newRow("1: unfinished") << "1:" << 0 << "1:" << -1;
    QTest::newRow("letters and signs are not taken") << "-4x5.m" << 0 << "45" << 45;
    // The second colon is dropped and the 3 joins the 2, which gives 1:23, or 60 + 23 = 83
    // minutes.
    QTest::newRow("a second colon is not taken") << "1:2:3" << 0 << "1:23" << 83;
}

void TestShellExtras::exportLength()
{
    QFETCH(QString, typed);
    QFETCH(int, format);
    QFETCH(QString, shown);
    QFETCH(int, minutes);
    startShell();
    QVERIFY(dispatchCommand(command::kExportAudio));
    ExportAudioDialog* dialog = m_shell->exportAudioDialog();
    QVERIFY(dialog);
    auto* length = dialog->findChild<QLineEdit*>(QStringLiteral("length"));
    // The first button only gives the pointer its type and a start value. The loop looks for
    // Export by its text, and the check after it fails if there is none.
    auto* exportButton = dialog->findChild<QDialogButtonBox*>()->buttons().first();
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
        if (button->text() == QStringLiteral("&Export"))
            exportButton = button;
    }
    QCOMPARE(exportButton->text(), QStringLiteral("&Export"));
    // Set before the typing, so the format's limit already holds when the keys arrive.
    dialog->findChild<QComboBox*>(QStringLiteral("format"))->setCurrentIndex(format);
    length->selectAll();
    // Clears the 10 the dialog opens with. The row with nothing typed depends on it, as
    // keyClicks() then sends no key. Real key events are used because setText() would not show
    // which characters the field turns away.
    QTest::keyClick(length, Qt::Key_Backspace);
    QTest::keyClicks(length, typed);
    QCOMPARE(length->text(), shown);
    QCOMPARE(dialog->lengthMinutes(), minutes);
    QCOMPARE(exportButton->isEnabled(), minutes > 0);
    // Nor does anything else start an export without a length.
    if (minutes < 0) {
        // Called directly, past the disabled button, so startExport() has to refuse by itself.
        dialog->startExport();
        QVERIFY(!dialog->exporter()->isRunning());
    }
}

void TestShellExtras::exportRemembersItsChoices()
{
    startShell();
    const QString folder = m_dir->filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(dispatchCommand(command::kExportAudio));
    ExportAudioDialog* dialog = m_shell->exportAudioDialog();
    auto* length = dialog->findChild<QLineEdit*>(QStringLiteral("length"));
    auto* format = dialog->findChild<QComboBox*>(QStringLiteral("format"));
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
    length->setText(QStringLiteral("1:30"));
    format->setCurrentIndex(1);
    path->setText(folder + QStringLiteral("/Storm.flac"));
    dialog->exporter()->setRenderTool(QStringLiteral(VELLISCA_RENDER));
    // Outside the exports folder, so that folder shows only what the export itself leaves there.
    dialog->exporter()->setTemporaryFolder(m_dir->filePath(QStringLiteral("copies")));
    dialog->startExport();
    QVERIFY(dialog->exporter()->isRunning());
    QSignalSpy finished(dialog->exporter(), &AudioExport::finished);
    QAbstractButton* cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    // While a render runs, Cancel ends the render and the dialog stays. Only the next click, with
    // nothing running, closes the dialog.
    cancel->click();  // the render, which leaves no file
    QVERIFY(finished.wait(10000));
    // Hidden entries are listed too, so a partial file under a hidden name would also fail this.
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    cancel->click();  // the dialog
    QTRY_COMPARE(m_shell->exportAudioDialog(), nullptr);

    // The next dialog starts from the last export: its length, format and folder, the
    // world's own name.
    auto reopened = [this] {
        return dispatchCommand(command::kExportAudio) ? m_shell->exportAudioDialog() : nullptr;
    };
    dialog = reopened();
    QVERIFY(dialog);
    // The length is remembered in minutes, so 1:30 comes back as 90.
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("length"))->text(), QStringLiteral("90"));
    QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("format"))->currentIndex(), 1);
    // The folder comes from the last export, but the name Storm does not.
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("path"))->text(), folder + QStringLiteral("/Rain.flac"));

    // Kept by the preferences, for the next run.
    m_shell->shutDown();
    // A separate Preferences object reads the file after shutDown(), so this proves the choices
    // were written and not merely held in memory.
    Preferences prefs(m_dir->filePath(QStringLiteral("preferences.plist")));
    prefs.loadPreferences();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(prefs.getExportChoices(), (Preferences::ExportChoices{90, QStringLiteral("flac"), folder}));
    startShell();
    dialog = reopened();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("length"))->text(), QStringLiteral("90"));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("path"))->text(), folder + QStringLiteral("/Rain.flac"));
}

void TestShellExtras::sessionEndAsksAboutUnsavedChanges_data()
{
    using Answer = ShellDialogs::SaveChangesAnswer;
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("interaction");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("proceeds");
    QTest::addColumn<bool>("saved");
    // An answer of -1 means that no question may be asked.
    QTest::newRow("nothing unsaved") << false << true << -1 << true << false;
    // Without leave to ask, the session end goes ahead and the changes are not written to the
    // package.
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
    // Whether the world was saved is judged by the file's bytes, which differ once the new name is
    // written.
    const QByteArray before = apptest::readFile(dataFile);
    if (modified)
        gCurrentWorld->setName(QStringLiteral("Heavy Rain"));
    // The answer comes while the session waits, as the user's would.
    if (answer >= 0) {
        // commitDataForSessionEnd() returns only once it has the answer, so the answer is queued
        // before the call and delivered by the event loop that runs during the wait.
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
    // Don't Save leaves the world marked as modified, just as Cancel does; only a save clears the
    // mark.
    QCOMPARE(gCurrentWorld->getModified(), modified && !saved);
    // The event loop is told to end only after a question whose answer lets the session go on.
    // When nothing was asked, the call just returns true.
    QCOMPARE(endLoop.count(), answer >= 0 && proceeds ? 1 : 0);
}

QTEST_MAIN(TestShellExtras)
#include "tst_shellextras.moc"
