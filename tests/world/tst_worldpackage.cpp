// Reading a world package into the World and writing the World into a package.

#include "WorldSavingTestSupport.h"

#include "audio/AudioEngine.h"
#include "platform/PropertyList.h"
#include "world/MoreFilesX.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace savetest;

// Checks that a World survives the trip into a package folder and back, and that damaged or
// hostile packages load with defined results. Most tests build a package or a rich World in a
// temporary directory, call loadFromPackage or doSaveAs, then compare getters, the parsed
// data.plist or a listing of the directory tree. Property lists are composed from small value
// helpers, so a test can store a wrong kind of value as easily as a right one. Qt Test calls init
// before and cleanup after each data row, so rows share no files; the fault hook of fileio is
// process-wide state and is cleared at both points. The declaration here lets a PlistValue be the
// type of a test data column.
Q_DECLARE_METATYPE(PlistValue)

namespace {

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

PlistValue str(const QString& s)
{
    return PlistValue::fromString(s);
}

PlistValue integer(qint64 i)
{
    return PlistValue::fromInteger(i);
}

PlistValue real(double d)
{
    return PlistValue::fromReal(d);
}

// Builds a dictionary from key and value pairs. Keys are plain C strings so that World's key
// constants can be passed as they are, and a value may itself come from dict() or array(), which
// lets a whole data.plist be written as one nested expression.
PlistValue dict(std::initializer_list<std::pair<const char*, PlistValue>> entries)
{
    PlistDictionary d;
    for (const auto& [key, value] : entries)
        d.insert(QString::fromUtf8(key), value);
    return PlistValue::fromDictionary(d);
}

// Takes the elements by value and moves them on, so a braced list and a PlistArray filled in a
// loop both work; a named array passed without std::move is copied and stays usable.
PlistValue array(PlistArray values)
{
    return PlistValue::fromArray(std::move(values));
}

// Sorting makes the comparison independent of the dictionary's own order. Expected lists must
// therefore be written in ascending order of the key strings themselves, not of the names of the
// constants. A value of another kind would have to give an empty dictionary for this to return an
// empty list.
QStringList sortedKeys(const PlistValue& dictionary)
{
    QStringList keys = dictionary.toDictionary().keys();
    keys.sort();
    return keys;
}

// A binary property list, written by hand: {"Name": "Bin"}.
QByteArray binaryPlistNamedBin()
{
    // The header takes bytes 0 to 7, so the first object starts at offset 8. Each offset below
    // follows from the lengths before it: 8 + 3 = 11 for the key, 11 + 5 = 16 for the value, 16 +
    // 4 = 20 for the offset table. Changing a string means recomputing the later offsets.
    QByteArray b("bplist00");
    b += QByteArray::fromHex("d10102");      // object 0 at 8: a dictionary, key object 1, value object 2
    b += QByteArray::fromHex("54") + "Name";  // object 1 at 11: ASCII string of 4
    b += QByteArray::fromHex("53") + "Bin";   // object 2 at 16: ASCII string of 3
    // One byte for each object, in object order: 0x08 = 8, 0x0b = 11, 0x10 = 16.
    b += QByteArray::fromHex("080b10");      // offset table at 20
    // The trailer must be exactly 32 bytes, as a reader finds it by counting back from the end: 6
    // filler bytes, 2 size bytes and three 8-byte big-endian numbers, 6 + 2 + 24 = 32. The whole
    // list is 20 + 3 + 32 = 55 bytes long.
    b += QByteArray(6, '\0');
    b += QByteArray::fromHex("0101");                // offset size 1, reference size 1
    b += QByteArray::fromHex("0000000000000003");    // 3 objects
    b += QByteArray::fromHex("0000000000000000");    // top object 0
    b += QByteArray::fromHex("0000000000000014");    // offset table at 20
    return b;
}

}  // namespace

// The test object. Qt Test runs the private slots in the order they are declared and finds the
// data for a slot by its name plus "_data", so the two names must be changed together. A row is
// fetched by column name in the test function, with the same type as the column was added with.
class TestWorldPackage final : public QObject {
    Q_OBJECT

private slots:
    // These three names are reserved by Qt Test: initTestCase runs once before the tests, init and
    // cleanup run around each test function and each of its data rows. Renaming one would turn it
    // into an ordinary test.
    void initTestCase();
    void init();
    void cleanup();

    void roundTripEveryKey();
    void worldWithoutTextsWritesNoTextKeys();
    void itemsAreCreatedInOrder();
    void writeFailures_data();
    void writeFailures();
    void textsXmlCannotCarryAreSavedReplaced();

    void legacyVolumeAdjust_data();
    void legacyVolumeAdjust();
    void groupIndex_data();
    void groupIndex();
    void groupIntervalsWinOverTheSound();
    void numbersOfEitherKind_data();
    void numbersOfEitherKind();
    void defaultsWhenKeysAreAbsent();

    void badPackages_data();
    void badPackages();

    void missingSoundsAreKeptAndPlayAgain();
    void reloadingTheLoadedPackageChangesNothing();
    void aRefusedPackageLeavesTheWorldAsItWas_data();
    void aRefusedPackageLeavesTheWorldAsItWas();
    void cachedFileNameIsTheStoredName();
    void loadsAreReportedToTheListener();

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // pkg.vellisca with Loop Sounds/a.wav, b.wav and Environment Sounds/c.wav, and a sound and a
    // picture outside it.
    bool makeBasePackage();
    // Writes the data.plist of the base package. The tests call makeBasePackage first, which makes
    // the folder this path lies in and leaves data.plist itself to the test.
    bool writeData(const PlistValue& root) { return writePlist(path(QStringLiteral("pkg.vellisca/data.plist")), root); }

    // Replaced in init, which deletes the directory of the previous row with its contents. A path
    // kept from one row is therefore worthless in the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Sets up the audio output once for the whole run, before a World is created. If this comparison
// fails, Qt Test skips the tests, so they never run against another output.
void TestWorldPackage::initTestCase()
{
    QCOMPARE(AudioEngine::useOfflineOutput(8000), status::kOK);
}

// Gives the coming row a new, empty directory. Assigning the pointer destroys the old
// QTemporaryDir, and the validity check stops the row early when no directory could be made,
// instead of letting later path checks fail in confusing ways.
void TestWorldPackage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    fileio::setFaultHook(nullptr);
}

// Runs also when a check has ended the test function early. That matters for
// itemsAreCreatedInOrder: its hook captures a local list by reference, and an early return would
// otherwise leave the hook pointing at a list that no longer exists.
void TestWorldPackage::cleanup()
{
    fileio::setFaultHook(nullptr);
}

bool TestWorldPackage::makeBasePackage()
{
    // The && chain runs from left to right and stops at the first failure, so the folders exist
    // before the sounds are written into them. No data.plist is made here; the "noData" case of
    // badPackages depends on that. The two outside files really exist, so a package that reaches
    // for them would succeed in finding them.
    return QDir().mkpath(path(QStringLiteral("pkg.vellisca/Loop Sounds"))) &&
           QDir().mkpath(path(QStringLiteral("pkg.vellisca/Environment Sounds"))) &&
           writeSound(path(QStringLiteral("pkg.vellisca/Loop Sounds/a.wav")), 0.2, 300) &&
           writeSound(path(QStringLiteral("pkg.vellisca/Loop Sounds/b.wav")), 0.2, 400) &&
           writeSound(path(QStringLiteral("pkg.vellisca/Environment Sounds/c.wav")), 0.2, 500) &&
           writePicture(path(QStringLiteral("pkg.vellisca/pic.png"))) &&
           writeSound(path(QStringLiteral("outside.wav")), 0.2, 600) &&
           writePicture(path(QStringLiteral("outside.png")));
}

