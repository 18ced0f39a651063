/*
 * Drives a whole AppShell the way a user or the desktop would, and checks what comes of it. A test
 * first writes packages and perhaps a preferences file into its temporary folder, then starts the
 * shell, because the shell reads the preferences as it starts. From there it sends commands, open
 * requests, menu triggers and key presses, and answers the dialogs that ScriptedDialogs holds
 * back. Results are read from the global world and windows, the recorded alerts, the files on
 * disk, the count of beeps and a spy on endEventLoop, which stands for quitting. Failing disks are
 * played by a fault hook that is told the name of each file operation.
 */
#include "AppTestSupport.h"
#include "../world/WorldSavingTestSupport.h"
#include "../world/WorldTestSupport.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/playback/PlaybackControl.h"
#include "app/playback/VolumeLevels.h"
#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "platform/SystemBeep.h"
#include "prefs/Preferences.h"
#include "ui/about/AboutWindow.h"
#include "ui/help/HelpWindow.h"
#include "ui/CommandDispatch.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/editor/SliderValues.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/editor/WorldUndoStack.h"
#include "world/MoreFilesX.h"
#include "world/World.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using apptest::ScriptedDialogs;
using Answer = ShellDialogs::SaveChangesAnswer;
using InterruptedSaveAnswer = ShellDialogs::InterruptedSaveAnswer;

// The test tables keep their cells as QVariant, so these enums need a metatype before addColumn
// and QFETCH can use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(InterruptedSaveAnswer)

namespace {

// With the folder's path /t and the name A this gives /t/A.vellisca; nothing is created on disk.
QString packagePath(const QTemporaryDir& dir, const QString& name)
{
    return dir.filePath(name + QStringLiteral(".vellisca"));
}

// The level whose item is checked in a menu whose levels start at `first`; -1 for none, -2
// for more than one.
int checkedLevel(const QMenu* menu, int first)
{
    int checked = -1;
    const QList<QAction*> actions = menu->actions();
    for (int level = 0; level < NUM_VOLUME_LEVELS; ++level) {
        // The first checked item replaces -1 with its level, and any further one turns the result
        // into -2, which then stays. With levels 2 and 5 checked, the value goes from -1 to 2 to
        // -2.
        if (actions.at(first + level)->isChecked())
            checked = checked == -1 ? level : -2;
    }
    return checked;
}

// The name a save of the package `stem`.vellisca by the process `pid` of `host` gives its
// temporary package.
QString saveName(const QString& stem, const QString& host, qint64 pid, int number)
{
    // For the stem A, the host elsewhere, the process 42 and the number 3 this gives
    // ".A.save-elsewhere-42-3.vellisca". The leading dot makes the item hidden, so a folder
    // listing has to ask for hidden entries to find it.
    return QStringLiteral(".%1.save-%2-%3-%4.vellisca").arg(stem, host).arg(pid).arg(number);
}

// A separator becomes "-" and the other texts keep their "&" for the mnemonic, so a whole menu,
// its order and its grouping can be compared with one list of strings.
QStringList itemTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}  // namespace

// QTest runs the private slots in the order of their declaration, with init() before and cleanup()
// after each one. A slot with a _data partner runs once per row of that table, and each row gets a
// fresh folder, dialogs and alerts too.
class TestAppShell final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpMakesTheGlobalsAndHandsOverTheVolume();
    void plainLaunchWithoutALastWorldShowsTheOpenDialog_data();
    void plainLaunchWithoutALastWorldShowsTheOpenDialog();
    void plainLaunchWithADeletedLastWorldOpensTheEditor_data();
    void plainLaunchWithADeletedLastWorldOpensTheEditor();
    void plainLaunchPlaysTheLastWorld_data();
    void plainLaunchPlaysTheLastWorld();
    void openDocumentsOpensTheFirstWorldPackage_data();
    void openDocumentsOpensTheFirstWorldPackage();
    void openSequenceIntroducesAnUnknownWorld();
    void askSaveChangesTransitions_data();
    void askSaveChangesTransitions();
    void secondDialogOfAKindBeeps();
    void anOpenFromOutsideWaitsForNoDialog();
    void knownWorldOnADeletedPackage();
    void refusedSoundsAreNamedInOneAlert();
    void volumeStepsThroughTheLevels();
    void volumeDownStepsToTheBottom();
    void quitWithoutUnsavedChangesEndsTheLoop();
    void quitWithUnsavedChangesAsksFirst();
    void preferencesAreStoredAtShutDown();
    void preferencesAreStoredAsTheyChange();
    void badWorldsGiveAClearAlert_data();
    void badWorldsGiveAClearAlert();
    void saveWhereThePackageCannotBeWritten();
    void saveOnAFullDiskKeepsTheOldPackage();
    void aFailedFallbackSaveSaysWhereTheCopyIs_data();
    void aFailedFallbackSaveSaysWhereTheCopyIs();
    void saveAsAddsTheExtensionAndKnowsTheWorld();
    void leftoversOfEndedSavesAreSweptAtOpenAndSave_data();
    void leftoversOfEndedSavesAreSweptAtOpenAndSave();
    void aNewerCopyLeftByACutShortSaveIsOffered_data();
    void aNewerCopyLeftByACutShortSaveIsOffered();
    void aSaveNamesTheFilesItLeftOut();
    void aFailedSaveAsCallsOffWhatWaited_data();
    void aFailedSaveAsCallsOffWhatWaited();
    void withoutTrayClosingTheLastWindowQuits();
    void withoutTrayPlaybackShowsAWindow();
    void trayMenuAndClick();
    void knownWorldsMenuListsTheCurrentWorld();
    void editCommandsFollowTheFocusedField();
    void undoAndRedoOfTheEditorsEdits();
    void everyOpenStartsAFreshHistory_data();
    void everyOpenStartsAFreshHistory();
    void shortcutsWorkInEveryWindow_data();
    void shortcutsWorkInEveryWindow();
    void noSoundOutputIsToldOnce();
    void theEditorsAlertsGoTheShellsWay();

private:
    // The defaults stand for a desktop without a tray and for no real-time sound output; a test
    // that depends on either says so in its call.
    void startShell(bool trayAvailable = false, bool realtimeOutput = false);
    // Renaming the world is what marks it as modified. The star that is added shows up in later
    // checks: "World A" becomes "World A*".
    void makeModified() { gCurrentWorld->setName(gCurrentWorld->getName() + QStringLiteral("*")); }
    // Opens the package and waits for nothing else to be pending.
    void openWorld(const QString& path);
    // Opens world A with unsaved changes, quits and answers Save, while `operation` fails with
    // `failure`. A's data.plist as it was before.
    QByteArray quitSavingWithFault(const char* operation, Status failure);
    // The general form: the hook decides for each operation whether it fails, and with which
    // status. The result is empty when the package could not be written, which a caller can check
    // before it goes on.
    QByteArray quitSavingWithFaults(fileio::FaultHook hook);

    // The objects below depend on those above: the shell is given plain pointers to the dialogs
    // and alerts and a path in the folder, and the spy watches the shell. cleanup() therefore
    // takes them down from the bottom up.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<AlertRecorder> alerts;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<QSignalSpy> endLoop;
    // Counts the system beeps through the handler that startShell() sets; the shell beeps when it
    // turns a request down because a dialog is already up.
    int beeps = 0;
};

// Test mode moves the standard folders away from the user's own. Qt must not quit by itself when a
// window closes, because whether that ends the run is the shell's decision, which the tests read
// from endEventLoop.
void TestAppShell::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
}

// No shell is started here: many tests first have to write the preferences or packages that it
// should find.
void TestAppShell::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    dialogs = std::make_unique<ScriptedDialogs>();
    alerts = std::make_unique<AlertRecorder>();
    beeps = 0;
}

// Runs after a failed test as well, so the fault hook is cleared here even if a test left early
// with it set. It goes first, so that the shell's own shutdown meets no injected failure. The
// shell goes before the alerts and dialogs it points to, and the folder last.
void TestAppShell::cleanup()
{
    fileio::setFaultHook(nullptr);
    endLoop.reset();
    shell.reset();
    alerts.reset();
    dialogs.reset();
    dir.reset();
}

// Starts the shell on the test's own preferences file, dialogs and alerts. The assignment builds
// the new shell before it destroys an old one, so a test that wants a second shell shuts down or
// resets the first beforehand.
void TestAppShell::startShell(bool trayAvailable, bool realtimeOutput)
{
    AppShellOptions options;
    options.preferencesPath = dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = dialogs.get();
    options.alerts = alerts.get();
    options.trayAvailable = trayAvailable;
    options.realtimeOutput = realtimeOutput;
    shell = std::make_unique<AppShell>(options);
    // The spy is connected before startUp(), so that a request to quit during the start is counted
    // too.
    endLoop = std::make_unique<QSignalSpy>(shell.get(), &AppShell::endEventLoop);
    shell->startUp();
    setSystemBeepHandler([this] { ++beeps; });
}

// The checks in here return from this helper only: a failure is recorded, but the calling test
// runs on. A non-null package alias tells an opened package from a world that was never saved.
void TestAppShell::openWorld(const QString& path)
{
    QCOMPARE(shell->doOpenDocsEvent({path}), status::kOK);
    QVERIFY(!gCurrentWorld->getPackageAlias().isNull());
}

QByteArray TestAppShell::quitSavingWithFault(const char* operation, Status failure)
{
    // Names are compared as text, and each call of the named operation fails, not just the first;
    // the other operations go through.
    return quitSavingWithFaults([operation, failure](const char* op) {
        return qstrcmp(op, operation) == 0 ? failure : status::kOK;
    });
}

// The path is: write A, open it, modify it, remember its data.plist, then quit and answer Save.
// The hook is set only after the set-up, so that writing and opening A cannot fail through it, and
// is cleared before the caller looks at the disk.
QByteArray TestAppShell::quitSavingWithFaults(fileio::FaultHook hook)
{
    const QString a = packagePath(*dir, "A");
    if (!apptest::writeWorldPackage(a, "World A"))
        return QByteArray();
    startShell();
    shell->doOpenDocsEvent({a});
    makeModified();
    const QByteArray before = apptest::readFile(a + "/data.plist");
    fileio::setFaultHook(std::move(hook));
    dispatchCommand(command::kQuit);
    dialogs->answerAsk(Answer::Save);
    // The Save runs from the event loop, as a posted command, so the hook has to stay in place
    // until these events are processed. Without this line nothing would have been saved or refused
    // yet.
    QCoreApplication::processEvents();
    fileio::setFaultHook(nullptr);
    return before;
}

