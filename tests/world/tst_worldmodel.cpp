// The World's tables, IDs, setters and picture, without playback.

#include "WorldTestSupport.h"

#include "platform/ImageLoading.h"
#include "platform/LocalizedStrings.h"
#include "world/AliasList.h"
#include "world/World.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>
#include <limits>

using namespace worldtest;

// These tests drive a World through its tables, IDs, setters, reset and picture, and check what it
// hands back, including the values for absent IDs and refused input. QTest runs the private slots
// one by one, with init() and cleanup() around them, so each test starts with an empty temporary
// directory and a new VirtualPlayback. Most tests then build their own World, create sound files
// through sound(), and pass them in as aliases. The expected ID numbers depend on how many adds
// came earlier in the same World, so inserting an add into a test shifts the numbers after it.
class TestWorldModel final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idsComeFromOneCounterThatResetsNever();
    void defaultGroupNamesAreNumbered();
    // QTest pairs a data function with its test by the _data suffix, so the two names must be
    // changed together.
    void capacities_data();
    void capacities();
    void removalClosesTheGapInOrder();
    void duplicateFileRule();
    void failedLoadUsesUpItsID();
    void setVolumeClamps_data();
    void setVolumeClamps();
    void settersMarkModifiedOnlyOnChange();
    void settersOnALoadedWorld_data();
    void settersOnALoadedWorld();
    void notFoundValues();
    void removeGroupTakesItsSoundsAlong();
    void groupIntervalsReachOnlyMembers();
    void regroupingCopiesGroupIntervals();
    void cachedFileNames();
    void findAliasInListRules();
    void randomSoundInGroupIsAMember();
    void resetKeepsCounterAndVolume();
    void picture();
    void resizedImages_data();
    void resizedImages();

private:
    // Returns the path of a tone file in this test's directory, writing the file the first time a
    // name is asked for.
    QString sound(const QString& name, double seconds = 0.2);

    // Owns the files of the current test; destroying it deletes them from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VirtualPlayback> m_playback;
};

// QTest calls this before each test, and before each row of a test with data, so rows share no
// files. If the check here fails, the test function itself is not run.
void TestWorldModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_playback = std::make_unique<VirtualPlayback>(8000);
}

void TestWorldModel::cleanup()
{
    // The order is the reverse of init(): the playback goes while the directory and its files
    // still exist.
    m_playback.reset();
    m_dir.reset();
}

QString TestWorldModel::sound(const QString& name, double seconds)
{
    const QString path = m_dir->filePath(name);
    // An existing file is reused, so a second call with the same name ignores its length argument.
    // The default of 0.2 seconds gives 0.2 * 8000 = 1600 samples.
    if (!QFile::exists(path))
        writeToneWav(path, 8000, qint64(seconds * 8000));
    return path;
}

// Groups, loop sounds and environment sounds draw on the same counter, so an ID is unique across
// the three tables and not just within one.
void TestWorldModel::idsComeFromOneCounterThatResetsNever()
{
    World world;
    QCOMPARE(world.addGroup(QStringLiteral("g")), 1u);
    QCOMPARE(world.addLoopSound(aliasOf(sound("a.wav"))), 2u);
    QCOMPARE(world.addEnvironmentSound(aliasOf(sound("b.wav"))), 3u);
    world.resetToInitialState();
    // The same file is accepted again because the reset emptied the table; ID 4 rather than 1
    // shows that the counter went on.
    QCOMPARE(world.addEnvironmentSound(aliasOf(sound("b.wav"))), 4u);
    QCOMPARE(world.addGroup(QString()), 5u);
}

// The number in a default name counts the groups added since the last reset, not the groups
// present. The sequence here is 1, 2, both removed, 3, "Birds" as the fourth, 5, and after the
// reset 1 again.
void TestWorldModel::defaultGroupNamesAreNumbered()
{
    World world;
    const QString format = localizedString(MISC_STRINGS_FILE, ENVIRONMENT_SOUND_GROUP_NAME_KEY);
    const quint32 first = world.addGroup(QString());
    const quint32 second = world.addGroup(QString());
    QCOMPARE(world.getGroupName(first), format.arg(1));
    // This literal ties the test to the English wording of the localized format, while the other
    // checks follow whatever the format says.
    QCOMPARE(world.getGroupName(second), QStringLiteral("Group 2"));
    // With both groups gone the table is empty, so a number taken from the table's size would
    // start over at 1 instead of giving 3.
    world.removeGroup(first);
    world.removeGroup(second);
    QCOMPARE(world.getGroupName(world.addGroup(QString())), format.arg(3));
    // A given name is taken as it is, and still counts.
    QCOMPARE(world.getGroupName(world.addGroup(QStringLiteral("Birds"))), QStringLiteral("Birds"));
    QCOMPARE(world.getGroupName(world.addGroup(QString())), format.arg(5));
    world.resetToInitialState();
    QCOMPARE(world.getGroupName(world.addGroup(QString())), format.arg(1));
}