// Saves a rich World, then checks the result from three sides: the World that saved, a second
// World that loads the package, and the raw files with the kind of each stored value. The last
// part is needed because the reader accepts integers and reals alike, so a writer that changed
// kinds would still pass the first two.
void TestWorldPackage::roundTripEveryKey()
{
    World world;
    QVERIFY(buildRichWorld(world, path(QStringLiteral("sources"))));
    // Taken before the save, since doSaveAs moves the World over to the new package and its files.
    const QStringList before = contentOf(world);
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Rich.vellisca")).status, status::kOK);
    const QString package = path(QStringLiteral("Rich.vellisca"));

    // The saved world is the world reloaded from the package.
    QCOMPARE(contentOf(world), before);
    QVERIFY(!world.getModified());
    FileRef loaded;
    QCOMPARE(world.getPackageAlias().resolve(&loaded), status::kOK);
    QCOMPARE(loaded.path(), package);
    // After the save the World must refer to the copies in the package and no longer to the files
    // under "sources". The slash at the end of the prefix keeps a folder whose name merely begins
    // with "Loop Sounds" from passing.
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        FileRef sound;
        QCOMPARE(world.getLoopSound(world.getIndLoopSoundID(i)).resolve(&sound), status::kOK);
        QVERIFY2(sound.path().startsWith(package + QStringLiteral("/Loop Sounds/")), qPrintable(sound.path()));
    }

    // A fresh World reads the same.
    World again;
    // This World shares nothing with the first, so equal content can only have come through the
    // package on disk.
    QCOMPARE(again.loadFromPackage(refOf(package)), status::kOK);
    QCOMPARE(contentOf(again), before);
    QVERIFY(!again.getModified());

    // The layout and every key, with its type.
    const QStringList layout = treeOf(package).keys();
    // The list is compared whole, so a file left over from saving fails the test just as a lost
    // one does. A sound used in both tables, wind.wav, is stored once in each folder.
    QCOMPARE(layout, (QStringList{QStringLiteral("Environment Sounds"), QStringLiteral("Environment Sounds/crow.wav"),
                                  QStringLiteral("Environment Sounds/owl.wav"), QStringLiteral("Environment Sounds/thunder.wav"),
                                  QStringLiteral("Environment Sounds/wind.wav"), QStringLiteral("Loop Sounds"),
                                  QStringLiteral("Loop Sounds/fire.wav"), QStringLiteral("Loop Sounds/sea.wav"),
                                  QStringLiteral("Loop Sounds/wind.wav"), QStringLiteral("Picture.png"),
                                  QStringLiteral("data.plist")}));
    // The raw text is checked before it is parsed, because the reader also takes binary lists and
    // would not notice a change of format.
    const QByteArray text = readFile(package + QStringLiteral("/data.plist"));
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(text.contains("<plist version=\"1.0\">"));
    PlistValue root;
    QCOMPARE(readPropertyList(text, &root), status::kOK);
    // An exact list of keys, not a test for each: an extra key in the file fails here too.
    QCOMPARE(sortedKeys(root), (QStringList{k(World::AUTHOR_KEY), k(World::DESCRIPTION_KEY), k(World::GROUPS_ARRAY_KEY),
                                            k(World::ENVIRONMENT_SOUNDS_ARRAY_KEY), k(World::LOOP_SOUNDS_ARRAY_KEY),
                                            k(World::LOOP_SOUNDS_CROSSFADE_DURATION_KEY), k(World::NAME_KEY),
                                            k(World::PICTURE_FILENAME_KEY)}));
    QCOMPARE(root.value(k(World::NAME_KEY)).toString(), QStringLiteral("Night Forest"));
    // The text holds an ampersand, angle brackets, quotes and a line break, the characters that
    // escaping in XML could lose or change. The parsed value must be the original again.
    QCOMPARE(root.value(k(World::DESCRIPTION_KEY)).toString(), QStringLiteral("Owls & <crows>\nin the \"rain\""));
    QVERIFY(root.value(k(World::LOOP_SOUNDS_CROSSFADE_DURATION_KEY)).isInteger());
    QCOMPARE(root.value(k(World::PICTURE_FILENAME_KEY)).toString(), QStringLiteral("Picture.png"));

    const PlistArray groups = root.value(k(World::GROUPS_ARRAY_KEY)).toArray();
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[1].value(k(World::GROUP_NAME_KEY)).toString(), QStringLiteral("Group 2"));
    for (const PlistValue& group : groups) {
        QCOMPARE(sortedKeys(group), (QStringList{k(World::GROUP_NAME_KEY), k(World::ENVIRONMENT_SOUND_MAX_INTERVAL_KEY),
                                                 k(World::ENVIRONMENT_SOUND_MIN_INTERVAL_KEY)}));
        // Intervals are stored as integers and volumes as reals. The kind is checked here, as the
        // reader would take either and hide a change.
        QVERIFY(group.value(k(World::ENVIRONMENT_SOUND_MIN_INTERVAL_KEY)).isInteger());
        QVERIFY(group.value(k(World::ENVIRONMENT_SOUND_MAX_INTERVAL_KEY)).isInteger());
    }
    const PlistArray loops = root.value(k(World::LOOP_SOUNDS_ARRAY_KEY)).toArray();
    QCOMPARE(loops.size(), 3);
    for (const PlistValue& loop : loops) {
        QCOMPARE(sortedKeys(loop), (QStringList{k(World::SOUND_FILENAME_KEY), k(World::LOOP_SOUND_VOLUME_KEY)}));
        QVERIFY(loop.value(k(World::LOOP_SOUND_VOLUME_KEY)).isReal());
    }
    const PlistArray sounds = root.value(k(World::ENVIRONMENT_SOUNDS_ARRAY_KEY)).toArray();
    QCOMPARE(sounds.size(), 4);
    // Collected in file order and compared at the end, since the indices mean something only as a
    // series: they point into the groups array by position.
    QList<qint64> groupIndices;
    for (const PlistValue& sound : sounds) {
        QCOMPARE(sortedKeys(sound), (QStringList{k(World::SOUND_FILENAME_KEY), k(World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY),
                                                 k(World::ENVIRONMENT_SOUND_MAX_INTERVAL_KEY),
                                                 k(World::ENVIRONMENT_SOUND_MAX_VOLUME_KEY),
                                                 k(World::ENVIRONMENT_SOUND_MIN_INTERVAL_KEY),
                                                 k(World::ENVIRONMENT_SOUND_MIN_VOLUME_KEY)}));
        QVERIFY(sound.value(k(World::ENVIRONMENT_SOUND_MIN_VOLUME_KEY)).isReal());
        QVERIFY(sound.value(k(World::ENVIRONMENT_SOUND_MAX_VOLUME_KEY)).isReal());
        QVERIFY(sound.value(k(World::ENVIRONMENT_SOUND_MIN_INTERVAL_KEY)).isInteger());
        QVERIFY(sound.value(k(World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY)).isInteger());
        groupIndices.append(sound.value(k(World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY)).toInteger());
    }
    // The first two sounds belong to the first group, the third to the second group, and -1 marks
    // the sound that has none. The third group has no sounds and is still written, as the size
    // check above shows.
    QCOMPARE(groupIndices, (QList<qint64>{0, 0, 1, -1}));
}

// A World with no texts, picture or sounds leaves out the optional keys but still writes the three
// arrays and the cross-fade duration. A reader can thus tell an empty table from an absent one.
void TestWorldPackage::worldWithoutTextsWritesNoTextKeys()
{
    World world;
    world.setName(QStringLiteral(""));
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Bare.vellisca")).status, status::kOK);
    const PlistDictionary root = readPlist(path(QStringLiteral("Bare.vellisca/data.plist")));
    // The keys are compared here without sorting, so this also relies on PlistDictionary handing
    // them out in the same ascending order that sortedKeys gives in the round trip.
    QCOMPARE(QStringList(root.keys()),
             (QStringList{k(World::GROUPS_ARRAY_KEY), k(World::ENVIRONMENT_SOUNDS_ARRAY_KEY), k(World::LOOP_SOUNDS_ARRAY_KEY),
                          k(World::LOOP_SOUNDS_CROSSFADE_DURATION_KEY)}));
    QVERIFY(root.value(k(World::GROUPS_ARRAY_KEY)).toArray().isEmpty());
    QVERIFY(root.value(k(World::LOOP_SOUNDS_ARRAY_KEY)).toArray().isEmpty());
    QVERIFY(root.value(k(World::ENVIRONMENT_SOUNDS_ARRAY_KEY)).toArray().isEmpty());
    // 5 is what a World starts with; defaultsWhenKeysAreAbsent expects the same number when the
    // key is missing.
    QCOMPARE(root.value(k(World::LOOP_SOUNDS_CROSSFADE_DURATION_KEY)), integer(5));
    // Both sound folders are made, also when empty.
    QVERIFY(QFileInfo(path(QStringLiteral("Bare.vellisca/Loop Sounds"))).isDir());
    QVERIFY(QFileInfo(path(QStringLiteral("Bare.vellisca/Environment Sounds"))).isDir());
}

// Uses the fault hook as a recorder. The hook sees the name of each file operation, notes the two
// that create something, and lets the work go on by returning kOK; another status would count as a
// failure of that operation.
void TestWorldPackage::itemsAreCreatedInOrder()
{
    World world;
    QVERIFY(buildRichWorld(world, path(QStringLiteral("sources"))));
    QStringList created;
    // Set only after the World is built, so the files made for its sources are not recorded.
    fileio::setFaultHook([&created](const char* operation) {
        // Compares the text of the names, not the pointers, so it does not matter whether the hook
        // is handed the very same constant.
        if (qstrcmp(operation, fileio::op::kCreateDirectory) == 0 || qstrcmp(operation, fileio::op::kCreateFile) == 0)
            created.append(QString::fromLatin1(operation));
        return status::kOK;
    });
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Order.vellisca")).status, status::kOK);
    // Cleared before the list is examined, so that later file work can neither add to it nor reach
    // it after it is gone.
    fileio::setFaultHook(nullptr);
    const QString dir = QLatin1String(fileio::op::kCreateDirectory), file = QLatin1String(fileio::op::kCreateFile);
    // The package, the picture, "Loop Sounds" and its three files, "Environment Sounds" and its
    // four, data.plist.
    QCOMPARE(created, (QStringList{dir, file, dir, file, file, file, dir, file, file, file, file, file}));
}

// The status codes are carried as int, which needs no metatype of its own and prints as a number
// on failure. The fault strings must match the branches in writeFailures: a string with no branch
// leaves the World intact, the save succeeds, and the row fails on its expected code.
void TestWorldPackage::writeFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("expected");
    QTest::newRow("two loop sounds with one file name") << "sameName" << int(status::kDuplicateName);
    QTest::newRow("a sound's file is gone") << "soundGone" << int(status::kNotFound);
    QTest::newRow("the picture's file is gone") << "pictureGone" << int(status::kNotFound);
    QTest::newRow("picture named like the loop folder") << "pictureNamedLoopSounds" << int(status::kDuplicateName);
    QTest::newRow("picture named data.plist") << "pictureNamedDataFile" << int(status::kDuplicateName);
    QTest::newRow("a sound's file name XML cannot carry") << "controlCharacter" << int(status::kParamError);
    QTest::newRow("data.plist larger than the cap") << "hugeDescription" << int(status::kFileTooLarge);
}

