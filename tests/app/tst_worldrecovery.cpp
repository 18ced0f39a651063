/*
 * Runs a whole AppShell in a temporary folder and checks the copies WorldRecovery keeps of a world
 * with unsaved edits: when one is written, when the next start offers it, and when it goes away.
 * init() writes a world package and describes it twice, as saved and with the standard edits; the
 * tests compare packages and the running world with these two. A typical test starts a shell,
 * edits, waits for copyWritten, destroys the shell without a quit and starts another on the same
 * preferences and recovery folder. Scripted dialogs and an alert recorder take the user's place.
 */
#include "AppTestSupport.h"
#include "RecoveryTestSupport.h"
#include "../platform/SyncRecord.h"

#include "app/AppShell.h"
#include "app/WorldRecovery.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "ui/CommandDispatch.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using apptest::ScriptedDialogs;
using SaveAnswer = ShellDialogs::SaveChangesAnswer;
using RecoveryAnswer = ShellDialogs::RecoveryAnswer;

namespace {

// The world as a package on disk holds it, read by a World of its own.
QStringList describePackage(const QString& path)
{
    // A World apart from gCurrentWorld, so that reading a package back cannot disturb the one the
    // shell is playing.
    World world;
    FileRef package;
    // A package that cannot be read gives the single entry "unreadable" instead of an empty list,
    // so a failed comparison shows the cause.
    if (FileRef::fromPath(path, &package) != status::kOK || world.loadFromPackage(package) != status::kOK)
        return {QStringLiteral("unreadable")};
    return recoverytest::describe(world);
}

QStringList folderEntries(const QString& folder)
{
    // Hidden entries count too, so a leftover with a leading dot would be noticed. A folder that
    // does not exist gives an empty list, the same as an empty one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The same order as folderEntries gives.
QStringList byName(QStringList names)
{
    names.sort();
    return names;
}

}  // namespace

class TestWorldRecovery final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void killedRunLeavesACopyThatRestoresWhole();
    void copyLeavesTheWorldAsItWas();
    void aBurstOfEditsMakesOneCopy();
    void restoredWorldSavesToItsPackage();
    void restoredWorldIsOfferedAgainUntilDealtWith();
    void discardRemovesTheCopy();
    void dealingWithTheChangesRemovesTheCopy_data();
    void dealingWithTheChangesRemovesTheCopy();
    void copyNotNewerThanItsWorldIsNotOffered();
    void neverSavedWorldRestoresAndAsksWhereToSave();
    void leftoversOfACutShortWriteAreSweptAway();
    void aFolderThatCannotHoldCopiesIsToldOnce();
    void aCopyThatCannotBeReadIsToldAndTheLaunchGoesOn();
    void theRecordNamesACopyOnlyOnceBothAreOnTheDisk();

private:
    void startShell(const QString& folder = QString());
    void endShellUncleanly();
    // A run that leaves a copy of the edited world, and the next start, its offer up.
    void leaveACopyAndStartAgain();
    // The world opened, the test's edits made, and the copy written.
    void editAndWaitForCopy();
    QString recoveryFolder() const { return dir->filePath(QStringLiteral("cache/recovery")); }

    // The order matters: members are destroyed in reverse, so the shell goes before the dialogs
    // and alerts it holds plain pointers to, and the folder goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<AlertRecorder> alerts;
    std::unique_ptr<AppShell> shell;
    // Path of the package that init() writes; `saved` and `edited` are its descriptions before and
    // after applyEdits().
    QString world;
    QStringList saved;
    QStringList edited;
};

void TestWorldRecovery::initTestCase()
{
    // Standard locations move to Qt's test folders, away from the user's own settings and caches.
    QStandardPaths::setTestModeEnabled(true);
    // Shells and their windows come and go within one process; the last window closing must not
    // quit the application in the middle of a test.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestWorldRecovery::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    world = recoverytest::writeWorld(dir->path());
    QVERIFY(!world.isEmpty());
    saved = describePackage(world);
    // The expected result is made without the shell or any recovery: a second World loads the
    // package and gets the same edits in memory.
    World expected;
    FileRef package;
    QCOMPARE(FileRef::fromPath(world, &package), status::kOK);
    QCOMPARE(expected.loadFromPackage(package), status::kOK);
    recoverytest::applyEdits(expected, dir->path());
    edited = recoverytest::describe(expected);
    // If the edits did not show in the description, a restored world could not be told from the
    // saved one and the later comparisons would prove nothing.
    QVERIFY(edited != saved);
}

