// Saving: Save and Save As, the temporary package, replacing what stands under the name, the
// default names, and a save that fails at any one of its file operations.

#include "../platform/SyncRecord.h"
#include "WorldSavingTestSupport.h"
#include "WorldTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "world/MoreFilesX.h"
#include "world/SoundPreviewControl.h"
#include "world/World.h"
#include "world/WorldSaving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace savetest;

namespace {

// The offline output set up in initTestCase() and the VirtualPlayback objects take this same
// value, so the engine and the simulated clock count frames at one rate.
constexpr int kRate = 8000;
// The name every replacing save goes to. Its stem is repeated as plain text in the temporary names
// of the sweep rows and in temporaryPackageName(), so a change here has to be made there too.
const QString kTarget = QStringLiteral("Target.vellisca");

// Tells whether a path still leads to the same item on disk or to another one with equal content.
// Only inode numbers are compared, so both paths must lie on one file system, as they do inside
// m_dir. lstat() does not follow a link: a symbolic link gives its own number, not that of its
// target.
ino_t inodeOf(const QString& path)
{
    // Cleared first because the result of lstat() is not looked at: a missing item gives 0, and
    // two missing items therefore compare equal.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Counts how often a save silences the sound preview. Tests put the address of a local object into
// the global gSoundPreviewControl, so the pointer must be reset before another test runs;
// cleanup() does that.
class CountingPreview final : public SoundPreviewControl {
public:
    void killSound() override { ++kills; }
    void setPreviewListener(SoundPreviewListener*) override {}  // a save tells no listener
    int kills = 0;
};

// A small world: one loop sound, a group with one sound, a lone sound, a picture.
bool buildSmallWorld(World& world, const QString& sources, const QString& name)
{
    if (!QDir().mkpath(sources))
        return false;
    // The first entry fixes the element type as a pair of const char* and double, and the other
    // two are converted to it. Each sound gets its own frequency, so the three files differ in
    // content and a mix-up between them shows in a comparison.
    for (const auto& [file, frequency] : {std::pair{"loop.wav", 300.0}, {"bird.wav", 500.0}, {"wind.wav", 700.0}}) {
        const QString path = sources + QLatin1Char('/') + QLatin1String(file);
        // An existing file is kept, which two tests depend on: wholeCopiesOfEndedSavesAreOffered()
        // builds two worlds from one source folder, and the "chosen link" row puts its own link at
        // loop.wav beforehand. QFile::exists() follows that link, so the link stays as it is.
        if (!QFile::exists(path) && !writeSound(path, 0.1, frequency))
            return false;
    }
    if (!QFile::exists(sources + QStringLiteral("/picture.png")) && !writePicture(sources + QStringLiteral("/picture.png")))
        return false;
    world.setName(name);
    const quint32 group = world.addGroup(QStringLiteral("Birds"));
    const quint32 loop = world.addLoopSound(aliasOf(sources + QStringLiteral("/loop.wav")));
    const quint32 bird = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/bird.wav")));
    const quint32 wind = world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/wind.wav")));
    // An id of 0 means that the world did not take the item. Testing all four here keeps a
    // half-built world from reaching a test, where the mismatch would look like a saving error.
    if (!group || !loop || !bird || !wind)
        return false;
    world.setLoopSoundVolume(loop, 0.7);
    world.setEnvironmentSoundGroupID(bird, group);
    world.setEnvironmentSoundMaxVolume(wind, 0.4);
    world.setPictureFileAlias(aliasOf(sources + QStringLiteral("/picture.png")));
    // Reading the alias back is the check that the picture was accepted, since the result of
    // setting it is not available here.
    return !world.getPictureFileAlias().isNull();
}

// A temporary name with `{host}`, `{ended}` and `{alive}` filled in.
QString fillName(QString name, pid_t ended)
{
    // The name is taken by value because replace() changes the string in place. With an ended
    // process 4321, "x-{ended}-7" becomes "x-4321-7". {alive} becomes the id of the test process
    // itself, which is certain to be running while the test looks. A name without placeholders
    // comes back unchanged.
    return name.replace(QLatin1String("{host}"), hostTag())
        .replace(QLatin1String("{ended}"), QString::number(ended))
        .replace(QLatin1String("{alive}"), QString::number(::getpid()));
}

// The file names a table of data.plist names, in order.
QStringList storedNames(const PlistDictionary& root, const char* arrayKey)
{
    // Reads the saved plist and not a World, so an entry still counts when the sound file it names
    // was not copied.
    QStringList names;
    for (const PlistValue& entry : root.value(QLatin1String(arrayKey)).toArray())
        names << entry.toDictionary().value(QLatin1String(World::SOUND_FILENAME_KEY)).toString();
    return names;
}

// Gives a file a modification time relative to now; a negative number of seconds lies in the past.
// Returns false if the file cannot be opened or the time cannot be set.
bool setModified(const QString& path, int secondsFromNow)
{
    // setFileTime() needs an open file. ReadWrite keeps the content, while WriteOnly alone would
    // cut the file to nothing.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow), QFileDevice::FileModificationTime);
}

// How a save attempt may end.
enum class Outcome { FailedClean, Succeeded, Recovered };

}  // namespace

// Runs real saves in a temporary folder and compares what is on disk and in the World before and
// after. setUpSave() prepares one of four situations and runSave() performs the matching save.
// Many tests install a hook through fileio::setFaultHook(): it is called with the name of each
// file operation before that operation takes place, so it can record the order, look at the folder
// at that moment, or return an error to make the operation fail. The hook and gSoundPreviewControl
// are global, so init() and cleanup() reset both around every test row.
class TestWorldSaving final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before everything else, and init() and cleanup() around every single
    // data row. If this one fails, no test function runs.
    void initTestCase();
    void init();
    void cleanup();

    void saveAsToANewNameWritesThePackageDirectly();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it and runs that
    // one once per row. Renaming one of the two without the other breaks the pair.
    void replaceExisting_data();
    void replaceExisting();
    void saveTheCurrentPackageWhilePlaying();
    void saveWhileStoppedStaysStopped();
    void saveWithoutAPackage();
    void failedSaveLeavesPlaybackStopped();
    void copiesAreIndependentOfTheirSources();
    void temporaryPackageName();
    void defaultSaveAsName_data();
    void defaultSaveAsName();
    void successfulSaveReportsTheReadBack();

    void everyFileOperationMayFail_data();
    void everyFileOperationMayFail();
    void thePackageIsOnDiskBeforeItTakesTheName_data();
    void thePackageIsOnDiskBeforeItTakesTheName();

    void onlyWorkingFoldersOfEndedSavesAreSwept_data();
    void onlyWorkingFoldersOfEndedSavesAreSwept();
    void wholeCopiesOfEndedSavesAreOffered_data();
    void wholeCopiesOfEndedSavesAreOffered();
    void aFileSwappedInSinceTheLoadIsNotCopied_data();
    void aFileSwappedInSinceTheLoadIsNotCopied();

private:
    // Turns a name relative to the current row's folder into a full path. It needs m_dir, so it
    // can be used only after init() has run.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // Builds the situation of one save in `root`: the world to be saved, and under kTarget what
    // the save replaces. Kinds: "new" (nothing there), "other" (another world's package),
    // "plain" (a plain file), "current" (the package the world was loaded from; the world has
    // been edited since).
    bool setUpSave(const QString& root, const QString& kind, World& world);
    SaveResult runSave(const QString& root, const QString& kind, World& world);