// Each row spoils one thing in a World that could otherwise be saved, then demands three results:
// the expected code, a World in the same state as before, and a directory tree without any trace
// of the attempted package.
void TestWorldPackage::writeFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, expected);
    World world;
    QVERIFY(buildRichWorld(world, path(QStringLiteral("sources"))));
    if (fault == QLatin1String("sameName")) {
        QVERIFY(QDir().mkpath(path(QStringLiteral("elsewhere"))));
        QVERIFY(writeSound(path(QStringLiteral("elsewhere/sea.wav")), 0.2, 900));
        // The rich World already has a loop sound called sea.wav. This one lies in another folder
        // and is a different file, but both would be copied to "Loop Sounds/sea.wav". An ID other
        // than 0 shows the sound was accepted, so the clash must come up in the save and not here.
        QVERIFY(world.addLoopSound(aliasOf(path(QStringLiteral("elsewhere/sea.wav")))) != 0);
    } else if (fault == QLatin1String("soundGone")) {
        // The file was there when the sound was added, so the World holds a valid entry whose
        // source has vanished since. The save must notice this while copying.
        QVERIFY(QFile::remove(path(QStringLiteral("sources/more/fire.wav"))));
    } else if (fault == QLatin1String("pictureGone")) {
        QVERIFY(QFile::remove(path(QStringLiteral("sources/Picture.png"))));
    } else if (fault == QLatin1String("pictureNamedLoopSounds") || fault == QLatin1String("pictureNamedDataFile")) {
        // The picture is stored at the top of the package under its own file name, next to "Loop
        // Sounds" and data.plist. Either name collides with something the package needs for
        // itself.
        const QString name = fault == QLatin1String("pictureNamedDataFile") ? QStringLiteral("data.plist")
                                                                            : QStringLiteral("Loop Sounds");
        QVERIFY(writePicture(path(QStringLiteral("sources/pic.png"))));
        // Neither final name has a picture suffix, so the file is written as pic.png and renamed
        // afterwards.
        QVERIFY(QFile::rename(path(QStringLiteral("sources/pic.png")), path(QStringLiteral("sources/")) + name));
        world.setPictureFileAlias(aliasOf(path(QStringLiteral("sources/")) + name));
    } else if (fault == QLatin1String("controlCharacter")) {
        // Stored as U+FFFD, the name would not find the file's copy in the package.
        const QString name = path(QStringLiteral("sources/bell ")) + QChar(7) + QStringLiteral(".wav");
        QVERIFY(writeSound(name, 0.2, 700));
        // A file name is treated more strictly than a text: the author or description with such a
        // character is saved with a replacement, while here the whole save is refused.
        QVERIFY(world.addEnvironmentSound(aliasOf(name)) != 0);
    } else if (fault == QLatin1String("hugeDescription")) {
        // The description alone is as long as the cap, so the XML around it is certain to push
        // data.plist over it.
        world.setDescription(QString(World::MAX_DATA_FILE_BYTES, QLatin1Char('d')));
    }
    // Both snapshots are taken after the fault is in place. Its own changes, such as an added
    // sound or a removed file, are part of the baseline, and what differs later is the work of
    // doSaveAs.
    const QStringList before = stateOf(world);
    const auto outside = treeOf(m_dir->path());
    QCOMPARE(int(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Fails.vellisca")).status), expected);
    QCOMPARE(stateOf(world), before);
    // No folder named "Fails.vellisca" and no half-written copy may remain after a failed save.
    QCOMPARE(treeOf(m_dir->path()), outside);
}

// U+0007 and the form feed U+000C are not allowed in XML 1.0, not even as character references. In
// a text each is replaced by one U+FFFD and the save goes through, so a stray pasted character
// does not cost the user the file.
void TestWorldPackage::textsXmlCannotCarryAreSavedReplaced()
{
    World world;
    QVERIFY(buildRichWorld(world, path(QStringLiteral("sources"))));
    world.setAuthor(QStringLiteral("bell ") + QChar(7));
    world.setDescription(QStringLiteral("page one\fpage two"));
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Pasted.vellisca")).status, status::kOK);
    World loaded;
    QCOMPARE(loaded.loadFromPackage(refOf(path(QStringLiteral("Pasted.vellisca")))), status::kOK);
    QCOMPARE(loaded.getAuthor(), QStringLiteral("bell ") + QChar(QChar::ReplacementCharacter));
    QCOMPARE(loaded.getDescription(), QStringLiteral("page one") + QChar(QChar::ReplacementCharacter) + QStringLiteral("page two"));
    // The counts show that the replaced characters did not cut the file short or make the reader
    // drop what follows them.
    QCOMPARE(loaded.getNumLoopSounds(), world.getNumLoopSounds());
    QCOMPARE(loaded.getNumEnvironmentSounds(), world.getNumEnvironmentSounds());
}

// The old key gives one volume for both ends of the range, and the newer keys then override their
// own end. With an adjust of 0.3 and a maximum of 0.9 the range is 0.3 to 0.9; with a minimum of
// 0.1 instead it is 0.1 to 0.3.
void TestWorldPackage::legacyVolumeAdjust_data()
{
    QTest::addColumn<PlistValue>("adjust");
    QTest::addColumn<PlistValue>("minimum");
    QTest::addColumn<PlistValue>("maximum");
    QTest::addColumn<double>("expectedMinimum");
    QTest::addColumn<double>("expectedMaximum");
    // A default-made value stands for "leave the key out"; the test function asks isNone before it
    // inserts anything.
    const PlistValue none;
    QTest::newRow("adjust alone") << real(0.3) << none << none << 0.3 << 0.3;
    QTest::newRow("adjust and maximum") << real(0.3) << none << real(0.9) << 0.3 << 0.9;
    QTest::newRow("adjust and minimum") << real(0.3) << real(0.1) << none << 0.1 << 0.3;
    QTest::newRow("adjust and both") << real(0.3) << real(0.2) << real(0.6) << 0.2 << 0.6;
    // Zero is a stored volume like any other. It must not be mistaken for a missing key, which
    // would give 1.0.
    QTest::newRow("adjust as integer") << integer(0) << none << none << 0.0 << 0.0;
    // A number inside a string is not converted: the entry counts as absent and both ends fall
    // back to 1.0.
    QTest::newRow("adjust of the wrong kind") << str(QStringLiteral("0.3")) << none << none << 1.0 << 1.0;
    QTest::newRow("nothing") << none << none << none << 1.0 << 1.0;
}

// Writes one environment sound with the keys of the row, loads it, checks the range, and then
// saves it again to see how the old key is carried over into the newer ones.
void TestWorldPackage::legacyVolumeAdjust()
{
    QFETCH(PlistValue, adjust);
    QFETCH(PlistValue, minimum);
    QFETCH(PlistValue, maximum);
    QFETCH(double, expectedMinimum);
    QFETCH(double, expectedMaximum);
    QVERIFY(makeBasePackage());
    PlistDictionary sound{{k(World::SOUND_FILENAME_KEY), str(QStringLiteral("c.wav"))}};
    // Inserted only when the row has a value, as an absent key and a key with an unusable value
    // are separate cases in the table.
    if (!adjust.isNone())
        sound.insert(k(World::ENVIRONMENT_SOUND_OLD_VOLUME_ADJUST_KEY), adjust);
    if (!minimum.isNone())
        sound.insert(k(World::ENVIRONMENT_SOUND_MIN_VOLUME_KEY), minimum);
    if (!maximum.isNone())
        sound.insert(k(World::ENVIRONMENT_SOUND_MAX_VOLUME_KEY), maximum);
    QVERIFY(writeData(dict({{World::ENVIRONMENT_SOUNDS_ARRAY_KEY, array({PlistValue::fromDictionary(sound)})}})));
    World world;
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("pkg.vellisca")))), status::kOK);
    QCOMPARE(world.getNumEnvironmentSounds(), 1);
    const quint32 id = world.getIndEnvironmentSoundID(0);
    QCOMPARE(world.getEnvironmentSoundMinVolume(id), expectedMinimum);
    QCOMPARE(world.getEnvironmentSoundMaxVolume(id), expectedMaximum);

    // The writer never writes the legacy key.
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Resaved.vellisca")).status, status::kOK);
    const PlistArray saved =
        readPlist(path(QStringLiteral("Resaved.vellisca/data.plist"))).value(k(World::ENVIRONMENT_SOUNDS_ARRAY_KEY)).toArray();
    // Checked before the first element is used; with an empty array the access below would be out
    // of bounds.
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved[0].value(k(World::ENVIRONMENT_SOUND_OLD_VOLUME_ADJUST_KEY)).isNone());
    // The volume that came from the old key must now stand under the newer one, or it would be
    // lost with the key that is no longer written.
    QCOMPARE(saved[0].value(k(World::ENVIRONMENT_SOUND_MIN_VOLUME_KEY)).toReal(), expectedMinimum);
}

// A stored index counts the groups that were read, not the elements of the array. In the array of
// this test the middle element is skipped, so 1 means "Third" and 2 is already past the end.
void TestWorldPackage::groupIndex_data()
{
    QTest::addColumn<PlistValue>("index");
    QTest::addColumn<QString>("expectedGroup");  // null: no group
    // The groups read: "First" and "Third"; the element between them is not a dictionary.
    QTest::newRow("0") << integer(0) << "First";
    QTest::newRow("1 counts only the groups read") << integer(1) << "Third";
    QTest::newRow("2 is out of range") << integer(2) << QString();
    // -1 is what the writer stores for a sound without a group; -5 shows that other negative
    // numbers are treated the same way.
    QTest::newRow("-1") << integer(-1) << QString();
    QTest::newRow("-5") << integer(-5) << QString();
    // The low 32 bits of 2 to the power of 40 are zero. If the number were simply cut to 32 bits
    // it would become index 0 and wrongly select "First".
    QTest::newRow("huge") << integer(qint64(1) << 40) << QString();
    // Dropping the fraction gives 1, the last valid index. Rounding would give 2 and so no group.
    QTest::newRow("real 1.9 truncates") << real(1.9) << "Third";
    QTest::newRow("string") << str(QStringLiteral("0")) << QString();
    QTest::newRow("absent") << PlistValue() << QString();
}

// Loads three group elements, one of them a string, and a single sound that carries the index of
// the row. An unusable index must not cost the sound itself: it is still loaded, only without a
// group.
void TestWorldPackage::groupIndex()
{
    QFETCH(PlistValue, index);
    QFETCH(QString, expectedGroup);
    QVERIFY(makeBasePackage());
    PlistDictionary sound{{k(World::SOUND_FILENAME_KEY), str(QStringLiteral("c.wav"))}};
    if (!index.isNone())
        sound.insert(k(World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY), index);
    QVERIFY(writeData(dict({{World::GROUPS_ARRAY_KEY,
                             array({dict({{World::GROUP_NAME_KEY, str(QStringLiteral("First"))}}),
                                    str(QStringLiteral("Second, not a dictionary")),
                                    dict({{World::GROUP_NAME_KEY, str(QStringLiteral("Third"))}})})},
                            {World::ENVIRONMENT_SOUNDS_ARRAY_KEY, array({PlistValue::fromDictionary(sound)})}})));
    World world;
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("pkg.vellisca")))), status::kOK);
    // Two, not three: the string between the dictionaries gives no group. The expected names in
    // the table rest on this.
    QCOMPARE(world.getNumGroups(), 2);
    QCOMPARE(world.getNumEnvironmentSounds(), 1);
    const quint32 groupID = world.getEnvironmentSoundGroupID(world.getIndEnvironmentSoundID(0));
    // A null string in the table means no group, which the World reports as ID 0. The name can be
    // asked for only in the other case.
    if (expectedGroup.isNull())
        QCOMPARE(groupID, 0u);
    else
        QCOMPARE(world.getGroupName(groupID), expectedGroup);
}