void TestWorldModel::capacities_data()
{
    // The value selects the branch in the lambdas of capacities(): 0 is groups, 1 is loop sounds,
    // and 2 falls into the default branch for environment sounds.
    QTest::addColumn<int>("kind");
    QTest::newRow("groups") << 0;
    QTest::newRow("loop sounds") << 1;
    QTest::newRow("environment sounds") << 2;
}

// Fills one table with 50 entries and checks that the next add returns 0 and leaves no trace in
// the table, the movies or the ID counter.
void TestWorldModel::capacities()
{
    QFETCH(int, kind);
    World world;
    // Each i gets a file of its own, because a repeated file would be refused as a duplicate and
    // the table would not fill up.
    auto add = [&](int i) -> quint32 {
        switch (kind) {
        case 0: return world.addGroup(QString());
        case 1: return world.addLoopSound(aliasOf(sound(QStringLiteral("s%1.wav").arg(i), 0.05)));
        default: return world.addEnvironmentSound(aliasOf(sound(QStringLiteral("s%1.wav").arg(i), 0.05)));
        }
    };
    auto count = [&] {
        return kind == 0 ? world.getNumGroups() : kind == 1 ? world.getNumLoopSounds() : world.getNumEnvironmentSounds();
    };
    for (int i = 0; i < 50; ++i)
        QVERIFY(add(i) != 0);
    QCOMPARE(count(), 50);
    const qint32 moviesBefore = world.getNumMovies();
    // Index 50 names a file not used so far, so the refusal comes from the full table and not from
    // the duplicate rule.
    QCOMPARE(add(50), 0u);
    QCOMPARE(count(), 50);
    QCOMPARE(world.getNumMovies(), moviesBefore);
    // The refused add did not use up an ID.
    QCOMPARE(world.addGroup(kind == 0 ? QString() : QStringLiteral("x")), kind == 0 ? 0u : 51u);
}

// Removes the middle of three entries and checks that the third moves up with its own values. The
// interval and volume columns are checked as well as the IDs, since a removal that shifted one
// column and not another would give an entry its neighbour's values.
void TestWorldModel::removalClosesTheGapInOrder()
{
    World world;
    const quint32 g1 = world.addGroup(QStringLiteral("one"));
    const quint32 g2 = world.addGroup(QStringLiteral("two"));
    const quint32 g3 = world.addGroup(QStringLiteral("three"));
    // The six values all differ, so any mix-up between groups, or between minimum and maximum,
    // shows in the checks below.
    const qint32 intervals[3][2] = {{10, 20}, {30, 40}, {50, 60}};
    const quint32 groups[3] = {g1, g2, g3};
    for (int i = 0; i < 3; ++i) {
        world.setGroupMinInterval(groups[i], intervals[i][0]);
        world.setGroupMaxInterval(groups[i], intervals[i][1]);
    }
    world.removeGroup(g2);
    QCOMPARE(world.getNumGroups(), 2);
    QCOMPARE(world.getIndGroupID(0), g1);
    QCOMPARE(world.getIndGroupID(1), g3);
    QCOMPARE(world.getGroupName(g3), QStringLiteral("three"));
    QCOMPARE(world.getGroupMinInterval(g1), 10);
    QCOMPARE(world.getGroupMaxInterval(g1), 20);
    QCOMPARE(world.getGroupMinInterval(g3), 50);
    QCOMPARE(world.getGroupMaxInterval(g3), 60);
    // The removed ID is no longer found, although the row it had is now taken by the third group.
    QCOMPARE(world.getGroupIndex(g2), -1);

    const double volumes[3] = {0.2, 0.5, 0.8};
    quint32 loops[3];
    for (int i = 0; i < 3; ++i) {
        loops[i] = world.addLoopSound(aliasOf(sound(QStringLiteral("loop%1.wav").arg(i))));
        QVERIFY(loops[i] != 0);
        world.setLoopSoundVolume(loops[i], volumes[i]);
    }
    world.removeLoopSound(loops[1]);
    QCOMPARE(world.getNumLoopSounds(), 2);
    // The volumes are read through the index and then the ID: row 1 now leads to the former third
    // sound with 0.8, not to the removed one with 0.5.
    QCOMPARE(world.getLoopSoundVolume(world.getIndLoopSoundID(0)), 0.2);
    QCOMPARE(world.getLoopSoundVolume(world.getIndLoopSoundID(1)), 0.8);
    QCOMPARE(world.getLoopSoundFilename(loops[2]), QStringLiteral("loop2.wav"));
    // Its movie left the table with it.
    for (qint32 i = 0; i < world.getNumMovies(); ++i)
        QVERIFY(world.getMovieSlot(i).itemID != loops[1]);
}