    // Replaced by init() for each row. Destroying the old QTemporaryDir removes its folder with
    // everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWorldSaving::initTestCase()
{
    // Has to come before the tests that create worlds and play them, so that no test needs a real
    // sound device.
    QCOMPARE(AudioEngine::useOfflineOutput(kRate), status::kOK);
}

void TestWorldSaving::init()
{
    // Saves sync every file they write; in memory a sync costs nothing, so the many saves here
    // stay fast. The calls are the same on every file system.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    // Assigning the new object also destroys the folder of the previous row, so each row starts
    // with an empty one. The template's XXXXXX is replaced by random characters, which keeps
    // parallel runs apart. Without a writable /dev/shm the system's usual temporary folder is
    // used.
    m_dir = memory.isDir() && memory.isWritable()
        ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_worldsaving-XXXXXX"))
        : std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    fileio::setFaultHook(nullptr);
    gSoundPreviewControl = nullptr;
}

void TestWorldSaving::cleanup()
{
    // A failed QVERIFY or QCOMPARE leaves the test function at once and skips the reset written
    // further down in it. The hook's lambda would then still refer to local variables that no
    // longer exist, and the preview pointer to a destroyed object, so both are cleared here
    // whatever the outcome.
    fileio::setFaultHook(nullptr);
    gSoundPreviewControl = nullptr;
}

// Reports failure by its return value because the QVERIFY macros contain a bare return, which does
// not compile in a function returning bool. Callers wrap the call in QVERIFY instead. The kind
// "new" matches none of the branches and leaves the target name free.
bool TestWorldSaving::setUpSave(const QString& root, const QString& kind, World& world)
{
    const QString sources = root + QStringLiteral("/sources");
    const QString target = root + QLatin1Char('/') + kTarget;
    if (!QDir().mkpath(root))
        return false;
    // The old world is made different on purpose: its own source folder, a second loop sound, and
    // below a stray file that belongs to no world. If a save merged into the old package instead
    // of replacing it, one of these would be left over and the tree comparison would fail.
    if (kind == QLatin1String("other")) {
        World old;
        if (!buildSmallWorld(old, root + QStringLiteral("/old sources"), QStringLiteral("Old")))
            return false;
        if (!writeSound(root + QStringLiteral("/old sources/extra.wav"), 0.1, 900))
            return false;
        old.addLoopSound(aliasOf(root + QStringLiteral("/old sources/extra.wav")));
        if (old.doSaveAs(refOf(root), kTarget).status != status::kOK || !writeFile(target + QStringLiteral("/stray file"), "x"))
            return false;
    } else if (kind == QLatin1String("plain")) {
        if (!writeFile(target, "a plain file under the package's name"))
            return false;
    }
    // The same small world for every kind, so the kinds differ only in what stands under the
    // target name and, for "current", in the edits that follow.
    if (!buildSmallWorld(world, sources, QStringLiteral("New")))
        return false;
    if (kind == QLatin1String("current")) {
        // This first save ties the world to the package at kTarget. Without it doSave() would have
        // no place to go and would return kNotFound.
        if (world.doSaveAs(refOf(root), kTarget).status != status::kOK)
            return false;
        // Edits since it was loaded: texts, a volume, a new sound, a removed one.
        world.setName(QStringLiteral("Edited"));
        world.setLoopSoundVolume(world.getIndLoopSoundID(0), 0.3);
        // The new sound comes from outside the package while the others already lie in it, so the
        // next save has to gather files from both places.
        if (!writeSound(sources + QStringLiteral("/rain.wav"), 0.1, 1100) ||
            !world.addEnvironmentSound(aliasOf(sources + QStringLiteral("/rain.wav"))))
            return false;
        // With rain.wav added there are three environment sounds, so index 1 exists, and two
        // remain for the save.
        world.removeEnvironmentSound(world.getIndEnvironmentSoundID(1));
    }
    return true;
}

// Must get the same kind as setUpSave(). "current" goes through Save, which takes its destination
// from the world's package alias; all the other kinds name the destination themselves through Save
// As.
SaveResult TestWorldSaving::runSave(const QString& root, const QString& kind, World& world)
{
    return kind == QLatin1String("current") ? world.doSave() : world.doSaveAs(refOf(root), kTarget);
}

void TestWorldSaving::saveAsToANewNameWritesThePackageDirectly()
{
    World world;
    QVERIFY(buildSmallWorld(world, path(QStringLiteral("sources")), QStringLiteral("Fresh")));
    // Taken before the save, to show afterwards that saving changed nothing in the world's own
    // content.
    const QStringList content = contentOf(world);
    QStringList operations;
    QStringList seenDuringSave;
    // This hook returns kOK for everything, so it only watches and does not influence the save.
    fileio::setFaultHook([&](const char* operation) {
        operations.append(QString::fromLatin1(operation));
        // The folder is searched at each sync, while the package is being written. A temporary
        // package present at any of these moments would be recorded here, even if it were gone
        // again by the end.
        if (qstrcmp(operation, fileio::op::kSync) == 0)
            seenDuringSave += tempItemsIn(m_dir->path());
        return status::kOK;
    });
    const SaveResult saved = world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Fresh.vellisca"));
    fileio::setFaultHook(nullptr);
    QCOMPARE(saved.status, status::kOK);
    QVERIFY2(seenDuringSave.isEmpty(), qPrintable(seenDuringSave.join(QLatin1Char(','))));
    // With nothing under the name there is nothing to swap, move aside or remove. The next three
    // checks together show that the package was written straight under its final name.
    QVERIFY(!operations.contains(QLatin1String(fileio::op::kExchange)));
    QVERIFY(!operations.contains(QLatin1String(fileio::op::kRename)));
    QVERIFY(!operations.contains(QLatin1String(fileio::op::kDelete)));
    QCOMPARE(contentOf(world), content);
    FileRef package;
    // Save As also moves the world over to the new package: its alias must now lead there, and the
    // modified mark must be gone.
    QCOMPARE(world.getPackageAlias().resolve(&package), status::kOK);
    QCOMPARE(package.path(), path(QStringLiteral("Fresh.vellisca")));
    QVERIFY(!world.getModified());
    QVERIFY(saved.recoveryPath.isNull());
}

void TestWorldSaving::replaceExisting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fallback");  // the file system cannot exchange two items
    // Gives six rows, three kinds of old item with each of the two ways of putting the new package
    // in place.
    for (const bool fallback : {false, true}) {
        const char* how = fallback ? "moving" : "exchange";
        QTest::addRow("other package, %s", how) << "other" << fallback;
        QTest::addRow("plain file, %s", how) << "plain" << fallback;
        QTest::addRow("current package, %s", how) << "current" << fallback;
    }
}