// The group stores no intervals and so gets the defaults 20 and 40. The sound stores 5 and 10 but
// belongs to that group, and it must report the values of the group.
void TestWorldPackage::groupIntervalsWinOverTheSound()
{
    QVERIFY(makeBasePackage());
    QVERIFY(writeData(dict(
        {{World::GROUPS_ARRAY_KEY, array({dict({{World::GROUP_NAME_KEY, str(QStringLiteral("G"))}})})},
         {World::ENVIRONMENT_SOUNDS_ARRAY_KEY,
          array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("c.wav"))},
                       {World::ENVIRONMENT_SOUND_MIN_INTERVAL_KEY, integer(5)},
                       {World::ENVIRONMENT_SOUND_MAX_INTERVAL_KEY, integer(10)},
                       {World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY, integer(0)}})})}})));
    World world;
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("pkg.vellisca")))), status::kOK);
    const quint32 id = world.getIndEnvironmentSoundID(0);
    QCOMPARE(world.getEnvironmentSoundMinInterval(id), 20);
    QCOMPARE(world.getEnvironmentSoundMaxInterval(id), 40);
}

// Each row tests three numbers at once: an integer setting, a volume and an interval. Integer
// settings take reals and volumes take integers; numbers beyond the range are pulled to its edge,
// and other kinds count as absent.
void TestWorldPackage::numbersOfEitherKind_data()
{
    QTest::addColumn<PlistValue>("crossFade");
    QTest::addColumn<PlistValue>("loopVolume");
    QTest::addColumn<PlistValue>("minInterval");
    QTest::addColumn<qint32>("expectedCrossFade");
    QTest::addColumn<double>("expectedLoopVolume");
    QTest::addColumn<qint32>("expectedMinInterval");
    QTest::newRow("as written") << integer(7) << real(0.5) << integer(3) << 7 << 0.5 << 3;
    // Reals lose their fraction toward zero: 7.9 becomes 7 and -3.7 becomes -3, where rounding
    // down would give -4. The row also shows that a negative interval is taken from the file as it
    // is.
    QTest::newRow("kinds swapped") << real(7.9) << integer(1) << real(-3.7) << 7 << 1.0 << -3;
    // 2 to the power of 40 and 1e12 do not fit 32 bits and end at the largest qint32, instead of
    // wrapping to an arbitrary number. A volume of 2.5 is limited to 1.0.
    QTest::newRow("out of range saturates") << integer(qint64(1) << 40) << real(2.5) << real(1e12)
                                            << std::numeric_limits<qint32>::max() << 1.0
                                            << std::numeric_limits<qint32>::max();
    // The expected 5, 1.0 and 20 are the defaults, the same that defaultsWhenKeysAreAbsent finds
    // for missing keys.
    QTest::newRow("wrong kinds count as absent") << str(QStringLiteral("7")) << PlistValue::fromBoolean(true)
                                                 << PlistValue::fromData("3") << 5 << 1.0 << 20;
}

// The environment sound has no group here, so the World reports its own interval; within a group
// the interval of the group would be returned and the row would test nothing.
void TestWorldPackage::numbersOfEitherKind()
{
    QFETCH(PlistValue, crossFade);
    QFETCH(PlistValue, loopVolume);
    QFETCH(PlistValue, minInterval);
    QFETCH(qint32, expectedCrossFade);
    QFETCH(double, expectedLoopVolume);
    QFETCH(qint32, expectedMinInterval);
    QVERIFY(makeBasePackage());
    QVERIFY(writeData(dict({{World::LOOP_SOUNDS_CROSSFADE_DURATION_KEY, crossFade},
                            {World::LOOP_SOUNDS_ARRAY_KEY,
                             array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("a.wav"))},
                                          {World::LOOP_SOUND_VOLUME_KEY, loopVolume}})})},
                            {World::ENVIRONMENT_SOUNDS_ARRAY_KEY,
                             array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("c.wav"))},
                                          {World::ENVIRONMENT_SOUND_MIN_INTERVAL_KEY, minInterval}})})}})));
    World world;
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("pkg.vellisca")))), status::kOK);
    QCOMPARE(world.getLoopSoundsCrossFadeDuration(), expectedCrossFade);
    QCOMPARE(world.getLoopSoundVolume(world.getIndLoopSoundID(0)), expectedLoopVolume);
    QCOMPARE(world.getEnvironmentSoundMinInterval(world.getIndEnvironmentSoundID(0)), expectedMinInterval);
}

// Loads a file that holds as little as possible: two empty groups, a loop and an environment sound
// with just their names, and a loop with no name.
void TestWorldPackage::defaultsWhenKeysAreAbsent()
{
    QVERIFY(makeBasePackage());
    QVERIFY(writeData(dict({{World::GROUPS_ARRAY_KEY, array({dict({}), dict({})})},
                            {World::LOOP_SOUNDS_ARRAY_KEY,
                             array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("a.wav"))}}),
                                    dict({{World::LOOP_SOUND_VOLUME_KEY, real(0.1)}})})},
                            {World::ENVIRONMENT_SOUNDS_ARRAY_KEY,
                             array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("c.wav"))}})})}})));
    World world;
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("pkg.vellisca")))), status::kOK);
    QVERIFY(world.getName().isNull());
    QVERIFY(world.getAuthor().isNull());
    QCOMPARE(world.getLoopSoundsCrossFadeDuration(), 5);
    QCOMPARE(world.getNumGroups(), 2);
    // A group without a name is named by its position counted from 1, so the element at index 0
    // becomes "Group 1".
    QCOMPARE(world.getGroupName(world.getIndGroupID(0)), QStringLiteral("Group 1"));
    QCOMPARE(world.getGroupName(world.getIndGroupID(1)), QStringLiteral("Group 2"));
    QCOMPARE(world.getGroupMinInterval(world.getIndGroupID(0)), 20);
    QCOMPARE(world.getGroupMaxInterval(world.getIndGroupID(1)), 40);
    // The element without a file name is skipped.
    QCOMPARE(world.getNumLoopSounds(), 1);
    QCOMPARE(world.getLoopSoundVolume(world.getIndLoopSoundID(0)), 1.0);
    const quint32 sound = world.getIndEnvironmentSoundID(0);
    QCOMPARE(world.getEnvironmentSoundMinVolume(sound), 1.0);
    QCOMPARE(world.getEnvironmentSoundMaxVolume(sound), 1.0);
    QCOMPARE(world.getEnvironmentSoundMinInterval(sound), 20);
    QCOMPARE(world.getEnvironmentSoundMaxInterval(sound), 40);
    QCOMPARE(world.getEnvironmentSoundGroupID(sound), 0u);
    QVERIFY(world.getPictureFileAlias().isNull());
    // Filling in defaults is not an edit. If it counted as one, merely opening such a package
    // would mark it as changed.
    QVERIFY(!world.getModified());
}

