// Saving while the world plays: the sound goes on as if no save had been made, and the world is
// what reading the saved package back gives. Offline, in virtual time.

#include "WorldSavingTestSupport.h"
#include "WorldTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/FileIO.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace savetest;

namespace {

constexpr int kRate = 12000;

bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo& item : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + item.fileName();
        if (item.isDir() ? !copyFolder(item.filePath(), target) : !QFile::copy(item.filePath(), target))
            return false;
    }
    return true;
}

// The first frame at which two renders differ, -1 when they are the same sample for sample.
qint64 firstDifference(const QVector<float>& a, const QVector<float>& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return i / 2;
    }
    return a.size() == b.size() ? -1 : n / 2;
}

// The item IDs of the world, groups first, then loop sounds and environment sounds: the order in
// which the read-back numbers them from one counter.
QList<quint32> idsOf(const World& world)
{
    QList<quint32> ids;
    for (qint32 i = 0; i < world.getNumGroups(); ++i)
        ids << world.getIndGroupID(i);
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        ids << world.getIndLoopSoundID(i);
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i)
        ids << world.getIndEnvironmentSoundID(i);
    return ids;
}

// The same, each as its distance from the first.
QList<quint32> idSteps(const World& world)
{
    QList<quint32> ids = idsOf(world);
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        ids[i] -= ids.front();
    return ids;
}

double rmsOf(const QVector<float>& stereo, qint64 fromFrame, qint64 toFrame)
{
    double sum = 0.0;
    for (qint64 f = fromFrame; f < toFrame; ++f)
        sum += double(stereo[f * 2]) * stereo[f * 2];
    return std::sqrt(sum / double(std::max<qint64>(1, toFrame - fromFrame)));
}

}  // namespace

class TestSaveWhilePlaying final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void savesChangeNothingHeard();
    void aSaveGivesWhatTheReadBackGives_data();
    void aSaveGivesWhatTheReadBackGives();
    void withoutAnExchangeTheFilesAreLetGoFirst();
    void aCopiedInSoundChangesAtItsNextStart_data();
    void aCopiedInSoundChangesAtItsNextStart();

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // A package of two loops (one long enough to stream), a group of two and a lone sound,
    // cross-fade 1 s, with short pauses: much plays, and overlaps, in a minute.
    bool writeBusyPackage(const QString& packagePath);
    // Plays the package with seed 7, the same edits at the same ticks; after the edits of each
    // step but the last, `afterEdits` runs (a save, or nothing). The output, sample for sample.
    QVector<float> play(const QString& packagePath, const std::function<void(World&, int step)>& afterEdits);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSaveWhilePlaying::initTestCase()
{
    QCOMPARE(AudioEngine::useOfflineOutput(kRate), status::kOK);
}

void TestSaveWhilePlaying::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
}

bool TestSaveWhilePlaying::writeBusyPackage(const QString& packagePath)
{
    const QString sources = path(QStringLiteral("sources"));
    if (!QDir().mkpath(sources))
        return false;
    const bool written = worldtest::writeNoiseWav(sources + QStringLiteral("/wind.wav"), kRate, 3 * kRate, 11, 0.3) &&
                         worldtest::writeNoiseWav(sources + QStringLiteral("/sea.wav"), kRate, 12 * kRate, 12, 0.3) &&
                         worldtest::writeToneWav(sources + QStringLiteral("/bird.wav"), kRate, kRate / 3, 900.0, 0.4) &&
                         worldtest::writeToneWav(sources + QStringLiteral("/crow.wav"), kRate, kRate / 2, 700.0, 0.4) &&
                         worldtest::writeToneWav(sources + QStringLiteral("/drip.wav"), kRate, kRate / 5, 1300.0, 0.5) &&
                         worldtest::writeToneWav(sources + QStringLiteral("/rain.wav"), kRate, kRate, 350.0, 0.3);
    if (!written)
        return false;
    World world;
    world.setName(QStringLiteral("Busy"));
    world.setLoopSoundsCrossFadeDuration(1);
    const quint32 birds = world.addGroup(QStringLiteral("Birds"));
    world.setGroupMinInterval(birds, 1);
    world.setGroupMaxInterval(birds, 2);
    const quint32 wind = world.addLoopSound(aliasOf(sources + QStringLiteral("/wind.wav")));
    const quint32 sea = world.addLoopSound(aliasOf(sources + QStringLiteral("/sea.wav")));
    const quint32 bird = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/bird.wav")));
    const quint32 crow = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/crow.wav")));
    const quint32 drip = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/drip.wav")));
    if (!wind || !sea || !bird || !crow || !drip)
        return false;
    world.setLoopSoundVolume(sea, 0.75);
    world.setEnvironmentSoundGroupID(bird, birds);
    world.setEnvironmentSoundGroupID(crow, birds);
    world.setEnvironmentSoundMinInterval(drip, 0);
    world.setEnvironmentSoundMaxInterval(drip, 2);
    world.setEnvironmentSoundMinVolume(drip, 0.2);
    world.setEnvironmentSoundMaxVolume(drip, 0.6);
    const QFileInfo package(packagePath);
    return QDir().mkpath(package.absolutePath()) && world.doSaveAs(refOf(package.absolutePath()), package.fileName()).succeeded();
}