void TestWorldRecovery::cleanup()
{
    // The shell goes first, as it uses the dialogs and alerts through plain pointers; the folder
    // it may still write to is removed last.
    shell.reset();
    dialogs.reset();
    alerts.reset();
    dir.reset();
}

void TestWorldRecovery::startShell(const QString& folder)
{
    // The previous shell must be gone before its dialogs and alerts are replaced. Both are made
    // anew, so counts such as recoveryRequests cover the current start alone.
    shell.reset();
    dialogs = std::make_unique<ScriptedDialogs>();
    alerts = std::make_unique<AlertRecorder>();
    AppShellOptions options;
    // The same file for each start within a test, which is how a later shell knows the last world
    // opened.
    options.preferencesPath = dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = dialogs.get();
    options.alerts = alerts.get();
    options.trayAvailable = false;
    options.realtimeOutput = false;
    options.recoveryFolder = folder.isEmpty() ? recoveryFolder() : folder;
    // Short against the 5 s limits of the waits, yet long enough for a run of edits made without
    // returning to the event loop to fall into one delay.
    options.recoveryDelayMs = 50;
    shell = std::make_unique<AppShell>(options);
    shell->startUp();
}

// What a signal or a session's end does: the run ends without the changes asked about.
void TestWorldRecovery::endShellUncleanly()
{
    // Neither the quit command nor shutDown() is used, so no question about unsaved changes comes
    // up and the copy stays in the folder.
    shell.reset();
}

void TestWorldRecovery::leaveACopyAndStartAgain()
{
    startShell();
    editAndWaitForCopy();
    endShellUncleanly();
    startShell();
    // Launched without a document, so the offer comes before any world is opened.
    shell->launch({});
    QVERIFY(dialogs->recoveryIsUp());
}

void TestWorldRecovery::editAndWaitForCopy()
{
    shell->launch({world});
    // Makes sure the launch opened the test's world; otherwise the edits below would go to some
    // other one.
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Rain"));
    // Set up before the edits, so the signal they lead to cannot be missed. The copy is written
    // later, from the event loop, which wait() runs.
    QSignalSpy written(shell->recovery(), &WorldRecovery::copyWritten);
    recoverytest::applyEdits(*gCurrentWorld, dir->path());
    QVERIFY(written.wait(5000));
}