// Each row names a kind of damage and what must be left after loading: the status, the groups, the
// sounds that play in each table, whether the World now has a package, and the rows kept for
// sounds that cannot play. Rows fall into three sorts: refused with an error, read but not a
// package, and loaded with the unusable parts dropped.
void TestWorldPackage::badPackages_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("loops");
    QTest::addColumn<int>("environment");
    QTest::addColumn<bool>("loaded");  // has a package alias afterwards
    QTest::addColumn<int>("missing");  // rows kept for entries whose files are not there or do not play
    QTest::newRow("no data.plist") << "noData" << int(status::kNotFound) << 0 << 0 << 0 << false << 0;
    QTest::newRow("data.plist not a property list") << "garbage" << int(status::kNotPropertyList) << 0 << 0 << 0 << false << 0;
    QTest::newRow("data.plist cut short") << "truncated" << int(status::kNotPropertyList) << 0 << 0 << 0 << false << 0;
    QTest::newRow("data.plist empty") << "empty" << int(status::kNotPropertyList) << 0 << 0 << 0 << false << 0;
    // A readable list whose root is not a dictionary is no error, yet it gives the World no
    // package. Unlike a refusal, it does clear the previous World, which the name check in
    // badPackages shows.
    QTest::newRow("root an array") << "rootArray" << int(status::kOK) << 0 << 0 << 0 << false << 0;
    QTest::newRow("root a string") << "rootString" << int(status::kOK) << 0 << 0 << 0 << false << 0;
    QTest::newRow("data.plist a folder") << "dataFolder" << int(status::kNotAFile) << 0 << 0 << 0 << false << 0;
    QTest::newRow("data.plist a FIFO") << "dataFifo" << int(status::kNotAFile) << 0 << 0 << 0 << false << 0;
    QTest::newRow("data.plist a link to outside") << "dataLink" << int(status::kNotAFile) << 0 << 0 << 0 << false << 0;
    QTest::newRow("data.plist over the size cap") << "dataHuge" << int(status::kFileTooLarge) << 0 << 0 << 0 << false << 0;
    // Together with the row "at the size cap" this fixes the limit to the byte: a file of exactly
    // MAX_DATA_FILE_BYTES loads, one byte more is refused.
    QTest::newRow("data.plist one byte over the size cap") << "dataOverCap" << int(status::kFileTooLarge) << 0 << 0 << 0
                                                            << false << 0;
    QTest::newRow("data.plist at the size cap") << "dataAtCap" << int(status::kOK) << 0 << 1 << 0 << true << 0;
    QTest::newRow("binary property list") << "binary" << int(status::kOK) << 0 << 0 << 0 << true << 0;
    QTest::newRow("wrong value types") << "wrongTypes" << int(status::kOK) << 0 << 0 << 1 << true << 0;
    // Names that are paths are dropped entirely and leave no missing row, hence 0 in the last
    // column; a plain name whose file is a link or absent does keep its row.
    QTest::newRow("names reaching outside") << "outsideNames" << int(status::kOK) << 0 << 1 << 1 << true << 0;
    QTest::newRow("links inside to outside") << "links" << int(status::kOK) << 0 << 0 << 0 << true << 2;
    QTest::newRow("Loop Sounds folder missing") << "noLoopFolder" << int(status::kOK) << 0 << 0 << 1 << true << 1;
    QTest::newRow("Loop Sounds folder missing, no environment array") << "noLoopFolderOnly" << int(status::kOK) << 0
                                                                       << 0 << 0 << true << 1;
    QTest::newRow("Environment Sounds folder missing") << "noEnvironmentFolder" << int(status::kOK) << 0 << 2 << 0
                                                       << true << 1;
    QTest::newRow("Environment Sounds folder missing, its array empty") << "noEnvironmentFolderEmpty" << int(status::kOK)
                                                                        << 0 << 2 << 0 << true << 0;
    QTest::newRow("Loop Sounds a file") << "loopFolderFile" << int(status::kOK) << 0 << 0 << 1 << true << 1;
    // Three loops and one environment sound have files that exist but do not play, which makes 4
    // kept rows, while a.wav plays as usual.
    QTest::newRow("files that are not sounds") << "notSounds" << int(status::kOK) << 0 << 1 << 0 << true << 4;
    QTest::newRow("FIFOs and folders named like sounds") << "special" << int(status::kOK) << 0 << 0 << 1 << true << 2;
    // Both limits and repeats are at work: 10,000 groups are cut to MAX_GROUPS, whereas 10,000
    // loop entries name just two files and 10,000 environment entries name one, and a file is
    // taken once for each table.
    QTest::newRow("10,000-element arrays") << "manyElements" << int(status::kOK) << World::MAX_GROUPS << 2 << 1 << true << 0;
    QTest::newRow("more sounds than the table holds") << "overCapacity" << int(status::kOK) << 0 << World::MAX_LOOP_SOUNDS
                                                      << 0 << true << 0;
    // The one group survives although its name is a nested value, as an unusable name does not
    // make the group unusable. The loop needs its file name and is dropped.
    QTest::newRow("deeply nested values") << "nested" << int(status::kOK) << 1 << 0 << 0 << true << 0;
    QTest::newRow("nesting beyond the reader's limit") << "tooDeep" << int(status::kNotPropertyList) << 0 << 0 << 0 << false << 0;
    QTest::newRow("huge strings") << "hugeStrings" << int(status::kOK) << 1 << 1 << 0 << true << 0;
}