void TestAppShell::startUpMakesTheGlobalsAndHandsOverTheVolume()
{
    {
        // The block ends this Preferences object before the shell loads the same file, so that
        // only one of them is at work on it at a time.
        Preferences prefs(dir->filePath(QStringLiteral("preferences.plist")));
        prefs.setMasterVolume(1.7);  // out of range: clamped when handed over
        QVERIFY(prefs.savePreferences());
    }
    startShell();
    QVERIFY(gPrefs && gCurrentWorld && gWorldEditorWindow && gGetInfoWindow && gAboutWindow && gHelpWindow);
    QCOMPARE(gCurrentWorld->getVolume(), 1.0);
    QVERIFY(!gWorldEditorWindow->isVisible() && !gGetInfoWindow->isVisible() && !gAboutWindow->isVisible());
    // The menu bar on the editor; the same menus as the info window's context menu.
    const QStringList menus{"&File", "&Edit", "&World", "&Volume", "&Help"};
    QStringList bar;
    for (const QAction* action : gWorldEditorWindow->widget()->menuBar()->actions())
        bar.append(action->text());
    QCOMPARE(bar, menus);
    QCOMPARE(itemTexts(shell->menus()->applicationMenu()), menus);
    QCOMPARE(gGetInfoWindow->widget()->contextMenuPolicy(), Qt::CustomContextMenu);
    // The level items begin at index 3, after Up, Down and the separator. The volume tests rely on
    // this when they pass 3 to checkedLevel().
    QCOMPARE(itemTexts(shell->menus()->volumeMenu()).mid(0, 4),
             (QStringList{"Volume &Up", "Volume &Down", "-", "Silent"}));
    QCOMPARE(itemTexts(shell->menus()->worldMenu()),
             (QStringList{"World &Info", "World &Editor", "&Live View", "-", "&Pause", "Sleep &Timer"}));
    QCOMPARE(itemTexts(shell->menus()->helpMenu()), (QStringList{"&Creating a World", "-", "&About Vellisca"}));
    shell->shutDown();
    QVERIFY(!gPrefs && !gCurrentWorld && !gWorldEditorWindow && !gGetInfoWindow && !gAboutWindow && !gHelpWindow);
    // A second Preferences object reads the file from disk, so the check does not depend on
    // anything the shell kept in memory.
    Preferences reread(dir->filePath(QStringLiteral("preferences.plist")));
    reread.loadPreferences();
    QCOMPARE(reread.getMasterVolume(), 1.0);
}

// Without a tray the cancelled dialog would leave the user with no window at all, which is why
// that row expects the editor.
void TestAppShell::plainLaunchWithoutALastWorldShowsTheOpenDialog_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("editorAfterCancel");
    QTest::newRow("with a tray: nothing shows") << true << false;
    QTest::newRow("without a tray: the editor on the empty world") << false << true;
}

// Covers a launch with nothing to play. A null string stands for Cancel in the open dialog; after
// it the world is still the empty one, without a package, and no alert has appeared.
void TestAppShell::plainLaunchWithoutALastWorldShowsTheOpenDialog()
{
    QFETCH(bool, tray);
    QFETCH(bool, editorAfterCancel);
    startShell(tray);
    shell->doOpenAppEvent();
    QCOMPARE(dialogs->openRequests, 1);
    QVERIFY(dialogs->answerOpen(QString()));
    QCOMPARE(gWorldEditorWindow->isVisible(), editorAfterCancel);
    QVERIFY(!gGetInfoWindow->isVisible());
    QVERIFY(gCurrentWorld->getPackageAlias().isNull());
    QVERIFY(alerts->alerts.isEmpty());

    // A cancelled Open command later never opens the editor.
    gWorldEditorWindow->hide();
    // The same Cancel is given twice, once at the launch and once after the Open command. In the
    // row without a tray only the first one brings up the editor, which shows that the fallback
    // belongs to the launch.
    shell->handleCommand(command::kOpen);
    QVERIFY(dialogs->answerOpen(QString()));
    QVERIFY(!gWorldEditorWindow->isVisible());
}

// The rows differ in the moment at which the world goes missing. The first deletes it before the
// preferences are loaded, the second between loading and opening, and the third leaves the package
// folder but takes its description away.
void TestAppShell::plainLaunchWithADeletedLastWorldOpensTheEditor_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("openDialog");
    // The store keeps no last world that does not resolve when it loads: the open dialog.
    QTest::newRow("deleted before the launch") << "before" << true;
    QTest::newRow("deleted after the preferences were read") << "after" << false;
    QTest::newRow("its data.plist deleted") << "data" << false;
}

// The last world is saved while its package still exists, so the alias is made from a real path;
// the deletion comes afterwards. A launch that finds the world gone is expected to stay silent:
// either the open dialog or the editor appears, and no alert.
void TestAppShell::plainLaunchWithADeletedLastWorldOpensTheEditor()
{
    QFETCH(QString, when);
    QFETCH(bool, openDialog);
    const QString path = packagePath(*dir, QStringLiteral("Gone"));
    QVERIFY(apptest::writeWorldPackage(path, QStringLiteral("Gone")));
    {
        Preferences prefs(dir->filePath(QStringLiteral("preferences.plist")));
        prefs.setLastWorldAlias(FileAlias::ofPath(path));
        QVERIFY(prefs.savePreferences());
    }
    if (when == "before")
        QVERIFY(QDir(path).removeRecursively());
    if (when == "data")
        QVERIFY(QFile::remove(path + "/data.plist"));
    startShell();
    if (when == "after")
        QVERIFY(QDir(path).removeRecursively());
    shell->doOpenAppEvent();
    // The two outcomes exclude each other. For "before" one open dialog comes and the editor stays
    // hidden; for "after" and "data" there is no dialog and the editor shows.
    QCOMPARE(dialogs->openRequests, openDialog ? 1 : 0);
    QCOMPARE(gWorldEditorWindow->isVisible(), !openDialog);
    QVERIFY(gCurrentWorld->getPackageAlias().isNull());
    QVERIFY(alerts->alerts.isEmpty());
}

void TestAppShell::plainLaunchPlaysTheLastWorld_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("withPath");  // launched with the known world's path, as a file manager does
    QTest::newRow("with a tray") << true << false;
    QTest::newRow("without a tray") << false << false;
    QTest::newRow("with a tray, the world's path") << true << true;
    QTest::newRow("without a tray, the world's path") << false << true;
}

// The world is both the last one and a known one, so the info window cannot be explained by the
// introduction of a new world; it has to come from the launch itself. The rows with a path take
// the route of a document given on the command line.
void TestAppShell::plainLaunchPlaysTheLastWorld()
{
    QFETCH(bool, tray);
    QFETCH(bool, withPath);
    const QString path = packagePath(*dir, QStringLiteral("Rain"));
    QVERIFY(apptest::writeWorldPackage(path, QStringLiteral("Rain")));
    {
        // A world played before, and so known: nothing would introduce it.
        Preferences prefs(dir->filePath(QStringLiteral("preferences.plist")));
        prefs.setLastWorldAlias(FileAlias::ofPath(path));
        prefs.updateKnownWorlds(FileAlias::ofPath(path), QStringLiteral("Rain"));
        QVERIFY(prefs.savePreferences());
    }
    startShell(tray);
    shell->launch(withPath ? QStringList{path} : QStringList{});
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Rain"));
    QVERIFY(gCurrentWorld->isPlaying());
    // Started from the launcher, the user sees the world start: its info window shows.
    QVERIFY(gGetInfoWindow->isVisible());
    QCOMPARE(gGetInfoWindow->widget()->windowTitle(), QStringLiteral("Rain Info"));
    QVERIFY(!gWorldEditorWindow->isVisible());
    // Closing it afterwards keeps the tray's rules: with one the world plays on, without one
    // the run ends.
    gGetInfoWindow->widget()->close();
    // Closing the only window ends the run when there is no tray, so the spy counts 1 there and 0
    // with a tray. The signal merely asks for the end: no event loop runs here, and the world
    // still plays in either case.
    QCOMPARE(endLoop->size(), tray ? 0 : 1);
    QVERIFY(gCurrentWorld->isPlaying());
}

// The items are tried in order and those that are no world package are passed over. An alert is
// expected only where none of the items can be opened.
void TestAppShell::openDocumentsOpensTheFirstWorldPackage_data()
{
    QTest::addColumn<QStringList>("items");  // names below the folder
    QTest::addColumn<QString>("opened");     // the world's name afterwards; empty: none
    QTest::addColumn<bool>("alert");

    QTest::newRow("first of two worlds") << QStringList{"A.vellisca", "B.vellisca"} << "World A" << false;
    QTest::newRow("plain file, folder, other package, then a world")
        << QStringList{"notes.txt", "Folder", "Other.bundle", "B.vellisca"} << "World B" << false;
    // A path to the data.plist inside a package stands for the package around it, so B opens
    // although A follows in the list.
    QTest::newRow("data.plist inside a package") << QStringList{"B.vellisca/data.plist", "A.vellisca"} << "World B" << false;
    QTest::newRow("extension in other letter case") << QStringList{"C.VELLISCA"} << "World C" << false;
    QTest::newRow("a data.plist outside a package") << QStringList{"Folder/data.plist", "A.vellisca"} << "World A" << false;
    QTest::newRow("nothing but plain items") << QStringList{"notes.txt", "Folder", "Other.bundle"} << "" << true;
    QTest::newRow("an item that does not exist") << QStringList{"missing.vellisca"} << "" << true;
}

void TestAppShell::openDocumentsOpensTheFirstWorldPackage()
{
    QFETCH(QStringList, items);
    QFETCH(QString, opened);
    QFETCH(bool, alert);

    QVERIFY(apptest::writeWorldPackage(dir->filePath("A.vellisca"), "World A"));
    QVERIFY(apptest::writeWorldPackage(dir->filePath("B.vellisca"), "World B"));
    QVERIFY(apptest::writeWorldPackage(dir->filePath("C.VELLISCA"), "World C"));
    // This one and "Folder" are written with a valid data.plist on purpose. They are still passed
    // over, so it is the extension of the package that decides, not what it holds.
    QVERIFY(apptest::writeWorldPackage(dir->filePath("Other.bundle"), "Other"));
    QVERIFY(apptest::writeWorldPackage(dir->filePath("Folder"), "Folder"));
    QVERIFY(apptest::writeFile(dir->filePath("notes.txt"), "text"));
    startShell();

    QStringList paths;
    for (const QString& item : items)
        paths.append(dir->filePath(item));
    shell->doOpenDocsEvent(paths);
    // In the rows where nothing opens, the expected name is empty because the world made at the
    // start has none and stays in place.
    QCOMPARE(gCurrentWorld->getName(), opened);
    QCOMPARE(alerts->alerts.size(), alert ? 1 : 0);
    if (!opened.isEmpty()) {
        QVERIFY(gCurrentWorld->isPlaying());
        QVERIFY(gGetInfoWindow->isVisible());  // unknown until now
    }
}

// Walks through four opens. A and B are new and A's info window appears; the second open of A
// finds it known and leaves the window hidden; the last open of B happens with the editor on
// screen.
void TestAppShell::openSequenceIntroducesAnUnknownWorld()
{
    const QString a = packagePath(*dir, "A"), b = packagePath(*dir, "B");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    QVERIFY(apptest::writeWorldPackage(b, "World B"));
    startShell(true);
    openWorld(a);
    QVERIFY(gGetInfoWindow->isVisible());
    QVERIFY(gCurrentWorld->isPlaying());
    openWorld(b);
    // Hidden by hand, so that a window still open from the earlier introduction cannot pass for a
    // new one.
    gGetInfoWindow->hide();
    openWorld(a);  // known: the info window stays hidden
    QVERIFY(!gGetInfoWindow->isVisible());
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("World A"));

    gWorldEditorWindow->startEditing();
    // Playback is stopped first, so that a playing world afterwards must come from the open of B.
    gCurrentWorld->stop();
    openWorld(b);  // the visible editor reloads and starts the playback
    QVERIFY(gWorldEditorWindow->isVisible());
    QVERIFY(gCurrentWorld->isPlaying());
}