void TestWorldRecovery::killedRunLeavesACopyThatRestoresWhole()
{
    // Uses a real process, because only a kill from outside shows that the copy does not depend on
    // any code run at exit.
    const QByteArray dataBefore = apptest::readFile(world + QStringLiteral("/data.plist"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets folders of its own below the test's folder. Each is named after its variable
    // in lower case, so XDG_CACHE_HOME becomes xdg_cache_home, the name looked for further down.
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = dir->filePath(QString::fromLatin1(name).toLower());
        QVERIFY(QDir().mkpath(path));
        // The runtime directory has to be accessible to its owner alone, or Qt complains about its
        // permissions.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(name), path);
    }
    // Lets the child run without a display or a sound device.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(RECOVERY_EDIT_CHILD), {world});
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    QByteArray out;
    // Output can arrive in pieces, so it is collected up to the first line end. The loop also ends
    // when nothing arrives for 20 s or the child is gone, and the check after it then shows what
    // did come.
    while (!out.contains('\n') && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    QVERIFY2(out.startsWith("kept "), out.constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child has no chance to tidy up. CrashExit confirms that the
    // signal ended it and that it had not already exited by itself.
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The user's package is untouched; the copy is in the user's cache folder.
    QCOMPARE(apptest::readFile(world + QStringLiteral("/data.plist")), dataBefore);
    const QString folder = dir->filePath(QStringLiteral("xdg_cache_home/vellisca/recovery"));
    QVERIFY2(QFile::exists(folder + QStringLiteral("/recovery.json")), qPrintable(folderEntries(folder).join(u',')));
    // Drops the five characters of "kept " and the line end: "kept /a/b" gives "/a/b".
    const QString copy = QString::fromUtf8(out.mid(5).trimmed());
    QCOMPARE(QFileInfo(copy).absolutePath(), folder);
    QCOMPARE(describePackage(copy), edited);

    // The next start offers it, and Restore brings the world back whole, unsaved.
    startShell(folder);
    // This shell is pointed at the child's recovery folder instead of the test's default one.
    shell->launch({});
    QVERIFY(dialogs->recoveryIsUp());
    QCOMPARE(dialogs->recoveryWorldName, QStringLiteral("Rain"));
    QVERIFY(dialogs->recoveryKeptAt.isValid());
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Restore));
    QCOMPARE(recoverytest::describe(*gCurrentWorld), edited);
    QVERIFY(gCurrentWorld->getModified());
    FileRef package;
    // The restored world still refers to the user's package, not to the copy it was read from; a
    // later save depends on that.
    QCOMPARE(gCurrentWorld->getPackageAlias().resolve(&package), status::kOK);
    QCOMPARE(package.path(), world);
    QVERIFY(gWorldEditorWindow->isVisible());
}

void TestWorldRecovery::copyLeavesTheWorldAsItWas()
{
    startShell();
    shell->launch({world});
    const QByteArray dataBefore = apptest::readFile(world + QStringLiteral("/data.plist"));
    QVERIFY(gCurrentWorld->isPlaying());
    // Taken before the edits. Writing the copy is a save to another place, and it must not turn
    // that place into the world's own package or clear the modified mark.
    const FileAlias alias = gCurrentWorld->getPackageAlias();
    QSignalSpy written(shell->recovery(), &WorldRecovery::copyWritten);
    recoverytest::applyEdits(*gCurrentWorld, dir->path());
    QVERIFY(written.wait(5000));
    QVERIFY(gCurrentWorld->getModified());
    QVERIFY(gCurrentWorld->isPlaying());
    QVERIFY(gCurrentWorld->getPackageAlias() == alias);
    QCOMPARE(recoverytest::describe(*gCurrentWorld), edited);
    QCOMPARE(apptest::readFile(world + QStringLiteral("/data.plist")), dataBefore);
    // The first argument of the signal is the path of the copy.
    QCOMPARE(QFileInfo(written.at(0).at(0).toString()).absolutePath(), recoveryFolder());
    // One copy and its record, nothing else.
    QCOMPARE(folderEntries(recoveryFolder()).size(), 2);
}

void TestWorldRecovery::aBurstOfEditsMakesOneCopy()
{
    startShell();
    editAndWaitForCopy();
    // A new spy, so the copy made by editAndWaitForCopy() is not counted.
    QSignalSpy written(shell->recovery(), &WorldRecovery::copyWritten);
    const QString first = shell->recovery()->currentCopyPath();
    // The event loop does not run between these edits, so no copy can start among them. The values
    // go from 10 to 29, and the one copy must hold the last.
    for (int i = 0; i < 20; ++i)
        gCurrentWorld->setLoopSoundsCrossFadeDuration(10 + i);
    QVERIFY(written.wait(5000));
    // Waits six times the 50 ms delay for a second copy, which must not come.
    QVERIFY(!written.wait(300));
    QCOMPARE(written.size(), 1);
    // The newer copy replaces the one before.
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(folderEntries(recoveryFolder()).size(), 2);
    // Entry 3 of the description is the cross-fade: 10 + 19 = 29, from the last pass of the loop.
    QCOMPARE(describePackage(shell->recovery()->currentCopyPath()).at(3), QStringLiteral("cross-fade 29"));
}

void TestWorldRecovery::restoredWorldSavesToItsPackage()
{
    leaveACopyAndStartAgain();
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Restore));
    // An edit after the restore: a new copy, while the restored one still holds the sounds.
    QSignalSpy written(shell->recovery(), &WorldRecovery::copyWritten);
    gCurrentWorld->setAuthor(QStringLiteral("Zoë and Ida"));
    QVERIFY(written.wait(5000));
    QVERIFY(shell->handleCommand(command::kSave));
    // The save went straight to the package the world came from, without asking for a place.
    QCOMPARE(dialogs->saveAsRequests, 0);
    QVERIFY(!gCurrentWorld->getModified());
    // Entry 1 of the description is the author; the rest must be as the restore left it. The
    // accented letter checks that the text survives the trip through copy and package.
    QStringList expected = edited;
    expected[1] = QStringLiteral("author Zoë and Ida");
    QCOMPARE(describePackage(world), expected);
    // Polled, so the test does not require the folder to be empty the moment the save returns.
    QTRY_COMPARE_WITH_TIMEOUT(folderEntries(recoveryFolder()), QStringList(), 5000);
}