// Each branch damages the base package in one way and may set expectedName. The common part then
// loads it into a World that already has an unsaved name, counts the results, and checks that
// nothing outside the package was taken in and nothing on disk was changed.
void TestWorldPackage::badPackages()
{
    QFETCH(QString, bad);
    QFETCH(int, expected);
    QFETCH(int, groups);
    QFETCH(int, loops);
    QFETCH(int, environment);
    QFETCH(bool, loaded);
    QFETCH(int, missing);
    QVERIFY(makeBasePackage());
    const QString package = path(QStringLiteral("pkg.vellisca"));
    const QString data = package + QStringLiteral("/data.plist");
    const PlistValue soundA = dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("a.wav"))}});
    const PlistValue soundB = dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("b.wav"))}});
    const PlistValue soundC = dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("c.wav"))}});
    // Builds a root with both sound tables. An empty list gives an empty array, not a missing key;
    // a case that needs the key to be absent writes its dictionary directly.
    auto loopsAndEnvironment = [&](PlistArray loopArray, PlistArray environmentArray) {
        return dict({{World::LOOP_SOUNDS_ARRAY_KEY, array(std::move(loopArray))},
                     {World::ENVIRONMENT_SOUNDS_ARRAY_KEY, array(std::move(environmentArray))}});
    };
    // Stays null unless a branch stores a name that can be read, so the rows that load something
    // without a usable name expect the old one to be gone.
    QString expectedName;

    if (bad == QLatin1String("noData")) {
    } else if (bad == QLatin1String("garbage")) {
        QVERIFY(writeFile(data, "this is not a property list \x01\x02\x03"));
    } else if (bad == QLatin1String("truncated")) {
        QByteArray xml = writeXmlPropertyList(loopsAndEnvironment({soundA}, {soundC}));
        // Half of a valid list: it starts correctly, so the reader has to notice the missing end
        // and must not return the part it has read.
        QVERIFY(writeFile(data, xml.left(xml.size() / 2)));
    } else if (bad == QLatin1String("empty")) {
        QVERIFY(writeFile(data, QByteArray()));
    } else if (bad == QLatin1String("rootArray")) {
        QVERIFY(writePlist(data, array({loopsAndEnvironment({soundA}, {soundC})})));
    } else if (bad == QLatin1String("rootString")) {
        QVERIFY(writePlist(data, str(QStringLiteral("Name"))));
    } else if (bad == QLatin1String("dataFolder")) {
        QVERIFY(QDir().mkdir(data));
        // A valid list one level deeper. Only a loader that went on into the folder could find it.
        QVERIFY(writePlist(data + QStringLiteral("/data.plist"), loopsAndEnvironment({soundA}, {})));
    } else if (bad == QLatin1String("dataFifo")) {
        // Opening a FIFO for reading waits until someone writes to it. The loader must look at the
        // kind of file first, or this row would hang instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(data).constData(), 0600), 0);
    } else if (bad == QLatin1String("dataLink")) {
        // The target is a valid list that would load with two sounds, so the refusal can come only
        // from data.plist being a link.
        QVERIFY(writePlist(path(QStringLiteral("outside.plist")), loopsAndEnvironment({soundA}, {soundC})));
        QVERIFY(QFile::link(path(QStringLiteral("outside.plist")), data));
    } else if (bad == QLatin1String("dataHuge")) {
        // Sparse: large on paper, no room taken.
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(writeXmlPropertyList(loopsAndEnvironment({soundA}, {}))) > 0);
        // 65 MiB, and it must stay above MAX_DATA_FILE_BYTES for the row to mean anything. The
        // file begins with a valid list, so its size is the one reason to refuse it. Leaving this
        // block closes the file before the load.
        QVERIFY(file.resize(65 * 1024 * 1024));
    } else if (bad == QLatin1String("dataOverCap") || bad == QLatin1String("dataAtCap")) {
        // Padded with white space after the root element, which a reader skips.
        QByteArray text = writeXmlPropertyList(loopsAndEnvironment({soundA}, {}));
        // The padding is the difference to the length already there, so the file ends up at
        // exactly the cap or one byte above it, whatever the length of the XML.
        const qsizetype size = World::MAX_DATA_FILE_BYTES + (bad == QLatin1String("dataOverCap") ? 1 : 0);
        text.append(size - text.size(), '\n');
        QVERIFY(writeFile(data, text));
    } else if (bad == QLatin1String("binary")) {
        QVERIFY(writeFile(data, binaryPlistNamedBin()));
        expectedName = QStringLiteral("Bin");
    } else if (bad == QLatin1String("wrongTypes")) {
        // Each root entry has a value of the wrong kind, and so have three of the four environment
        // elements. The fourth names c.wav correctly and must load in spite of its unusable volume
        // and group index.
        QVERIFY(writePlist(data, dict({
            {World::NAME_KEY, integer(5)},
            {World::AUTHOR_KEY, array({str(QStringLiteral("x"))})},
            {World::DESCRIPTION_KEY, PlistValue::fromBoolean(true)},
            {World::GROUPS_ARRAY_KEY, dict({{World::GROUP_NAME_KEY, str(QStringLiteral("G"))}})},
            {World::LOOP_SOUNDS_CROSSFADE_DURATION_KEY, str(QStringLiteral("9"))},
            {World::PICTURE_FILENAME_KEY, integer(3)},
            {World::LOOP_SOUNDS_ARRAY_KEY, str(QStringLiteral("a.wav"))},
            {World::ENVIRONMENT_SOUNDS_ARRAY_KEY,
             array({str(QStringLiteral("c.wav")), integer(1), dict({{World::SOUND_FILENAME_KEY, integer(7)}}),
                    dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("c.wav"))},
                          {World::ENVIRONMENT_SOUND_MIN_VOLUME_KEY, str(QStringLiteral("loud"))},
                          {World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY, array({})}})})}})));
    } else if (bad == QLatin1String("outsideNames")) {
        const QString absolute = path(QStringLiteral("outside.wav"));
        PlistArray loopArray;
        // Climbing paths are given for both possible starting points: one step up leads to
        // outside.wav from the package folder, two steps from the sound folder. A path that stays
        // within the package is refused as well, as is a.wav with a slash after it. The last entry
        // is the one plain name, and it alone may load.
        for (const QString& name : {QStringLiteral("../outside.wav"), QStringLiteral("../../outside.wav"), absolute,
                                    QStringLiteral("/etc/passwd"), QStringLiteral("Loop Sounds/a.wav"),
                                    QStringLiteral(".."), QStringLiteral("."), QString(""),
                                    QStringLiteral("a.wav/"), QStringLiteral("a.wav")})
            loopArray.append(dict({{World::SOUND_FILENAME_KEY, str(name)}}));
        // Both climbing names for the environment table lead to b.wav inside this very package.
        // They show that a name is refused for having a path in it, not merely for where it leads.
        QVERIFY(writePlist(data, dict({
            {World::PICTURE_FILENAME_KEY, str(QStringLiteral("../outside.png"))},
            {World::LOOP_SOUNDS_ARRAY_KEY, array(loopArray)},
            {World::ENVIRONMENT_SOUNDS_ARRAY_KEY,
             array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("../Loop Sounds/b.wav"))}}),
                    dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("../../pkg.vellisca/Loop Sounds/b.wav"))}}),
                    soundC})}})));
    } else if (bad == QLatin1String("links")) {
        // The targets are a real sound and a real picture, so following the links would work. The
        // package must not take in files that would be left behind when it is moved.
        QVERIFY(QFile::link(path(QStringLiteral("outside.wav")), package + QStringLiteral("/Loop Sounds/link.wav")));
        QVERIFY(QFile::link(path(QStringLiteral("outside.png")), package + QStringLiteral("/link.png")));
        // An ordinary name must not help either: the real c.wav gives way to a link with the same
        // name.
        QVERIFY(QFile::remove(package + QStringLiteral("/Environment Sounds/c.wav")));
        QVERIFY(QFile::link(path(QStringLiteral("outside.wav")), package + QStringLiteral("/Environment Sounds/c.wav")));
        QVERIFY(writePlist(data, dict({{World::PICTURE_FILENAME_KEY, str(QStringLiteral("link.png"))},
                                       {World::LOOP_SOUNDS_ARRAY_KEY,
                                        array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("link.wav"))}})})},
                                       {World::ENVIRONMENT_SOUNDS_ARRAY_KEY, array({soundC})}})));
    } else if (bad == QLatin1String("noLoopFolder")) {
        QVERIFY(QDir(package + QStringLiteral("/Loop Sounds")).removeRecursively());
        QVERIFY(writePlist(data, loopsAndEnvironment({soundA}, {soundC})));
    } else if (bad == QLatin1String("noLoopFolderOnly")) {
        QVERIFY(QDir(package + QStringLiteral("/Loop Sounds")).removeRecursively());
        // Writes no environment key at all, which differs from the empty array in other cases: the
        // missing folder must be handled also when the other table is absent.
        QVERIFY(writePlist(data, dict({{World::LOOP_SOUNDS_ARRAY_KEY, array({soundA})}})));
    } else if (bad == QLatin1String("noEnvironmentFolder")) {
        QVERIFY(QDir(package + QStringLiteral("/Environment Sounds")).removeRecursively());
        QVERIFY(writePlist(data, loopsAndEnvironment({soundA, soundB}, {soundC})));
    } else if (bad == QLatin1String("noEnvironmentFolderEmpty")) {
        QVERIFY(QDir(package + QStringLiteral("/Environment Sounds")).removeRecursively());
        QVERIFY(writePlist(data, loopsAndEnvironment({soundA, soundB}, {})));
    } else if (bad == QLatin1String("loopFolderFile")) {
        QVERIFY(QDir(package + QStringLiteral("/Loop Sounds")).removeRecursively());
        // A playable sound takes the name and place of the folder. Existing under that name is not
        // enough; a.wav cannot be found in it and keeps a missing row.
        QVERIFY(writeSound(package + QStringLiteral("/Loop Sounds")));
        QVERIFY(writePlist(data, loopsAndEnvironment({soundA}, {soundC})));
    } else if (bad == QLatin1String("notSounds")) {
        QVERIFY(writeFile(package + QStringLiteral("/Loop Sounds/text.wav"), "just text, not a sound"));
        QVERIFY(writeFile(package + QStringLiteral("/Loop Sounds/empty.wav"), QByteArray()));
        // A valid picture with a sound's suffix: the content has to decide whether a file plays,
        // not its name. The same goes for the files of text and of no bytes.
        QVERIFY(writePicture(package + QStringLiteral("/Loop Sounds/picture.wav")));
        // Begins like a RIFF WAVE file but ends right after the "fmt " tag, so a reader that
        // trusts the size given in the header would run past the end.
        QVERIFY(writeFile(package + QStringLiteral("/Environment Sounds/c.wav"), "RIFF\xff\xff\xff\x7fWAVEfmt "));
        PlistArray loopArray;
        for (const char* name : {"text.wav", "empty.wav", "picture.wav", "a.wav"})
            loopArray.append(dict({{World::SOUND_FILENAME_KEY, str(QString::fromLatin1(name))}}));
        QVERIFY(writePlist(data, loopsAndEnvironment(loopArray, {soundC})));
    } else if (bad == QLatin1String("special")) {
        // As with data.plist, opening a FIFO would wait for a writer, so both the sound and the
        // picture must be turned away before they are opened.
        QCOMPARE(::mkfifo(QFile::encodeName(package + QStringLiteral("/Loop Sounds/fifo.wav")).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(package + QStringLiteral("/fifo.png")).constData(), 0600), 0);
        QVERIFY(QDir().mkdir(package + QStringLiteral("/Loop Sounds/folder.wav")));
        QVERIFY(writePlist(data, dict({{World::PICTURE_FILENAME_KEY, str(QStringLiteral("fifo.png"))},
                                       {World::LOOP_SOUNDS_ARRAY_KEY,
                                        array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("fifo.wav"))}}),
                                               dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("folder.wav"))}})})},
                                       {World::ENVIRONMENT_SOUNDS_ARRAY_KEY, array({soundC})}})));
    } else if (bad == QLatin1String("manyElements")) {
        PlistArray groupArray, loopArray, environmentArray;
        // Loop entries alternate, b.wav for even and a.wav for odd numbers. Most group indices lie
        // far beyond MAX_GROUPS, which must be below 10,000 here, and the first entry for c.wav
        // points to group 0.
        for (int i = 0; i < 10000; ++i) {
            groupArray.append(dict({{World::GROUP_NAME_KEY, str(QString::number(i))},
                                    {World::ENVIRONMENT_SOUND_MIN_INTERVAL_KEY, integer(i)}}));
            loopArray.append(i % 2 ? soundA : soundB);
            environmentArray.append(dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("c.wav"))},
                                          {World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY, integer(i)}}));
        }
        QVERIFY(writePlist(data, dict({{World::GROUPS_ARRAY_KEY, array(groupArray)},
                                       {World::LOOP_SOUNDS_ARRAY_KEY, array(loopArray)},
                                       {World::ENVIRONMENT_SOUNDS_ARRAY_KEY, array(environmentArray)}})));
    } else if (bad == QLatin1String("overCapacity")) {
        PlistArray loopArray;
        // Each file exists, plays and has its own name, so the table being full is the only reason
        // left for dropping the last five.
        for (int i = 0; i < World::MAX_LOOP_SOUNDS + 5; ++i) {
            const QString name = QStringLiteral("s%1.wav").arg(i);
            QVERIFY(writeSound(package + QStringLiteral("/Loop Sounds/") + name, 0.05, 200 + i));
            loopArray.append(dict({{World::SOUND_FILENAME_KEY, str(name)}}));
        }
        QVERIFY(writePlist(data, dict({{World::LOOP_SOUNDS_ARRAY_KEY, array(loopArray)}})));
    } else if (bad == QLatin1String("nested")) {
        PlistValue deep = str(QStringLiteral("bottom"));
        // Wraps the string 200 times, in a dictionary for even and an array for odd numbers. The
        // reader must get through this depth, while the 100,000 levels of the "tooDeep" case are
        // refused.
        for (int i = 0; i < 200; ++i)
            deep = i % 2 ? array({deep}) : dict({{"k", deep}});
        QVERIFY(writePlist(data, dict({{World::NAME_KEY, deep},
                                       {World::GROUPS_ARRAY_KEY, array({dict({{World::GROUP_NAME_KEY, deep}})})},
                                       {World::LOOP_SOUNDS_ARRAY_KEY, array({dict({{World::SOUND_FILENAME_KEY, deep}})})}})));
    } else if (bad == QLatin1String("tooDeep")) {
        QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
        // Put together as text, so that the test never has to hold or write a value tree of this
        // depth. The elements are properly closed, so the depth is what the reader refuses.
        for (int i = 0; i < 100000; ++i)
            xml += "<array>";
        for (int i = 0; i < 100000; ++i)
            xml += "</array>";
        xml += "</plist>\n";
        QVERIFY(writeFile(data, xml));
    } else if (bad == QLatin1String("hugeStrings")) {
        // Far beyond what a world needs, within the size cap of data.plist.
        expectedName = QString(2 * 1024 * 1024, QLatin1Char('n'));
        QVERIFY(writePlist(data, dict({{World::NAME_KEY, str(expectedName)},
                                       {World::GROUPS_ARRAY_KEY,
                                        array({dict({{World::GROUP_NAME_KEY, str(QString(1 << 18, QLatin1Char('g')))}})})},
                                       {World::PICTURE_FILENAME_KEY, str(QString(1 << 18, QLatin1Char('p')))},
                                       {World::LOOP_SOUNDS_ARRAY_KEY,
                                        array({dict({{World::SOUND_FILENAME_KEY, str(QString(1 << 18, QLatin1Char('a')))}}),
                                               dict({{World::SOUND_FILENAME_KEY, str(QString(256, QLatin1Char('a')))}}),
                                               soundA})}})));
    } else {
        // Catches a row whose name has no branch; without it the row would load a package nobody
        // had prepared.
        QFAIL("unknown case");
    }

    // Taken after the damage is done and compared at the very end, to show that loading neither
    // repairs, creates nor removes anything.
    const auto before = treeOf(m_dir->path());
    World world;
    // Gives the World an unsaved change before the load. A refusal must leave both the name and
    // the modified mark, and any other outcome must remove both.
    world.setName(QStringLiteral("Previous"));
    QCOMPARE(int(world.loadFromPackage(refOf(package))), expected);
    QCOMPARE(world.getNumGroups(), groups);
    // The sounds that play, and the rows of those that do not (their files missing or not sound).
    int missingLoops = 0, missingEnvironment = 0;
    QStringList lookedFor;
    // A sound that cannot play keeps its row in the table, so the number of rows is not the number
    // of playing sounds. The missing ones are counted here and subtracted below.
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        if (const auto sound = world.getMissingLoopSound(world.getIndLoopSoundID(i))) {
            ++missingLoops;
            lookedFor << sound->lookedFor;
        }
    }
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        if (const auto sound = world.getMissingEnvironmentSound(world.getIndEnvironmentSoundID(i))) {
            ++missingEnvironment;
            lookedFor << sound->lookedFor;
        }
    }
    QCOMPARE(world.getNumLoopSounds() - missingLoops, loops);
    QCOMPARE(world.getNumEnvironmentSounds() - missingEnvironment, environment);
    const int missingRows = missingLoops + missingEnvironment;
    QCOMPARE(missingRows, missing);
    // The place shown to the user for a missing file must lie in the package as well, even for the
    // cases with links.
    for (const QString& place : std::as_const(lookedFor))
        QVERIFY2(place.startsWith(package + QLatin1Char('/')), qPrintable(place));
    QCOMPARE(!world.getPackageAlias().isNull(), loaded);
    // A package refused before it is taken in leaves the world as it was, unsaved name and all.
    const bool refused = expected != status::kOK && !loaded;
    QCOMPARE(world.getModified(), refused);
    QCOMPARE(world.getName(), refused ? QStringLiteral("Previous") : expectedName);
    // Nothing is reached outside the package, nothing is changed anywhere.
    QVERIFY(world.getPictureFileAlias().isNull());
    // Resolving comes first, as the path is only meaningful when the alias still finds its file.
    // The slash in the prefix excludes a neighbour such as "pkg.vellisca2".
    auto insidePackage = [&](const FileAlias& alias) {
        FileRef ref;
        return alias.resolve(&ref) == status::kOK && ref.path().startsWith(package + QLatin1Char('/'));
    };
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        const quint32 id = world.getIndLoopSoundID(i);
        const auto sound = world.getMissingLoopSound(id);
        // A playing sound must resolve to a file inside the package. A missing one may have no
        // file at all, but if it has one, the same rule holds.
        QVERIFY(sound ? sound->file.isNull() || insidePackage(sound->file) : insidePackage(world.getLoopSound(id)));
    }
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        const auto sound = world.getMissingEnvironmentSound(id);
        QVERIFY(sound ? sound->file.isNull() || insidePackage(sound->file)
                      : insidePackage(world.getEnvironmentSound(id)));
    }
    QCOMPARE(treeOf(m_dir->path()), before);
}