// Two aliases count as duplicates when they lead to the same file, whatever path they were made
// from. The rule holds within a table, not across the two sound tables.
void TestWorldModel::duplicateFileRule()
{
    World world;
    const QString path = sound("same.wav");
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    QCOMPARE(world.addLoopSound(aliasOf(path)), 0u);
    // The same file under another name (a hard link) is still the same file.
    const QString link = m_dir->filePath(QStringLiteral("link.wav"));
    // Both names now point to the same file on disk, so comparing paths would miss the duplicate.
    // The POSIX call needs the paths in the file system's encoding, which encodeName supplies.
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
    QCOMPARE(world.addLoopSound(aliasOf(link)), 0u);
    QCOMPARE(world.getNumLoopSounds(), 1);
    // A file may be a loop sound and an environment sound at once, but only once in each table.
    const quint32 env = world.addEnvironmentSound(aliasOf(path));
    QVERIFY(env != 0);
    QCOMPARE(world.addEnvironmentSound(aliasOf(link)), 0u);
    // The sound was added under the first name and is found through the second, so the lookup
    // follows the same rule as the add.
    QCOMPARE(world.getEnvironmentSoundIDWithAlias(aliasOf(link)), env);
}

// A sound that cannot be loaded is refused only after it has been given an ID and a row. That
// differs from a full table, where the refused add costs no ID.
void TestWorldModel::failedLoadUsesUpItsID()
{
    World world;
    const QString notSound = m_dir->filePath(QStringLiteral("notes.wav"));
    {
        // The inner scope closes the file, so the text is on disk before the World tries to load
        // it.
        QFile f(notSound);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("these are not sounds, only words pretending to be a wave file\n");
    }
    QVERIFY(!world.getModified());
    QCOMPARE(world.addLoopSound(aliasOf(notSound)), 0u);
    QCOMPARE(world.getNumLoopSounds(), 0);
    QCOMPARE(world.getNumMovies(), 0);
    // The row was taken out again by the removal, which marks the world modified.
    QVERIFY(world.getModified());
    QCOMPARE(world.addEnvironmentSound(aliasOf(notSound)), 0u);
    // The failed loop sound used up ID 1 and the failed environment sound ID 2, so the group gets
    // 3.
    QCOMPARE(world.addGroup(QString()), 3u);
    // No alias at all.
    QCOMPARE(world.addLoopSound(FileAlias()), 0u);
}

void TestWorldModel::setVolumeClamps_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("after");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Together with the 0.00011 row this brackets the threshold: a change of 0.00005 is dropped
    // and one of 0.00011 is taken.
    QTest::newRow("tiny change ignored") << 0.0 << 0.00005 << 0.0;
    QTest::newRow("negative") << 0.5 << -0.5 << 0.0;
    QTest::newRow("above one") << 0.5 << 3.0 << 1.0;
    // NaN leaves the old volume standing, whereas infinity is clamped to 1.0 like any other value
    // that is too large.
    QTest::newRow("not a number") << 0.5 << nan << 0.5;
    QTest::newRow("plain") << 1.0 << 0.25 << 0.25;
    QTest::newRow("just above the threshold") << 0.0 << 0.00011 << 0.00011;
    QTest::newRow("infinity") << 0.5 << std::numeric_limits<double>::infinity() << 1.0;
}

// Brings the World to the starting volume, sets the value under test and compares the outcome.
void TestWorldModel::setVolumeClamps()
{
    QFETCH(double, before);
    QFETCH(double, value);
    QFETCH(double, after);
    World world;
    world.setVolume(before);
    world.setVolume(before);  // the starting point is reached whatever it was
    // A start volume very close to the wanted one would make the setter ignore the call. The
    // detour goes to an end at least 0.5 away, for example 0.5 by way of 1.0, or 1.0 by way of
    // 0.0, so both steps are large enough to be taken.
    if (world.getVolume() != before) {
        world.setVolume(before > 0.5 ? 0.0 : 1.0);
        world.setVolume(before);
    }
    QCOMPARE(world.getVolume(), before);
    world.setVolume(value);
    // QCOMPARE allows doubles a small relative error, but against 0.0 only an exact zero passes,
    // so the ignored tiny change cannot slip through as nearly equal.
    QCOMPARE(world.getVolume(), after);
    // The master volume does not count as an edit of the world, even where its value has changed.
    QVERIFY(!world.getModified());
}