// Each row is one request, one answer to the question about unsaved changes and, where needed, one
// answer to Save As. The last columns give the state after that.
void TestAppShell::askSaveChangesTransitions_data()
{
    QTest::addColumn<quint32>("command");  // 'new ', 'open', 'quit', or 0 for an open-documents request
    QTest::addColumn<bool>("hasPackage");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("saveAsFolder");  // Save As answer when it comes up; null: Cancel
    QTest::addColumn<QString>("worldAfter");    // the name of the world afterwards
    QTest::addColumn<bool>("modifiedAfter");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<int>("openDialogs");
    QTest::addColumn<int>("saveAsDialogs");

    const QString edited = QStringLiteral("World A*");
    const QString saved = QStringLiteral("saved");  // a Save As answer
    // clang-format off
    QTest::newRow("new, Cancel")            << command::kNew  << true  << Answer::Cancel   << QString() << edited << true  << false << 0 << 0;
    QTest::newRow("new, Don't Save")        << command::kNew  << true  << Answer::DontSave << QString() << ""     << false << false << 0 << 0;
    QTest::newRow("new, Save")              << command::kNew  << true  << Answer::Save     << QString() << ""     << false << false << 0 << 0;
    QTest::newRow("open, Cancel")           << command::kOpen << true  << Answer::Cancel   << QString() << edited << true  << false << 0 << 0;
    // The open dialog that follows is left unanswered in this test, so the old world is still
    // there. With Don't Save it also stays modified: the changes are given up only when another
    // world replaces it.
    QTest::newRow("open, Don't Save")       << command::kOpen << true  << Answer::DontSave << QString() << edited << true  << false << 1 << 0;
    QTest::newRow("open, Save")             << command::kOpen << true  << Answer::Save     << QString() << edited << false << false << 1 << 0;
    QTest::newRow("document, Cancel")       << 0u             << true  << Answer::Cancel   << QString() << edited << true  << false << 0 << 0;
    QTest::newRow("document, Don't Save")   << 0u             << true  << Answer::DontSave << QString() << "World B" << false << false << 0 << 0;
    QTest::newRow("document, Save")         << 0u             << true  << Answer::Save     << QString() << "World B" << false << false << 0 << 0;
    QTest::newRow("quit, Cancel")           << command::kQuit << true  << Answer::Cancel   << QString() << edited << true  << false << 0 << 0;
    // Quitting does not replace the world either, so it keeps its name and its unsaved changes
    // while the end of the loop has been asked for.
    QTest::newRow("quit, Don't Save")       << command::kQuit << true  << Answer::DontSave << QString() << edited << true  << true  << 0 << 0;
    QTest::newRow("quit, Save")             << command::kQuit << true  << Answer::Save     << QString() << edited << false << true  << 0 << 0;
    // A world without a package cannot be saved in place, so Save leads on to a Save As dialog.
    // Cancelling that dialog also calls off the quit, as the next row shows.
    QTest::newRow("never saved: quit, Save, Save As")        << command::kQuit << false << Answer::Save << saved     << "Fresh" << false << true  << 0 << 1;
    QTest::newRow("never saved: quit, Save, Save As cancelled") << command::kQuit << false << Answer::Save << QString() << "Fresh" << true << false << 0 << 1;
    QTest::newRow("never saved: new, Save, Save As")         << command::kNew  << false << Answer::Save << saved     << ""      << false << false << 0 << 1;
    QTest::newRow("never saved: document, Save, Save As")    << 0u             << false << Answer::Save << saved     << "World B" << false << false << 0 << 1;
    // clang-format on
}

// The steps are request, question, answer, perhaps Save As, and result. For "never saved: quit,
// Save, Save As cancelled" the quit brings one question, Save brings one Save As, and its Cancel
// leaves "Fresh" modified, nothing pending and no end of the loop.
void TestAppShell::askSaveChangesTransitions()
{
    QFETCH(quint32, command);
    QFETCH(bool, hasPackage);
    QFETCH(Answer, answer);
    QFETCH(QString, saveAsFolder);
    QFETCH(QString, worldAfter);
    QFETCH(bool, modifiedAfter);
    QFETCH(bool, quits);
    QFETCH(int, openDialogs);
    QFETCH(int, saveAsDialogs);

    const QString a = packagePath(*dir, "A"), b = packagePath(*dir, "B");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    QVERIFY(apptest::writeWorldPackage(b, "World B"));
    QVERIFY(QDir().mkpath(dir->filePath("saved")));
    startShell();
    if (hasPackage) {
        openWorld(a);
        makeModified();
    } else {
        gCurrentWorld->setName(QStringLiteral("Fresh"));
    }
    // Both ways of setting up must leave unsaved changes, since without them the shell would carry
    // out the request at once and ask nothing.
    QVERIFY(gCurrentWorld->getModified());
    const QByteArray before = apptest::readFile(a + "/data.plist");

    if (command != 0)
        QVERIFY(shell->handleCommand(command));
    else
        QCOMPARE(shell->doOpenDocsEvent({b}), status::kOK);
    QCOMPARE(dialogs->askRequests, 1);
    QCOMPARE(dialogs->askQuitting, command == command::kQuit);
    QCOMPARE(dialogs->askWorldName, hasPackage ? QStringLiteral("World A*") : QStringLiteral("Fresh"));
    // While the question is up, the request is only remembered: the pending action is set and the
    // loop has not been asked to end.
    QVERIFY(shell->pendingAction() != ASK_SAVE_CHANGES_NONE);
    QVERIFY(endLoop->isEmpty());

    QVERIFY(dialogs->answerAsk(answer));
    // A Save is posted as a command of its own.
    QCoreApplication::processEvents();
    if (dialogs->saveAsIsUp()) {
        QVERIFY(shell->pendingAction() != ASK_SAVE_CHANGES_NONE);  // waits for the Save As
        // The null folder is Cancel. No events are processed after this answer, so what waited for
        // the save, such as the quit or the other world, has to be done within this call.
        QVERIFY(dialogs->answerSaveAs(saveAsFolder.isNull() ? QString() : dir->filePath(saveAsFolder),
                                      saveAsFolder.isNull() ? QString() : QStringLiteral("Saved")));
    }
    QCOMPARE(dialogs->saveAsRequests, saveAsDialogs);
    QCOMPARE(dialogs->openRequests, openDialogs);
    QCOMPARE(gCurrentWorld->getName(), worldAfter);
    QCOMPARE(gCurrentWorld->getModified(), modifiedAfter);
    QCOMPARE(endLoop->size(), quits ? 1 : 0);
    QCOMPARE(shell->pendingAction(), ASK_SAVE_CHANGES_NONE);
    QVERIFY(alerts->alerts.isEmpty());
    // Save must have changed the file on disk, because the name now carries the star. Don't Save
    // and Cancel must have left it byte for byte as it was.
    if (hasPackage && answer == Answer::Save)
        QVERIFY(apptest::readFile(a + "/data.plist") != before);
    else if (hasPackage)
        QCOMPARE(apptest::readFile(a + "/data.plist"), before);
    if (saveAsFolder == "saved")
        QVERIFY(QFileInfo(dir->filePath("saved/Saved.vellisca/data.plist")).isFile());
    if (command == command::kNew && answer != Answer::Cancel)
        QVERIFY(gWorldEditorWindow->isVisible());
}

// A dialog of a kind that is already up is not asked for again; the shell beeps instead. The count
// goes 1 for Open, 2 for Save As and 3 for the second request that needs the question about
// unsaved changes.
void TestAppShell::secondDialogOfAKindBeeps()
{
    startShell();
    shell->handleCommand(command::kOpen);
    shell->handleCommand(command::kOpen);
    QCOMPARE(dialogs->openRequests, 1);
    QCOMPARE(beeps, 1);
    shell->handleCommand(command::kSaveAs);
    shell->handleCommand(command::kSaveAs);
    QCOMPARE(dialogs->saveAsRequests, 1);
    QCOMPARE(beeps, 2);
    // The Save As has to be cancelled before the next part, which needs the question about unsaved
    // changes to come up. The open dialog may stay.
    QVERIFY(dialogs->answerSaveAs(QString(), QString()));
    makeModified();
    shell->handleCommand(command::kNew);
    shell->handleCommand(command::kQuit);  // dropped: the first request stays
    QCOMPARE(dialogs->askRequests, 1);
    QCOMPARE(beeps, 3);
    // The New World that came first is still what waits; the later quit has not taken its place.
    QCOMPARE(shell->pendingAction(), ASK_SAVE_CHANGES_NEW_WORLD);
}

// An open request from outside the application is turned down with a beep while a Save As is up.
// Otherwise the world could change under the dialog, and its answer would save B where A was
// meant.
void TestAppShell::anOpenFromOutsideWaitsForNoDialog()
{
    const QString a = packagePath(*dir, "A"), b = packagePath(*dir, "B");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    QVERIFY(apptest::writeWorldPackage(b, "World B"));
    startShell();
    openWorld(a);
    QVERIFY(dispatchCommand(command::kSaveAs));
    shell->openRequestedFromOutside({b});
    QCOMPARE(beeps, 1);
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("World A"));  // the Save As is still for A
    QVERIFY(dialogs->answerSaveAs(QString(), QString()));
    // The same request goes through once the dialog is gone, and the beep count stays at 1. A has
    // no unsaved changes, so no question comes in between.
    shell->openRequestedFromOutside({b});
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("World B"));
    QCOMPARE(beeps, 1);
}

// The known-worlds menu can list a package that has been deleted since the menu was filled.
// Choosing it gives one alert and takes the entry out of the list, so the number of known worlds
// falls from 2 to 1.
void TestAppShell::knownWorldOnADeletedPackage()
{
    const QString a = packagePath(*dir, "A"), b = packagePath(*dir, "B");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    QVERIFY(apptest::writeWorldPackage(b, "World B"));
    startShell();
    openWorld(a);
    openWorld(b);
    shell->menus()->populateKnownWorldsMenu();
    QCOMPARE(itemTexts(shell->menus()->knownWorldsMenu()), (QStringList{"World A", "World B"}));
    // The action is fetched before the package is deleted, and the menu is not filled again until
    // after the trigger, as when a user has the menu open at that moment.
    QAction* worldA = shell->menus()->knownWorldsMenu()->actions().at(0);
    QVERIFY(QDir(a).removeRecursively());

    worldA->trigger();
    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts[0].message, QStringLiteral("“World A” cannot be opened: a file it needs cannot be found."));
    QVERIFY2(alerts->alerts[0].details.contains("-43"), qPrintable(alerts->alerts[0].details));
    QCOMPARE(gPrefs->getNumKnownWorlds(), 1);
    shell->menus()->populateKnownWorldsMenu();
    QCOMPARE(itemTexts(shell->menus()->knownWorldsMenu()), QStringList{"World B"});

    // The current world, chosen again, reloads nothing and plays.
    gCurrentWorld->stop();
    shell->menus()->knownWorldsMenu()->actions().at(0)->trigger();
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(alerts->alerts.size(), 1);
}