// A world whose loop sounds and one grouped sound have lost their files, and with a file that
// is not sound: it opens, the missing ones keep their rows and settings and stay out of the
// playback; Save and Save As write them back; with the files back they play.
void TestWorldPackage::missingSoundsAreKeptAndPlayAgain()
{
    // The steps build on each other: load with files missing, play, save in place, save as a copy,
    // then restore the files in that copy and load it anew. The expected entries stay the same
    // through both saves.
    QVERIFY(makeBasePackage());
    const QString package = path(QStringLiteral("pkg.vellisca"));
    QVERIFY(writeSound(package + QStringLiteral("/Environment Sounds/d.wav"), 0.2, 700));
    QVERIFY(writeSound(package + QStringLiteral("/Loop Sounds/z.wav"), 0.2, 800));
    QVERIFY(writeFile(package + QStringLiteral("/Environment Sounds/e.wav"), "just text, not a sound"));
    // Makes one table entry from a file name and optional further keys, so that the entries below
    // show just what sets them apart.
    const auto entry = [](const char* name, std::initializer_list<std::pair<const char*, PlistValue>> more = {}) {
        PlistDictionary d;
        d.insert(QLatin1String(World::SOUND_FILENAME_KEY), PlistValue::fromString(QLatin1String(name)));
        for (const auto& [k, v] : more)
            d.insert(QLatin1String(k), v);
        return PlistValue::fromDictionary(std::move(d));
    };
    QVERIFY(writeData(dict({
        {World::GROUPS_ARRAY_KEY, array({dict({{World::GROUP_NAME_KEY, str(QStringLiteral("Frogs"))}})})},
        {World::LOOP_SOUNDS_ARRAY_KEY,
         array({entry("a.wav", {{World::LOOP_SOUND_VOLUME_KEY, PlistValue::fromReal(0.5)}}), entry("b.wav"),
                entry("z.wav")})},
        {World::ENVIRONMENT_SOUNDS_ARRAY_KEY,
         array({entry("c.wav", {{World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY, integer(0)},
                                {World::ENVIRONMENT_SOUND_MIN_VOLUME_KEY, PlistValue::fromReal(0.25)}}),
                entry("d.wav"), entry("e.wav")})}})));
    // The bytes are kept in memory before the files are removed, so the same sounds can be put
    // back into the copy at the end.
    const QByteArray a = readFile(package + QStringLiteral("/Loop Sounds/a.wav"));
    const QByteArray b = readFile(package + QStringLiteral("/Loop Sounds/b.wav"));
    const QByteArray c = readFile(package + QStringLiteral("/Environment Sounds/c.wav"));
    for (const char* gone : {"/Loop Sounds/a.wav", "/Loop Sounds/b.wav", "/Environment Sounds/c.wav"})
        QVERIFY(QFile::remove(package + QLatin1String(gone)));

    // The entries of data.plist's tables: "name" or "name group volume" for an environment sound.
    const auto storedEntries = [](const QString& at) {
        PlistValue root;
        // A file that cannot be read gives a line that no entry could have, so it cannot pass for
        // empty tables.
        if (readPropertyList(readFile(at + QStringLiteral("/data.plist")), &root) != status::kOK)
            return QStringList{QStringLiteral("unreadable")};
        QStringList out;
        for (const char* table : {World::LOOP_SOUNDS_ARRAY_KEY, World::ENVIRONMENT_SOUNDS_ARRAY_KEY}) {
            for (const PlistValue& element : root.value(QLatin1String(table)).toArray()) {
                QString line = element.value(QLatin1String(World::SOUND_FILENAME_KEY)).toString();
                double volume = 0.0;
                qint32 group = -1;
                if (element.value(QLatin1String(World::LOOP_SOUND_VOLUME_KEY)).getDouble(&volume))
                    line += QStringLiteral(" %1").arg(volume);
                if (element.value(QLatin1String(World::ENVIRONMENT_SOUND_GROUP_INDEX_KEY)).getInt32(&group) &&
                    element.value(QLatin1String(World::ENVIRONMENT_SOUND_MIN_VOLUME_KEY)).getDouble(&volume))
                    line += QStringLiteral(" %1 %2").arg(group).arg(volume);
                out << line;
            }
        }
        return out;
    };
    // Entries loaded without a volume are written with the default 1, and sounds without a group
    // with -1. The order of the entries is kept, with missing ones in their old places.
    const QStringList stored = {"a.wav 0.5", "b.wav 1", "z.wav 1", "c.wav 0 0.25", "d.wav -1 1", "e.wav -1 1"};

    auto world = std::make_unique<World>();
    // A fixed seed makes the random draws of the playback the same in each run.
    world->seedRandom(1);
    QCOMPARE(world->loadFromPackage(refOf(package)), status::kOK);
    const RefusedSounds& refused = world->getRefusedSounds();
    // Collected over both tables, loops before environment sounds. The file that exists but does
    // not play is listed apart from those that were not found.
    QCOMPARE(refused.notFound.first, (QStringList{"a.wav", "b.wav", "c.wav"}));
    QCOMPARE(refused.notFound.count, 3);
    QCOMPARE(refused.notPlayable.first, QStringList{"e.wav"});
    QCOMPARE(world->getNumLoopSounds(), 3);
    QCOMPARE(world->getNumEnvironmentSounds(), 3);
    // These IDs are used only until the save below; after it the sounds are looked up again by
    // index.
    const quint32 loopA = world->getIndLoopSoundID(0), soundC = world->getIndEnvironmentSoundID(0);
    QCOMPARE(world->getLoopSoundFilename(loopA), QStringLiteral("a.wav"));
    QCOMPARE(world->getMissingLoopSound(loopA)->lookedFor, package + QStringLiteral("/Loop Sounds/a.wav"));
    QCOMPARE(world->getMissingLoopSound(loopA)->reason, MissingSound::Reason::NotFound);
    QCOMPARE(world->getLoopSoundVolume(loopA), 0.5);
    QCOMPARE(world->getEnvironmentSoundGroupID(soundC), world->getIndGroupID(0));
    QCOMPARE(world->getMissingEnvironmentSound(world->getIndEnvironmentSoundID(2))->reason,
             MissingSound::Reason::NotPlayable);
    QVERIFY(!world->getMissingEnvironmentSound(world->getIndEnvironmentSoundID(1)));

    // The loop chain draws its first two entries among the loops that play (z.wav), the group
    // has nothing to draw, d.wav plays alone.
    world->start();
    // Calls the timer's work directly thirty times instead of waiting for an event loop, enough
    // chances for a missing sound to be drawn by mistake.
    for (int tick = 0; tick < 30; ++tick)
        world->moviesTaskTimer();
    // Two slots for the loop chain and one for d.wav. The group "Frogs" adds none, as its one
    // sound, c.wav, is missing.
    QCOMPARE(world->getNumMovies(), 3);
    for (qint32 i = 0; i < world->getNumMovies(); ++i) {
        const MovieSlot& slot = world->getMovieSlot(i);
        // Index 2 is z.wav among the loops and index 1 is d.wav among the environment sounds, the
        // only ones with playable files.
        QCOMPARE(slot.itemID, slot.isLoopSound ? world->getIndLoopSoundID(2) : world->getIndEnvironmentSoundID(1));
        QVERIFY(slot.scheduledTime > 0.0);
    }
    world->stop();

    // A small edit and Save, then Save As: the entries are all there, the file that is not
    // sound with them.
    world->setName(QStringLiteral("Edited"));
    QCOMPARE(world->doSave().status, status::kOK);
    QCOMPARE(storedEntries(package), stored);
    QCOMPARE(world->getNumLoopSounds(), 3);
    // The save in place must carry the unplayable file along; its entry would otherwise turn from
    // "not playable" into "not found".
    QVERIFY(QFile::exists(package + QStringLiteral("/Environment Sounds/e.wav")));
    QCOMPARE(world->doSaveAs(refOf(m_dir->path()), QStringLiteral("Copy.vellisca")).status, status::kOK);
    const QString copy = path(QStringLiteral("Copy.vellisca"));
    QCOMPARE(storedEntries(copy), stored);
    // The World now belongs to the copy, so the place to look for the file has to move with it.
    // Pointing at the old package would send the user to the wrong folder.
    QCOMPARE(world->getMissingLoopSound(world->getIndLoopSoundID(0))->lookedFor,
             copy + QStringLiteral("/Loop Sounds/a.wav"));
    QCOMPARE(readFile(copy + QStringLiteral("/Environment Sounds/e.wav")), QByteArray("just text, not a sound"));

    // The files back: at the next open they play.
    QVERIFY(writeFile(copy + QStringLiteral("/Loop Sounds/a.wav"), a));
    QVERIFY(writeFile(copy + QStringLiteral("/Loop Sounds/b.wav"), b));
    QVERIFY(writeFile(copy + QStringLiteral("/Environment Sounds/c.wav"), c));
    // A new World is needed, since loading the package that is already open reads nothing and
    // would still show the sounds as missing.
    world = std::make_unique<World>();
    QCOMPARE(world->loadFromPackage(refOf(copy)), status::kOK);
    QCOMPARE(world->getRefusedSounds().notFound.count, 0);
    QCOMPARE(world->getNumLoopSounds(), 3);
    for (qint32 i = 0; i < 3; ++i)
        QVERIFY(!world->getMissingLoopSound(world->getIndLoopSoundID(i)));
    QVERIFY(!world->getMissingEnvironmentSound(world->getIndEnvironmentSoundID(0)));
    // The volume set before the file was lost has come through two saves without the sound ever
    // being loaded.
    QCOMPARE(world->getLoopSoundVolume(world->getIndLoopSoundID(0)), 0.5);
    world->start();
    // The exact number is left open here because the sounds that play are now drawn from a larger
    // set; what counts is that a loop is among those scheduled.
    QVERIFY(world->getNumMovies() >= 2);
    bool loopScheduled = false;
    for (qint32 i = 0; i < world->getNumMovies(); ++i)
        loopScheduled = loopScheduled || (world->getMovieSlot(i).isLoopSound && world->getMovieSlot(i).scheduledTime > 0.0);
    QVERIFY(loopScheduled);
    world->stop();
}