void TestWorldModel::settersMarkModifiedOnlyOnChange()
{
    {
        // None over none, and the values a fresh world has, are no change.
        World world;
        world.setName(QString());
        world.setAuthor(QString());
        world.setDescription(QString());
        world.setLoopSoundsCrossFadeDuration(World::DEFAULT_LOOP_SOUNDS_CROSS_FADE_DURATION);
        QVERIFY(!world.getModified());
        // The empty string is not none.
        world.setDescription(QStringLiteral(""));
        QVERIFY(world.getModified());
        QVERIFY(!world.getDescription().isNull());
    }
    {
        // A reset empties the texts and the tables and clears the flag.
        World world;
        world.setName(QStringLiteral("Rain"));
        const quint32 group = world.addGroup(QStringLiteral("Birds"));
        QVERIFY(world.getModified());
        world.resetToInitialState();
        QVERIFY(!world.getModified());
        QVERIFY(world.getName().isNull());
        // The group went with the reset, so its old ID is answered like an unknown one, with a
        // null string.
        QVERIFY(world.getGroupName(group).isNull());
        // A fresh world's picture is none, and clearing it still counts as a change.
        world.setPictureFileAlias(FileAlias());
        QVERIFY(world.getModified());
    }
}

void TestWorldModel::settersOnALoadedWorld_data()
{
    // Each edit on a freshly loaded (unmodified) world (a NaN volume is no value, so no change): name "Rain", group "Birds" (20, 40),
    // loop sound volume 1.0, environment sound with volumes 1.0 and intervals 20 to 40.
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("marks");
    // The names, the marks below and the case numbers in settersOnALoadedWorld() belong together
    // by position. A new edit needs an entry at the same place in all three; row 1, "other case",
    // is marks[1] and case 1.
    const char* names[] = {"same name", "other case", "same group name", "same group min",
                           "same group max", "same loop volume", "same env min volume", "same env max interval",
                           "same group id", "master volume", "new name", "group name", "group min",
                           "loop volume", "env max volume", "env min interval", "regroup", "cross-fade",
                           "picture cleared", "NaN volume", "remove group", "remove loop", "add group"};
    const bool marks[] = {false, true, false, false, false, false, false, false, false, false,
                          true, true, true, true, true, true, true, true, true, false, true, true, true};
    // The size in bytes serves as the number of rows because a bool takes one byte here.
    for (int i = 0; i < int(sizeof(marks)); ++i)
        QTest::newRow(names[i]) << i << marks[i];
}

// Adding groups or sounds marks a world modified, so the test loads a package instead: that gives
// a world with contents whose flag is still clear. One edit is then made per row.
void TestWorldModel::settersOnALoadedWorld()
{
    QFETCH(int, edit);
    QFETCH(bool, marks);
    World world;
    QVERIFY(writeSimplePackage(m_dir->filePath(QStringLiteral("Edit.vellisca")), sound("l.wav"), sound("e.wav")));
    FileRef package;
    QCOMPARE(FileRef::fromPath(m_dir->filePath(QStringLiteral("Edit.vellisca")), &package), status::kOK);
    QCOMPARE(world.loadFromPackage(package), status::kOK);
    QVERIFY(!world.getModified());
    const quint32 group = world.getIndGroupID(0);
    const quint32 loop = world.getIndLoopSoundID(0);
    const quint32 env = world.getIndEnvironmentSoundID(0);
    // Setters given an absent ID do nothing, so a missing entry would let the rows that expect no
    // change pass without testing anything.
    QVERIFY(group && loop && env);
    switch (edit) {
    case 0: world.setName(QStringLiteral("Rain")); break;
    // The comparison of names is case sensitive, so "rain" over "Rain" is a change.
    case 1: world.setName(QStringLiteral("rain")); break;
    case 2: world.setGroupName(group, QStringLiteral("Birds")); break;
    case 3: world.setGroupMinInterval(group, 20); break;
    case 4: world.setGroupMaxInterval(group, 40); break;
    case 5: world.setLoopSoundVolume(loop, 1.0); break;
    case 6: world.setEnvironmentSoundMinVolume(env, 1.0); break;
    case 7: world.setEnvironmentSoundMaxInterval(env, 40); break;
    // 0 stands for no group, which is what the loaded sound already has.
    case 8: world.setEnvironmentSoundGroupID(env, 0); break;
    case 9: world.setVolume(0.2); break;
    case 10: world.setName(QStringLiteral("Snow")); break;
    case 11: world.setGroupName(group, QStringLiteral("Fish")); break;
    case 12: world.setGroupMinInterval(group, 1); break;
    case 13: world.setLoopSoundVolume(loop, 0.5); break;
    case 14: world.setEnvironmentSoundMaxVolume(env, 0.5); break;
    case 15: world.setEnvironmentSoundMinInterval(env, 2); break;
    case 16: world.setEnvironmentSoundGroupID(env, group); break;
    case 17: world.setLoopSoundsCrossFadeDuration(2); break;
    case 18: world.setPictureFileAlias(FileAlias()); break;
    case 19: world.setEnvironmentSoundMinVolume(env, std::numeric_limits<double>::quiet_NaN()); break;
    case 20: world.removeGroup(group); break;
    case 21: world.removeLoopSound(loop); break;
    case 22: world.addGroup(QString()); break;
    }
    QCOMPARE(world.getModified(), marks);
}