// One open gives at most one alert, however many sounds were refused. The number and the file
// names in it grow through the worlds: one for A, two for B and fifteen for C.
void TestAppShell::refusedSoundsAreNamedInOneAlert()
{
    // World A: a loop sound that plays and an environment sound that is text; world B: a
    // loop sound and an environment sound that are both not sound.
    const QString tone = dir->filePath("tone.wav"), text = dir->filePath("Rain & Wind.wav");
    const QString empty = dir->filePath("empty.wav");
    QVERIFY(worldtest::writeToneWav(tone, 48000, 48000));
    QVERIFY(apptest::writeFile(text, "just text, not a sound"));
    QVERIFY(apptest::writeFile(empty, QByteArray()));
    const QString a = packagePath(*dir, "A"), b = packagePath(*dir, "B");
    QVERIFY(worldtest::writeSimplePackage(a, tone, text));
    QVERIFY(worldtest::writeSimplePackage(b, empty, text));
    startShell();

    openWorld(a);
    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts[0].message, QStringLiteral("A sound of the world could not be loaded."));
    // The file name has an ampersand and must appear in the alert exactly as it is on disk.
    QVERIFY2(alerts->alerts[0].secondaryText.contains("Rain & Wind.wav"), qPrintable(alerts->alerts[0].secondaryText));
    QVERIFY(!alerts->alerts[0].secondaryText.contains("tone.wav"));
    QCOMPARE(gCurrentWorld->getNumLoopSounds(), 1);
    QVERIFY(gCurrentWorld->isPlaying());

    // The world already open is not read again, nor is its alert shown again.
    openWorld(a);
    QCOMPARE(alerts->alerts.size(), 1);

    openWorld(b);
    QCOMPARE(alerts->alerts.size(), 2);
    QCOMPARE(alerts->alerts[1].message, QStringLiteral("2 sounds of the world could not be loaded."));
    // The refused loop sound is named before the refused environment sound.
    QVERIFY2(alerts->alerts[1].secondaryText.contains("empty.wav, Rain & Wind.wav"),
             qPrintable(alerts->alerts[1].secondaryText));

    // From the known-worlds menu as well.
    shell->menus()->populateKnownWorldsMenu();
    shell->menus()->knownWorldsMenu()->actions().at(0)->trigger();
    QCOMPARE(gCurrentWorld->getNumLoopSounds(), 1);  // world A again
    QCOMPARE(alerts->alerts.size(), 3);
    QVERIFY(alerts->alerts[2].secondaryText.contains("Rain & Wind.wav"));

    // World C: its loop files are gone, twelve of them, and more environment sounds than a
    // list holds: the first ten of each kind are named, and how many more.
    const QString c = packagePath(*dir, "C");
    QVERIFY(QDir().mkpath(c + "/Environment Sounds"));
    QString loops, environment;
    for (int i = 0; i < 12; ++i)
        loops += QStringLiteral("<dict><key>File Name</key><string>gone %1.wav</string></dict>").arg(i);
    // The files are copies of a sound that loads, so the last three are refused only because the
    // list is full. With the limit of 50 that the names below imply, files 0 to 52 are written,
    // and 50, 51 and 52 do not fit.
    for (int i = 0; i < World::MAX_ENVIRONMENT_SOUNDS + 3; ++i) {
        const QString name = QStringLiteral("drop %1.wav").arg(i);
        QVERIFY(QFile::copy(tone, c + "/Environment Sounds/" + name));
        environment += QStringLiteral("<dict><key>File Name</key><string>%1</string></dict>").arg(name);
    }
    QVERIFY(apptest::writeFile(c + "/data.plist",
                               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                              "<key>Loop Sounds</key><array>%1</array>"
                                              "<key>Environment Sounds</key><array>%2</array></dict></plist>\n")
                                   .arg(loops, environment)
                                   .toUtf8()));
    openWorld(c);
    QCOMPARE(alerts->alerts.size(), 4);
    // Twelve missing loop files and three environment sounds too many make fifteen.
    QCOMPARE(alerts->alerts[3].message, QStringLiteral("15 sounds of the world could not be loaded."));
    const QString said = alerts->alerts[3].secondaryText;
    // Ten of the twelve are named, so "2 more" is left. The three surplus environment sounds are
    // below that limit and are named in full.
    QVERIFY2(said.contains("12 sounds could not be found: gone 0.wav, gone 1.wav, gone 2.wav, gone 3.wav, gone 4.wav, "
                           "gone 5.wav, gone 6.wav, gone 7.wav, gone 8.wav, gone 9.wav and 2 more."),
             qPrintable(said));
    QVERIFY2(said.contains("drop 50.wav, drop 51.wav, drop 52.wav."), qPrintable(said));
    QVERIFY(!said.contains("drop 49.wav"));
    // Loop entries whose files are missing keep their place in the world's list, which is why
    // twelve are counted although none of the files exists.
    QCOMPARE(gCurrentWorld->getNumLoopSounds(), 12);
    QCOMPARE(gCurrentWorld->getNumEnvironmentSounds(), World::MAX_ENVIRONMENT_SOUNDS);
    QVERIFY(gCurrentWorld->isPlaying());
}

// Goes from silence to the top in seven steps of one seventh, and checks after each that the
// Volume menu and the dock's submenu mark the same single level and that Up and Down are enabled
// to match.
void TestAppShell::volumeStepsThroughTheLevels()
{
    startShell();
    AppMenus* menus = shell->menus();
    QVERIFY(dispatchCommand(command::volumeLevel(0)));
    QCOMPARE(gCurrentWorld->getVolume(), 0.0);
    QVERIFY(!menus->action(command::kVolumeDown)->isEnabled());
    QVERIFY(menus->action(command::kVolumeUp)->isEnabled());
    QCOMPARE(checkedLevel(menus->volumeMenu(), 3), 0);
    QCOMPARE(checkedLevel(menus->dockVolumeSubMenu(), 0), 0);

    for (int step = 1; step <= 7; ++step) {
        menus->action(command::kVolumeUp)->trigger();
        QCOMPARE(checkedLevel(menus->volumeMenu(), 3), step);
        QCOMPARE(checkedLevel(menus->dockVolumeSubMenu(), 0), step);
        QVERIFY(menus->action(command::kVolumeDown)->isEnabled());
        QCOMPARE(menus->action(command::kVolumeUp)->isEnabled(), step < 7);
    }
    // Adding one seventh seven times in floating point ends just short of 1.0. The menus must
    // still treat this as the top level: 7 is checked and Up is disabled.
    QCOMPARE(gCurrentWorld->getVolume(), 0.9999999999999998);
    menus->action(command::kVolumeUp)->trigger();  // disabled: nothing happens
    QCOMPARE(gCurrentWorld->getVolume(), 0.9999999999999998);
    // Sending the command directly goes past the disabled menu item. The step from
    // 0.9999999999999998 would lead above the range, and the volume stops at 1.0.
    QVERIFY(dispatchCommand(command::kVolumeUp));
    QCOMPARE(gCurrentWorld->getVolume(), 1.0);

    // Level 4 is checked from 0.5 on; just below, level 3.
    gCurrentWorld->setVolume(0.5);
    // The volume was set on the world itself and not through a command, so the menus have to be
    // told to look again.
    menus->updateEnabling();
    // Level 3 is 3/7, about 0.429, and level 4 is 4/7, about 0.571. Halfway between them lies 0.5,
    // which counts as the higher one; 0.4998 is still nearer to level 3.
    QCOMPARE(checkedLevel(menus->volumeMenu(), 3), 4);
    QCOMPARE(checkedLevel(menus->dockVolumeSubMenu(), 0), 4);
    gCurrentWorld->setVolume(0.4998);
    menus->updateEnabling();
    QCOMPARE(checkedLevel(menus->volumeMenu(), 3), 3);

    // A level item of either menu sets its level.
    menus->dockVolumeSubMenu()->actions().at(2)->trigger();
    // Index 2 of the dock's submenu is level 2, so the volume is 2/7. In the Volume menu the
    // levels start at 3, so index 3 + 6 is level 6, or 6/7.
    QCOMPARE(gCurrentWorld->getVolume(), 0.2857142857142857);
    menus->volumeMenu()->actions().at(3 + 6)->trigger();
    QCOMPARE(gCurrentWorld->getVolume(), 0.8571428571428571);
}

// Steps down from level 7 and expects 6, 5 and so on to 0, with Down enabled until level 0 is
// reached.
void TestAppShell::volumeDownStepsToTheBottom()
{
    startShell();
    AppMenus* menus = shell->menus();
    QVERIFY(dispatchCommand(command::volumeLevel(7)));
    QVERIFY(!menus->action(command::kVolumeUp)->isEnabled());
    for (int step = 6; step >= 0; --step) {
        menus->action(command::kVolumeDown)->trigger();
        QCOMPARE(checkedLevel(menus->volumeMenu(), 3), step);
        QCOMPARE(menus->action(command::kVolumeDown)->isEnabled(), step > 0);
    }
    // Taking one seventh from 1.0 seven times leaves a tiny rest rather than exactly zero. The
    // menus have shown level 0 and disabled Down all the same, so they must not compare the volume
    // with 0.0.
    QVERIFY(gCurrentWorld->getVolume() > 0.0 && gCurrentWorld->getVolume() < 1e-12);
}

// With nothing to save, the quit is carried out within the command itself: the signal has been
// sent once when dispatchCommand() returns.
void TestAppShell::quitWithoutUnsavedChangesEndsTheLoop()
{
    startShell();
    QVERIFY(dispatchCommand(command::kQuit));
    QCOMPARE(endLoop->size(), 1);
    QCOMPARE(dialogs->askRequests, 0);
}

void TestAppShell::quitWithUnsavedChangesAsksFirst()
{
    startShell();
    makeModified();
    QVERIFY(dispatchCommand(command::kQuit));
    QVERIFY(endLoop->isEmpty());
    QVERIFY(dialogs->askIsUp());
    QVERIFY(dialogs->askQuitting);
    QVERIFY(dialogs->answerAsk(Answer::Cancel));
    QVERIFY(endLoop->isEmpty());
    QVERIFY(gCurrentWorld->getModified());
    // The second quit only works if Cancel has cleared the pending action. With the first request
    // still waiting, this one would be dropped with a beep.
    QVERIFY(dispatchCommand(command::kQuit));
    QVERIFY(dialogs->answerAsk(Answer::DontSave));
    QCOMPARE(endLoop->size(), 1);
}