void TestWorldRecovery::restoredWorldIsOfferedAgainUntilDealtWith()
{
    leaveACopyAndStartAgain();
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Restore));
    // The restored world was neither saved nor discarded, so its changes still exist nowhere but
    // in a copy, and the next start has to offer them again.
    endShellUncleanly();

    startShell();
    shell->launch({});
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Restore));
    QCOMPARE(recoverytest::describe(*gCurrentWorld), edited);
}

void TestWorldRecovery::discardRemovesTheCopy()
{
    leaveACopyAndStartAgain();
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Discard));
    // Compared without waiting: the copy and its record are gone by the time the answer has been
    // handled.
    QCOMPARE(folderEntries(recoveryFolder()), QStringList());
    // The launch goes on as without a copy: the last world opens as saved.
    QCOMPARE(recoverytest::describe(*gCurrentWorld), saved);
    QVERIFY(!gCurrentWorld->getModified());
    endShellUncleanly();
    startShell();
    shell->launch({});
    QCOMPARE(dialogs->recoveryRequests, 0);
}

void TestWorldRecovery::dealingWithTheChangesRemovesTheCopy_data()
{
    // The number picks the case in the test's switch; 2 and 3 share one branch and differ in the
    // answer given.
    QTest::addColumn<int>("way");
    QTest::newRow("save") << 0;
    QTest::newRow("Don't Save at a quit") << 1;
    QTest::newRow("another world after Don't Save") << 2;
    QTest::newRow("another world after Save") << 3;
}