// Out-of-range indexes and unknown IDs give fixed answers: 0 for an ID, -1 for an interval, volume
// or index, and null for strings and sounds.
void TestWorldModel::notFoundValues()
{
    World world;
    const quint32 group = world.addGroup(QString());
    const quint32 loop = world.addLoopSound(aliasOf(sound("a.wav")));
    const quint32 env = world.addEnvironmentSound(aliasOf(sound("b.wav")));
    QVERIFY(group && loop && env);

    QCOMPARE(world.getIndGroupID(-1), 0u);
    QCOMPARE(world.getIndGroupID(world.getNumGroups()), 0u);
    QCOMPARE(world.getIndLoopSoundID(1), 0u);
    QCOMPARE(world.getIndEnvironmentSoundID(-7), 0u);
    // Since the tables share a counter, an ID from one table is certain to be absent from the
    // others. That makes the loop sound's ID a good unknown value for the group getters, and so on
    // below.
    QCOMPARE(world.getGroupMinInterval(loop), -1);
    QCOMPARE(world.getGroupMaxInterval(999), -1);
    QVERIFY(world.getGroupName(env).isNull());
    QCOMPARE(world.getLoopSoundVolume(env), -1.0);
    QVERIFY(world.getLoopSound(group).isNull());
    QVERIFY(world.getLoopSoundFilename(env).isNull());
    QCOMPARE(world.getEnvironmentSoundGroupID(loop), 0u);
    QCOMPARE(world.getEnvironmentSoundMinInterval(group), -1);
    QCOMPARE(world.getEnvironmentSoundMaxVolume(loop), -1.0);
    QCOMPARE(world.getEnvironmentSoundIndex(loop), -1);
    QVERIFY(world.getEnvironmentSound(loop).isNull());

    // Setters and removals of absent IDs do nothing.
    world.resetToInitialState();
    // The reset emptied the tables and cleared the flag, so these IDs are now unknown everywhere
    // and any call that still acted on one would show in the flag at the end.
    world.setLoopSoundVolume(loop, 0.5);
    world.setEnvironmentSoundMinVolume(loop, 0.5);
    world.setGroupMinInterval(env, 3);
    world.removeGroup(loop);
    world.removeLoopSound(env);
    world.removeEnvironmentSound(group);
    world.setEnvironmentSoundGroupID(env, 0);
    QVERIFY(!world.getModified());
}

// Removing a group also removes its member sounds, while lone sounds and those of other groups
// stay in their order.
void TestWorldModel::removeGroupTakesItsSoundsAlong()
{
    World world;
    const quint32 a = world.addGroup(QStringLiteral("A"));
    const quint32 b = world.addGroup(QStringLiteral("B"));
    QVector<quint32> sounds;
    for (int i = 0; i < 6; ++i)
        sounds << world.addEnvironmentSound(aliasOf(sound(QStringLiteral("e%1.wav").arg(i))));
    // e0 lone, e1 in A, e2 in B, e3 in A, e4 lone, e5 in B
    world.setEnvironmentSoundGroupID(sounds[1], a);
    world.setEnvironmentSoundGroupID(sounds[2], b);
    world.setEnvironmentSoundGroupID(sounds[3], a);
    world.setEnvironmentSoundGroupID(sounds[5], b);
    const qint32 movies = world.getNumMovies();
    // The members of A stand in rows 1 and 3 with others between them, so the removal has to cope
    // with rows moving up while it works: six sounds become four.
    world.removeGroup(a);
    QCOMPARE(world.getNumEnvironmentSounds(), 4);
    const quint32 expected[4] = {sounds[0], sounds[2], sounds[4], sounds[5]};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(world.getIndEnvironmentSoundID(i), expected[i]);
    // This sound moved from row 5 to row 3 and must have brought its group and file name along.
    QCOMPARE(world.getEnvironmentSoundGroupID(sounds[5]), b);
    QCOMPARE(world.getEnvironmentSoundFilename(sounds[5]), QStringLiteral("e5.wav"));
    // Each removed sound takes its movie with it, hence two fewer.
    QCOMPARE(world.getNumMovies(), movies - 2);
}