// Two runs share one preferences file. The first leaves the volume and world A behind, and the
// second starts from that file, makes a new world and must remove the last world from it.
void TestAppShell::preferencesAreStoredAtShutDown()
{
    const QString a = packagePath(*dir, "A");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    startShell();
    openWorld(a);
    QVERIFY(dispatchCommand(command::volumeLevel(3)));
    shell->shutDown();

    Preferences reread(dir->filePath(QStringLiteral("preferences.plist")));
    reread.loadPreferences();
    // Level 3 of 7 is 3/7, here as the exact double that is expected back from the file.
    QCOMPARE(reread.getMasterVolume(), 0.42857142857142855);
    FileRef last;
    QCOMPARE(reread.getLastWorldAlias().resolve(&last), status::kOK);
    // Both sides use the canonical path, since the temporary folder may itself be reached through
    // a symbolic link.
    QCOMPARE(last.path(), QFileInfo(a).canonicalFilePath());

    // A new world, never saved, leaves no last world behind.
    startShell();
    shell->handleCommand(command::kNew);
    shell->shutDown();
    Preferences again(dir->filePath(QStringLiteral("preferences.plist")));
    again.loadPreferences();
    QVERIFY(again.getLastWorldAlias().isNull());
}

// Each change is on disk a second after it came, with no quit: the worlds opened and saved, the
// last of them, the volume from the menus and from the media controls.
void TestAppShell::preferencesAreStoredAsTheyChange()
{
    // Time stands still until the test advances this clock, so the delay before a write can be
    // checked without waiting. The guard puts the real clock back on each way out, including a
    // failed check; otherwise the source would go on pointing at a local that is gone.
    ManualClock clock;
    setEventClockSource(&clock);
    const auto restoreClock = qScopeGuard([] { setEventClockSource(nullptr); });
    const QString prefsPath = dir->filePath(QStringLiteral("preferences.plist"));
    // Loads the file into a new object at each call, so what is compared is what is on disk at
    // that moment and not what gPrefs holds.
    const auto stored = [&prefsPath] {
        auto prefs = std::make_unique<Preferences>(prefsPath);
        prefs->loadPreferences();
        return prefs;
    };
    const auto lastPlayed = [](const Preferences& prefs) {
        FileRef last;
        return prefs.getLastWorldAlias().resolve(&last) == status::kOK ? last.path() : QString();
    };
    const auto knownNames = [](const Preferences& prefs) {
        QStringList names;
        for (qint32 i = 0; i < prefs.getNumKnownWorlds(); ++i)
            names.append(prefs.getIndKnownWorldName(i));
        // Sorted, because this test is about which worlds are stored and not about their order.
        names.sort();
        return names;
    };
    // Advances by exactly the write delay and then makes the check for a due write itself. Without
    // the call nothing would be written, as the test runs no event loop at this point.
    const auto secondPasses = [&clock] {
        clock.advance(Preferences::WRITE_DELAY_SECONDS);
        gPrefs->writeIfDue();
    };
    const QString a = packagePath(*dir, "A"), b = packagePath(*dir, "B");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    QVERIFY(apptest::writeWorldPackage(b, "World B"));
    startShell();
    openWorld(a);
    openWorld(b);
    QVERIFY(dispatchCommand(command::volumeLevel(2)));
    // Three changes have been made and the file does not exist yet: they wait for the delay and
    // are then written together.
    QVERIFY(!QFile::exists(prefsPath));
    secondPasses();
    QCOMPARE(knownNames(*stored()), QStringList({"World A", "World B"}));
    QCOMPARE(lastPlayed(*stored()), QFileInfo(b).canonicalFilePath());
    QCOMPARE(stored()->getMasterVolume(), VOLUME_LEVEL_VALUES[2]);

    PlaybackControl playback(*shell);
    // The media controls can set a volume between two levels. 0.3 must arrive on disk as it is,
    // not moved to the nearest level.
    playback.setMasterVolume(0.3);
    gCurrentWorld->setName(QStringLiteral("Night"));
    QVERIFY(dispatchCommand(command::kSaveAs));
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("Night")));
    secondPasses();
    QCOMPARE(stored()->getMasterVolume(), 0.3);
    QCOMPARE(knownNames(*stored()), QStringList({"Night", "World A", "World B"}));
    QCOMPARE(lastPlayed(*stored()), QFileInfo(dir->filePath("Night.vellisca")).canonicalFilePath());
}

// Each row gives the content of data.plist, the reason the alert must state and the words its
// details must contain. The last row has neither, which marks the case where no alert is expected.
void TestAppShell::badWorldsGiveAClearAlert_data()
{
    QTest::addColumn<QByteArray>("dataPlist");  // null: no data.plist at all; "fifo": a FIFO
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("words");
    QTest::newRow("a folder that is not a world")
        << QByteArray() << "it holds no data.plist, the file that describes a world." << "not found (status -43)";
    QTest::newRow("data.plist a FIFO") << QByteArray("fifo") << "its data.plist is not a file."
                                       << "not a regular file (status -1302)";
    QTest::newRow("a damaged data.plist") << QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Na")
                                          << "its data.plist is not a readable world description."
                                          << "damaged property list (status -1)";
    // Named as too large, not as damaged: it may be whole.
    QByteArray padded("<?xml version=\"1.0\"?><plist><dict/></plist>");
    // Fills up with line breaks, which are allowed after the root element. The text has 43 bytes,
    // so MAX_DATA_FILE_BYTES + 1 - 43 more are added, and the file ends up exactly one byte over
    // the limit.
    padded.append(World::MAX_DATA_FILE_BYTES + 1 - padded.size(), '\n');
    QTest::newRow("data.plist one byte over the size cap")
        << padded << "its data.plist is larger than a world description can be (4 MB)."
        << "file too large (status -1309)";
    QTest::newRow("data.plist that is not a dictionary")
        << QByteArray("<plist version=\"1.0\"><array/></plist>") << QString() << QString();
}

// First opens a good world and then tries a bad one through the open dialog. The failure must
// leave the good world's name, package, playback and window title as they were, so a world has to
// be checked before it replaces the current one.
void TestAppShell::badWorldsGiveAClearAlert()
{
    QFETCH(QByteArray, dataPlist);
    QFETCH(QString, why);
    QFETCH(QString, words);
    const QString good = packagePath(*dir, "Good"), bad = packagePath(*dir, "Bad");
    QVERIFY(apptest::writeWorldPackage(good, "Good World"));
    QVERIFY(QDir().mkpath(bad));
    // Watches the FIFO, so that a shell that tried to read it would be woken after the delay and
    // show up in fired() instead of blocking the whole run.
    std::unique_ptr<apptest::WatchedFifo> fifo;
    if (dataPlist == "fifo") {
        fifo = std::make_unique<apptest::WatchedFifo>(bad + "/data.plist");
        QVERIFY(fifo->made());
    } else if (!dataPlist.isNull()) {
        QVERIFY(apptest::writeFile(bad + "/data.plist", dataPlist));
    }
    startShell();
    openWorld(good);
    gGetInfoWindow->show();
    const QString title = gGetInfoWindow->widget()->windowTitle();
    QVERIFY(title.contains(QLatin1String("Good World")));
    QVERIFY(gCurrentWorld->isPlaying());

    shell->handleCommand(command::kOpen);
    // The answer runs the open to its end, so the alert, if there is one, has been recorded when
    // this call returns.
    QVERIFY(dialogs->answerOpen(bad));
    QVERIFY(!(fifo && fifo->fired()));
    if (alerts->alerts.isEmpty()) {
        // A plist that is no dictionary reads as an empty world: nothing to report.
        QVERIFY(words.isEmpty());
        return;
    }
    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts[0].message, QStringLiteral("“Bad.vellisca” cannot be opened: ") + why);
    QVERIFY(!alerts->alerts[0].secondaryText.isEmpty());
    QVERIFY2(alerts->alerts[0].details.contains(words), qPrintable(alerts->alerts[0].details));
    // The world that played plays on, its windows as they were.
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Good World"));
    QVERIFY(gCurrentWorld->isPlaying());
    QVERIFY(!gCurrentWorld->getPackageAlias().isNull());
    QVERIFY(gGetInfoWindow->isVisible());
    QCOMPARE(gGetInfoWindow->widget()->windowTitle(), title);
}

// A Save refused for lack of write permission does not end the quit. The alert is followed by a
// Save As dialog, the quit keeps waiting, and saving in another folder completes it.
void TestAppShell::saveWhereThePackageCannotBeWritten()
{
    const QString a = packagePath(*dir, "A");
    QVERIFY(QDir().mkpath(dir->filePath("elsewhere")));
    // A read-only disk refuses the save's new package.
    const QByteArray before = quitSavingWithFault(fileio::op::kCreateDirectory, status::kWritePermission);
    QVERIFY(!before.isEmpty());

    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts[0].message, QStringLiteral("The disk or the folder of the world is read-only. The world "
                                                       "cannot be saved where it is; the copy on disk is unchanged."));
    QCOMPARE(alerts->alerts[0].secondaryText, QStringLiteral("Choose another place to save it."));
    QVERIFY2(alerts->alerts[0].details.contains("-61"), qPrintable(alerts->alerts[0].details));
    QVERIFY(dialogs->saveAsIsUp());
    // The dialog must start in the folder that holds the package, with the package's own file
    // name, so that the user only has to pick another place.
    QCOMPARE(dialogs->saveAsFolder, QFileInfo(dir->path()).canonicalFilePath());  // beside the package
    QCOMPARE(dialogs->saveAsDefaultName, QStringLiteral("A.vellisca"));
    QCOMPARE(shell->pendingAction(), ASK_SAVE_CHANGES_QUIT);
    QCOMPARE(apptest::readFile(a + "/data.plist"), before);
    QVERIFY(endLoop->isEmpty());

    QVERIFY(dialogs->answerSaveAs(dir->filePath("elsewhere"), QStringLiteral("A")));
    QCOMPARE(endLoop->size(), 1);
    QVERIFY(QFileInfo(dir->filePath("elsewhere/A.vellisca/data.plist")).isFile());
}