QVector<float> TestSaveWhilePlaying::play(const QString& packagePath,
                                          const std::function<void(World&, int step)>& afterEdits)
{
    worldtest::VirtualPlayback playback(kRate);
    playback.setKeepOutput(true);
    World world;
    world.seedRandom(7);
    if (world.loadFromPackage(refOf(packagePath)) != status::kOK)
        return {};
    world.start();
    const QString rain = path(QStringLiteral("sources/rain.wav"));
    // Rows, not IDs: a save gives every item a new ID.
    const auto loop = [&world](int row) { return world.getIndLoopSoundID(row); };
    const auto sound = [&world](int row) { return world.getIndEnvironmentSoundID(row); };
    const std::function<void()> edits[] = {
        [&] { world.setLoopSoundVolume(loop(0), 0.6); },
        // A sound from outside the package: the next save copies it in.
        [&] {
            const quint32 added = world.addEnvironmentSound(aliasOf(rain));
            world.setEnvironmentSoundMinInterval(added, 1);
            world.setEnvironmentSoundMaxInterval(added, 2);
            world.setEnvironmentSoundMaxVolume(sound(2), 0.3);
        },
        [&] {
            world.removeEnvironmentSound(sound(1));
            world.setEnvironmentSoundGroupID(sound(1), world.getIndGroupID(0));
            world.setGroupMaxInterval(world.getIndGroupID(0), 3);
        },
        [&] {
            world.setLoopSoundVolume(loop(1), 0.5);
            world.setEnvironmentSoundMaxInterval(sound(0), 1);
        },
    };
    const int ticksBefore[] = {37, 61, 44, 52};
    for (int step = 0; step < 4; ++step) {
        playback.ticks(world, ticksBefore[step]);
        edits[step]();
        if (step < 3)
            afterEdits(world, step);
    }
    playback.ticks(world, 500);
    world.stop();
    return playback.output();
}

// A world edited while it plays, saved three times on the way and edited again, sounds exactly
// as the same edits without the saves; the package holds the world of the last save.
void TestSaveWhilePlaying::savesChangeNothingHeard()
{
    QVERIFY(writeBusyPackage(path(QStringLiteral("original/Busy.vellisca"))));
    QVERIFY(copyFolder(path(QStringLiteral("original/Busy.vellisca")), path(QStringLiteral("unsaved/Busy.vellisca"))));
    QVERIFY(copyFolder(path(QStringLiteral("original/Busy.vellisca")), path(QStringLiteral("saved/Busy.vellisca"))));

    const QVector<float> unsaved = play(path(QStringLiteral("unsaved/Busy.vellisca")), [](World&, int) {});
    QStringList atLastSave;
    int saves = 0;
    const QVector<float> saved = play(path(QStringLiteral("saved/Busy.vellisca")), [&](World& world, int step) {
        const SaveResult result = world.doSave();
        QVERIFY2(result.succeeded(), qPrintable(QString::number(result.status)));
        QVERIFY(!world.getModified());
        QVERIFY(world.isPlaying());
        ++saves;
        if (step == 2)
            atLastSave = contentOf(world);
    });
    QCOMPARE(saves, 3);
    QVERIFY(unsaved.size() > 40 * kRate * 2);
    QVERIFY(rmsOf(unsaved, 0, unsaved.size() / 2) > 0.05);
    const qint64 differs = firstDifference(unsaved, saved);
    QVERIFY2(differs < 0, qPrintable(QStringLiteral("the renders differ from frame %1 (%2 s) on")
                                         .arg(differs).arg(double(differs) / kRate, 0, 'f', 3)));

    World reopened;
    QCOMPARE(reopened.loadFromPackage(refOf(path(QStringLiteral("saved/Busy.vellisca")))), status::kOK);
    QCOMPARE(contentOf(reopened), atLastSave);
    QCOMPARE(reopened.getNumEnvironmentSounds(), 3);
    QVERIFY(tempItemsIn(path(QStringLiteral("saved"))).isEmpty());
}

// After a save, playing or not, the world is the one a read-back of the package gives: the same
// aliases (into the package), names, settings and missing sounds, its items numbered anew in
// the read-back's order, not modified, and the package reported as loaded.
void TestSaveWhilePlaying::aSaveGivesWhatTheReadBackGives_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("stopped") << false;
}

