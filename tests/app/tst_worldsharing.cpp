// Share World as File… from the File menu, and the shared file opened again by every route a
// user has: the command line (or a second launch), the open dialog, a drop on a window.

#include "AppTestSupport.h"
#include "../world/WorldTestSupport.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/sharing/WorldDrops.h"
#include "app/sharing/WorldShare.h"
#include "platform/FileIO.h"
#include "prefs/Preferences.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "world/World.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>

namespace {

// Where the current world's package is now; empty without one.
QString packagePath()
{
    // Looks at the current world anew on each call. QTRY_COMPARE relies on this while an unpacked
    // world takes the place of the one before.
    FileRef package;
    return gCurrentWorld->getPackageAlias().resolve(&package) == status::kOK ? package.path() : QString();
}

}  // namespace

class TestWorldSharing final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shareFromTheFileMenu();
    void sharedWorldOpensByEveryRoute_data();
    void sharedWorldOpensByEveryRoute();
    void unsavedChangesAreShared();
    void aRefusedArchiveIsTold();
    void cancelledShareLeavesNothing();

private:
    void startShell();
    // The world's share written to `path`, through the File menu; false when it failed.
    bool share(const QString& path);
    QString worldsFolder() const { return m_dir->filePath(QStringLiteral("worlds")); }

    // The shell is declared after the folder, the dialogs and the alerts, so it is destroyed
    // before them; it holds plain pointers to the last two.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    AlertRecorder m_alerts;
    std::unique_ptr<AppShell> m_shell;
    QString m_world;
    QString m_chosenShareFile;  // what the share's file dialog answers
    QString m_proposedShareFile;
};

void TestWorldSharing::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestWorldSharing::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
    // Unlike the dialogs, the recorder lives through all the tests, so alerts from the test before
    // must be dropped.
    m_alerts.alerts.clear();
    m_world = m_dir->filePath(QStringLiteral("Evening Rain.vellisca"));
    QVERIFY(apptest::writeWorldPackage(m_world, QStringLiteral("Evening Rain")));
    startShell();
}

void TestWorldSharing::cleanup()
{
    m_shell.reset();
    fileio::setFaultHook({});
}

void TestWorldSharing::startShell()
{
    AppShellOptions options;
    options.preferencesPath = m_dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = m_dialogs.get();
    options.alerts = &m_alerts;
    options.trayAvailable = true;
    options.realtimeOutput = false;
    options.worldsFolder = worldsFolder();
    // Takes the place of the file dialog: notes the proposed path and answers at once, within the
    // trigger of the menu item. An empty m_chosenShareFile means cancelled.
    options.chooseShareFile = [this](const QString& proposed, std::function<void(const QString&)> done) {
        m_proposedShareFile = proposed;
        done(m_chosenShareFile);
    };
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    // Each test therefore begins with the "Evening Rain" world open.
    QCOMPARE(m_shell->doOpenDocsEvent({m_world}), status::kOK);
}

bool TestWorldSharing::share(const QString& path)
{
    m_chosenShareFile = path;
    QAction* item = m_shell->menus()->action(command::kShareWorld);
    // Having an action for the command is not enough; it must also be in the File menu, where the
    // user looks for it.
    if (item == nullptr || !m_shell->menus()->fileMenu()->actions().contains(item))
        return false;
    item->trigger();
    WorldShare* running = m_shell->worldShare();
    if (running == nullptr)
        return false;
    QSignalSpy finished(running, &WorldShare::finished);
    // The spy is set up after the trigger. A share that is not running by now, such as one
    // cancelled in the file dialog, has left no signal in it and counts as failed on the last
    // line.
    if (running->isRunning() && !finished.wait(10000))
        return false;
    return !finished.isEmpty() && finished.first().first().value<Status>() == status::kOK;
}

void TestWorldSharing::shareFromTheFileMenu()
{
    QAction* item = m_shell->menus()->action(command::kShareWorld);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("S&hare World as File…"));
    const QString file = m_dir->filePath(QStringLiteral("Evening Rain.vellisca-world"));
    // "Evening Rain" is chosen and "Evening Rain.vellisca-world" must be written.
    QVERIFY(share(m_dir->filePath(QStringLiteral("Evening Rain"))));  // the extension is added
    // Proposed beside the package, under the world's name.
    QCOMPARE(m_proposedShareFile, file);
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(m_alerts.alerts.size(), 0);
    // Cancelled in the file dialog: nothing is written.
    QVERIFY(QFile::remove(file));
    m_chosenShareFile = QString();
    item->trigger();
    QVERIFY(!m_shell->worldShare()->isRunning());
    QVERIFY(!QFileInfo::exists(file));
}

void TestWorldSharing::sharedWorldOpensByEveryRoute_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("handed over (command line, file manager)") << QStringLiteral("docs");
    QTest::newRow("the open dialog") << QStringLiteral("dialog");
    QTest::newRow("dropped on the info window") << QStringLiteral("drop");
}