// Unlike a read-only folder, a full disk brings up no Save As: the user is to free some space
// first. The quit is called off, the changes stay unsaved in the world, and the package on disk is
// the same byte for byte.
void TestAppShell::saveOnAFullDiskKeepsTheOldPackage()
{
    const QString a = packagePath(*dir, "A");
    const QByteArray before = quitSavingWithFault(fileio::op::kWrite, status::kDiskFull);
    QVERIFY(!before.isEmpty());

    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts[0].message,
             QStringLiteral("The disk is full. The world was not saved; the copy on disk is unchanged."));
    QCOMPARE(alerts->alerts[0].secondaryText, QStringLiteral("Free some space and save again."));
    QVERIFY2(alerts->alerts[0].details.contains("-34"), qPrintable(alerts->alerts[0].details));
    QVERIFY(!dialogs->saveAsIsUp());
    QCOMPARE(shell->pendingAction(), ASK_SAVE_CHANGES_NONE);  // the quit is off
    QVERIFY(endLoop->isEmpty());
    QVERIFY(gCurrentWorld->getModified());
    QCOMPARE(apptest::readFile(a + "/data.plist"), before);
    // The temporary package of the failed save must be gone as well, since it would go on taking
    // up space. Its name starts with a dot, hence the Hidden filter.
    QCOMPARE(QDir(dir->path()).entryList({".*.save-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

void TestAppShell::aFailedFallbackSaveSaysWhereTheCopyIs_data()
{
    QTest::addColumn<bool>("saveAs");  // over another world's package, else a Save at a quit
    QTest::newRow("save") << false;
    QTest::newRow("save as") << true;
}

// Forces the save into its second way of replacing a package and breaks it in the middle. At that
// point the only complete copy is the temporary package, so it has to stay, and the alert must
// give its path.
void TestAppShell::aFailedFallbackSaveSaysWhereTheCopyIs()
{
    QFETCH(bool, saveAs);
    // No atomic exchange on this file system, and moving the new package's items into the old
    // folder fails after its content was deleted: the complete copy is the temporary package.
    bool moveFailed = false;
    auto faults = [&moveFailed](const char* op) {
        if (qstrcmp(op, fileio::op::kExchange) == 0)
            return status::kParamError;
        // std::exchange returns the old value, so the first move finds false and fails, and later
        // ones find true and succeed. This lets whatever follows the failure do its own moves. The
        // flag also proves that the move was reached.
        if (qstrcmp(op, fileio::op::kMove) == 0 && !std::exchange(moveFailed, true))
            return status::kIOError;
        return status::kOK;
    };
    if (saveAs) {
        const QString b = packagePath(*dir, "B");
        QVERIFY(apptest::writeWorldPackage(b, "World B"));
        startShell();
        gCurrentWorld->setName(QStringLiteral("Fresh"));
        QVERIFY(dispatchCommand(command::kSaveAs));
        // The hook is set after the set-up and just before the answer that starts the save, so
        // only the save itself meets it.
        fileio::setFaultHook(faults);
        QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("B")));
        fileio::setFaultHook(nullptr);
    } else {
        quitSavingWithFaults(faults);
    }
    QVERIFY(moveFailed);
    QCOMPARE(alerts->alerts.size(), 1);
    // The copy the alert names is the one on disk.
    const QStringList kept = QDir(dir->path()).entryList({".*.save-*"}, QDir::AllEntries | QDir::Hidden);
    // Exactly one temporary package may be left, or the path in the alert could not be matched to
    // it.
    QCOMPARE(kept.size(), 1);
    const QString recovery = QFileInfo(dir->filePath(kept.first())).canonicalFilePath();
    QVERIFY(QFileInfo(recovery + "/data.plist").isFile());
    QVERIFY2(alerts->alerts[0].message.contains(QStringLiteral("The world was not saved; a complete copy of it was "
                                                               "kept at “%1”.").arg(recovery)),
             qPrintable(alerts->alerts[0].message));
    QCOMPARE(shell->pendingAction(), ASK_SAVE_CHANGES_NONE);
    QVERIFY(endLoop->isEmpty());
}

// Save on a world that was never saved turns into a Save As, with no alert. The suggested name is
// the world's name with the extension. The answer "Night" comes without the extension, and the
// package is still written as Night.vellisca and enters the known worlds.
void TestAppShell::saveAsAddsTheExtensionAndKnowsTheWorld()
{
    startShell();
    gCurrentWorld->setName(QStringLiteral("Night"));
    gWorldEditorWindow->startEditing();
    QVERIFY(dispatchCommand(command::kSave));  // never saved: Save As instead of an alert
    QVERIFY(dialogs->saveAsIsUp());
    QCOMPARE(dialogs->saveAsDefaultName, QStringLiteral("Night.vellisca"));
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("Night")));
    QVERIFY(alerts->alerts.isEmpty());
    QVERIFY(QFileInfo(dir->filePath("Night.vellisca/data.plist")).isFile());
    QVERIFY(!gCurrentWorld->getModified());
    QCOMPARE(gPrefs->getNumKnownWorlds(), 1);
    QCOMPARE(gPrefs->getIndKnownWorldName(0), QStringLiteral("Night"));
}

void TestAppShell::leftoversOfEndedSavesAreSweptAtOpenAndSave_data()
{
    QTest::addColumn<bool>("atSave");  // else at the open
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// A save that was cut short leaves a ".partial" folder. It may be removed only when its name shows
// that the process that made it ran on this host and has ended.
void TestAppShell::leftoversOfEndedSavesAreSweptAtOpenAndSave()
{
    QFETCH(bool, atSave);
    const QString a = packagePath(*dir, "A");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    startShell();
    // The world is opened before the leftovers are made, because opening would sweep them already
    // and leave nothing for the save to do.
    if (atSave)
        openWorld(a);
    const qint64 ended = savetest::endedProcessId();
    const QString host = savetest::hostTag();
    const QString swept = dir->filePath(saveName("A", host, ended, 1) + ".partial");
    // The four that must stay are one of a process still running, namely this test, one from
    // another host, where the process ID says nothing here, and two whose names do not have the
    // form of a save's temporary package.
    const QStringList kept{
        dir->filePath(saveName("A", host, ::getpid(), 2) + ".partial"),
        dir->filePath(saveName("A", "elsewhere", ended, 3) + ".partial"),
        dir->filePath("temp 1.vellisca.partial"),
        dir->filePath("temp 2.vellisca"),
    };
    const QStringList leftovers = kept + QStringList{swept};
    // Each folder gets a folder inside it, so the sweep has to remove a tree, and the check of the
    // kept ones can tell that their content was not touched.
    for (const QString& folder : leftovers)
        QVERIFY(QDir().mkpath(folder + "/Loop Sounds"));

    if (atSave) {
        makeModified();
        QVERIFY(dispatchCommand(command::kSave));
        QVERIFY(!gCurrentWorld->getModified());
    } else {
        openWorld(a);
    }
    QVERIFY(!QFileInfo::exists(swept));
    for (const QString& folder : kept)
        QVERIFY2(QFileInfo(folder + "/Loop Sounds").isDir(), qPrintable(folder));
    // None of these leftovers may be offered to the user as a copy to recover, not even the one
    // whose name lacks ".partial".
    QCOMPARE(dialogs->interruptedSaveRequests, 0);
    QVERIFY(alerts->alerts.isEmpty());
}

void TestAppShell::aNewerCopyLeftByACutShortSaveIsOffered_data()
{
    QTest::addColumn<InterruptedSaveAnswer>("answer");
    QTest::newRow("open") << InterruptedSaveAnswer::Open;
    QTest::newRow("keep") << InterruptedSaveAnswer::Keep;
}

// Here the temporary package is complete: its name has no ".partial" and its process has ended.
// Being newer than A, it is offered after A has been opened, and nothing on disk changes until the
// answer comes.
void TestAppShell::aNewerCopyLeftByACutShortSaveIsOffered()
{
    QFETCH(InterruptedSaveAnswer, answer);
    const QString a = packagePath(*dir, "A");
    const QString copy = dir->filePath(saveName("A", savetest::hostTag(), savetest::endedProcessId(), 5));
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    QVERIFY(apptest::writeWorldPackage(copy, "World A, newer"));
    {
        QFile data(copy + "/data.plist");
        // ReadWrite opens the file without emptying it, and the time can only be set on an open
        // file. The copy is dated ten seconds ahead, since both packages are written within
        // moments and might otherwise look equally old.
        QVERIFY(data.open(QIODevice::ReadWrite));
        QVERIFY(data.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    }
    const auto copyTree = savetest::treeOf(copy);
    startShell();
    openWorld(a);
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("World A"));
    QVERIFY(dialogs->interruptedSaveIsUp());
    // The offer uses the name of the package, "A", and not the name the world carries inside,
    // "World A".
    QCOMPARE(dialogs->interruptedSaveWorldName, QStringLiteral("A"));
    QCOMPARE(dialogs->interruptedSaveCopyPath, QFileInfo(copy).canonicalFilePath());
    QCOMPARE(savetest::treeOf(copy), copyTree);

    QVERIFY(dialogs->answerInterruptedSave(answer));
    QVERIFY(alerts->alerts.isEmpty());
    FileRef package;
    QCOMPARE(gCurrentWorld->getPackageAlias().resolve(&package), status::kOK);
    // With either answer the current package is still A's path. After Open it is the copy's
    // content that has moved there, so the user does not go on working in a hidden temporary
    // package.
    QCOMPARE(package.path(), QFileInfo(a).canonicalFilePath());
    // Open puts the copy in A's place and leaves no temporary item behind. Keep leaves the copy
    // untouched and the world as it was opened.
    if (answer == InterruptedSaveAnswer::Open) {
        QCOMPARE(gCurrentWorld->getName(), QStringLiteral("World A, newer"));
        QCOMPARE(savetest::treeOf(a), copyTree);
        QVERIFY2(savetest::tempItemsIn(dir->path()).isEmpty(), qPrintable(savetest::tempItemsIn(dir->path()).join(',')));
    } else {
        QCOMPARE(gCurrentWorld->getName(), QStringLiteral("World A"));
        QCOMPARE(savetest::treeOf(copy), copyTree);
    }
    // One offer has been made in all; opening the copy must not lead to another one.
    QCOMPARE(dialogs->interruptedSaveRequests, 1);
}

// The sound in the package is replaced by a link to another file after loading. The save must not
// follow the link and carry the other file's content into the package; it leaves the sound out,
// saves the rest and names what is missing.
void TestAppShell::aSaveNamesTheFilesItLeftOut()
{
    const QString tone = dir->filePath("tone.wav"), secret = dir->filePath("secret.txt");
    QVERIFY(worldtest::writeToneWav(tone, 48000, 4800));
    QVERIFY(apptest::writeFile(secret, "not for the package"));
    startShell();
    QVERIFY(gCurrentWorld->addLoopSound(worldtest::aliasOf(tone)));
    QVERIFY(dispatchCommand(command::kSaveAs));
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("A")));
    QVERIFY(alerts->alerts.isEmpty());
    // A link in the sound's place, after the world was loaded from the package.
    const QString inPackage = packagePath(*dir, "A") + "/Loop Sounds/tone.wav";
    QVERIFY(QFile::remove(inPackage));
    QVERIFY(QFile::link(secret, inPackage));

    makeModified();
    QVERIFY(dispatchCommand(command::kSave));
    QVERIFY(!gCurrentWorld->getModified());
    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts[0].message, QStringLiteral("“tone.wav” was not copied into the world's package: since the "
                                                       "world was opened, a link or another file took its place."));
    QVERIFY(alerts->alerts[0].secondaryText.startsWith(QStringLiteral("The rest of the world was saved")));
    // exists() follows a link and is false for one whose target is gone, so the second check is
    // needed to show that no link was left either.
    QVERIFY(!QFileInfo(inPackage).exists() && !QFileInfo(inPackage).isSymLink());
}

// The rows are the four requests that can wait for a save: quitting, a new world, the open dialog
// and a document from the desktop.
void TestAppShell::aFailedSaveAsCallsOffWhatWaited_data()
{
    QTest::addColumn<quint32>("command");  // 0: an open-documents request
    QTest::newRow("quit") << command::kQuit;
    QTest::newRow("new world") << command::kNew;
    QTest::newRow("open") << command::kOpen;
    QTest::newRow("document") << 0u;
}