// Loading the package that is already open is a success that does nothing, so unsaved edits are
// kept. A real reload would bring back the name "Stored" and clear the modified mark.
void TestWorldPackage::reloadingTheLoadedPackageChangesNothing()
{
    QVERIFY(makeBasePackage());
    QVERIFY(writeData(dict({{World::NAME_KEY, str(QStringLiteral("Stored"))},
                            {World::LOOP_SOUNDS_ARRAY_KEY, array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("a.wav"))}})})}})));
    World world;
    const FileRef package = refOf(path(QStringLiteral("pkg.vellisca")));
    QCOMPARE(world.loadFromPackage(package), status::kOK);
    world.setName(QStringLiteral("Edited"));
    world.setLoopSoundVolume(world.getIndLoopSoundID(0), 0.25);
    QVERIFY(world.getModified());
    const QStringList before = stateOf(world);
    QCOMPARE(world.loadFromPackage(package), status::kOK);
    QCOMPARE(stateOf(world), before);
    QVERIFY(world.getModified());
    // A reference made another way to the same folder is the same package.
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("pkg.vellisca/Loop Sounds/..")))), status::kOK);
    QCOMPARE(world.getName(), QStringLiteral("Edited"));
}

// For "noData" the test function has no branch, as an empty folder is already the case wanted. The
// last row passes an empty reference and must fail on the argument itself.
void TestWorldPackage::aRefusedPackageLeavesTheWorldAsItWas_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<int>("expected");
    QTest::newRow("no data.plist") << "noData" << int(status::kNotFound);
    QTest::newRow("data.plist damaged") << "garbage" << int(status::kNotPropertyList);
    QTest::newRow("data.plist a FIFO") << "fifo" << int(status::kNotAFile);
    QTest::newRow("data.plist over the size cap") << "huge" << int(status::kFileTooLarge);
    QTest::newRow("no package at all") << "none" << int(status::kParamError);
}

// Read first, reset after: the world open, its sounds and its playback stay as they were.
void TestWorldPackage::aRefusedPackageLeavesTheWorldAsItWas()
{
    QFETCH(QString, bad);
    QFETCH(int, expected);
    World world;
    QVERIFY(buildRichWorld(world, path(QStringLiteral("sources"))));
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Rich.vellisca")).status, status::kOK);
    world.start();
    QVERIFY(world.isPlaying());
    const QStringList before = contentOf(world);
    const qint32 movies = world.getNumMovies();
    QVERIFY(movies > 0);
    const FileAlias package = world.getPackageAlias();

    const QString other = path(QStringLiteral("other.vellisca"));
    QVERIFY(QDir().mkpath(other));
    const QString data = other + QStringLiteral("/data.plist");
    FileRef target = refOf(other);
    if (bad == QLatin1String("garbage")) {
        QVERIFY(writeFile(data, "<?xml version=\"1.0\"?><plist><dict><key>Na"));
    } else if (bad == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(data).constData(), 0600), 0);
    } else if (bad == QLatin1String("huge")) {
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte above the cap and filled with zeros; the size must be refused before the
        // content, which is no property list either, can give another error.
        QVERIFY(file.resize(World::MAX_DATA_FILE_BYTES + 1));
    } else if (bad == QLatin1String("none")) {
        target = FileRef();
    }
    QCOMPARE(int(world.loadFromPackage(target)), expected);
    QCOMPARE(contentOf(world), before);
    // Still the package it had before: a later Save must go there and not to the one that was
    // refused.
    QVERIFY(world.getPackageAlias() == package);
    QVERIFY(!world.getModified());
    QVERIFY(world.isPlaying());
    // The same number of slots as before the attempt, so the playback was not stopped and started
    // again with fewer sounds.
    QCOMPARE(world.getNumMovies(), movies);
    world.stop();
}

// Renames files behind the World's back. The World goes on showing the name it read from
// data.plist until a save, which finds the files under their new names, writes those and takes
// them over.
void TestWorldPackage::cachedFileNameIsTheStoredName()
{
    QVERIFY(makeBasePackage());
    QVERIFY(writeData(dict({{World::LOOP_SOUNDS_ARRAY_KEY,
                             array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("a.wav"))}})})},
                            {World::ENVIRONMENT_SOUNDS_ARRAY_KEY,
                             array({dict({{World::SOUND_FILENAME_KEY, str(QStringLiteral("c.wav"))}})})}})));
    World world;
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("pkg.vellisca")))), status::kOK);
    QVERIFY(QFile::rename(path(QStringLiteral("pkg.vellisca/Loop Sounds/a.wav")), path(QStringLiteral("pkg.vellisca/Loop Sounds/z.wav"))));
    QVERIFY(QFile::rename(path(QStringLiteral("pkg.vellisca/Environment Sounds/c.wav")),
                          path(QStringLiteral("pkg.vellisca/Environment Sounds/y.wav"))));
    QCOMPARE(world.getLoopSoundFilename(world.getIndLoopSoundID(0)), QStringLiteral("a.wav"));
    QCOMPARE(world.getEnvironmentSoundFilename(world.getIndEnvironmentSoundID(0)), QStringLiteral("c.wav"));
    // A save writes the names the files have now.
    QCOMPARE(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Renamed.vellisca")).status, status::kOK);
    QVERIFY(QFile::exists(path(QStringLiteral("Renamed.vellisca/Loop Sounds/z.wav"))));
    // Saving moves the World over to the new package, so the name shown is refreshed from what was
    // just written.
    QCOMPARE(world.getLoopSoundFilename(world.getIndLoopSoundID(0)), QStringLiteral("z.wav"));
}

// The listener hears of a package that was really read, with its path and name. Opening the same
// one again, a failed load and a recovered copy are not reported.
void TestWorldPackage::loadsAreReportedToTheListener()
{
    QVERIFY(makeBasePackage());
    QVERIFY(QDir().mkpath(path(QStringLiteral("Unnamed.vellisca"))));
    QVERIFY(writeData(dict({{World::NAME_KEY, str(QStringLiteral("Pond"))}})));
    QVERIFY(writePlist(path(QStringLiteral("Unnamed.vellisca/data.plist")), dict({})));
    QVERIFY(QDir().mkpath(path(QStringLiteral("Broken.vellisca"))));
    // Taken through refOf, so the expected paths have the same form as those a FileRef gives, also
    // where the temporary directory is reached by another spelling.
    const QString pkg = refOf(path(QStringLiteral("pkg.vellisca"))).path();
    const QString unnamed = refOf(path(QStringLiteral("Unnamed.vellisca"))).path();
    // Declared before the World and thus destroyed after it. The World is given just a pointer, so
    // the listener has to live as long as it is set.
    LoadedPackages loaded;
    World world;
    world.setLoadedPackageListener(&loaded);
    QCOMPARE(world.loadFromPackage(refOf(pkg)), status::kOK);
    QCOMPARE(world.loadFromPackage(refOf(pkg)), status::kOK);  // already open: nothing read, nothing told
    QCOMPARE(world.loadFromPackage(refOf(unnamed)), status::kOK);
    QCOMPARE(world.loadFromPackage(refOf(path(QStringLiteral("Broken.vellisca")))), status::kNotFound);
    // A copy taken back as unsaved changes is no package of the user's.
    QCOMPARE(world.loadRecoveredCopy(refOf(pkg), aliasOf(unnamed)), status::kOK);
    // Five loads, two reports: the first load of "pkg" and the load of "Unnamed". The second has a
    // null name, as the listener is told what the file holds and not a name made up from the
    // folder.
    QCOMPARE(loaded.paths, (QStringList{pkg, unnamed}));
    QCOMPARE(loaded.names, (QStringList{QStringLiteral("Pond"), QString()}));

    // Told no more once the listener is taken away.
    world.setLoadedPackageListener(nullptr);
    QCOMPARE(world.loadFromPackage(refOf(pkg)), status::kOK);
    QCOMPARE(world.getName(), QStringLiteral("Pond"));
    // The load itself succeeds as before; just the report is gone, so the list stays at two.
    QCOMPARE(loaded.paths.size(), 2);
}

// Makes a main with a core application and no GUI, so the tests need no display. The class is
// declared in a .cpp file, so the generated .moc has to be included after it.
QTEST_GUILESS_MAIN(TestWorldPackage)
#include "tst_worldpackage.moc"
