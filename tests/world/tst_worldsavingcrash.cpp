// A save killed at a random moment: a child process saves a world of a few MB over its old
// package and is killed with SIGKILL; afterwards the package holds the whole old or the whole
// new world, and anything beside it named like a package is a whole one too; a sweep afterwards
// takes every working folder away and offers a whole package only where it holds the new world.

#include "WorldSavingTestSupport.h"

#include "audio/AudioEngine.h"
#include "world/World.h"
#include "world/WorldSaving.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

using namespace savetest;

namespace {

// How many saves are killed. Each run draws its own moment for the kill, and the last check of the
// test needs both outcomes among the runs, so a small number makes that check a matter of luck.
constexpr int kRuns = 50;
// The longest a single wait on the child may take, in milliseconds: a child that hangs fails the
// test instead of blocking it.
constexpr int kWaitMs = 20000;
const QString kPackage = QStringLiteral("Crash.vellisca");

// Copies the contents of `from` into `to`, hidden items included: /p/a/x.wav below /p becomes
// a/x.wav below `to`. QFile::copy does not overwrite, so a file already present in `to` makes the
// copy fail. It stops at the first failure and leaves what it has copied so far.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir root(from);
    while (it.hasNext()) {
        const QString item = it.next();
        const QString target = to + QLatin1Char('/') + root.relativeFilePath(item);
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(item, target))
            return false;
    }
    return true;
}

bool removeLeftovers(const QString& root)
{
    bool ok = true;
    for (const QString& name : tempItemsIn(root)) {
        const QString item = root + QLatin1Char('/') + name;
        // After the first failure `ok &&` skips the remaining deletions. Folders need a call of
        // their own because QFile::remove does not delete them.
        ok = ok && (QFileInfo(item).isDir() ? QDir(item).removeRecursively() : QFile::remove(item));
    }
    return ok;
}

}  // namespace

class TestWorldSavingCrash final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedSaveLeavesAWholeWorld();

private:
    // Starts the child on the package and waits until it is about to save.
    bool startChild(QProcess* child);

    // Holds the siblings sources, pristine and worlds. Only worlds is searched for leftovers, so
    // the other two cannot be taken for something a save left beside the package.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_package;
};