void TestWorldSaving::replaceExisting()
{
    QFETCH(QString, kind);
    QFETCH(bool, fallback);
    const QString root = m_dir->path();
    const QString target = path(kTarget);

    // What the world written to a new name looks like: the expected result.
    World reference;
    // The reference gets the same setup in its own subfolder, including the edits of "current",
    // but is written to a free name. That path does no replacing, so its result shows what a
    // replacing save must produce, without old files mixed in.
    QVERIFY(setUpSave(path(QStringLiteral("reference")), kind, reference));
    QCOMPARE(reference.doSaveAs(refOf(path(QStringLiteral("reference"))), QStringLiteral("Expected.vellisca")).status,
             status::kOK);
    const auto expected = treeOf(path(QStringLiteral("reference/Expected.vellisca")));

    World world;
    QVERIFY(setUpSave(root, kind, world));
    const QStringList content = contentOf(world);
    // Remembered to tell the two ways of replacing apart at the end. The plain file is left out of
    // that comparison, as it has no folder that could be kept.
    const ino_t oldFolder = inodeOf(target);
    if (fallback)
        fileio::setFaultHook([](const char* operation) {
            // Only the exchange is refused, and with kParamError, which makes the save move the
            // items instead. All other operations run normally, so the save must still succeed.
            return qstrcmp(operation, fileio::op::kExchange) == 0 ? status::kParamError : status::kOK;
        });
    const SaveResult saved = runSave(root, kind, world);
    fileio::setFaultHook(nullptr);
    QCOMPARE(saved.status, status::kOK);

    QCOMPARE(treeOf(target), expected);
    QVERIFY2(tempItemsIn(root).isEmpty(), qPrintable(tempItemsIn(root).join(QLatin1Char(','))));
    QVERIFY(saved.recoveryPath.isNull());
    QCOMPARE(contentOf(world), content);
    QVERIFY(!world.getModified());
    FileRef package;
    QCOMPARE(world.getPackageAlias().resolve(&package), status::kOK);
    QCOMPARE(package.path(), target);
    FileRef sound;
    QCOMPARE(world.getLoopSound(world.getIndLoopSoundID(0)).resolve(&sound), status::kOK);
    // After the save the world must play from the package, not from the source folder or a
    // temporary name. The added slash keeps a neighbour such as "Target.vellisca2" from passing as
    // the package.
    QVERIFY(sound.path().startsWith(target + QLatin1Char('/')));
    // Moving keeps the folder; the atomic exchange puts another folder in its place.
    if (kind != QLatin1String("plain"))
        QCOMPARE(inodeOf(target) == oldFolder, fallback);
}

void TestWorldSaving::saveTheCurrentPackageWhilePlaying()
{
    // Declared before the world so that it is destroyed after it and lasts as long as the world
    // may play.
    worldtest::VirtualPlayback playback(kRate);
    World world;
    QVERIFY(setUpSave(m_dir->path(), QStringLiteral("current"), world));
    CountingPreview preview;
    gSoundPreviewControl = &preview;
    world.start();
    // Lets the playback get going before the save. Whether this was enough is not assumed: the
    // underWay check further down fails if no movie was running or armed.
    playback.ticks(world, 20);
    world.setAuthor(QStringLiteral("Written while playing"));
    const QStringList content = contentOf(world);
    // A snapshot of one movie slot. The values are copied because the save may change the slots;
    // the movie pointer is kept only to compare identity and is never followed later.
    struct Entry {
        const SoundMovie* movie;
        double scheduledTime;
        qint64 startFrame;
        bool underWay;
    };
    const auto entries = [&world] {
        QList<Entry> list;
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            // A movie counts as under way when it is already running or is armed to start, since
            // replacing either would be heard as a gap or a missed start.
            list.append({slot.movie.get(), slot.scheduledTime, slot.startFrame,
                         slot.movie->rate() != 0 || slot.movie->isArmed()});
        }
        return list;
    };
    const QList<Entry> before = entries();

    worldtest::StderrCapture capture;
    QCOMPARE(world.doSave().status, status::kOK);
    // The save must silence the preview exactly once, even though the world itself goes on
    // playing.
    QCOMPARE(preview.kills, 1);
    QVERIFY(world.isPlaying());
    QVERIFY(!world.getModified());
    QCOMPARE(contentOf(world), content);
    // Reads the author from the file on disk, so a value that exists only in memory would not
    // pass.
    QCOMPARE(readPlist(path(kTarget + QStringLiteral("/data.plist"))).value(QLatin1String(World::AUTHOR_KEY)).toString(),
             QStringLiteral("Written while playing"));

    // The playback goes on: every entry keeps its time and frame, and what is under way plays on
    // in its own movie; the sounds are the package's.
    const QList<Entry> after = entries();
    // The comparison below goes slot by slot, so the save has to keep the number of slots and
    // their order. This check also keeps the loop from reading past the shorter list.
    QCOMPARE(after.size(), before.size());
    bool underWay = false;
    for (qsizetype i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].scheduledTime, before[i].scheduledTime);
        QCOMPARE(after[i].startFrame, before[i].startFrame);
        QCOMPARE(after[i].underWay, before[i].underWay);
        // Only a movie under way has to be the very same object. One that has not begun may be
        // replaced by a movie opened from the new package, as long as its time and frame stay the
        // same.
        if (before[i].underWay) {
            QCOMPARE(after[i].movie, before[i].movie);
            underWay = true;
        }
    }
    // Without this the loop could pass with no movie under way, and the most important comparison
    // would never have been made.
    QVERIFY(underWay);
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        FileRef file;
        // A slot holds only an id, and loop sounds and environment sounds are looked up by
        // different calls, so the slot's flag decides which one to ask.
        const FileAlias alias = slot.isLoopSound ? world.getLoopSound(slot.itemID) : world.getEnvironmentSound(slot.itemID);
        QCOMPARE(alias.resolve(&file), status::kOK);
        QVERIFY2(file.path().startsWith(path(kTarget) + QLatin1Char('/')), qPrintable(file.path()));
    }
    // Plays on after the save, so that trouble which shows only when the next sounds are scheduled
    // or started is caught as well. The captured text is read after these ticks for that reason.
    playback.ticks(world, 30);
    QVERIFY2(!capture.text().contains(QLatin1String("***")), qPrintable(capture.text()));
    QVERIFY(tempItemsIn(m_dir->path()).isEmpty());

    // Save As onto the current package while it plays takes the same way.
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), kTarget).status, status::kOK);
    // The count goes on from the first save, so 2 means one more silencing for this one.
    QCOMPARE(preview.kills, 2);
    QVERIFY(world.isPlaying());
    world.stop();
}

void TestWorldSaving::saveWhileStoppedStaysStopped()
{
    World world;
    QVERIFY(setUpSave(m_dir->path(), QStringLiteral("current"), world));
    QCOMPARE(world.doSave().status, status::kOK);
    QVERIFY(!world.isPlaying());
    // Every sound has a loaded movie (the start and stop of the save may have loaded a second
    // one for the loop chain), none scheduled or playing.
    QSet<quint32> withMovie;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        // Written as a negated comparison so that zero and negative times both count as not
        // scheduled.
        QVERIFY(!(world.getMovieSlot(i).scheduledTime > 0.0));
        QCOMPARE(world.getMovieSlot(i).movie->rate(), 0);
        withMovie.insert(world.getMovieSlot(i).itemID);
    }
    // Checks the other direction: the loop above shows that no slot is active, this one that no
    // sound was left without a slot.
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        QVERIFY(withMovie.contains(world.getIndLoopSoundID(i)));
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i)
        QVERIFY(withMovie.contains(world.getIndEnvironmentSoundID(i)));
}