void TestSaveWhilePlaying::aSaveGivesWhatTheReadBackGives()
{
    QFETCH(bool, playing);
    const QString package = path(QStringLiteral("Rich.vellisca"));
    {
        World rich;
        QVERIFY(buildRichWorld(rich, path(QStringLiteral("sources"))));
        // A loop sound that cannot be found: kept as a missing sound.
        MissingSound gone;
        gone.fileName = QStringLiteral("gone.wav");
        gone.lookedFor = path(QStringLiteral("elsewhere/gone.wav"));
        QVERIFY(rich.addMissingLoopSound(gone) != 0);
        QVERIFY(rich.doSaveAs(refOf(m_dir->path()), QStringLiteral("Rich.vellisca")).succeeded());
    }
    {
        worldtest::VirtualPlayback playback(kRate);
        World world;
        LoadedPackages loaded;
        world.setLoadedPackageListener(&loaded);
        QCOMPARE(world.loadFromPackage(refOf(package)), status::kOK);
        if (playing) {
            world.start();
            playback.ticks(world, 20);
        }
        // Edits since the load: a sound from outside, a group, a volume.
        QVERIFY(QDir().mkpath(path(QStringLiteral("outside"))));
        QVERIFY(writeSound(path(QStringLiteral("outside/extra.wav")), 0.3, 1500));
        QVERIFY(world.addEnvironmentSound(aliasOf(path(QStringLiteral("outside/extra.wav")))) != 0);
        world.addGroup(QString());
        world.setLoopSoundVolume(world.getIndLoopSoundID(1), 0.25);
        const QList<quint32> before = idsOf(world);
        const quint32 highest = *std::max_element(before.cbegin(), before.cend());

        const SaveResult result = world.doSave();
        QVERIFY2(result.succeeded(), qPrintable(QString::number(result.status)));
        QCOMPARE(world.isPlaying(), playing);
        QVERIFY(!world.getModified());
        QCOMPARE(loaded.paths.size(), 2);
        QCOMPARE(loaded.paths.last(), package);

        World readBack;
        QCOMPARE(readBack.loadFromPackage(refOf(package)), status::kOK);
        QCOMPARE(stateOf(world), stateOf(readBack));
        QCOMPARE(idSteps(world), idSteps(readBack));
        QCOMPARE(world.getIndGroupID(0), highest + 1);
        const auto missing = world.getMissingLoopSound(world.getIndLoopSoundID(world.getNumLoopSounds() - 1));
        QVERIFY(missing.has_value());
        QCOMPARE(missing->lookedFor, package + QStringLiteral("/Loop Sounds/gone.wav"));
        QCOMPARE(world.getRefusedSounds().notFound.first, QStringList{QStringLiteral("gone.wav")});
        // The group added after the load is named as the read-back names the next one.
        QCOMPARE(world.getGroupName(world.addGroup(QString())), readBack.getGroupName(readBack.addGroup(QString())));
        // Every entry plays a file the world names.
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            QVERIFY(slot.isLoopSound ? world.getLoopSoundIndex(slot.itemID) >= 0
                                     : world.getEnvironmentSoundIndex(slot.itemID) >= 0);
        }
        world.stop();
    }
}

// Where the file system cannot exchange, the old package's content is deleted in place: the
// world has let go of its files by then (a file in use may not be deletable), and plays again
// from the package read back.
void TestSaveWhilePlaying::withoutAnExchangeTheFilesAreLetGoFirst()
{
    const QString package = path(QStringLiteral("Busy.vellisca"));
    QVERIFY(writeBusyPackage(package));
    worldtest::VirtualPlayback playback(kRate);
    World world;
    QCOMPARE(world.loadFromPackage(refOf(package)), status::kOK);
    world.start();
    playback.ticks(world, 20);
    world.setAuthor(QStringLiteral("Moved in"));
    bool exchangeRefused = false;
    QList<qint32> moviesAtDeletes;
    fileio::setFaultHook([&](const char* operation) {
        if (qstrcmp(operation, fileio::op::kExchange) == 0) {
            exchangeRefused = true;
            return status::kParamError;
        }
        if (exchangeRefused && qstrcmp(operation, fileio::op::kDelete) == 0)
            moviesAtDeletes << world.getNumMovies() + (world.isPlaying() ? 1000 : 0);
        return status::kOK;
    });
    const SaveResult saved = world.doSave();
    fileio::setFaultHook(nullptr);
    QVERIFY(saved.succeeded());
    QVERIFY(!moviesAtDeletes.isEmpty());
    QCOMPARE(moviesAtDeletes, QList<qint32>(moviesAtDeletes.size(), 0));
    QVERIFY(world.isPlaying());
    QVERIFY(world.getNumMovies() > 0);
    QCOMPARE(readPlist(package + QStringLiteral("/data.plist")).value(QLatin1String(World::AUTHOR_KEY)).toString(),
             QStringLiteral("Moved in"));
    world.stop();
}

