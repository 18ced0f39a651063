// The Preferences window as the shell offers it: from the Edit menu, each change taking effect at
// once and kept in the preferences file, and what the launch does with the choices.

#include "AppTestSupport.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/WorldFader.h"
#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "prefs/Preferences.h"
#include "ui/CommandDispatch.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/prefs/PreferencesWindow.h"
#include "world/World.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs a whole AppShell against a preferences file in a temporary directory and checks both
// directions. One test changes the controls, reads the live objects, shuts down, reads the file
// back and starts a second shell on it; the other writes the file first and checks what the launch
// opens. Qt Test calls init and cleanup around each data row, so every row gets a new directory
// and dialogs. The tests call startShell themselves, which leaves them room to prepare the file
// beforehand.
class TestShellPreferences final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void choicesTakeEffectAtOnce();
    void launchFollowsTheChoices_data();
    void launchFollowsTheChoices();

private:
    void startShell();
    QString prefsPath() const { return m_dir->filePath(QStringLiteral("preferences.plist")); }

    ManualClock m_clock{3000.0};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    // Declared last so that it is destroyed first: the shell is given a raw pointer to m_dialogs.
    std::unique_ptr<AppShell> m_shell;
};

void TestShellPreferences::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(AudioEngine::useOfflineOutput(48000), status::kOK);
}

void TestShellPreferences::init()
{
    m_clock.set(3000.0);
    setEventClockSource(&m_clock);
    // Replacing the directory deletes the previous one, with its preferences file and autostart
    // entry.
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
}

void TestShellPreferences::cleanup()
{
    // The shell goes first, while the clock and dialogs it was started with are still in place.
    m_shell.reset();
    setEventClockSource(nullptr);
    // The chosen device is static state of the engine and outlives the shell, so it would
    // otherwise carry over into the next test.
    AudioEngine::setOutputDevice(QString());
}

void TestShellPreferences::startShell()
{
    AppShellOptions options;
    options.preferencesPath = prefsPath();
    options.dialogs = m_dialogs.get();
    options.trayAvailable = true;
    options.realtimeOutput = false;
    // Keeps the login entry inside the temporary directory, away from the user's real autostart
    // folder.
    options.autostartEntry = m_dir->filePath(QStringLiteral("autostart/vellisca.desktop"));
    options.listOutputDevices = [] { return QStringList{QStringLiteral("Speakers"), QStringLiteral("Headphones")}; };
    // On a second call the new shell is constructed before the assignment destroys the old one;
    // startUp runs after that.
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
}

void TestShellPreferences::choicesTakeEffectAtOnce()
{
    startShell();
    QAction* item = m_shell->menus()->action(command::kPreferences);
    QVERIFY(item != nullptr);
    QVERIFY(m_shell->menus()->editMenu()->actions().contains(item));
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    QVERIFY(dispatchCommand(command::kPreferences));
    PreferencesWindow* window = m_shell->preferencesWindow();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());

    window->fadeInBox()->setValue(6.5);
    window->fadeOutBox()->setValue(3.0);
    window->sleepFadeBox()->setValue(120.0);
    QCOMPARE(m_shell->fader()->fadeInSeconds(), 6.5);
    QCOMPARE(m_shell->fader()->fadeOutSeconds(), 3.0);
    QCOMPARE(m_shell->sleepTimer()->fadeSeconds(), 120.0);

    QComboBox* devices = window->deviceBox();
    const int headphones = devices->findText(QStringLiteral("Headphones"));
    // findText gives -1 for a missing entry; index 0 is refused too, so another entry must come
    // before this one.
    QVERIFY(headphones > 0);
    devices->setCurrentIndex(headphones);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // itself.
    emit devices->activated(headphones);
    QCOMPARE(AudioEngine::chosenOutputDevice(), QStringLiteral("Headphones"));

    // A click toggles, so the values checked below also rely on a new file starting with last
    // world on and login off.
    window->lastWorldBox()->click();
    window->loginBox()->click();
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("autostart/vellisca.desktop"))));

    // The same window comes forward again.
    QVERIFY(dispatchCommand(command::kPreferences));
    QCOMPARE(m_shell->preferencesWindow(), window);
    m_shell->shutDown();
    QCOMPARE(m_shell->preferencesWindow(), nullptr);

    // A separate object reads from disk, so these checks cover what was written rather than what
    // the shell remembered.
    Preferences kept(prefsPath());
    kept.loadPreferences();
    QCOMPARE(kept.getFadeTimes(), (Preferences::FadeTimes{6.5, 3.0, 120.0}));
    QCOMPARE(kept.getOutputDevice(), QStringLiteral("Headphones"));
    QVERIFY(!kept.getStartWithLastWorld());
    QVERIFY(kept.getStartAtLogin());

    // The next run starts with them.
    AudioEngine::setOutputDevice(QString());
    startShell();
    QCOMPARE(m_shell->fader()->fadeInSeconds(), 6.5);
    QCOMPARE(m_shell->sleepTimer()->fadeSeconds(), 120.0);
    QCOMPARE(AudioEngine::chosenOutputDevice(), QStringLiteral("Headphones"));
}

void TestShellPreferences::launchFollowsTheChoices_data()
{
    QTest::addColumn<bool>("lastWorld");
    QTest::addColumn<bool>("infoAtLaunch");
    QTest::addColumn<bool>("withPath");  // launched with the world's path
    QTest::newRow("both, plain launch") << true << true << false;
    QTest::newRow("no info window, plain launch") << true << false << false;
    QTest::newRow("no last world, plain launch") << false << true << false;
    QTest::newRow("no info window, with the path") << true << false << true;
    QTest::newRow("no last world, with the path") << false << true << true;
}

void TestShellPreferences::launchFollowsTheChoices()
{
    QFETCH(bool, lastWorld);
    QFETCH(bool, infoAtLaunch);
    QFETCH(bool, withPath);
    const QString path = m_dir->filePath(QStringLiteral("Rain.vellisca"));
    QVERIFY(apptest::writeWorldPackage(path, QStringLiteral("Rain")));
    {
        // Known, so that nothing but the choice would show its info window.
        Preferences prefs(prefsPath());
        // Set in every row, even where lastWorld is false, so that the flag alone decides whether
        // it is used.
        prefs.setLastWorldAlias(FileAlias::ofPath(path));
        prefs.updateKnownWorlds(FileAlias::ofPath(path), QStringLiteral("Rain"));
        prefs.setStartWithLastWorld(lastWorld);
        prefs.setShowInfoAtLaunch(infoAtLaunch);
        QVERIFY(prefs.savePreferences());
    }
    startShell();
    m_shell->launch(withPath ? QStringList{path} : QStringList{});
    // A path overrides the last-world choice: false with a path gives true, so Rain plays and
    // nothing is asked. False without one leaves the name empty, asks once and keeps the info
    // window hidden even though infoAtLaunch is true.
    const bool opens = withPath || lastWorld;
    QCOMPARE(gCurrentWorld->getName(), opens ? QStringLiteral("Rain") : QString());
    QCOMPARE(gCurrentWorld->isPlaying(), opens);
    // Without the last world the user is asked for a world.
    QCOMPARE(m_dialogs->openRequests, opens ? 0 : 1);
    QCOMPARE(gGetInfoWindow->isVisible(), opens && infoAtLaunch);
}

QTEST_MAIN(TestShellPreferences)
#include "tst_shellpreferences.moc"