void TestWorldSaving::saveWithoutAPackage()
{
    World world;
    QVERIFY(buildSmallWorld(world, path(QStringLiteral("sources")), QStringLiteral("Unsaved")));
    // State and folder are both recorded, because a Save without a destination has to be refused
    // before it touches either. The preview count of 0 further down shows that not even the
    // preview is stopped.
    const QStringList before = stateOf(world);
    const auto tree = treeOf(m_dir->path());
    CountingPreview preview;
    gSoundPreviewControl = &preview;
    QCOMPARE(world.doSave().status, status::kNotFound);
    QCOMPARE(stateOf(world), before);
    QCOMPARE(treeOf(m_dir->path()), tree);
    QCOMPARE(preview.kills, 0);

    // A package that has gone since: the alias no longer resolves.
    QVERIFY(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Gone.vellisca")).status == status::kOK);
    // The world keeps its alias while the folder behind it disappears. The answer is the same
    // kNotFound as for a world that was never saved; the package is not created anew.
    QVERIFY(QDir(path(QStringLiteral("Gone.vellisca"))).removeRecursively());
    QCOMPARE(world.doSave().status, status::kNotFound);
}

void TestWorldSaving::failedSaveLeavesPlaybackStopped()
{
    worldtest::VirtualPlayback playback(kRate);
    World world;
    QVERIFY(setUpSave(m_dir->path(), QStringLiteral("current"), world));
    world.start();
    playback.ticks(world, 5);
    const QStringList before = stateOf(world);
    const auto tree = treeOf(path(kTarget));
    // Every write fails, not just the first, so a second attempt inside the save could not hide
    // the error.
    fileio::setFaultHook([](const char* operation) {
        return qstrcmp(operation, fileio::op::kWrite) == 0 ? status::kDiskFull : status::kOK;
    });
    // The status given by the hook must come out unchanged, so that a caller can tell a full disk
    // from other errors.
    QCOMPARE(world.doSave().status, status::kDiskFull);
    fileio::setFaultHook(nullptr);
    QVERIFY(!world.isPlaying());
    // A failed save stops the world and also leaves it without loaded movies. The edits, however,
    // must survive: the world still counts as modified and its state equals the one before.
    QCOMPARE(world.getNumMovies(), 0);
    QVERIFY(world.getModified());
    QCOMPARE(stateOf(world), before);
    QCOMPARE(treeOf(path(kTarget)), tree);
    QVERIFY(tempItemsIn(m_dir->path()).isEmpty());
    // The next start loads the movies again and plays on from the old package's files.
    world.start();
    QVERIFY(world.isPlaying());
    // At least one movie per loop sound is required, not an exact number, because a loop may have
    // more than one movie loaded.
    QVERIFY(world.getNumMovies() >= world.getNumLoopSounds());
    world.stop();
}

void TestWorldSaving::copiesAreIndependentOfTheirSources()
{
    World world;
    QVERIFY(buildSmallWorld(world, path(QStringLiteral("sources")), QStringLiteral("Copies")));
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("One.vellisca")).status, status::kOK);
    // Different inode numbers rule out a hard link. A symbolic link would pass this check, since
    // inodeOf() looks at the link itself; the content check at the end covers that case.
    QVERIFY(inodeOf(path(QStringLiteral("One.vellisca/Loop Sounds/loop.wav"))) != inodeOf(path(QStringLiteral("sources/loop.wav"))));
    // Save As elsewhere copies out of the current package too: the two packages share nothing.
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Two.vellisca")).status, status::kOK);
    QVERIFY(inodeOf(path(QStringLiteral("Two.vellisca/Loop Sounds/loop.wav"))) !=
            inodeOf(path(QStringLiteral("One.vellisca/Loop Sounds/loop.wav"))));
    const QByteArray original = readFile(path(QStringLiteral("Two.vellisca/Loop Sounds/loop.wav")));
    // Overwrites the file in the first package. If the second package shared it through a link of
    // either kind, the new bytes would show there too.
    QVERIFY(writeFile(path(QStringLiteral("One.vellisca/Loop Sounds/loop.wav")), "changed in place"));
    QCOMPARE(readFile(path(QStringLiteral("Two.vellisca/Loop Sounds/loop.wav"))), original);
}

void TestWorldSaving::temporaryPackageName()
{
    World world;
    QVERIFY(setUpSave(m_dir->path(), QStringLiteral("other"), world));
    const quint32 seed = 4242;
    // The same generator with the same seed as the world gets below, so the test knows in advance
    // which numbers the save will draw.
    RandomSource names(seed);
    const qint32 first = names.next();
    const qint32 second = names.next();
    const qint32 third = names.next();
    // Blocks the first two candidates in different ways: the first by its whole name, the second
    // only by its working name with .partial. The save has to look at both forms and so ends up
    // with the third number.
    const QString taken = temporaryName(QStringLiteral("Target"), first);
    const QString takenWorking = temporaryName(QStringLiteral("Target"), second) + QStringLiteral(".partial");
    QVERIFY(QDir().mkdir(path(taken)));
    QVERIFY(writeFile(path(takenWorking), "someone else's"));

    QStringList seenAtExchange;
    fileio::setFaultHook([&](const char* operation) {
        // At the exchange the new package must already carry its whole temporary name. That is why
        // the expected list has the third name without .partial.
        if (qstrcmp(operation, fileio::op::kExchange) == 0)
            seenAtExchange = tempItemsIn(m_dir->path());
        return status::kOK;
    });
    // Comes directly before the save, because any number drawn in between would shift the sequence
    // and the names worked out above would no longer match.
    world.seedRandom(seed);
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), kTarget).status, status::kOK);
    fileio::setFaultHook(nullptr);

    const QString used = temporaryName(QStringLiteral("Target"), third);
    // Both lists are sorted before they are compared, so the order in which the folder lists its
    // items does not matter.
    seenAtExchange.sort();
    QStringList expectedSeen{taken, takenWorking, used};
    expectedSeen.sort();
    QCOMPARE(seenAtExchange, expectedSeen);
    // Fixes the form of the name: a leading dot that hides it, the package's stem, the host tag,
    // the process id and the drawn number. The sweep recognises the leftovers of ended saves by
    // these parts, so name and sweep have to change together.
    QVERIFY(QRegularExpression(QStringLiteral("^\\.Target\\.save-[A-Za-z0-9_-]+-%1-[0-9]+\\.vellisca$").arg(::getpid()))
                .match(used)
                .hasMatch());
    // What was there before is left alone; the save's own items are gone.
    QStringList left = tempItemsIn(m_dir->path());
    left.sort();
    QStringList expectedLeft{taken, takenWorking};
    expectedLeft.sort();
    QCOMPARE(left, expectedLeft);
    QCOMPARE(readFile(path(takenWorking)), QByteArray("someone else's"));
}

void TestWorldSaving::defaultSaveAsName_data()
{
    QTest::addColumn<QString>("package");  // empty: none; "gone": saved, then deleted
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("withExtension");
    QTest::addColumn<QString>("withoutExtension");
    QTest::newRow("no package, no name") << "" << QString() << "Untitled World.vellisca" << "Untitled World";
    // A null name and an empty one must give the same default, hence two rows.
    QTest::newRow("no package, empty name") << "" << "" << "Untitled World.vellisca" << "Untitled World";
    QTest::newRow("no package, a name") << "" << "Rain" << "Rain.vellisca" << "Rain";
    // The name of the package on disk goes before the name of the world, so "Rain" is ignored
    // here.
    QTest::newRow("a package") << "Forest.vellisca" << "Rain" << "Forest.vellisca" << "Forest";
    // The package has no extension of its own, and none is added even when the name is asked for
    // with one.
    QTest::newRow("a package without the extension") << "Forest" << "Rain" << "Forest" << "Forest";
    // Once the alias leads nowhere, the world's name counts again, as if there had never been a
    // package.
    QTest::newRow("a package that has gone") << "gone" << "Rain" << "Rain.vellisca" << "Rain";
}