void TestWorldSharing::sharedWorldOpensByEveryRoute()
{
    QFETCH(QString, route);
    const QString file = m_dir->filePath(QStringLiteral("Evening Rain.vellisca-world"));
    QVERIFY(share(file));
    // Hidden here and after each pass, so seeing it later shows that the opened world brought it
    // up.
    gGetInfoWindow->hide();
    // Twice: the second never replaces the first, it takes the next free name.
    for (const QString& expected : {QStringLiteral("Evening Rain.vellisca"), QStringLiteral("Evening Rain 2.vellisca")}) {
        if (route == QLatin1String("docs")) {
            QCOMPARE(m_shell->doOpenDocsEvent({file}), status::kOK);
        } else if (route == QLatin1String("dialog")) {
            m_shell->handleCommand(command::kOpen);
            QVERIFY(m_dialogs->answerOpen(file));
        } else {
            gGetInfoWindow->show();
            QMainWindow* window = gGetInfoWindow->widget();
            // The events hold only a pointer to this data, so it has to outlive both. They are
            // sent straight to the window, which needs no real drag.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &drop);
            QVERIFY(drop.isAccepted());
        }
        // Unpacked on a thread of its own, then opened.
        const QString opened = QDir(worldsFolder()).filePath(expected);
        // The first pass waits for a package of the same file name as the original but in the
        // worlds folder, the second for the one with the 2, so neither can match before the new
        // world is open.
        QTRY_COMPARE(packagePath(), opened);
        QVERIFY(!m_shell->isUnpacking());
        // Only the package gets a number: the world inside "Evening Rain 2.vellisca" keeps its
        // name.
        QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Evening Rain"));
        QVERIFY(gCurrentWorld->isPlaying());
        // A known world from now on, introduced by its info window.
        FileRef ref;
        QCOMPARE(FileRef::fromPath(opened, &ref), status::kOK);
        QVERIFY(gPrefs->isAKnownWorld(ref));
        QVERIFY(gGetInfoWindow->isVisible());
        gGetInfoWindow->hide();
    }
    QCOMPARE(m_alerts.alerts.size(), 0);
    // Things that are no world are not taken by a drop.
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("notes.txt")))});
    QVERIFY(WorldDrops::worldPaths(&other).isEmpty());
}

void TestWorldSharing::unsavedChangesAreShared()
{
    gCurrentWorld->setName(QStringLiteral("Night Rain"));
    // The new name exists only in memory, so a share made from the package on disk would still
    // carry the old one.
    QVERIFY(gCurrentWorld->getModified());
    const QString file = m_dir->filePath(QStringLiteral("night.vellisca-world"));
    QVERIFY(share(file));
    // The copy it was written from is gone; the world keeps its changes unsaved.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // For process 4321 the pattern is "*-4321-*", so entries of other processes in the same cache
    // folder do not disturb the check.
    const QString ours = QStringLiteral("*-%1-*").arg(QCoreApplication::applicationPid());
    QCOMPARE(QDir(cache).entryList({ours}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QVERIFY(gCurrentWorld->getModified());
    // Named back and saved, so that opening the shared file does not first ask about unsaved
    // changes.
    gCurrentWorld->setName(QStringLiteral("Evening Rain"));
    QCOMPARE(gCurrentWorld->doSave().status, status::kOK);
    QCOMPARE(m_shell->doOpenDocsEvent({file}), status::kOK);
    // The package is named after the world inside, "Night Rain", and not after the file
    // "night.vellisca-world".
    QTRY_COMPARE(packagePath(), QDir(worldsFolder()).filePath(QStringLiteral("Night Rain.vellisca")));
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Night Rain"));
}

void TestWorldSharing::aRefusedArchiveIsTold()
{
    const QString file = m_dir->filePath(QStringLiteral("Broken.vellisca-world"));
    QVERIFY(apptest::writeFile(file, QByteArray(1000, 'x')));
    // The request itself succeeds, since the archive is read later on another thread. The refusal
    // arrives as an alert, which is why the next line polls.
    QCOMPARE(m_shell->doOpenDocsEvent({file}), status::kOK);
    QTRY_COMPARE(m_alerts.alerts.size(), 1);
    QVERIFY(!m_shell->isUnpacking());
    QCOMPARE(m_alerts.alerts.first().message,
             QStringLiteral("“Broken.vellisca-world” cannot be opened: it is damaged, cut short, or holds no world."));
    // The world that played plays on; the worlds folder holds nothing.
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Evening Rain"));
    QVERIFY(gCurrentWorld->isPlaying());
    // The list is empty whether the folder was never made or was left without a trace of the
    // attempt.
    QCOMPARE(QDir(worldsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestWorldSharing::cancelledShareLeavesNothing()
{
    // The worker is held at its first write until Cancel has been pressed.
    QSemaphore writing, goOn;
    std::atomic<bool> held{false};
    fileio::setFaultHook([&](const char* op) {
        // exchange() returns false just once, so only the first write is held and later ones pass.
        // That write must come from the worker: this thread releases `goOn`, and would wait for
        // itself for good.
        if (qstrcmp(op, fileio::op::kWrite) == 0 && !held.exchange(true)) {
            writing.release();
            goOn.acquire();
        }
        return status::kOK;
    });
    m_chosenShareFile = m_dir->filePath(QStringLiteral("cancelled.vellisca-world"));
    m_shell->menus()->action(command::kShareWorld)->trigger();
    WorldShare* running = m_shell->worldShare();
    QVERIFY(running && running->isRunning());
    QSignalSpy finished(running, &WorldShare::finished);
    // Blocks without running the event loop. Once it succeeds, the share is known to be in the
    // middle of its work.
    QVERIFY(writing.tryAcquire(1, 10000));
    QProgressDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == QLatin1String("ShareProgress"))
            shown = p;
    }
    QVERIFY(shown);
    auto* cancel = shown->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // Pressed while the worker is still held, so the share cannot finish before the cancel. Only
    // then is the worker let go, to find it on its way on.
    cancel->click();
    goOn.release();
    QVERIFY(finished.wait(10000));
    // A cancel has a status of its own and is no failure to tell the user about, hence no alert.
    QCOMPARE(finished.first().first().value<Status>(), status::kCancelled);
    QCOMPARE(m_alerts.alerts.size(), 0);
    // The wildcards on both sides and the hidden files also catch a partly written file under a
    // temporary name built from the chosen one.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*cancelled*")}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestWorldSharing)
#include "tst_worldsharing.moc"