// When the Save As itself fails, what waited for it is called off. This differs from a refused
// Save in place, after which a Save As is offered and the request goes on waiting.
void TestAppShell::aFailedSaveAsCallsOffWhatWaited()
{
    QFETCH(quint32, command);
    const QString b = packagePath(*dir, "B");
    QVERIFY(apptest::writeWorldPackage(b, "World B"));
    startShell();
    gCurrentWorld->setName(QStringLiteral("Fresh"));  // never saved: Save is a Save As
    if (command != 0)
        QVERIFY(shell->handleCommand(command));
    else
        QCOMPARE(shell->doOpenDocsEvent({b}), status::kOK);
    QVERIFY(dialogs->answerAsk(Answer::Save));
    QCoreApplication::processEvents();
    QVERIFY(dialogs->saveAsIsUp());
    QVERIFY(shell->pendingAction() != ASK_SAVE_CHANGES_NONE);

    // The disk refuses the new package.
    fileio::setFaultHook([](const char* op) {
        return qstrcmp(op, fileio::op::kCreateDirectory) == 0 ? status::kWritePermission : status::kOK;
    });
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("Fresh")));
    fileio::setFaultHook(nullptr);
    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts[0].message,
             QStringLiteral("The disk or the folder of the world is read-only. The world was not saved there."));
    // What waited for the save is off: no quit, no other world, no open dialog; the changes stay.
    QCOMPARE(shell->pendingAction(), ASK_SAVE_CHANGES_NONE);
    // Gives anything that was posted the chance to run, so that a request carried out late would
    // show up in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(endLoop->isEmpty());
    QCOMPARE(dialogs->openRequests, 0);
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Fresh"));
    QVERIFY(gCurrentWorld->getModified());
    QVERIFY(!QFileInfo::exists(dir->filePath("Fresh.vellisca")));
}

// Without a tray the program lives as long as it has a window. Closing the About window changes
// nothing while the editor shows; closing the editor then acts as a quit and goes through the
// question about unsaved changes.
void TestAppShell::withoutTrayClosingTheLastWindowQuits()
{
    startShell(false);
    gWorldEditorWindow->startEditing();
    gAboutWindow->show();
    gAboutWindow->widget()->close();
    QVERIFY(endLoop->isEmpty());  // the editor still shows
    makeModified();
    gWorldEditorWindow->widget()->close();
    QVERIFY(dialogs->askIsUp());  // the quit asks first
    QVERIFY(dialogs->answerAsk(Answer::DontSave));
    QCOMPARE(endLoop->size(), 1);
}

// The world is known beforehand, so the info window does not come from an introduction: without a
// tray, a playing world needs some window on screen.
void TestAppShell::withoutTrayPlaybackShowsAWindow()
{
    const QString a = packagePath(*dir, "A");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    {
        Preferences prefs(dir->filePath(QStringLiteral("preferences.plist")));
        prefs.setLastWorldAlias(FileAlias::ofPath(a));
        prefs.updateKnownWorlds(FileAlias::ofPath(a), "World A");
        QVERIFY(prefs.savePreferences());
    }
    startShell(false);
    shell->doOpenAppEvent();
    QVERIFY(gCurrentWorld->isPlaying());
    QVERIFY(gGetInfoWindow->isVisible());

    // With a tray, closing the last window only hides it.
    shell.reset();
    // The first shell was reset beforehand, so that its globals are gone before the second one
    // makes its own. This time there is a tray, and closing the window must not ask for the end of
    // the loop.
    startShell(true);
    gGetInfoWindow->show();
    gGetInfoWindow->widget()->close();
    QVERIFY(endLoop->isEmpty());
}

// The tray menu is checked as a list: the known worlds, the playback items, the windows and Quit.
// A second filling must give the same ten entries, not twenty.
void TestAppShell::trayMenuAndClick()
{
    const QString a = packagePath(*dir, "A");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    startShell(true);
    openWorld(a);
    AppMenus* menus = shell->menus();
    menus->populateTrayMenu();
    QCOMPARE(itemTexts(menus->trayMenu()), (QStringList{"World A", "-", "Volume", "&Pause", "Sleep &Timer", "-",
                                                         "World &Info", "World &Editor", "-", "&Quit"}));
    QVERIFY(menus->trayMenu()->actions().at(0)->isChecked());
    QCOMPARE(menus->trayMenu()->actions().at(2)->menu(), menus->dockVolumeSubMenu());
    // Pause/Play is the World menu's item itself.
    QCOMPARE(menus->trayMenu()->actions().at(3), menus->action(command::kPlayPause));
    QVERIFY(menus->worldMenu()->actions().contains(menus->action(command::kPlayPause)));
    // Rebuilt each time, not appended to.
    menus->populateTrayMenu();
    QCOMPARE(menus->trayMenu()->actions().size(), 10);

    gGetInfoWindow->show();
    // The click on the tray icon depends on whether the window is in front, so the test has to
    // wait until it is active. The first click hides it and the second shows it again.
    QVERIFY(QTest::qWaitForWindowActive(gGetInfoWindow->widget()));
    emit menus->trayIconClicked();  // in front: hidden
    QVERIFY(!gGetInfoWindow->isVisible());
    emit menus->trayIconClicked();
    QVERIFY(gGetInfoWindow->isVisible());

    menus->action(command::kWorldEditor)->trigger();
    QVERIFY(gWorldEditorWindow->isVisible());
}

// Looks at the entries of the known-worlds list and at which one is marked as current, through a
// rename, a second package and a new world.
void TestAppShell::knownWorldsMenuListsTheCurrentWorld()
{
    startShell();
    gCurrentWorld->setName(QStringLiteral("First"));
    QVERIFY(dispatchCommand(command::kSaveAs));
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("First.vellisca")));
    gCurrentWorld->setName(QStringLiteral("Renamed"));
    shell->menus()->populateKnownWorldsMenu();
    // The entry shows the current name of the world in memory, "Renamed", although the package was
    // saved under "First" and not written again since.
    QCOMPARE(itemTexts(shell->menus()->knownWorldsMenu()), QStringList{"Renamed"});
    QVERIFY(shell->menus()->knownWorldsMenu()->actions().at(0)->isChecked());
    // The one current choice, as the Volume and Sleep Timer menus show theirs: radio items of
    // one exclusive group, in the menu bar's and the tray's lists alike.
    gCurrentWorld->setName(QStringLiteral("Second"));
    QVERIFY(dispatchCommand(command::kSaveAs));
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("Second.vellisca")));
    shell->menus()->populateTrayMenu();
    const QList<QAction*> volumeLevels = shell->menus()->volumeMenu()->actions().mid(3);
    QVERIFY(volumeLevels.first()->actionGroup() && volumeLevels.first()->actionGroup()->isExclusive());
    for (QMenu* menu : {shell->menus()->knownWorldsMenu(), shell->menus()->trayMenu()}) {
        if (menu == shell->menus()->knownWorldsMenu())
            shell->menus()->populateKnownWorldsMenu();
        // The first two entries of either menu are the known worlds. The tray's were filled above,
        // and the known-worlds menu is filled when its turn comes.
        const QList<QAction*> worlds = menu->actions().mid(0, 2);
        QCOMPARE(worlds.at(0)->text(), QStringLiteral("Renamed"));
        QCOMPARE(worlds.at(1)->text(), QStringLiteral("Second"));
        QActionGroup* group = worlds.at(0)->actionGroup();
        QVERIFY(group && group->isExclusive());
        // The group must hold these two and nothing more, or checking another item of the menu
        // could clear the mark of the current world.
        QCOMPARE(group->actions(), worlds);
        QVERIFY(worlds.at(0)->isCheckable() && worlds.at(1)->isCheckable());
        QVERIFY(!worlds.at(0)->isChecked() && worlds.at(1)->isChecked());
    }

    makeModified();
    shell->handleCommand(command::kNew);
    QVERIFY(dialogs->answerAsk(Answer::DontSave));
    // A new world has no package and so is not in the list. Neither entry may then be checked,
    // although the group is exclusive.
    shell->menus()->populateKnownWorldsMenu();
    QVERIFY(!shell->menus()->knownWorldsMenu()->actions().at(0)->isChecked());
    QVERIFY(!shell->menus()->knownWorldsMenu()->actions().at(1)->isChecked());
}

// The Edit commands act on the text field that has the focus, and are enabled by what that field
// allows at the moment.
void TestAppShell::editCommandsFollowTheFocusedField()
{
    startShell();
    AppMenus* menus = shell->menus();
    // The field is made before the window is shown, so that it appears together with its parent
    // and can take the focus.
    auto* field = new QLineEdit(gWorldEditorWindow->widget());
    gWorldEditorWindow->startEditing();
    QVERIFY(QTest::qWaitForWindowActive(gWorldEditorWindow->widget()));
    for (CommandID id : {command::kUndo, command::kCut, command::kCopy, command::kClear, command::kSelectAll})
        QVERIFY(!menus->action(id)->isEnabled());

    field->setFocus();
    field->setText(QStringLiteral("Rain"));
    menus->updateEnabling();
    // The field has text but no selection, so Select All is offered and Copy is not. After Select
    // All has run, Cut is available without another call to updateEnabling().
    QVERIFY(menus->action(command::kSelectAll)->isEnabled());
    QVERIFY(!menus->action(command::kCopy)->isEnabled());
    menus->action(command::kSelectAll)->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("Rain"));
    QVERIFY(menus->action(command::kCut)->isEnabled());
    menus->action(command::kClear)->trigger();
    QCOMPARE(field->text(), QString());
    // A read-only field cannot take text, so Paste has to be off whatever the clipboard holds.
    field->setReadOnly(true);
    menus->updateEnabling();
    QVERIFY(!menus->action(command::kPaste)->isEnabled());
    delete field;
}

// Takes the cross-fade slider from its default to 9, back and forth again, and then checks how
// undo works together with saving. The key presses go to the editor window, so the shortcuts are
// tested along with the commands.
void TestAppShell::undoAndRedoOfTheEditorsEdits()
{
    startShell();
    AppMenus* menus = shell->menus();
    gWorldEditorWindow->startEditing();
    QVERIFY(QTest::qWaitForWindowActive(gWorldEditorWindow->widget()));
    QAction* undo = menus->action(command::kUndo);
    QAction* redo = menus->action(command::kRedo);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    auto* crossFade = gWorldEditorWindow->widget()->findChild<ExactValueSlider*>(QStringLiteral("crossFadeSlider"));
    QVERIFY(crossFade);
    crossFade->setValue(9);
    QVERIFY(undo->isEnabled());  // at once, no menu opened

    QTest::keyClick(gWorldEditorWindow->widget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(gCurrentWorld->getLoopSoundsCrossFadeDuration(), World::DEFAULT_LOOP_SOUNDS_CROSS_FADE_DURATION);
    // The undo has to move both the value in the world and the slider that shows it; the previous
    // check covers only the world.
    QCOMPARE(crossFade->value(), World::DEFAULT_LOOP_SOUNDS_CROSS_FADE_DURATION);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QTest::keyClick(gWorldEditorWindow->widget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gCurrentWorld->getLoopSoundsCrossFadeDuration(), 9);

    // Saved, then changed and undone: unmodified again, and the shell asks nothing at New.
    QVERIFY(dispatchCommand(command::kSaveAs));
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("Undo.vellisca")));
    QVERIFY(!gCurrentWorld->getModified());
    crossFade->setValue(12);
    QVERIFY(gCurrentWorld->getModified());
    // The slider went from 9 to 12 after the save at 9. Undoing this one step returns to the saved
    // state, so the world counts as unmodified again.
    undo->trigger();
    QVERIFY(!gCurrentWorld->getModified());
    QVERIFY(undo->isEnabled());  // the step before the save is still there

    shell->handleCommand(command::kNew);
    // Had the shell asked about unsaved changes, the old world would still be here with its
    // package. The null alias shows that New went straight through.
    QVERIFY(gCurrentWorld->getPackageAlias().isNull());
    QVERIFY(!undo->isEnabled());  // a new world has no history
    QVERIFY(!redo->isEnabled());
}