// Setting an interval on a group also writes it into the sounds that belong to the group at that
// moment.
void TestWorldModel::groupIntervalsReachOnlyMembers()
{
    World world;
    const quint32 group = world.addGroup(QString());
    const quint32 inside = world.addEnvironmentSound(aliasOf(sound("in.wav")));
    const quint32 outside = world.addEnvironmentSound(aliasOf(sound("out.wav")));
    world.setEnvironmentSoundGroupID(inside, group);
    world.setGroupMinInterval(group, 7);
    world.setGroupMaxInterval(group, 9);
    QCOMPARE(world.getEnvironmentSoundMinInterval(inside), 7);
    QCOMPARE(world.getEnvironmentSoundMaxInterval(inside), 9);
    // 20 and 40 are the intervals a new environment sound starts with, so the outsider is
    // untouched.
    QCOMPARE(world.getEnvironmentSoundMinInterval(outside), 20);
    QCOMPARE(world.getEnvironmentSoundMaxInterval(outside), 40);
    // No order check between minimum and maximum.
    world.setGroupMinInterval(group, 100);
    QCOMPARE(world.getGroupMinInterval(group), 100);
    QCOMPARE(world.getGroupMaxInterval(group), 9);
}

// Joining a group overwrites the sound's own intervals with the group's: here the minimum goes
// from 11 to 3 and the maximum from its starting 40 to 4.
void TestWorldModel::regroupingCopiesGroupIntervals()
{
    World world;
    const quint32 group = world.addGroup(QString());
    world.setGroupMinInterval(group, 3);
    world.setGroupMaxInterval(group, 4);
    const quint32 s = world.addEnvironmentSound(aliasOf(sound("s.wav")));
    world.setEnvironmentSoundMinInterval(s, 11);
    world.setEnvironmentSoundGroupID(s, group);
    QCOMPARE(world.getEnvironmentSoundMinInterval(s), 3);
    QCOMPARE(world.getEnvironmentSoundMaxInterval(s), 4);
    // Leaving the group keeps the group's intervals; a group that does not exist is refused.
    world.setEnvironmentSoundGroupID(s, 0);
    QCOMPARE(world.getEnvironmentSoundGroupID(s), 0u);
    QCOMPARE(world.getEnvironmentSoundMinInterval(s), 3);
    world.setEnvironmentSoundGroupID(s, 12345);
    QCOMPARE(world.getEnvironmentSoundGroupID(s), 0u);
    const quint32 next = world.addGroup(QString());
    // The sound has ID 2 and this group gets 3, so naming the unknown group 12345 neither created
    // a group nor used up an ID.
    QCOMPARE(next, s + 1);
}

void TestWorldModel::cachedFileNames()
{
    World world;
    const QString path = sound("First Name.wav");
    const quint32 s = world.addEnvironmentSound(aliasOf(path));
    // Asking for the name is what fills the cache, so this check is also a needed step for the one
    // after the rename.
    QCOMPARE(world.getEnvironmentSoundFilename(s), QStringLiteral("First Name.wav"));
    // The cache is not refreshed when the file is renamed.
    QVERIFY(QFile::rename(path, m_dir->filePath(QStringLiteral("Second.wav"))));
    QCOMPARE(world.getEnvironmentSoundFilename(s), QStringLiteral("First Name.wav"));
    // A sound whose name was never asked for reads its current name.
    const QString other = sound("Other.wav");
    const quint32 l = world.addLoopSound(aliasOf(other));
    QVERIFY(QFile::rename(other, m_dir->filePath(QStringLiteral("Renamed.wav"))));
    // The alias still finds the file after the rename, so it follows the file and not the path it
    // was made from.
    QCOMPARE(world.getLoopSoundFilename(l), QStringLiteral("Renamed.wav"));
}