void TestWorldSaving::defaultSaveAsName()
{
    QFETCH(QString, package);
    QFETCH(QString, name);
    QFETCH(QString, withExtension);
    QFETCH(QString, withoutExtension);
    World world;
    if (!package.isEmpty()) {
        const QString saved = package == QLatin1String("gone") ? QStringLiteral("Gone.vellisca") : package;
        QCOMPARE(world.doSaveAs(refOf(m_dir->path()), saved).status, status::kOK);
        if (package == QLatin1String("gone"))
            QVERIFY(QDir(path(saved)).removeRecursively());
    }
    // Set only after the save, so that package and world have different names and the result shows
    // which of the two was used.
    world.setName(name);
    QCOMPARE(world.copyDefaultSaveAsFilename(true), withExtension);
    QCOMPARE(world.copyDefaultSaveAsFilename(false), withoutExtension);
}

void TestWorldSaving::successfulSaveReportsTheReadBack()
{
    // Declared before the world, which holds a pointer to it, so that it is destroyed later than
    // the world.
    LoadedPackages loaded;
    World world;
    // Set before the setup, because the Save As inside setUpSave() is meant to be reported too.
    // That accounts for the first entry expected below.
    world.setLoadedPackageListener(&loaded);
    QVERIFY(setUpSave(m_dir->path(), QStringLiteral("current"), world));
    // Goes through a FileRef to get the path in the same spelling as the one the listener is
    // given.
    const QString target = refOf(path(kTarget)).path();
    QCOMPARE(loaded.paths, QStringList{target});
    // The first report carries "New", because the setup changes the name to "Edited" only after
    // its save.
    QCOMPARE(loaded.names, QStringList{QStringLiteral("New")});
    QCOMPARE(world.doSave().status, status::kOK);
    // The same package, now another folder, read back under the name the world has now.
    QCOMPARE(loaded.paths, (QStringList{target, target}));
    QCOMPARE(loaded.names, (QStringList{QStringLiteral("New"), QStringLiteral("Edited")}));
}

// Every kind of save, with and without an exchange where one replaces something.
void TestWorldSaving::everyFileOperationMayFail_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fallback");
    for (const bool fallback : {false, true}) {
        const char* how = fallback ? "moving" : "exchange";
        QTest::addRow("save the current package, %s", how) << "current" << fallback;
        QTest::addRow("save as over another package, %s", how) << "other" << fallback;
        QTest::addRow("save as over a plain file, %s", how) << "plain" << fallback;
    }
    // A new name needs no exchange, so a second row with the fallback would only repeat this one.
    QTest::addRow("save as to a new name") << "new" << false;
}

// First records the operations of a save without errors, then repeats the save once per recorded
// operation and makes just that one fail. For each position expectedOutcome() works out from the
// recording how the save has to end. This relies on each repetition performing the same operations
// in the same order up to the failing one.
void TestWorldSaving::everyFileOperationMayFail()
{
    QFETCH(QString, kind);
    QFETCH(bool, fallback);

    // A save without faults: the operations it performs and the package it writes.
    QStringList operations;
    QMap<QString, QByteArray> written;
    {
        const QString root = path(QStringLiteral("dry run"));
        QVERIFY(QDir().mkpath(root));
        World world;
        QVERIFY(setUpSave(root, kind, world));
        fileio::setFaultHook([&](const char* operation) {
            operations.append(QString::fromLatin1(operation));
            // The recording needs the same refusal of the exchange as the later runs; otherwise
            // the operations of the moving path would be missing from the list.
            return fallback && qstrcmp(operation, fileio::op::kExchange) == 0 ? status::kParamError : status::kOK;
        });
        QCOMPARE(runSave(root, kind, world).status, status::kOK);
        fileio::setFaultHook(nullptr);
        written = treeOf(root + QLatin1Char('/') + kTarget);
    }
    // Guards against a hook that is hardly called: with a short or empty list the loop below would
    // pass without testing much.
    QVERIFY(operations.size() > 10);

    // Where the save stands after each operation: before the switch a failure leaves all as it
    // was; after it the save is complete. Moving in (the fallback) has a stretch between: once
    // something of the old item is deleted and until the new one is in, a failure keeps the
    // new package whole under its temporary name and says so.
    const qsizetype exchange = operations.indexOf(QLatin1String(fileio::op::kExchange));
    // Ends up as the index of the last move or rename after the exchange, as the loop has no break
    // and later matches overwrite earlier ones. It stays -1 without the fallback or without an
    // exchange.
    qsizetype movedIn = -1;
    for (qsizetype i = exchange + 1; fallback && exchange >= 0 && i < operations.size(); ++i) {
        if (operations[i] == QLatin1String(fileio::op::kMove) || operations[i] == QLatin1String(fileio::op::kRename))
            movedIn = i;
    }
    // Example with the fallback: exchange at 40, a delete at 42, the last move at 45. A failure at
    // 41 or at 42 itself is clean, since nothing has been deleted before it. From 43 to 45 the
    // delete at 42 lies behind, so the new package is kept and reported. From 46 on the save
    // counts as done. A failed link is an exception at every position.
    auto expectedOutcome = [&](qsizetype failing) {
        if (operations[failing] == QLatin1String(fileio::op::kLink))
            return Outcome::Succeeded;  // the file is copied instead
        // Covers two cases: without any exchange each failure is clean, and so is one up to and
        // including the exchange. There the injected kIOError ends the save, unlike kParamError,
        // which makes it go on by moving.
        if (exchange < 0 || failing <= exchange)
            return Outcome::FailedClean;
        // The new package is already in place here and only the old item remains to be cleared
        // away, so a failure no longer changes the result.
        if (!fallback || failing > movedIn)
            return Outcome::Succeeded;
        // Looks at the operations strictly between the exchange and the failing one. A delete that
        // fails itself is not among them, because it removed nothing.
        const bool deleted = operations.mid(exchange + 1, failing - exchange - 1).contains(QLatin1String(fileio::op::kDelete));
        return deleted ? Outcome::Recovered : Outcome::FailedClean;
    };

    // Each position gets a fresh folder and a fresh world, so the remains of one failure cannot
    // influence the next run.
    for (qsizetype failing = 0; failing < operations.size(); ++failing) {
        const QString root = path(QStringLiteral("run %1").arg(failing));
        QVERIFY(QDir().mkpath(root));
        const QString target = root + QLatin1Char('/') + kTarget;
        World world;
        QVERIFY(setUpSave(root, kind, world));
        const QStringList before = stateOf(world);
        // The second form leaves the files out of the state. It is needed for the recovered case,
        // where the old package is partly deleted and the files the world refers to may be gone.
        const QStringList beforeWithoutFiles = stateOf(world, false);
        const QStringList content = contentOf(world);
        const auto oldTarget = treeOf(target);
        // Existence is recorded beside the tree, so that "nothing there" and "an empty folder"
        // cannot be taken for the same. The bytes of a plain file are kept separately for the same
        // kind of certainty.
        const bool oldTargetExists = QFileInfo::exists(target);
        const QByteArray oldPlainFile = kind == QLatin1String("plain") ? readFile(target) : QByteArray();
        const auto sources = treeOf(root + QStringLiteral("/sources"));

        qsizetype count = 0;
        fileio::setFaultHook([&](const char* operation) {
            // The counter is compared before it is raised, so failing == 0 hits the very first
            // operation. This test stands before the one for the exchange, so the injected error
            // wins when both fall on the same call.
            if (count++ == failing)
                return status::kIOError;
            return fallback && qstrcmp(operation, fileio::op::kExchange) == 0 ? status::kParamError : status::kOK;
        });
        const SaveResult saved = runSave(root, kind, world);
        const Status err = saved.status;
        fileio::setFaultHook(nullptr);

        // Many cases run within one row, so each message has to say which position and which
        // operation it is about.
        const QString where = QStringLiteral("%1 failing at operation %2 (%3), status %4")
                                  .arg(QLatin1String(QTest::currentDataTag())).arg(failing).arg(operations[failing]).arg(err);
        const QStringList temps = tempItemsIn(root);
        // Stands before the switch because it holds for every outcome: a save must not alter the
        // user's source files, whether it succeeds or not.
        QCOMPARE(treeOf(root + QStringLiteral("/sources")), sources);
        switch (expectedOutcome(failing)) {
        case Outcome::FailedClean:
            QVERIFY2(err != status::kOK, qPrintable(where));
            QVERIFY2(treeOf(target) == oldTarget && QFileInfo::exists(target) == oldTargetExists, qPrintable(where));
            if (kind == QLatin1String("plain"))
                QVERIFY2(readFile(target) == oldPlainFile, qPrintable(where));
            QVERIFY2(stateOf(world) == before, qPrintable(where));
            QVERIFY2(temps.isEmpty(), qPrintable(where + QStringLiteral(": left ") + temps.join(QLatin1Char(','))));
            QVERIFY2(saved.recoveryPath.isNull(), qPrintable(where));
            // Only a save onto the world's own package stops the world and unloads its movies, so
            // only this kind is checked for it.
            if (kind == QLatin1String("current"))
                QVERIFY2(!world.isPlaying() && world.getNumMovies() == 0, qPrintable(where));
            break;
        case Outcome::Succeeded:
            QVERIFY2(err == status::kOK, qPrintable(where));
            // Compared with the package of the run without errors: a save that reports success
            // after a failed operation must have written exactly the same.
            QVERIFY2(treeOf(target) == written, qPrintable(where));
            QVERIFY2(contentOf(world) == content && !world.getModified(), qPrintable(where));
            QVERIFY2(temps.isEmpty(), qPrintable(where + QStringLiteral(": left ") + temps.join(QLatin1Char(','))));
            QVERIFY2(saved.recoveryPath.isNull(), qPrintable(where));
            break;
        case Outcome::Recovered: {
            QVERIFY2(err != status::kOK, qPrintable(where));
            const QString recovery = saved.recoveryPath;
            // Exactly one temporary item may remain, and it must be the one the result names, so
            // that a user can be led to it.
            QVERIFY2(!recovery.isNull() && temps == QStringList{QFileInfo(recovery).fileName()},
                     qPrintable(where + QStringLiteral(": left ") + temps.join(QLatin1Char(','))));
            // The whole name and not the working name with .partial: by its name alone the folder
            // is marked as complete.
            QVERIFY2(QFileInfo(recovery).fileName().endsWith(QLatin1String(".vellisca")), qPrintable(where));
            QVERIFY2(treeOf(recovery) == written, qPrintable(where));
            // The old package is partly gone, the world in memory is as it was.
            QVERIFY2(stateOf(world, false) == beforeWithoutFiles, qPrintable(where));
            break;
        }
        }
        // Removed after each run, as otherwise every position would leave its full set of sounds
        // and packages in memory or on disk.
        QVERIFY(QDir(root).removeRecursively());
    }
}