void TestAppShell::everyOpenStartsAFreshHistory_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("worldAfter");
    QTest::newRow("from the desktop") << QStringLiteral("documents") << QStringLiteral("World B");
    QTest::newRow("the open dialog") << QStringLiteral("dialog") << QStringLiteral("World B");
    QTest::newRow("the known-worlds menu") << QStringLiteral("menu") << QStringLiteral("World B");
    QTest::newRow("after Don't Save") << QStringLiteral("pending") << QStringLiteral("World B");
    QTest::newRow("New World") << QStringLiteral("new") << QString();
}

// The undo steps belong to the world they were made in. Each way of replacing that world must
// empty the history, or an undo would apply A's old values to B.
void TestAppShell::everyOpenStartsAFreshHistory()
{
    QFETCH(QString, how);
    QFETCH(QString, worldAfter);
    const QString a = packagePath(*dir, "A"), b = packagePath(*dir, "B");
    QVERIFY(apptest::writeWorldPackage(a, "World A"));
    QVERIFY(apptest::writeWorldPackage(b, "World B"));
    startShell();
    // B is opened first, so that it is already known when the menu row looks for it in the list
    // next to A.
    openWorld(b);
    openWorld(a);
    gWorldEditorWindow->startEditing();
    QVERIFY(QTest::qWaitForWindowActive(gWorldEditorWindow->widget()));
    auto* crossFade = gWorldEditorWindow->widget()->findChild<ExactValueSlider*>(QStringLiteral("crossFadeSlider"));
    QVERIFY(crossFade);
    // A step before a save, and one after it.
    crossFade->setValue(9);
    // Saving leaves A unmodified but keeps its undo step. No question comes up in most of the
    // rows, and there is still a history that the open has to clear.
    QVERIFY(dispatchCommand(command::kSave));
    QVERIFY(!gCurrentWorld->getModified());
    QAction* undo = shell->menus()->action(command::kUndo);
    QAction* redo = shell->menus()->action(command::kRedo);
    QVERIFY(undo->isEnabled());

    if (how == QLatin1String("documents")) {
        QCOMPARE(shell->doOpenDocsEvent({b}), status::kOK);
    } else if (how == QLatin1String("dialog")) {
        QVERIFY(dispatchCommand(command::kOpen));
        QVERIFY(dialogs->answerOpen(b));
    } else if (how == QLatin1String("menu")) {
        shell->menus()->populateKnownWorldsMenu();
        QCOMPARE(itemTexts(shell->menus()->knownWorldsMenu()), (QStringList{"World A", "World B"}));
        shell->menus()->knownWorldsMenu()->actions().at(1)->trigger();
    } else if (how == QLatin1String("pending")) {
        // An unsaved change makes the shell ask first, so that B is opened from the answer and not
        // directly from the request.
        crossFade->setValue(12);
        QCOMPARE(shell->doOpenDocsEvent({b}), status::kOK);
        QVERIFY(dialogs->answerAsk(Answer::DontSave));
    } else {
        QVERIFY(dispatchCommand(command::kNew));
    }
    QCOMPARE(gCurrentWorld->getName(), worldAfter);
    QVERIFY(alerts->alerts.isEmpty());
    // The editor shows the world that came in, with nothing to undo or redo of the one before.
    QVERIFY(gWorldEditorWindow->isVisible());
    // The data.plist written for B holds only a name and an author, so the slider has to return to
    // the default from the 9 or 12 it had for A.
    QCOMPARE(crossFade->value(), World::DEFAULT_LOOP_SOUNDS_CROSS_FADE_DURATION);
    QVERIFY(!gWorldEditorWindow->undoHistory()->canUndo());
    QVERIFY(!gWorldEditorWindow->undoHistory()->canRedo());
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QVERIFY(gCurrentWorld->isPlaying());
}

// Three windows with ten shortcuts each and three rows for the help window make 33 rows. Only the
// info, editor and about windows go through the loop; the help window gets a smaller set of its
// own.
void TestAppShell::shortcutsWorkInEveryWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("effect");
    for (const char* window : {"info", "editor", "about"}) {
        const QString w = QString::fromLatin1(window);
        QTest::newRow(qPrintable(w + " Ctrl+E")) << w << QKeySequence("Ctrl+E") << "editor";
        QTest::newRow(qPrintable(w + " Ctrl+I")) << w << QKeySequence("Ctrl+I") << "info";
        QTest::newRow(qPrintable(w + " Ctrl+Down")) << w << QKeySequence("Ctrl+Down") << "quieter";
        QTest::newRow(qPrintable(w + " Ctrl+Q")) << w << QKeySequence("Ctrl+Q") << "quit";
        QTest::newRow(qPrintable(w + " Ctrl+O")) << w << QKeySequence("Ctrl+O") << "open";
        QTest::newRow(qPrintable(w + " Ctrl+S")) << w << QKeySequence("Ctrl+S") << "save as";
        QTest::newRow(qPrintable(w + " Ctrl+Shift+S")) << w << QKeySequence("Ctrl+Shift+S") << "save as";
        QTest::newRow(qPrintable(w + " Ctrl+N")) << w << QKeySequence("Ctrl+N") << "editor";
        QTest::newRow(qPrintable(w + " Ctrl+W")) << w << QKeySequence("Ctrl+W") << "closed";
        QTest::newRow(qPrintable(w + " F1")) << w << QKeySequence(Qt::Key_F1) << "help";
    }
    QTest::newRow("help F1") << "help" << QKeySequence(Qt::Key_F1) << "help";
    QTest::newRow("help Ctrl+I") << "help" << QKeySequence("Ctrl+I") << "info";
    QTest::newRow("help Ctrl+W") << "help" << QKeySequence("Ctrl+W") << "closed";
}

// Shows just the target window and sends it the keys, then checks the effect named in the row. The
// shell runs with a tray, so that Ctrl+W on the last window closes it without a quit.
void TestAppShell::shortcutsWorkInEveryWindow()
{
    QFETCH(QString, window);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, effect);
    startShell(true);
    MyCarbonWindow* target = window == "info" ? static_cast<MyCarbonWindow*>(gGetInfoWindow)
        : window == "editor"                  ? static_cast<MyCarbonWindow*>(gWorldEditorWindow)
        : window == "help"                    ? static_cast<MyCarbonWindow*>(gHelpWindow)
                                              : static_cast<MyCarbonWindow*>(gAboutWindow);
    if (target == gHelpWindow)
        QCOMPARE(gHelpWindow->showPage(QStringLiteral("CreatingAWorld.html")), status::kOK);
    target->show();
    QVERIFY(QTest::qWaitForWindowActive(target->widget()));
    // The editor has to be hidden at first, or the rows that expect it to appear would pass
    // without the shortcut having done anything.
    if (target != gWorldEditorWindow)
        QVERIFY(!gWorldEditorWindow->isVisible());

    QTest::keySequence(target->widget(), keys);
    if (effect == "editor")
        QVERIFY(gWorldEditorWindow->isVisible());
    else if (effect == "info")
        QVERIFY(gGetInfoWindow->isVisible());
    else if (effect == "quieter")
        QCOMPARE(gCurrentWorld->getVolume(), 1.0 - VOLUME_STEP);
    else if (effect == "quit")
        QCOMPARE(endLoop->size(), 1);
    else if (effect == "open")
        QVERIFY(dialogs->openIsUp());
    else if (effect == "save as")
        QVERIFY(dialogs->saveAsIsUp());
    else if (effect == "closed")
        QVERIFY(!target->isVisible());
    else if (effect == "help")
        QVERIFY(gHelpWindow->isVisible() && QTest::qWaitForWindowActive(gHelpWindow->widget()));
}

// The driver is read when the audio engine starts, so the engine is shut down first, to make the
// shell's start set up its output again under the name that does not exist.
void TestAppShell::noSoundOutputIsToldOnce()
{
    // A driver that opens no device: the world plays on the null output, and the user is told.
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    AudioEngine::shutdown();
    startShell(false, true);
    QCOMPARE(AudioEngine::output(), AudioEngine::Output::NullDevice);
    QCOMPARE(alerts->alerts.size(), 1);  // at once, before any world plays
    QCOMPARE(alerts->alerts[0].kind, Alert::Kind::Notice);
    QVERIFY(alerts->alerts[0].message.contains("No sound output"));
    // The shell has already taken the notice to make its alert, so asking for it again must give
    // nothing.
    QVERIFY(!AudioEngine::takeNoOutputNotice());  // and only once
    shell.reset();
    // The engine is shut down again before the driver's name is put back, so that the null output
    // does not stay in use for the tests that follow.
    AudioEngine::shutdown();
    qputenv("SDL_AUDIODRIVER", driver);
}

// A refusal that arises inside the editor must reach the same alert receiver as the shell's own
// messages, together with the editor's window as the one it belongs to.
void TestAppShell::theEditorsAlertsGoTheShellsWay()
{
    startShell();
    gWorldEditorWindow->startEditing();
    const QString notes = dir->filePath(QStringLiteral("notes.txt"));
    QVERIFY(apptest::writeFile(notes, "plain text, not a sound\n"));
    // The cast checks that this control really is a sound list before the file is added to it.
    auto* loops = qobject_cast<SoundListView*>(gWorldEditorWindow->myGetControlByID("WET1", 3));
    QVERIFY(loops);
    gWorldEditorWindow->addSoundFilesToList(loops, {notes}, 0);

    QCOMPARE(alerts->alerts.size(), 1);
    const Alert& refusal = alerts->alerts[0];
    QCOMPARE(refusal.kind, Alert::Kind::Refusal);
    QCOMPARE(refusal.window, gWorldEditorWindow->widget());
    QVERIFY2(refusal.message.contains("notes.txt: it is not a sound file"), qPrintable(refusal.message));
    // Nothing else shows it.
    for (QWidget* widget : QApplication::allWidgets())
        QVERIFY(!qobject_cast<QMessageBox*>(widget));
}

// Makes the application object and runs the test class. The moc file is included after it because
// a class with Q_OBJECT that is defined in a source file has its generated code compiled in that
// same file.
QTEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