void TestWorldModel::findAliasInListRules()
{
    const QString a = sound("a.wav"), b = sound("b.wav"), c = sound("c.wav");
    FileAlias list[3] = {aliasOf(a), aliasOf(b), aliasOf(c)};
    QCOMPARE(findAliasInList(aliasOf(c), list, 3), 2);
    // Only the given number of entries is searched: the alias stands at index 2 and a count of 2
    // stops before it.
    QCOMPARE(findAliasInList(aliasOf(c), list, 2), -1);
    QVERIFY(isFileAliasInList(aliasOf(a), list, 3));

    // An entry whose file is gone is passed over; an alias that does not resolve finds nothing,
    // even though an equal alias stands in the list.
    const FileAlias goneAlias = list[1];
    QVERIFY(QFile::remove(b));
    QCOMPARE(findAliasInList(goneAlias, list, 3), -1);
    // The entry looked for stands behind the one whose file is gone, which shows that the search
    // carries on past it.
    QCOMPARE(findAliasInList(aliasOf(c), list, 3), 2);
    QCOMPARE(findAliasInList(FileAlias(), list, 3), -1);
}

// The world holds nothing but three sounds of one group, so any scheduled movie must come from the
// group's random choice. Twenty seeds vary that choice.
void TestWorldModel::randomSoundInGroupIsAMember()
{
    // Seen through start: the one scheduled play of a group is always one of its members.
    for (long seed = 1; seed <= 20; ++seed) {
        World world;
        // The seed has to be set before start(), which makes the choice; it also lets a failing
        // round be repeated.
        world.seedRandom(quint32(seed));
        const quint32 group = world.addGroup(QString());
        QVector<quint32> members;
        for (int i = 0; i < 3; ++i) {
            // The files are written in the first round and reused later; the new World in each
            // round keeps the duplicate rule from refusing them.
            members << world.addEnvironmentSound(aliasOf(sound(QStringLiteral("m%1.wav").arg(i))));
            world.setEnvironmentSoundGroupID(members.last(), group);
        }
        world.start();
        int scheduled = 0;
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            if (world.getMovieSlot(i).scheduledTime > 0.0) {
                ++scheduled;
                QVERIFY(members.contains(world.getMovieSlot(i).itemID));
            }
        }
        QCOMPARE(scheduled, 1);
    }
}

void TestWorldModel::resetKeepsCounterAndVolume()
{
    World world;
    world.setVolume(0.3);
    world.setName(QStringLiteral("n"));
    world.setLoopSoundsCrossFadeDuration(9);
    world.addLoopSound(aliasOf(sound("l.wav")));
    world.addEnvironmentSound(aliasOf(sound("e.wav")));
    // The reset only needs a picture alias to clear, and a file need not be decodable to be kept
    // as the picture, so a sound file will do.
    world.setPictureFileAlias(aliasOf(sound("e.wav")));
    world.start();
    QVERIFY(world.isPlaying());
    world.resetToInitialState();
    QVERIFY(!world.isPlaying());
    QCOMPARE(world.getNumMovies(), 0);
    QCOMPARE(world.getNumLoopSounds(), 0);
    QCOMPARE(world.getNumEnvironmentSounds(), 0);
    // The duration went from 9 back to its starting value, while the volume set above survives the
    // reset.
    QCOMPARE(world.getLoopSoundsCrossFadeDuration(), 5);
    QVERIFY(world.getPictureFileAlias().isNull());
    QVERIFY(world.getPackageAlias().isNull());
    QVERIFY(world.getName().isNull());
    QCOMPARE(world.getVolume(), 0.3);
    QVERIFY(!world.getModified());
    // The two sounds took IDs 1 and 2 before the reset.
    QCOMPARE(world.addGroup(QString()), 3u);
}