void TestWorldSaving::thePackageIsOnDiskBeforeItTakesTheName_data()
{
    // Uses the same rows, so a kind of save added there is tested here as well.
    everyFileOperationMayFail_data();
}

// A crash or a power loss at any moment leaves a whole world under every package name: before
// the temporary package takes a package name, every file and folder in it has reached the disk;
// before it takes the place of what stood under the name, so has its entry in the folder.
void TestWorldSaving::thePackageIsOnDiskBeforeItTakesTheName()
{
    QFETCH(QString, kind);
    QFETCH(bool, fallback);
    const QString root = m_dir->path();
    World world;
    QVERIFY(setUpSave(root, kind, world));
    // The setup may already have synced files and this very folder. Without clearing the record,
    // those syncs would count for the save under test.
    syncrecord::forget();

    QStringList notOnDiskWhenNamed;
    bool named = false;
    bool entryOnDiskAtSwitch = false;
    bool switched = false;
    fileio::setFaultHook([&](const char* operation) {
        // Looks for the moment the working folder gets its whole name. Only the first such rename
        // counts, and only before the exchange, as the moving path may rename again afterwards.
        if (qstrcmp(operation, fileio::op::kRename) == 0 && !named && !switched) {
            // The names begin with a dot, so the folder is not listed without QDir::Hidden.
            // Finding exactly one shows that this rename concerns the working folder, which still
            // has its old name at this point.
            const QStringList working =
                QDir(root).entryList({QStringLiteral(".*.save-*.vellisca.partial")}, QDir::AllEntries | QDir::Hidden);
            if (working.size() == 1) {
                named = true;
                notOnDiskWhenNamed = syncrecord::unsyncedIn(root + QLatin1Char('/') + working.first());
                // From here the folder's own sync counts only once it comes after the name.
                syncrecord::forget();
            }
        }
        if (qstrcmp(operation, fileio::op::kExchange) == 0 && !switched) {
            switched = true;
            // The record was cleared at the naming, so a sync of the parent folder found here must
            // have come after it. That order is what puts the new name itself on the disk. The
            // moving path is covered too, as it tries the exchange first.
            entryOnDiskAtSwitch = syncrecord::wasSynced(root);
        }
        return fallback && qstrcmp(operation, fileio::op::kExchange) == 0 ? status::kParamError : status::kOK;
    });
    QCOMPARE(runSave(root, kind, world).status, status::kOK);
    fileio::setFaultHook(nullptr);

    if (kind == QLatin1String("new")) {
        // Written in place under its name: on the disk, and its entry too, when the save ends.
        QVERIFY(!named && !switched);
        const QStringList notOnDisk = syncrecord::unsyncedIn(root + QLatin1Char('/') + kTarget);
        QVERIFY2(notOnDisk.isEmpty(), qPrintable(notOnDisk.join(QLatin1Char('\n'))));
        QVERIFY(syncrecord::wasSynced(root));
        return;
    }
    // Both moments must have been seen. If the hook had missed one, the checks below would say
    // nothing about the save.
    QVERIFY(named && switched);
    QVERIFY2(notOnDiskWhenNamed.isEmpty(), qPrintable(notOnDiskWhenNamed.join(QLatin1Char('\n'))));
    QVERIFY(entryOnDiskAtSwitch);
}