void TestWorldRecovery::dealingWithTheChangesRemovesTheCopy()
{
    QFETCH(int, way);
    const QString other = dir->filePath(QStringLiteral("Other.vellisca"));
    QVERIFY(apptest::writeWorldPackage(other, QStringLiteral("Other")));
    startShell();
    editAndWaitForCopy();
    // The shell signals the end of the event loop instead of ending the test's own, so a quit can
    // be checked from here.
    QSignalSpy ended(shell.get(), &AppShell::endEventLoop);
    switch (way) {
    case 0:
        QVERIFY(shell->handleCommand(command::kSave));
        QCOMPARE(describePackage(world), edited);
        break;
    case 1:
        QVERIFY(shell->handleCommand(command::kQuit));
        QVERIFY(dialogs->answerAsk(SaveAnswer::DontSave));
        QCOMPARE(ended.size(), 1);
        // The copy has to be gone before shutDown(), as soon as the user has declined to save.
        QCOMPARE(folderEntries(recoveryFolder()), QStringList());
        shell->shutDown();
        break;
    case 2:
    case 3:
        shell->doOpenDocsEvent({other});
        QVERIFY(dialogs->answerAsk(way == 2 ? SaveAnswer::DontSave : SaveAnswer::Save));
        // Polled, as the other world may open after the answer has returned.
        QTRY_COMPARE_WITH_TIMEOUT(gCurrentWorld->getName(), QStringLiteral("Other"), 5000);
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(folderEntries(recoveryFolder()), QStringList(), 5000);
    // A further start shows that nothing is left to offer, whichever way was taken.
    endShellUncleanly();
    startShell();
    shell->launch({});
    QCOMPARE(dialogs->recoveryRequests, 0);
}

void TestWorldRecovery::copyNotNewerThanItsWorldIsNotOffered()
{
    startShell();
    editAndWaitForCopy();
    endShellUncleanly();
    // The world written again since, by another program.
    QFile data(world + QStringLiteral("/data.plist"));
    // The file has to be open for its time to be set. ReadWrite keeps the contents, where
    // WriteOnly would empty the file.
    QVERIFY(data.open(QIODevice::ReadWrite));
    // A minute ahead, so the package is newer than the copy however coarse the file system's times
    // are.
    QVERIFY(data.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    data.close();

    startShell();
    shell->launch({});
    QCOMPARE(dialogs->recoveryRequests, 0);
    // The outdated copy is removed as well, not merely left unoffered.
    QCOMPARE(folderEntries(recoveryFolder()), QStringList());
    QCOMPARE(recoverytest::describe(*gCurrentWorld), saved);
}

void TestWorldRecovery::neverSavedWorldRestoresAndAsksWhereToSave()
{
    startShell();
    shell->launch({});
    QVERIFY(dialogs->answerOpen(QString()));  // no world: the editor on the empty world
    QSignalSpy written(shell->recovery(), &WorldRecovery::copyWritten);
    gCurrentWorld->setName(QStringLiteral("Fresh"));
    gCurrentWorld->addLoopSound(FileAlias::ofPath(dir->filePath(QStringLiteral("wind.wav"))));
    QVERIFY(written.wait(5000));
    endShellUncleanly();

    startShell();
    shell->launch({});
    QCOMPARE(dialogs->recoveryWorldName, QStringLiteral("Fresh"));
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Restore));
    QVERIFY(gCurrentWorld->getModified());
    // There is no package to refer back to, and the copy must not pass for one. This is why the
    // save below has to ask for a place.
    QVERIFY(gCurrentWorld->getPackageAlias().isNull());
    QCOMPARE(gCurrentWorld->getNumLoopSounds(), 1);
    QVERIFY(shell->handleCommand(command::kSave));
    QVERIFY(dialogs->saveAsIsUp());
    QCOMPARE(dialogs->saveAsDefaultName, QStringLiteral("Fresh.vellisca"));
    QVERIFY(dialogs->answerSaveAs(dir->path(), QStringLiteral("Fresh.vellisca")));
    QVERIFY(!gCurrentWorld->getModified());
    QTRY_COMPARE_WITH_TIMEOUT(folderEntries(recoveryFolder()), QStringList(), 5000);
    // The first entry of a description is the world's name.
    QCOMPARE(describePackage(dir->filePath(QStringLiteral("Fresh.vellisca"))).first(), QStringLiteral("name Fresh"));
}

void TestWorldRecovery::leftoversOfACutShortWriteAreSweptAway()
{
    startShell();
    editAndWaitForCopy();
    const QString copy = shell->recovery()->currentCopyPath();
    endShellUncleanly();
    // A kill while a later copy was being written, and a copy whose record never came.
    QVERIFY(QDir().mkpath(recoveryFolder() + QStringLiteral("/temp 1.vellisca.partial/Loop Sounds")));
    // The first leftover has a folder inside, so it can only go by a recursive removal. The second
    // has a finished name but no record naming it.
    QVERIFY(QDir().mkpath(recoveryFolder() + QStringLiteral("/temp 2.vellisca")));

    startShell();
    shell->launch({});
    QVERIFY(dialogs->recoveryIsUp());
    // Checked while the offer is still up: the sweep comes before the answer and spares the record
    // and the copy it names.
    QCOMPARE(folderEntries(recoveryFolder()), byName({QStringLiteral("recovery.json"), QFileInfo(copy).fileName()}));
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Restore));
    QCOMPARE(recoverytest::describe(*gCurrentWorld), edited);
}