void TestSaveWhilePlaying::aCopiedInSoundChangesAtItsNextStart_data()
{
    QTest::addColumn<int>("ticksBeforeSave");
    QTest::addColumn<bool>("duringAPlay");
    // The first play begins a second in: the save comes in its middle, or just before it, when
    // that start is already armed.
    QTest::newRow("during a play") << 23 << true;
    QTest::newRow("before a play") << 10 << false;
}

// A sound whose file was outside the package, and changed where it was since the world loaded
// it: a play under way at the save ends as it was loaded, every start after the save, armed or
// not, is the package's copy.
void TestSaveWhilePlaying::aCopiedInSoundChangesAtItsNextStart()
{
    QFETCH(int, ticksBeforeSave);
    QFETCH(bool, duringAPlay);
    const QString package = path(QStringLiteral("Tone.vellisca"));
    const QString outside = path(QStringLiteral("outside/hum.wav"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("outside"))));
    {
        World empty;
        empty.setName(QStringLiteral("Tone"));
        QVERIFY(empty.doSaveAs(refOf(m_dir->path()), QStringLiteral("Tone.vellisca")).succeeded());
    }
    constexpr qint16 kLoaded = 8000;
    constexpr qint16 kSaved = 2000;
    QVERIFY(worldtest::writeConstantWav(outside, kRate, kRate, kLoaded));

    worldtest::VirtualPlayback playback(kRate, 1000.0, false);
    playback.setKeepOutput(true);
    World world;
    world.seedRandom(3);
    QCOMPARE(world.loadFromPackage(refOf(package)), status::kOK);
    const quint32 hum = world.addEnvironmentSound(aliasOf(outside));
    QVERIFY(hum != 0);
    world.setEnvironmentSoundMinInterval(hum, 1);
    world.setEnvironmentSoundMaxInterval(hum, 1);
    world.start();
    // The file changes where it is (the same file, new samples), and the world is saved.
    playback.ticks(world, ticksBeforeSave);
    const qint64 savedAt = playback.output().size() / 2;
    const quint64 inode = refOf(outside).inode();
    {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(worldtest::writeConstantWav(path(QStringLiteral("new.wav")), kRate, kRate, kSaved));
        QFile replacement(path(QStringLiteral("new.wav")));
        QVERIFY(replacement.open(QIODevice::ReadOnly));
        QVERIFY(file.write(replacement.readAll()) > 0);
    }
    QCOMPARE(refOf(outside).inode(), inode);
    QVERIFY(world.doSave().succeeded());
    playback.ticks(world, 60);
    world.stop();

    const QVector<float>& heard = playback.output();
    const double loaded = kLoaded / 32768.0;
    const double saved = kSaved / 32768.0;
    // Where each play is: level above a tenth of the quieter one.
    QList<QPair<qint64, qint64>> plays;
    for (qint64 f = 0; f < heard.size() / 2; ++f) {
        const bool sounding = std::fabs(heard[f * 2]) > saved / 10;
        if (sounding && (plays.isEmpty() || plays.last().second != f))
            plays.append({f, f + 1});
        else if (sounding)
            plays.last().second = f + 1;
    }
    QVERIFY2(plays.size() >= 2, qPrintable(QString::number(plays.size())));
    QCOMPARE(plays[0].first < savedAt && plays[0].second > savedAt, duringAPlay);
    QVERIFY(std::abs(plays[0].second - plays[0].first - kRate) <= kRate / 100);
    // Away from the glides at its ends, each play holds its level.
    const qint64 edge = kRate / 50;
    const double first = duringAPlay ? loaded : saved;
    QVERIFY2(std::fabs(rmsOf(heard, plays[0].first + edge, plays[0].second - edge) - first) < first * 0.01,
             qPrintable(QString::number(rmsOf(heard, plays[0].first + edge, plays[0].second - edge))));
    QVERIFY2(std::fabs(rmsOf(heard, plays[1].first + edge, plays[1].second - edge) - saved) < saved * 0.01,
             qPrintable(QString::number(rmsOf(heard, plays[1].first + edge, plays[1].second - edge))));
    // A second after the first ended, as its pause says.
    QVERIFY2(std::abs(plays[1].first - plays[0].second - kRate) <= kRate / 100,
             qPrintable(QString::number(plays[1].first - plays[0].second)));
}

QTEST_GUILESS_MAIN(TestSaveWhilePlaying)
#include "tst_savewhileplaying.moc"