// A save cut short leaves its working folder; the next open or save beside it sweeps exactly those
// of its own pattern whose save has ended, nothing else.
void TestWorldSaving::onlyWorkingFoldersOfEndedSavesAreSwept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");  // "folder", "file", or "link" to a folder elsewhere
    QTest::addColumn<bool>("swept");
    // The one form that is swept: hidden, from this host, with an ended process, a number and
    // .partial. Most rows below change a single part of it, so a failing row points to the
    // condition that broke.
    const QString working = QStringLiteral(".Target.save-{host}-{ended}-7.vellisca.partial");
    QTest::newRow("working folder of an ended save") << working << "folder" << true;
    QTest::newRow("of another package of the folder")
        << ".Other World.save-{host}-{ended}-12.vellisca.partial" << "folder" << true;
    // The id is that of the test itself, so this save counts as still running and its folder must
    // stay.
    QTest::newRow("of a save that still runs") << ".Target.save-{host}-{alive}-7.vellisca.partial" << "folder" << false;
    // A process id means something only on its own machine, so a folder from another host says
    // nothing about whether its save has ended.
    QTest::newRow("of another host") << ".Target.save-elsewhere-{ended}-7.vellisca.partial" << "folder" << false;
    QTest::newRow("whole package of an ended save") << ".Target.save-{host}-{ended}-7.vellisca" << "folder" << false;
    QTest::newRow("a file of the pattern") << working << "file" << false;
    QTest::newRow("a link of the pattern") << working << "link" << false;
    // The older names carry neither host nor process, so nothing shows whether their save has
    // ended, and they are left alone.
    QTest::newRow("older working name") << "temp 1.vellisca.partial" << "folder" << false;
    QTest::newRow("older whole name") << "temp 1.vellisca" << "folder" << false;
    QTest::newRow("not hidden") << "Target.save-{host}-{ended}-7.vellisca.partial" << "folder" << false;
    QTest::newRow("something appended") << working + ".old" << "folder" << false;
    QTest::newRow("no number") << ".Target.save-{host}-{ended}.vellisca.partial" << "folder" << false;
    QTest::newRow("process 0") << ".Target.save-{host}-0-7.vellisca.partial" << "folder" << false;
    // 99999999999 is larger than a 32-bit process id can be, 2147483647. It must be rejected, not
    // cut down to some other number that might belong to an ended process.
    QTest::newRow("no process id can be so large")
        << ".Target.save-{host}-99999999999-7.vellisca.partial" << "folder" << false;
    QTest::newRow("another extension") << ".Target.save-{host}-{ended}-7.other.partial" << "folder" << false;
}

void TestWorldSaving::onlyWorkingFoldersOfEndedSavesAreSwept()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, swept);
    World world;
    QVERIFY(buildSmallWorld(world, path(QStringLiteral("sources")), QStringLiteral("Swept")));
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), kTarget).status, status::kOK);
    const QString item = path(fillName(name, savetest::endedProcessId()));
    // The target of the link in the "link" row, with a file inside. It is created and compared in
    // every row, which shows that the sweep neither follows a link nor reaches beyond its own
    // pattern.
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/Loop Sounds")));
    QVERIFY(writeFile(elsewhere + QStringLiteral("/Loop Sounds/kept.wav"), "kept"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(item + QStringLiteral("/Loop Sounds")));
        QVERIFY(writeFile(item + QStringLiteral("/Loop Sounds/half.wav"), "half"));
    } else if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(item, "a file"));
    } else {
        QVERIFY(QFile::link(elsewhere, item));
    }
    const auto package = treeOf(path(kTarget));
    const auto elsewhereBefore = treeOf(elsewhere);

    // The returned list holds copies to be offered to the user, and none of these rows has one.
    // This includes the row with the whole name, whose folder contains only half.wav and no
    // data.plist.
    QVERIFY(sweepSaveLeftovers(refOf(m_dir->path()), kTarget).isEmpty());
    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked as
    // well. Otherwise a link that stayed behind could be taken for a removed one.
    QCOMPARE(QFileInfo(item).exists() || QFileInfo(item).isSymLink(), !swept);
    QCOMPARE(treeOf(path(kTarget)), package);
    QCOMPARE(treeOf(elsewhere), elsewhereBefore);
}

// A whole temporary package may hold the newest world: it is never deleted, and one newer than
// the package is offered; once put in place, it is the package.
void TestWorldSaving::wholeCopiesOfEndedSavesAreOffered_data()
{
    QTest::addColumn<QString>("name");
    // The time is set relative to now, and the package is saved only moments earlier, so 10
    // seconds either way leave no doubt which of the two is newer.
    QTest::addColumn<int>("age");  // its data.plist against the package's, in seconds
    QTest::addColumn<bool>("offered");
    const QString whole = QStringLiteral(".Target.save-{host}-{ended}-3.vellisca");
    QTest::newRow("newer") << whole << 10 << true;
    QTest::newRow("older: the world the save replaced") << whole << -10 << false;
    QTest::newRow("of another package") << ".Other.save-{host}-{ended}-3.vellisca" << 10 << false;
    QTest::newRow("of a save that still runs") << ".Target.save-{host}-{alive}-3.vellisca" << 10 << false;
    QTest::newRow("of another host") << ".Target.save-elsewhere-{ended}-3.vellisca" << 10 << false;
}

void TestWorldSaving::wholeCopiesOfEndedSavesAreOffered()
{
    QFETCH(QString, name);
    QFETCH(int, age);
    QFETCH(bool, offered);
    World world;
    QVERIFY(buildSmallWorld(world, path(QStringLiteral("sources")), QStringLiteral("Saved")));
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), kTarget).status, status::kOK);
    // The copy: the same world under another name, written by a save that ended before its switch.
    World newer;
    QVERIFY(buildSmallWorld(newer, path(QStringLiteral("sources")), QStringLiteral("Newer")));
    QCOMPARE(newer.doSaveAs(refOf(m_dir->path()), QStringLiteral("made.vellisca")).status, status::kOK);
    const QString copy = path(fillName(name, savetest::endedProcessId()));
    // A save under an ordinary name followed by a rename gives the same picture as a save that
    // ended after its package was complete but before the switch.
    QVERIFY(QDir().rename(path(QStringLiteral("made.vellisca")), copy));
    QVERIFY(setModified(copy + QStringLiteral("/data.plist"), age));
    const auto copyTree = treeOf(copy);

    const QList<FileRef> found = sweepSaveLeftovers(refOf(m_dir->path()), kTarget);
    QCOMPARE(found.size(), offered ? 1 : 0);
    // Holds for all rows: offered or not, a whole copy must stay exactly as it was.
    QCOMPARE(treeOf(copy), copyTree);
    if (!offered)
        return;
    QCOMPARE(found.first().path(), refOf(copy).path());

    // The offered copy takes the place of the package. Afterwards neither the copy's temporary
    // name nor the replaced package may be left in the folder.
    QCOMPARE(putInterruptedSaveInPlace(found.first(), refOf(path(kTarget))), status::kOK);
    QCOMPARE(treeOf(path(kTarget)), copyTree);
    QVERIFY2(tempItemsIn(m_dir->path()).isEmpty(), qPrintable(tempItemsIn(m_dir->path()).join(QLatin1Char(','))));
    World reopened;
    // Loads it into a new World, as equal trees alone do not show that the package can be opened.
    QCOMPARE(reopened.loadFromPackage(refOf(path(kTarget))), status::kOK);
    QCOMPARE(reopened.getName(), QStringLiteral("Newer"));
}