void TestWorldRecovery::aFolderThatCannotHoldCopiesIsToldOnce()
{
    // A file where the folder should be: no copy can go there.
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("cache"))));
    // A plain file in the way makes creating the folder fail for any user, whereas permissions
    // would not stop root.
    QVERIFY(apptest::writeFile(recoveryFolder(), "not a folder"));
    startShell();
    shell->launch({world});
    QSignalSpy failed(shell->recovery(), &WorldRecovery::copyFailed);
    gCurrentWorld->setName(QStringLiteral("First"));
    QVERIFY(failed.wait(5000));
    gCurrentWorld->setName(QStringLiteral("Second"));
    QVERIFY(failed.wait(5000));
    // Two copies failed, but only the first failure is told. The edits stay in the world as
    // unsaved changes.
    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts.first().kind, Alert::Kind::Notice);
    QVERIFY2(alerts->alerts.first().message.contains(recoveryFolder()), qPrintable(alerts->alerts.first().message));
    QVERIFY(gCurrentWorld->getModified());
    QCOMPARE(apptest::readFile(recoveryFolder()), QByteArray("not a folder"));
}

void TestWorldRecovery::aCopyThatCannotBeReadIsToldAndTheLaunchGoesOn()
{
    startShell();
    editAndWaitForCopy();
    const QString copy = shell->recovery()->currentCopyPath();
    endShellUncleanly();
    // Cuts the copy's data off in the middle of a key and leaves the record alone, so the copy is
    // still offered and fails only when Restore reads it.
    QVERIFY(apptest::writeFile(copy + QStringLiteral("/data.plist"), "<plist><dict><key>Na"));

    startShell();
    shell->launch({});
    QVERIFY(dialogs->answerRecovery(RecoveryAnswer::Restore));
    QCOMPARE(alerts->alerts.size(), 1);
    QCOMPARE(alerts->alerts.first().message,
             QStringLiteral("The changes kept from the last session cannot be restored: the copy that holds "
                            "them is damaged."));
    QCOMPARE(alerts->alerts.first().secondaryText, QStringLiteral("The world opens as it was last saved."));
    // The last world, as saved; the copy is not the world's package.
    QCOMPARE(recoverytest::describe(*gCurrentWorld), saved);
    FileRef package;
    QCOMPARE(gCurrentWorld->getPackageAlias().resolve(&package), status::kOK);
    QCOMPARE(package.path(), world);
}

// A power loss at any moment leaves a record that names a whole copy: when the record takes its
// name, the copy and the record itself are on the disk; once written, so is the record's entry.
void TestWorldRecovery::theRecordNamesACopyOnlyOnceBothAreOnTheDisk()
{
    startShell();
    const QString folder = recoveryFolder();
    // Starts out non-empty, so the test also fails if the hook never sees a replace.
    QString unsyncedWhenNamed = QStringLiteral("no record took its name");
    // The hook sees the name of each file operation, and returning kOK lets it go ahead. At a
    // replace it lists what in the folder has not been synced; an empty list means all of it is on
    // the disk.
    fileio::setFaultHook([&](const char* operation) {
        if (qstrcmp(operation, fileio::op::kReplace) == 0) {
            unsyncedWhenNamed = syncrecord::unsyncedIn(folder).join(QLatin1Char('\n'));
            // From here the folder's sync counts only once it comes after the name.
            syncrecord::forget();
        }
        return status::kOK;
    });
    // Clears the syncs noted during startup, so they cannot count for the copy about to be
    // written.
    syncrecord::forget();
    editAndWaitForCopy();
    // The hook refers to local variables, so it is taken out as soon as the copy is written.
    fileio::setFaultHook(nullptr);
    QVERIFY2(unsyncedWhenNamed.isEmpty(), qPrintable(unsyncedWhenNamed));
    // The hook cleared the notes at the replace, so this sync of the folder came after the record
    // took its name.
    QVERIFY(syncrecord::wasSynced(folder));
    const QString copy = QFileInfo(shell->recovery()->currentCopyPath()).fileName();
    QCOMPARE(folderEntries(folder), byName({QLatin1String(WorldRecovery::RECORD_FILE_NAME), copy}));
}

QTEST_MAIN(TestWorldRecovery)
#include "tst_worldrecovery.moc"