void TestWorldSavingCrash::initTestCase()
{
    QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
    QVERIFY2(QFileInfo(QStringLiteral(VELLISCA_CRASH_CHILD)).isExecutable(), VELLISCA_CRASH_CHILD);
    QCOMPARE(AudioEngine::useOfflineOutput(8000), status::kOK);
    m_root = m_dir.filePath(QStringLiteral("worlds"));
    m_package = m_root + QLatin1Char('/') + kPackage;
    const QString sources = m_dir.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(QDir().mkpath(sources));
    // About 2.5 MB of sound in the old world, 3 MB more in the new one.
    QVERIFY(writeSound(sources + QStringLiteral("/long.wav"), 125.0, 220.0));
    QVERIFY(writeSound(sources + QStringLiteral("/short.wav"), 20.0, 330.0));
    QVERIFY(writeSound(sources + QStringLiteral("/owl.wav"), 2.0, 440.0));
    QVERIFY(writeSound(sources + QStringLiteral("/crow.wav"), 2.0, 550.0));
    QVERIFY(writeSound(sources + QStringLiteral("/big.wav"), 190.0, 660.0));
    QVERIFY(writePicture(sources + QStringLiteral("/picture.png")));

    World world;
    world.setName(QStringLiteral("Old World"));
    const quint32 group = world.addGroup(QStringLiteral("Birds"));
    QVERIFY(world.addLoopSound(aliasOf(sources + QStringLiteral("/long.wav"))));
    QVERIFY(world.addLoopSound(aliasOf(sources + QStringLiteral("/short.wav"))));
    const quint32 owl = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/owl.wav")));
    QVERIFY(owl);
    QVERIFY(world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/crow.wav"))));
    world.setEnvironmentSoundGroupID(owl, group);
    world.setPictureFileAlias(aliasOf(sources + QStringLiteral("/picture.png")));
    QCOMPARE(world.doSaveAs(refOf(m_root), kPackage).status, status::kOK);
    QVERIFY(copyTree(m_package, m_dir.filePath(QStringLiteral("pristine"))));
}

bool TestWorldSavingCrash::startChild(QProcess* child)
{
    // Standard output stays with the test for the lines the child answers with; its error output
    // goes straight to that of the test, so messages there cannot be mistaken for an answer.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QStringLiteral(VELLISCA_CRASH_CHILD), {m_package, m_dir.filePath(QStringLiteral("sources"))});
    if (!child->waitForStarted(kWaitMs))
        return false;
    QElapsedTimer waited;
    waited.start();
    // waitForReadyRead may return with only part of a line, so this goes on until a line break has
    // arrived. It returns false when the child ends early.
    while (!child->canReadLine()) {
        if (waited.elapsed() > kWaitMs || !child->waitForReadyRead(kWaitMs))
            return false;
    }
    return child->readLine() == "ready\n";
}

void TestWorldSavingCrash::killedSaveLeavesAWholeWorld()
{
    const QString pristine = m_dir.filePath(QStringLiteral("pristine"));
    const auto oldWorld = treeOf(pristine);

    // One save to its end: the new world, and how long a save takes.
    QProcess calibration;
    QVERIFY(startChild(&calibration));
    QElapsedTimer saving;
    saving.start();
    while (!calibration.canReadLine())
        QVERIFY(saving.elapsed() < kWaitMs && calibration.waitForReadyRead(kWaitMs));
    const qint64 saveMicroseconds = qMax<qint64>(saving.nsecsElapsed() / 1000, 1000);
    QCOMPARE(calibration.readLine(), QByteArray("saved 0\n"));
    QVERIFY(calibration.waitForFinished(kWaitMs));
    QCOMPARE(calibration.exitCode(), 0);
    const auto newWorld = treeOf(m_package);
    QVERIFY(newWorld != oldWorld);
    QVERIFY(tempItemsIn(m_root).isEmpty());

    QRandomGenerator random(20261218);
    int sawOld = 0, sawNew = 0, wholeBeside = 0, workingBeside = 0, wholeOffered = 0;
    for (int run = 0; run < kRuns; ++run) {
        QVERIFY(QDir(m_package).removeRecursively());
        QVERIFY(removeLeftovers(m_root));
        QVERIFY(copyTree(pristine, m_package));

        QProcess child;
        QVERIFY(startChild(&child));
        // Anywhere in the save, and a little beyond its usual end.
        QThread::usleep(random.bounded(quint64(saveMicroseconds * 11 / 10)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(kWaitMs));

        const QString where = QStringLiteral("run %1").arg(run);
        const auto tree = treeOf(m_package);
        QVERIFY2(tree == oldWorld || tree == newWorld, qPrintable(where + QStringLiteral(": the package is neither world")));
        (tree == oldWorld ? sawOld : sawNew)++;
        World world;
        QVERIFY2(world.loadFromPackage(refOf(m_package)) == status::kOK, qPrintable(where));
        QCOMPARE(world.getName(), tree == oldWorld ? QStringLiteral("Old World") : QStringLiteral("New World"));
        QCOMPARE(world.getNumLoopSounds(), tree == oldWorld ? 2 : 3);

        // Beside it: whole packages only; a working folder is not named like one.
        for (const QString& name : tempItemsIn(m_root)) {
            const QString item = m_root + QLatin1Char('/') + name;
            if (name.endsWith(QLatin1String(".vellisca"))) {
                const auto left = treeOf(item);
                QVERIFY2(left == oldWorld || left == newWorld, qPrintable(where + QStringLiteral(": ") + name));
                ++wholeBeside;
            } else {
                ++workingBeside;
                QVERIFY2(name.endsWith(QLatin1String(".vellisca.partial")), qPrintable(where + QStringLiteral(": ") + name));
            }
        }

        // What the next open or save beside it sweeps: every working folder goes; a whole package
        // stays, and is offered only where it holds the newer world.
        const QList<FileRef> offered = sweepSaveLeftovers(refOf(m_root), kPackage);
        for (const QString& name : tempItemsIn(m_root)) {
            const QString item = m_root + QLatin1Char('/') + name;
            QVERIFY2(name.endsWith(QLatin1String(".vellisca")), qPrintable(where + QStringLiteral(": kept ") + name));
            const bool holdsNewer = tree == oldWorld && treeOf(item) == newWorld;
            const bool isOffered = std::any_of(offered.cbegin(), offered.cend(),
                                               [&](const FileRef& ref) { return ref.path() == refOf(item).path(); });
            QVERIFY2(isOffered == holdsNewer, qPrintable(where + QStringLiteral(": ") + name));
            wholeOffered += isOffered ? 1 : 0;
        }
        QVERIFY2(offered.size() <= tempItemsIn(m_root).size(), qPrintable(where));
    }
    qInfo("save %lld us; the package held the old world %d times, the new one %d times; left beside: %d whole "
          "packages (%d of them newer, offered), %d working folders (all swept)",
          saveMicroseconds, sawOld, sawNew, wholeBeside, wholeOffered, workingBeside);
    // The kills fell before and after the switch.
    QVERIFY2(sawOld > 0 && sawNew > 0, qPrintable(QStringLiteral("old %1, new %2").arg(sawOld).arg(sawNew)));
}

QTEST_GUILESS_MAIN(TestWorldSavingCrash)
#include "tst_worldsavingcrash.moc"