// A save copies only the files the world loaded: a link or another file put in the place of one
// since is not copied (a link inside the package is never followed), and its entry is kept.
void TestWorldSaving::aFileSwappedInSinceTheLoadIsNotCopied_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<bool>("fromPackage");  // the world was loaded from its package, else never saved
    QTest::addColumn<bool>("saveAs");       // to another name, else Save over its package
    QTest::addColumn<QString>("leftOut");   // empty: everything is copied
    for (const bool saveAs : {false, true}) {
        const char* how = saveAs ? "save as" : "save";
        QTest::addRow("link to an outside file, %s", how) << "link" << true << saveAs << "loop.wav";
        QTest::addRow("another file moved in, %s", how) << "moved in" << true << saveAs << "loop.wav";
        QTest::addRow("sound folder swapped for a link, %s", how) << "folder link" << true << saveAs << "loop.wav";
        QTest::addRow("picture swapped for a link, %s", how) << "picture link" << true << saveAs << "picture.png";
        // The counterpart without a swap: it shows that files are left out because of the swap and
        // not for some other reason.
        QTest::addRow("nothing swapped, %s", how) << "none" << true << saveAs << "";
    }
    // These last rows have no package to save over, so they always use Save As.
    QTest::addRow("outside source swapped for a link") << "link" << false << true << "loop.wav";
    QTest::addRow("outside source replaced by another file") << "moved in" << false << true << "loop.wav";
    // The file is the same one and only its bytes have changed, as when the user edits the sound.
    // It must be copied with its new content.
    QTest::addRow("outside source changed in place") << "in place" << false << true << "";
    QTest::addRow("outside source chosen through a link") << "chosen link" << false << true << "";
}

void TestWorldSaving::aFileSwappedInSinceTheLoadIsNotCopied()
{
    QFETCH(QString, swap);
    QFETCH(bool, fromPackage);
    QFETCH(bool, saveAs);
    QFETCH(QString, leftOut);
    const QString sources = path(QStringLiteral("sources"));
    // A distinct text, so that finding it anywhere in the written package proves that a swapped
    // file was copied.
    const QByteArray secret = "the bytes of a file that is no sound of the world";
    QVERIFY(writeFile(path(QStringLiteral("secret.txt")), secret));
    QVERIFY(writeSound(path(QStringLiteral("other.wav")), 0.1, 1300));
    QVERIFY(QDir().mkpath(sources));
    if (swap == QLatin1String("chosen link")) {
        // The user's own link, there before the sound was added.
        QVERIFY(writeSound(path(QStringLiteral("real.wav")), 0.1, 300));
        // Must be in place before buildSmallWorld(), which keeps an existing loop.wav and so adds
        // the sound through this link.
        QVERIFY(QFile::link(path(QStringLiteral("real.wav")), sources + QStringLiteral("/loop.wav")));
    }
    World world;
    QVERIFY(buildSmallWorld(world, sources, QStringLiteral("Swapped")));
    if (fromPackage)
        QCOMPARE(world.doSaveAs(refOf(m_dir->path()), kTarget).status, status::kOK);
    const QString home = fromPackage ? path(kTarget) : sources;
    // A package keeps its loop sounds in a subfolder, the source folder holds them directly. The
    // swaps below work on this one path in both cases.
    const QString loop = home + (fromPackage ? QStringLiteral("/Loop Sounds/loop.wav") : QStringLiteral("/loop.wav"));

    if (swap == QLatin1String("link")) {
        // QFile::link() does not replace an existing item, so the file has to go first.
        QVERIFY(QFile::remove(loop));
        QVERIFY(QFile::link(path(QStringLiteral("secret.txt")), loop));
    } else if (swap == QLatin1String("moved in")) {
        // The system call replaces an existing file in one step, which QFile::rename() refuses to
        // do. The result is an ordinary file at the old path, but a different one from the file
        // the world loaded.
        QVERIFY(::rename(QFile::encodeName(path(QStringLiteral("other.wav"))).constData(),
                         QFile::encodeName(loop).constData()) == 0);
    } else if (swap == QLatin1String("folder link")) {
        const QString evil = path(QStringLiteral("evil"));
        QVERIFY(QDir().mkpath(evil));
        QVERIFY(writeFile(evil + QStringLiteral("/loop.wav"), secret));
        // The path of loop.wav itself looks unchanged afterwards; only the folder above it has
        // become a link. A check of the last path component alone would not notice this.
        QVERIFY(QDir().rename(home + QStringLiteral("/Loop Sounds"), path(QStringLiteral("moved away"))));
        QVERIFY(QFile::link(evil, home + QStringLiteral("/Loop Sounds")));
    } else if (swap == QLatin1String("picture link")) {
        QVERIFY(QFile::remove(home + QStringLiteral("/picture.png")));
        QVERIFY(QFile::link(path(QStringLiteral("secret.txt")), home + QStringLiteral("/picture.png")));
    } else if (swap == QLatin1String("in place")) {
        QVERIFY(writeSound(path(QStringLiteral("changed.wav")), 0.1, 1700));
        QVERIFY(writeFile(loop, readFile(path(QStringLiteral("changed.wav")))));
    }
    // Read after the swap, so the "in place" row expects the new bytes. The value is used only in
    // rows where nothing is left out.
    const QByteArray loopNow = readFile(QFileInfo(loop).canonicalFilePath());

    world.setAuthor(QStringLiteral("after the swap"));
    const QString target = saveAs ? path(QStringLiteral("Copy.vellisca")) : path(kTarget);
    const SaveResult saved = saveAs ? world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Copy.vellisca")) : world.doSave();
    QCOMPARE(saved.status, status::kOK);
    // Leaving a file out does not make the save fail. The status is kOK, and this list is how the
    // caller learns which file is missing.
    QCOMPARE(saved.filesLeftOut, leftOut.isEmpty() ? QStringList() : QStringList{leftOut});

    const auto written = treeOf(target);
    // Goes through every item of the package, not just the loop sound and the picture, so the
    // foreign bytes would be found under any name.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        QVERIFY2(!it.value().contains(secret) && !it.value().startsWith("-> "), qPrintable(it.key()));
    // Every entry is still there, the one left out too.
    const PlistDictionary root = readPlist(target + QStringLiteral("/data.plist"));
    QCOMPARE(root.value(QLatin1String(World::AUTHOR_KEY)).toString(), QStringLiteral("after the swap"));
    // A link the user chose is followed to its file, whose name the copy takes.
    const QString loopName = swap == QLatin1String("chosen link") ? QStringLiteral("real.wav") : QStringLiteral("loop.wav");
    // The entry stays in data.plist even when its file was left out, so the world does not
    // silently lose a sound.
    QCOMPARE(storedNames(root, World::LOOP_SOUNDS_ARRAY_KEY), QStringList{loopName});
    QCOMPARE(storedNames(root, World::ENVIRONMENT_SOUNDS_ARRAY_KEY),
             (QStringList{QStringLiteral("bird.wav"), QStringLiteral("wind.wav")}));
    QCOMPARE(root.value(QLatin1String(World::PICTURE_FILENAME_KEY)).toString(), QStringLiteral("picture.png"));
    const QString copiedLoop = target + QStringLiteral("/Loop Sounds/") + loopName;
    // Works in both directions: the left-out file must be absent, and in all other rows the copy
    // must be there.
    QCOMPARE(QFileInfo::exists(copiedLoop), leftOut != QLatin1String("loop.wav"));
    QCOMPARE(QFileInfo::exists(target + QStringLiteral("/picture.png")), leftOut != QLatin1String("picture.png"));
    if (leftOut.isEmpty())
        QCOMPARE(readFile(copiedLoop), loopNow);
    QVERIFY2(tempItemsIn(m_dir->path()).isEmpty(), qPrintable(tempItemsIn(m_dir->path()).join(QLatin1Char(','))));
}

// Starts the tests with a QCoreApplication, so no display is needed. As the class with Q_OBJECT is
// defined in a .cpp file, the generated .moc file has to be included after it.
QTEST_GUILESS_MAIN(TestWorldSaving)
#include "tst_worldsaving.moc"