// Follows the picture through its states: none, decoded, kept but not decodable, and refused. In
// the third state the alias and the display name remain while the image itself is null.
void TestWorldModel::picture()
{
    World world;
    QCOMPARE(world.copyPictureDisplayFilename(), localizedString(MISC_STRINGS_FILE, NO_PICTURE_FILE_SELECTED_KEY));
    QVERIFY(world.getPicture().isNull());

    const QString path = m_dir->filePath(QStringLiteral("Sunset.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path, "PNG"));
    world.setPictureFileAlias(aliasOf(path));
    QVERIFY(world.getModified());
    QVERIFY(!world.getPictureFileAlias().isNull());
    QCOMPARE(world.copyPictureDisplayFilename(), QStringLiteral("Sunset.png"));
    const QImage decoded = world.getPicture();
    QCOMPARE(decoded.size(), QSize(40, 20));
    // The decoded picture is kept: the file can go.
    QVERIFY(QFile::remove(path));
    QCOMPARE(world.getPicture().size(), QSize(40, 20));

    // A file that cannot be decoded shows no picture, but stays the world's: a save keeps it.
    const QString bad = m_dir->filePath(QStringLiteral("broken.png"));
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file starts with the proper PNG signature and goes on with plain words, so it looks
        // like a PNG by its header and fails only in decoding.
        f.write("\x89PNG\r\n\x1a\nthis is not the rest of a png");
    }
    world.setPictureFileAlias(aliasOf(bad));
    QVERIFY(!world.getPictureFileAlias().isNull());
    QVERIFY(world.getPicture().isNull());
    QCOMPARE(world.copyPictureDisplayFilename(), QStringLiteral("broken.png"));

    // A pipe named like a picture is no picture, and choosing it does not hang.
    const QString fifo = m_dir->filePath(QStringLiteral("pipe.png"));
    // An ordinary open for reading waits on a pipe until someone writes to it, and nobody does
    // here, so a setter that opened it that way would block the test.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    world.setPictureFileAlias(aliasOf(fifo));
    // A refused choice also drops the previous picture, broken.png, rather than keeping it.
    QVERIFY(world.getPictureFileAlias().isNull());

    // A picture that does not resolve leaves the world without one.
    world.setPictureFileAlias(aliasOf(m_dir->filePath(QStringLiteral("nothing-here.png"))));
    QVERIFY(world.getPictureFileAlias().isNull());
}

void TestWorldModel::resizedImages_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<QRect>("covered");  // the part that must be opaque
    // The smaller of 100/400 and 100/200 sets the scale, 0.25, giving a 100 by 50 picture. It is
    // centred, so (100 - 50) / 2 = 25 rows stay clear above and below.
    QTest::newRow("wide into square") << QSize(400, 200) << QSize(100, 100) << true << QRect(0, 25, 100, 50);
    QTest::newRow("tall into square") << QSize(200, 400) << QSize(100, 100) << true << QRect(25, 0, 50, 100);
    QTest::newRow("same shape") << QSize(300, 150) << QSize(100, 50) << true << QRect(0, 0, 100, 50);
    // Without the aspect ratio each side is scaled on its own, by 0.25 across and 0.5 down, and
    // nothing stays clear.
    QTest::newRow("stretched") << QSize(400, 200) << QSize(100, 100) << false << QRect(0, 0, 100, 100);
}

void TestWorldModel::resizedImages()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(bool, keepAspect);
    QFETCH(QRect, covered);
    QImage image(source, QImage::Format_RGB32);
    // The source format has no transparency, so a transparent pixel in the result can only be a
    // border the picture does not cover.
    image.fill(QColor(10, 200, 30));
    const QImage resized = createResizedCGImage(image, target.width(), target.height(), keepAspect);
    QCOMPARE(resized.size(), target);
    QCOMPARE(resized.format(), QImage::Format_RGBA8888_Premultiplied);
    // Rows are packed at four bytes a pixel with no padding: 400 bytes for a width of 100.
    QCOMPARE(resized.bytesPerLine(), qsizetype(4 * target.width()));
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const int alpha = qAlpha(resized.pixel(x, y));
            // Edge pixels may be blended; inside and outside must be clear cut.
            const QRect inner = covered.adjusted(1, 1, -1, -1);
            // A band around the edge goes unchecked. For the wide picture, covering rows 25 to 74,
            // rows 26 to 73 must be opaque except in the outermost columns, rows 0 to 23 and 76 to
            // 99 must be clear, and 24, 25, 74 and 75 may be blended.
            if (inner.contains(x, y))
                QVERIFY2(alpha == 255, qPrintable(QStringLiteral("(%1,%2) alpha %3").arg(x).arg(y).arg(alpha)));
            else if (!covered.adjusted(-1, -1, 1, 1).contains(x, y))
                QVERIFY2(alpha == 0, qPrintable(QStringLiteral("(%1,%2) alpha %3").arg(x).arg(y).arg(alpha)));
        }
    }
    // A width or height of zero or less, or a null source, gives a null image, and so does a
    // resource name that does not exist.
    QVERIFY(createResizedCGImage(image, 0, 10, true).isNull());
    QVERIFY(createResizedCGImage(image, 10, -1, false).isNull());
    QVERIFY(createResizedCGImage(QImage(), 10, 10, false).isNull());
    QVERIFY(makeCGImageFromImageResource(QStringLiteral("NoSuchGraphic.jpg")).isNull());
}

// The guiless main creates no GUI application, so the tests run without a display. The moc include
// after it is needed because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestWorldModel)
#include "tst_worldmodel.moc"
