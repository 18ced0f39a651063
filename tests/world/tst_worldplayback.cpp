// The World's playback in virtual time: start and stop, the tick's cross-fades and successors,
// the schedule check, and edits while it plays.

#include "WorldTestSupport.h"
#include "../audio/AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/Crossfade.h"
#include "audio/Mixer.h"
#include "audio/PeakLimiter.h"
#include "audio/SoundMovie.h"
#include "platform/RandomSource.h"
#include "world/World.h"

#include <QSet>
#include <QtTest>

using namespace worldtest;

namespace {

constexpr int kRate = 12000;  // divisible by 15: a tick is 800 frames
// Tolerance in seconds for anything the world only notices on a tick. Durations are written as
// tick counts in the loops, so 15 * 60 ticks are one minute of virtual time.
constexpr double kTick = 1.0 / 15.0;

// A snapshot by value of the slot fields the tests compare. It stays as it was while the world is
// edited or played on, which makes before-and-after comparisons possible.
struct EntryView {
    quint32 itemID;
    double scheduledTime;
    bool playing;
};

// The result keeps the order of the world's slots, so two snapshots can be compared index by index
// as long as no slot between them was removed. Playing is read from a rate other than 0, not from
// the scheduled time.
QVector<EntryView> entries(const World& world)
{
    QVector<EntryView> out;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        out.push_back({slot.itemID, slot.scheduledTime, slot.movie->rate() != 0});
    }
    return out;
}

// Counts entries with a time above 0; an unscheduled entry holds -1.0. An entry that is already
// playing still counts if it keeps its time, and hostileIntervalsStillPlay relies on that when it
// expects 1 on every tick, whether the sound is pausing or playing.
int scheduledCount(const World& world, quint32 itemID)
{
    int n = 0;
    for (const EntryView& e : entries(world))
        n += e.itemID == itemID && e.scheduledTime > 0.0;
    return n;
}

// Counts movies rather than sounds: one loop sound can have two movies running at once during a
// cross-fade with itself, which gives 2 here.
int playingCount(const World& world, quint32 itemID)
{
    int n = 0;
    for (const EntryView& e : entries(world))
        n += e.itemID == itemID && e.playing;
    return n;
}

// Adds the plays of the sound now under way or armed, each known by its movie and its first
// output frame: a play that follows its last one at once is a play of its own, although the
// sound never stops at a tick.
void notePlays(const World& world, quint32 itemID, QSet<QPair<const SoundMovie*, qint64>>* plays)
{
    // Meant to be called once per tick with the same set. A half-second play is seen on several
    // ticks but inserts the same pair every time, so the size of the set is the number of plays
    // and not the number of sightings.
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        // An armed movie has its start frame but does not sound yet. Counting it here catches a
        // play that begins between two ticks, under the same key it will have once it runs.
        if (slot.itemID == itemID && (slot.movie->rate() != 0 || slot.movie->isArmed()))
            plays->insert({slot.movie.get(), slot.movie->startFrame()});
    }
}

// A seed whose first two draws pick the same row of n (as the world draws them).
quint32 seedForEqualPicks(qint32 n)
{
    // Searches upward from 1, so the answer is the same on every run. With n of 1 the first seed
    // already fits; n must not be 0, because the draws are taken modulo n.
    for (quint32 seed = 1;; ++seed) {
        RandomSource draws(seed);
        const qint32 a = draws.next() % n;
        if (draws.next() % n == a)
            return seed;
    }
}

// The counterpart for two different rows. It needs n of at least 2: modulo 1 every draw is 0, no
// seed would ever fit and the search would not end.
quint32 seedForDifferentPicks(qint32 n)
{
    for (quint32 seed = 1;; ++seed) {
        RandomSource draws(seed);
        const qint32 a = draws.next() % n;
        if (draws.next() % n != a)
            return seed;
    }
}

}  // namespace

// The fixture for all playback tests. Qt Test runs the private slots as test functions, and a slot
// whose name ends in _data supplies the rows for the function of the same name. A test function
// creates its own World, while the directory, the virtual clock and the beep counter come from the
// fixture and are new for every row.
class TestWorldPlayback final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every row of every test function, so no clock
    // time, beep count or file carries over from one row to the next.
    void init();
    void cleanup();

    void crossfadeCurve_data();
    void crossfadeCurve();
    void startWithOneLoopSound();
    void startTwiceSchedulesOnce();
    void startStopStartReusesMovies();
    void fullMovieTableSkipsScheduling();
    void groupHasExactlyOnePlay();
    void scheduleCheckReports();
    void removingASoundDisposesAllItsMovies();
    void crossfadeVolumes();
    void masterVolume_data();
    void masterVolume();
    void oneLoopSoundAlternatesBetweenTwoMovies();
    void groupIntervalsTenToTen();
    void zeroIntervalRestartsAtOnce();
    void loopShorterThanCrossfade();
    void loopLayerHasNoGaps();
    void oneLoopChainForAnHour_data();
    void oneLoopChainForAnHour();
    void resampledLoopChainForFourHours();
    void resampledJoinsAreOneStream_data();
    void resampledJoinsAreOneStream();
    void crossFadeFollowsTheCurvesFromItsFrame();
    void environmentPlayStartsToTheFrame();
    void stopsFadeOut_data();
    void stopsFadeOut();
    void denseWorldStaysBelowTheCeiling();
    void quietWorldPassesTheLimiterUnchanged();
    void hostileIntervalsStillPlay_data();
    void hostileIntervalsStillPlay();
    void hostileVolumesStayFinite();

    void removeAudibleLoopSound();
    void removePendingLoopSound();
    void removeIdleLoopSound();
    void removeLastLoopSound();
    void addFirstAndSecondLoopSound();
    void addEnvironmentSoundDuringPlayback();
    void addEnvironmentSoundWithItsSettings_data();
    void addEnvironmentSoundWithItsSettings();
    void moveCarrierIntoEmptyGroup();
    void moveSoundOutOfGroup();
    void moveLoneSoundIntoPopulatedGroup();
    void removeGroupDuringPlayback();
    void removeGroupedCarrier();
    void lowerAndRaiseMaxInterval();
    void loopVolumeReachesEntries();

private:
    // Gives the path of a tone file in the test's directory and writes the file on first use.
    QString sound(const QString& name, double seconds);

    // The directory has to outlive the worlds that play from it. Tests keep their World in a local
    // variable, so it is gone before cleanup releases these three members.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VirtualPlayback> m_playback;
    std::unique_ptr<BeepCounter> m_beeps;
};

// Sets up the clock before the test body can create a World, since the tests take their times from
// it. Tests that need another output rate replace m_playback themselves.
void TestWorldPlayback::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init makes Qt Test skip the test function, so no test runs without a
    // directory for its sounds.
    QVERIFY(m_dir->isValid());
    m_playback = std::make_unique<VirtualPlayback>(kRate);
    m_beeps = std::make_unique<BeepCounter>();
}

// Releases in the reverse order of init. The directory goes last, because its destructor deletes
// the sound files.
void TestWorldPlayback::cleanup()
{
    m_beeps.reset();
    m_playback.reset();
    m_dir.reset();
}

// The name alone identifies a file: a second call with the same name and another length returns
// the first file unchanged. Within one test, sounds of different lengths therefore need different
// names. A length is rounded to whole frames, so 0.2 s gives 2400.
QString TestWorldPlayback::sound(const QString& name, double seconds)
{
    const QString path = m_dir->filePath(name);
    if (!QFile::exists(path))
        writeToneWav(path, kRate, qint64(std::llround(seconds * kRate)));
    return path;
}

// The rows fit 1 - (1 - t)^2 for the fade-in and 1 - t^2 for the fade-out. At t = 0.1 these give 1
// - 0.81 = 0.19 and 1 - 0.01 = 0.99; at the middle both give 0.75.
void TestWorldPlayback::crossfadeCurve_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("fadeIn");
    QTest::addColumn<double>("gain");
    QTest::newRow("in 0") << 0.0 << true << 0.0;
    QTest::newRow("in 0.5") << 0.5 << true << 0.75;
    QTest::newRow("in 1") << 1.0 << true << 1.0;
    QTest::newRow("out 0") << 0.0 << false << 1.0;
    QTest::newRow("out 0.5") << 0.5 << false << 0.75;
    QTest::newRow("out 1") << 1.0 << false << 0.0;
    // The two rows at 0.1 tell the curves from each other and from a straight line. The end points
    // and the middle alone would also pass with the fade-in and fade-out shapes mirrored.
    QTest::newRow("in 0.1 rises steeply") << 0.1 << true << 0.19;
    QTest::newRow("out 0.1 falls slowly") << 0.1 << false << 0.99;
}

void TestWorldPlayback::crossfadeCurve()
{
    QFETCH(double, t);
    QFETCH(bool, fadeIn);
    QFETCH(double, gain);
    // An absolute tolerance, because the fuzzy comparison in QCOMPARE is relative and leaves no
    // room for rounding where the expected gain is 0.
    QVERIFY(qAbs(equalPowerCrossfade(t, fadeIn) - gain) < 1e-12);
}

// Covers the start of playback with a single loop sound. Its successor can only be the same sound,
// and one movie cannot overlap itself, so start has to load a second movie for it.
void TestWorldPlayback::startWithOneLoopSound()
{
    World world;
    const quint32 loop = world.addLoopSound(aliasOf(sound("loop.wav", 20.0)));
    QVERIFY(loop);
    QCOMPARE(world.getNumMovies(), 1);
    const double now = m_playback->now();
    world.start();
    QVERIFY(world.isPlaying());
    QCOMPARE(world.getNumMovies(), 2);
    // Taken after start, when the second slot exists. Both references are used across the
    // following ticks, during which the number of slots stays at two.
    const MovieSlot& first = world.getMovieSlot(0);
    const MovieSlot& second = world.getMovieSlot(1);
    QCOMPARE(first.itemID, loop);
    QCOMPARE(second.itemID, loop);
    QVERIFY(first.skipFadeIn);
    QCOMPARE(first.scheduledTime, now);
    QVERIFY(!second.skipFadeIn);
    // The successor begins one cross-fade before the first play ends. No duration was set, so this
    // also pins the default of 5 s: a 20 s sound is followed after 15 s.
    QCOMPARE(second.scheduledTime, now + 20.0 - 5.0);
    // The length comes from the file's whole frames, so it may differ from 20 s by less than one
    // frame.
    QVERIFY(qAbs(first.duration - 20.0) < 1.0 / kRate);

    // The first tick starts the first movie, silent for that tick since it cross-fades.
    world.moviesTaskTimer();
    QVERIFY(first.movie->rate() != 0);
    QCOMPARE(first.movie->currentVolume(), qint16(0));
    QCOMPARE(second.movie->rate(), 0);
    m_playback->ticks(world, 1);
    // One tick in, the first play is already at full volume because skipFadeIn is set. With a
    // fade-in it would be at t = (1/15)/5, a gain of about 0.026, and the volume would be below 8
    // instead of 256.
    QCOMPARE(first.movie->currentVolume(), qint16(256));
}

// A second start while playing must leave the schedule alone. The two loop sounds and the
// environment sound cover both kinds of entry.
void TestWorldPlayback::startTwiceSchedulesOnce()
{
    World world;
    world.addLoopSound(aliasOf(sound("a.wav", 10.0)));
    world.addLoopSound(aliasOf(sound("b.wav", 10.0)));
    world.addEnvironmentSound(aliasOf(sound("e.wav", 1.0)));
    world.start();
    const QVector<EntryView> before = entries(world);
    // Render moves the clock by half a second without ticking the world. Without this step a
    // second start that scheduled everything anew could arrive at the same loop times and go
    // unnoticed.
    m_playback->render(0.5);
    world.start();
    const QVector<EntryView> after = entries(world);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i)
        QCOMPARE(after[i].scheduledTime, before[i].scheduledTime);
}

// Checks that stop unschedules and halts every movie but keeps it loaded, and that the next start
// uses the loaded movies again from their beginning instead of adding more.
void TestWorldPlayback::startStopStartReusesMovies()
{
    World world;
    world.addLoopSound(aliasOf(sound("a.wav", 3.0)));
    const quint32 env = world.addEnvironmentSound(aliasOf(sound("e.wav", 1.0)));
    // With no pause the environment sound is due at start, so it is playing for certain when the
    // world is stopped one second later.
    world.setEnvironmentSoundMinInterval(env, 0);
    world.setEnvironmentSoundMaxInterval(env, 0);
    world.start();
    m_playback->ticks(world, 15);
    // The number of movies after a second of playing, including the second one the loop sound
    // needed. It must not grow through stop and start.
    const qint32 loaded = world.getNumMovies();
    QVERIFY(playingCount(world, env) == 1);
    world.stop();
    QVERIFY(!world.isPlaying());
    for (const EntryView& e : entries(world)) {
        QVERIFY(!e.playing);
        QCOMPARE(e.scheduledTime, -1.0);
    }
    // Stopped movies keep their place; a tick of a stopped world changes nothing of that.
    world.start();
    QCOMPARE(world.getNumMovies(), loaded);
    m_playback->ticks(world, 1);
    // Every started entry began again from its beginning.
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        // One tick after the restart a movie can have advanced by a fifteenth of a second at most:
        // at 12000 units per second that is 800, plus one for rounding. A movie resumed from where
        // it was stopped could be far beyond this.
        if (slot.movie->rate() != 0)
            QVERIFY2(slot.movie->currentTime() <= slot.movie->timeScale() / 15 + 1,
                     qPrintable(QString::number(slot.movie->currentTime())));
    }
    QCOMPARE(world.getNumMovies(), loaded);
}

// Fills the movie table to its limit with one movie per sound, then starts. Scheduling must go on
// for everything that has a movie and skip only the entry that would need one more.
void TestWorldPlayback::fullMovieTableSkipsScheduling()
{
    World world;
    for (int i = 0; i < 50; ++i) {
        QVERIFY(world.addLoopSound(aliasOf(sound(QStringLiteral("l%1.wav").arg(i), 0.2))));
        QVERIFY(world.addEnvironmentSound(aliasOf(sound(QStringLiteral("e%1.wav").arg(i), 0.2))));
    }
    QCOMPARE(world.getNumMovies(), World::MAX_MOVIES);
    // Both loop picks fall on the same one of the 50 sounds. Different picks would each find their
    // own loaded movie and the full table would not matter.
    world.seedRandom(seedForEqualPicks(50));
    world.start();
    // The second loop pick needed a second movie of the first: there is no room for it.
    QCOMPARE(world.getNumMovies(), World::MAX_MOVIES);
    int loopsScheduled = 0, envScheduled = 0;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        if (slot.scheduledTime > 0.0)
            (slot.isLoopSound ? loopsScheduled : envScheduled)++;
    }
    QCOMPARE(loopsScheduled, 1);
    // The failed loop pick does not stop the rest: each of the 50 lone environment sounds still
    // gets its play.
    QCOMPARE(envScheduled, 50);
}

// Sounds of a group share one pending play, however many they are. The second group stays empty on
// purpose: it has nothing to play, and the schedule check must not report it.
void TestWorldPlayback::groupHasExactlyOnePlay()
{
    // Opened before the world is used, so that whatever the schedule check prints during the test
    // is caught. An empty text at the end means that no tick found a fault.
    StderrCapture capture;
    World world;
    const quint32 group = world.addGroup(QStringLiteral("Birds"));
    world.addGroup(QStringLiteral("Empty"));
    QVector<quint32> members;
    for (int i = 0; i < 3; ++i) {
        members << world.addEnvironmentSound(aliasOf(sound(QStringLiteral("bird%1.wav").arg(i), 1.0)));
        world.setEnvironmentSoundGroupID(members.last(), group);
    }
    world.start();
    int pending = 0;
    for (quint32 m : members)
        pending += scheduledCount(world, m);
    QCOMPARE(pending, 1);
    const double now = m_playback->now();
    for (const EntryView& e : entries(world)) {
        if (e.scheduledTime > 0.0) {
            // No intervals were set, so these bounds are the group's defaults of 20 and 40
            // seconds.
            QVERIFY(e.scheduledTime >= now + 20.0);
            QVERIFY(e.scheduledTime <= now + 40.0);
        }
    }
    // One minute covers at least one full round: the pause is 40 s at most and the sound lasts 1
    // s. The check thus also sees the moment when one play has ended and the next must be
    // scheduled.
    m_playback->ticks(world, 15 * 60);
    QCOMPARE(capture.text(), QString());
    QCOMPARE(m_beeps->count(), 0);
}

// Covers what the schedule check prints, how it shortens long names and when it reports again.
// Stopping the world and ticking it by hand produces the fault, since a tick runs the check
// whether or not the world plays.
void TestWorldPlayback::scheduleCheckReports()
{
    StderrCapture capture;
    World world;
    // Each of these characters takes two bytes in UTF-8, so a cut made at an odd byte would leave
    // half a character behind.
    const QString longName = QString(200, QChar(0x00E9));  // 400 bytes in UTF-8
    const quint32 group = world.addGroup(QStringLiteral("V\u00F6gel"));
    const quint32 g2 = world.addGroup(longName);
    const quint32 a = world.addEnvironmentSound(aliasOf(sound("a.wav", 1.0)));
    const quint32 b = world.addEnvironmentSound(aliasOf(sound("b.wav", 1.0)));
    const quint32 lone = world.addEnvironmentSound(aliasOf(sound("lone.wav", 1.0)));
    world.setEnvironmentSoundGroupID(a, group);
    world.setEnvironmentSoundGroupID(b, g2);
    QCOMPARE(world.getEnvironmentSoundFilename(lone), QStringLiteral("lone.wav"));
    world.start();
    world.moviesTaskTimer();
    QCOMPARE(capture.text(), QString());
    // Stopped: nothing is scheduled, so a tick reports every group and lone sound.
    world.stop();
    world.moviesTaskTimer();
    // A 128th character would bring the name to 256 bytes.
    const QString cut = QString(127, QChar(0x00E9));  // 254 bytes: no character is split
    // Groups come first and the lone sound after them. The two grouped sounds have no lines of
    // their own, because their groups answer for them. The chained arg calls fill the lowest
    // marker first, so they must stay in this order.
    const QString expected = QStringLiteral("*** GroupID %1 'V\u00F6gel' has 0 movies scheduled for it ***\n"
                                            "*** GroupID %2 '%3' has 0 movies scheduled for it ***\n"
                                            "*** EnvironmentSoundID %4 'lone.wav' has 0 movies scheduled for it ***\n")
                                 .arg(group)
                                 .arg(g2)
                                 .arg(cut)
                                 .arg(lone);
    QCOMPARE(capture.text(), expected);
    // Two beeps for each of the three reports.
    QCOMPARE(m_beeps->count(), 6);
    // The same fault on the next ticks is not news.
    world.moviesTaskTimer();
    world.moviesTaskTimer();
    QCOMPARE(capture.text(), expected);
    QCOMPARE(m_beeps->count(), 6);
    // Mended by a start and broken again by a stop, it is.
    world.start();
    // The tick between start and stop is needed: only a tick runs the check, and it has to see the
    // schedule in order once before the same fault counts as new.
    world.moviesTaskTimer();
    world.stop();
    world.moviesTaskTimer();
    world.moviesTaskTimer();
    QCOMPARE(capture.text(), expected + expected);
    QCOMPARE(m_beeps->count(), 12);
}

// A loop sound owns two movies after a start and removing it must dispose of both, without
// disturbing the slots of the other sounds.
void TestWorldPlayback::removingASoundDisposesAllItsMovies()
{
    World world;
    const quint32 loop = world.addLoopSound(aliasOf(sound("loop.wav", 10.0)));
    QVector<quint32> others;
    for (int i = 0; i < 3; ++i)
        others << world.addEnvironmentSound(aliasOf(sound(QStringLiteral("e%1.wav").arg(i), 1.0)));
    world.start();
    // One movie for each of the four sounds plus the second one for the loop sound.
    QCOMPARE(world.getNumMovies(), 5);
    world.stop();
    world.removeLoopSound(loop);
    QCOMPARE(world.getNumMovies(), 3);
    // The remaining slots keep their relative order, which other tests use when they compare
    // snapshots by index.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(world.getMovieSlot(i).itemID, others[i]);
}

// Follows one pair of plays through a full cross-fade with a volume of 0.8. The sound is long
// enough to have a stretch with no fade at all, from 5 s to 55 s.
void TestWorldPlayback::crossfadeVolumes()
{
    World world;
    const quint32 loop = world.addLoopSound(aliasOf(sound("sixty.wav", 60.0)));
    world.setLoopSoundVolume(loop, 0.8);
    world.start();
    world.moviesTaskTimer();  // the first entry starts now
    const MovieSlot& first = world.getMovieSlot(0);
    const MovieSlot& second = world.getMovieSlot(1);
    QVERIFY(first.skipFadeIn);

    // 30 s in: the first plays at its own volume, 0.8 x 256.
    m_playback->advance(world, 30.0);
    // Volumes are whole numbers on a scale where 256 is full, and the fraction is dropped: 0.8 x
    // 256 = 204.8 gives 204.
    QCOMPARE(first.movie->currentVolume(), qint16(204));
    // 55 s: the second starts, silent on its first tick.
    m_playback->advance(world, 25.0);
    QVERIFY(second.movie->rate() != 0);
    QCOMPARE(second.movie->currentVolume(), qint16(0));
    // 2.5 s later the second is half-way through its fade-in and the first half-way through
    // its fade-out: both at 0.8 x 0.75 = 0.6, target 153.
    m_playback->advance(world, 2.5);
    // Positions are in frames of the file. The second play started at 55 s and the clock stands at
    // 57.5 s, so it is at frame 30000 while the first is at 690000.
    QCOMPARE(second.movie->currentTime(), qint64(2.5 * kRate));
    QCOMPARE(first.movie->currentTime(), qint64(57.5 * kRate));
    // Here 0.6 x 256 = 153.6, again cut to a whole number. Equal values on both sides show that
    // the two curves cross in the middle of the fade.
    QCOMPARE(second.movie->currentVolume(), qint16(153));
    QCOMPARE(first.movie->currentVolume(), qint16(153));
    // 30 s into the second: its own volume.
    m_playback->advance(world, 27.5);
    QCOMPARE(second.movie->currentVolume(), qint16(204));
}

// The master volume is a plain factor here, as the sound's own volume is 1: 0.5 x 256 = 128.
void TestWorldPlayback::masterVolume_data()
{
    QTest::addColumn<double>("master");
    QTest::addColumn<int>("target");
    QTest::newRow("half") << 0.5 << 128;
    QTest::newRow("silent") << 0.0 << 0;
    QTest::newRow("full") << 1.0 << 256;
}

void TestWorldPlayback::masterVolume()
{
    QFETCH(double, master);
    QFETCH(int, target);
    World world;
    world.setVolume(master);
    const quint32 env = world.addEnvironmentSound(aliasOf(sound("e.wav", 5.0)));
    // A pause of 0 makes the sound due at start, so the single tick below already sets the volume
    // under test.
    world.setEnvironmentSoundMinInterval(env, 0);
    world.setEnvironmentSoundMaxInterval(env, 0);
    world.start();
    world.moviesTaskTimer();
    QCOMPARE(world.getMovieSlot(0).movie->volume(), qint16(target));
    // A change of the master volume reaches a playing movie on the next tick.
    world.setVolume(master > 0.5 ? 0.25 : 1.0);
    m_playback->ticks(world, 1);
    QCOMPARE(world.getMovieSlot(0).movie->volume(), qint16(master > 0.5 ? 64 : 256));
}

// Two movies of the same sound take turns for two minutes, and no third one may ever be loaded.
// Starts are recognised by a movie that plays now and did not on the tick before.
void TestWorldPlayback::oneLoopSoundAlternatesBetweenTwoMovies()
{
    World world;
    world.addLoopSound(aliasOf(sound("twenty.wav", 20.0)));
    world.start();
    QVector<double> starts;
    QVector<const SoundMovie*> startedMovies;
    QVector<bool> wasPlaying(2, false);
    for (int tick = 0; tick < 15 * 120; ++tick) {
        // The first round runs the timer without moving the clock, so the first play starts at the
        // time of start itself and the first distance is measured from there.
        if (tick == 0)
            world.moviesTaskTimer();
        else
            m_playback->ticks(world, 1);
        QCOMPARE(world.getNumMovies(), 2);
        for (int i = 0; i < 2; ++i) {
            const bool playing = world.getMovieSlot(i).movie->rate() != 0;
            if (playing && !wasPlaying[i]) {
                starts << m_playback->now();
                startedMovies << world.getMovieSlot(i).movie.get();
            }
            wasPlaying[i] = playing;
        }
    }
    // Starts at 0, 15, 30 and so on up to 105 s make eight in two minutes; seven leaves room for
    // starts that come up to a tick late.
    QVERIFY(starts.size() >= 7);
    for (qsizetype i = 1; i < starts.size(); ++i) {
        // Each new one starts 5 s before the other ends, within the tick it falls into.
        QVERIFY2(starts[i] - starts[i - 1] >= 15.0 - 1e-9 && starts[i] - starts[i - 1] <= 15.0 + kTick + 1e-9,
                 qPrintable(QString::number(starts[i] - starts[i - 1])));
        QVERIFY(startedMovies[i] != startedMovies[i - 1]);
    }
}

// With both intervals at 10 the pause is fixed, so the silence between two plays of the group can
// be measured. The members have different lengths to show that the pause counts from the end of a
// play and not from its start.
void TestWorldPlayback::groupIntervalsTenToTen()
{
    World world;
    const quint32 group = world.addGroup(QString());
    world.setGroupMinInterval(group, 10);
    world.setGroupMaxInterval(group, 10);
    QVector<quint32> members;
    for (int i = 0; i < 3; ++i) {
        members << world.addEnvironmentSound(aliasOf(sound(QStringLiteral("m%1.wav").arg(i), 1.0 + 0.5 * i)));
        world.setEnvironmentSoundGroupID(members.last(), group);
    }
    world.start();
    double lastFinish = m_playback->now();  // start counts as the previous finish
    bool wasPlaying = false;
    int plays = 0;
    for (int tick = 0; tick < 15 * 200; ++tick) {
        m_playback->ticks(world, 1);
        int playing = 0;
        for (quint32 m : members)
            playing += playingCount(world, m);
        // Plays of one group must not overlap, whichever member is picked.
        QVERIFY(playing <= 1);
        if (playing == 1 && !wasPlaying) {
            ++plays;
            // Start and finish are both seen on ticks only, so the measured gap can exceed the 10
            // s by up to one tick. The small extra term absorbs rounding in the sums of tick
            // times.
            const double gap = m_playback->now() - lastFinish;
            QVERIFY2(gap >= 10.0 - 1e-9 && gap <= 10.0 + kTick + 1e-9, qPrintable(QString::number(gap)));
        }
        if (playing == 0 && wasPlaying)
            lastFinish = m_playback->now();
        wasPlaying = playing == 1;
    }
    // A round takes at most 10 s of pause and 2 s of sound plus the tick delays, a little over 12
    // s, so 200 s hold about sixteen rounds.
    QVERIFY(plays >= 14);
}

// A single sound with no pause must follow itself using its one movie. Half-second plays could
// number forty in these 20 s; the check asks for thirty.
void TestWorldPlayback::zeroIntervalRestartsAtOnce()
{
    World world;
    const quint32 env = world.addEnvironmentSound(aliasOf(sound("click.wav", 0.5)));
    world.setEnvironmentSoundMinInterval(env, 0);
    world.setEnvironmentSoundMaxInterval(env, 0);
    world.start();
    int idleTicks = 0, maxIdle = 0;
    QSet<QPair<const SoundMovie*, qint64>> plays;
    for (int tick = 0; tick < 15 * 20; ++tick) {
        m_playback->ticks(world, 1);
        const bool playing = playingCount(world, env) == 1;
        // Counts silent ticks in a row and begins again at 0 with every tick that finds the sound
        // playing. The largest such run is what the test limits.
        idleTicks = playing ? 0 : idleTicks + 1;
        maxIdle = qMax(maxIdle, idleTicks);
        notePlays(world, env, &plays);
        QCOMPARE(world.getNumMovies(), 1);
    }
    // Finished and started again on the same tick, or on the next.
    QVERIFY2(maxIdle <= 1, qPrintable(QString::number(maxIdle)));
    QVERIFY2(plays.size() >= 30, qPrintable(QString::number(plays.size())));
}

// A 3 s loop with the default cross-fade of 5 s is never outside a fade. The first play starts
// with 3 of the 5 seconds left, at a gain of 1 - 0.4^2 = 0.84; a later one reaches at most 1 - (1
// - 0.6)^2 = 0.84 at its end.
void TestWorldPlayback::loopShorterThanCrossfade()
{
    World world;
    world.addLoopSound(aliasOf(sound("short.wav", 3.0)));
    world.start();
    world.moviesTaskTimer();
    // With skipFadeIn the first is in its fade-out from the start; later ones stay in their
    // fade-in. None reaches 256.
    for (int tick = 0; tick < 15 * 30; ++tick) {
        m_playback->ticks(world, 1);
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            // Only playing movies are looked at, since a waiting one may still hold a volume that
            // is not in use.
            if (slot.movie->rate() != 0 && tick > 0)
                QVERIFY2(slot.movie->currentVolume() < 256, qPrintable(QString::number(slot.movie->currentVolume())));
        }
    }
}

// Measures the rendered sound instead of the schedule: three loops of different lengths, picked at
// random, must never leave a quiet stretch between them.
void TestWorldPlayback::loopLayerHasNoGaps()
{
    World world;
    const double lengths[] = {7.0, 11.0, 4.0};
    for (int i = 0; i < 3; ++i) {
        const QString path = m_dir->filePath(QStringLiteral("noise%1.wav").arg(i));
        QVERIFY(writeNoiseWav(path, kRate, qint64(lengths[i] * kRate), quint32(i + 1)));
        QVERIFY(world.addLoopSound(aliasOf(path)));
    }
    // Two seconds fit twice into the shortest loop of 4 s, so every play has a fade-in and a
    // fade-out that do not run into each other.
    world.setLoopSoundsCrossFadeDuration(2);
    world.seedRandom(7);
    world.start();
    world.moviesTaskTimer();
    // Switched on before the first tick renders anything, so the kept output begins at the start
    // of playback.
    m_playback->setKeepOutput(true);
    m_playback->ticks(world, 15 * 120);
    const QVector<float>& out = m_playback->output();
    // The level in every tick-long window: never silent after the first.
    const qsizetype window = kRate / 15 * 2;
    double quietest = 1.0;
    // Begins with the second window, as the first contains the silence of the limiter's
    // look-ahead.
    for (qsizetype start = window; start + window <= out.size(); start += window) {
        double sum = 0.0;
        for (qsizetype i = start; i < start + window; ++i)
            sum += double(out[i]) * double(out[i]);
        // Keeps the minimum rather than an average, so one quiet window out of 1800 is enough to
        // fail the test.
        quietest = qMin(quietest, std::sqrt(sum / double(window)));
    }
    // Noise of peak 0.5 has an RMS of 0.29; the power of the two fades together never drops
    // below that of one full voice.
    QVERIFY2(quietest > 0.25, qPrintable(QString::number(quietest)));
}

// Edits during playback

void TestWorldPlayback::oneLoopChainForAnHour_data()
{
    // The lengths place the end of a loop differently against the ticks: exactly on one, exactly
    // one tick long, half-way between two (30000 frames are 37.5 ticks), or moving along by a
    // frame with each play as 36001 frames do. A join must be right in all of these cases.
    QTest::addColumn<qint64>("frames");
    QTest::newRow("3.0 s, 45 ticks") << qint64(3 * kRate);
    QTest::newRow("4.0 s, 60 ticks") << qint64(4 * kRate);
    QTest::newRow("one tick") << qint64(kRate / 15);
    QTest::newRow("2.5 s, between ticks") << qint64(kRate * 5 / 2);
    QTest::newRow("3.0 s and one frame") << qint64(3 * kRate + 1);
    QTest::newRow("0.7 s and 7 frames") << qint64(kRate * 7 / 10 + 7);
}

// With cross-fade 0 a single loop sound follows itself end to start: exactly one play sounds
// at every frame of an hour, none overlapping and none late.
void TestWorldPlayback::oneLoopChainForAnHour()
{
#ifdef VELLISCA_UNDER_TSAN
    QSKIP("the hour-long renders run in the normal build only");
#endif
    QFETCH(qint64, frames);
    const QString path = m_dir->filePath(QStringLiteral("level.wav"));
    constexpr qint16 kLevel = 8192;  // 0.25, exact in float
    QVERIFY(writeConstantWav(path, kRate, frames, kLevel));
    World world;
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    world.setLoopSoundsCrossFadeDuration(0);
    m_playback->setKeepOutput(true);
    world.start();
    world.moviesTaskTimer();

    // 43,200,000 frames at this rate.
    const qint64 hourFrames = qint64(3600) * kRate;
    // Each play seen, by entry and first frame, with the runs of the sound it makes: a loop
    // shorter than the arming lead plays as runs of repeats.
    QMap<QPair<qint32, qint64>, qint64> starts;
    const qsizetype latency = AudioEngine::latencyFrames();
    qint64 rendered = 0;
    qint64 wrongFrames = 0;
    qint64 firstWrong = -1;
    int mostPlaying = 0;
    // Records the plays visible at this moment. It runs on every tick and writes to the same key
    // for the same play, so repeated sightings do not add up and the latest number of repeats
    // counts.
    auto look = [&] {
        int playing = 0;
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            playing += slot.movie->rate() != 0;
            // A play is seen playing, or armed ahead of its frame. Output frames count from 0
            // at the playback's start in the test's own engine.
            const qint64 startFrame = slot.movie->startFrame();
            // Plays that would begin after the hour are left out, because the total at the end
            // covers the hour only.
            if ((slot.movie->rate() != 0 || slot.movie->isArmed()) && startFrame < hourFrames) {
                // Inside the lambda a failed comparison leaves only the lambda. The failure is
                // still recorded for the test, and the loop outside goes on.
                QCOMPARE(slot.movie->endFrame() - startFrame, frames * (1 + slot.movie->repeats()));
                // One plus the repeats is the number of runs, limited to those that begin within
                // the hour. With loops of 800 frames and 1600 frames left, ten runs count as (1600
                // + 799) / 800 = 2 in whole numbers.
                starts[{i, startFrame}] = std::min(1 + slot.movie->repeats(), (hourFrames - startFrame + frames - 1) / frames);
            }
        }
        mostPlaying = std::max(mostPlaying, playing);
    };
    // Looks once before the first tick of the loop, so that the play started by the timer above is
    // recorded even if it is over by the next look.
    look();
    while (rendered < hourFrames) {
        m_playback->ticks(world, 1);
        const QVector<float>& out = m_playback->output();
        // The first frames are the output limiter's look-ahead, silent.
        for (qsizetype i = rendered == 0 ? 2 * latency : 0; i < out.size(); ++i) {
            // An exact comparison works because the level is exact in float and no fade or
            // resampling touches it. A late join would show as 0 and an overlap as 0.5.
            if (out[i] != 0.25f) {
                if (firstWrong < 0)
                    firstWrong = rendered + i / 2;
                ++wrongFrames;
            }
        }
        rendered += out.size() / 2;
        // The output is judged and dropped tick by tick. A whole hour of stereo floats would take
        // about 345 MB.
        m_playback->clearOutput();
        look();
    }
    QVERIFY2(wrongFrames == 0, qPrintable(QStringLiteral("%1 samples off the level, the first at frame %2")
                                               .arg(wrongFrames).arg(firstWrong)));
    QVERIFY(mostPlaying <= 1);
    qint64 plays = 0;
    for (const qint64 runs : std::as_const(starts))
        plays += runs;
    // Rounded up, because a last play cut off by the end of the hour counts too. Loops of 36000
    // frames give exactly 1200, and loops of 36001 also give 1200, the last one incomplete.
    QCOMPARE(plays, (hourFrames + frames - 1) / frames);
    QCOMPARE(world.getNumMovies(), 2);
}

// A 44.1 kHz loop of 137 007 frames plays at 48 kHz as 149 123 frames: for four hours each play
// begins exactly that many frames after the last, none is missed and none plays twice, and the
// level never drops or doubles.
void TestWorldPlayback::resampledLoopChainForFourHours()
{
#ifdef VELLISCA_UNDER_TSAN
    QSKIP("the hour-long renders run in the normal build only");
#endif
    constexpr int kOutputRate = 48000;
    // Replaces the playback from init. The last argument leaves the limiter out, so output frames
    // have no look-ahead delay and begin with the first play.
    m_playback = std::make_unique<VirtualPlayback>(kOutputRate, 1000.0, false);
    const QString path = m_dir->filePath(QStringLiteral("level.wav"));
    QVERIFY(writeConstantWav(path, 44100, 137007, 8192));
    World world;
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    world.setLoopSoundsCrossFadeDuration(0);
    const qint64 length = world.getMovieSlot(0).movie->lengthFrames();
    // 137007 x 48000 / 44100 is about 149123.27, so a play does not fill a whole number of output
    // frames by itself. The chain has to use the same whole length for every play, or starts would
    // drift apart over the hours.
    QCOMPARE(length, qint64(149123));
    m_playback->setKeepOutput(true);
    world.start();
    world.moviesTaskTimer();

    const qint64 total = qint64(4 * 3600) * kOutputRate;
    // The map is sorted by first frame, so walking through it later follows the plays in time. A
    // value of 2 would mean that both movies began at the same frame.
    QMap<qint64, int> starts;  // first frame, how often seen begun at it by different movies
    // Keeps a play that is seen on many ticks from being counted again. The movie is part of the
    // key so that two movies starting together are still told apart.
    QSet<QPair<const SoundMovie*, qint64>> seen;
    constexpr qsizetype kWindow = 480;  // 10 ms
    qint64 rendered = 0;
    double quietest = 1.0, loudest = 0.0;
    qint64 quietestAt = -1, loudestAt = -1;
    // A tick renders 3200 frames, which are six windows of 480 and 320 frames over. The rest waits
    // here for the next tick, so windows follow each other without a hole.
    QVector<float> carry;
    while (rendered < total) {
        m_playback->ticks(world, 1);
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const SoundMovie& movie = *world.getMovieSlot(i).movie;
            if ((movie.rate() != 0 || movie.isArmed()) && !seen.contains({&movie, movie.startFrame()})) {
                seen.insert({&movie, movie.startFrame()});
                ++starts[movie.startFrame()];
            }
        }
        carry += m_playback->output();
        rendered += m_playback->output().size() / 2;
        m_playback->clearOutput();
        qsizetype used = 0;
        for (; used + 2 * kWindow <= carry.size(); used += 2 * kWindow) {
            double sum = 0.0;
            // Steps by two to take the first channel only.
            for (qsizetype k = used; k < used + 2 * kWindow; k += 2)
                sum += double(carry[k]) * double(carry[k]);
            const double rms = std::sqrt(sum / double(kWindow));
            // The end of the carried samples is at frame rendered, so counting back from there
            // gives the first frame of the window. On the first tick the second window has 5440
            // samples left, which gives 3200 - 2720 = 480.
            const qint64 at = rendered - (carry.size() - used) / 2;
            if (rms < quietest)
                quietest = rms, quietestAt = at;
            if (rms > loudest)
                loudest = rms, loudestAt = at;
        }
        carry.remove(0, used);
    }
    // Within a hundredth of the level: a gap of a fraction of a millisecond or a second copy
    // would show far beyond that.
    QVERIFY2(quietest > 0.25 * 0.99, qPrintable(QStringLiteral("%1 at frame %2").arg(quietest).arg(quietestAt)));
    QVERIFY2(loudest < 0.25 * 1.01, qPrintable(QStringLiteral("%1 at frame %2").arg(loudest).arg(loudestAt)));
    qint64 previous = -1;
    qint64 plays = 0;
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        QCOMPARE(it.value(), 1);
        // A play armed just before the end may begin after the measured time. It is still checked
        // for being the only one at its frame, but it does not count.
        if (it.key() >= total)
            continue;
        if (previous >= 0)
            QCOMPARE(it.key() - previous, length);
        previous = it.key();
        ++plays;
    }
    // 691,200,000 frames divided by 149123 are a little over 4635, so 4636 plays begin within the
    // four hours.
    QCOMPARE(plays, (total + length - 1) / length);
}

void TestWorldPlayback::resampledJoinsAreOneStream_data()
{
    // Both frequencies are whole numbers of periods per second, so the one-second loop ends at the
    // phase it began with. Only then is the chain a continuous tone and any seam the fault of the
    // join.
    QTest::addColumn<int>("outputRate");
    QTest::addColumn<double>("frequency");
    QTest::newRow("1 kHz at 48 kHz") << 48000 << 1000.0;
    QTest::newRow("10 kHz at 48 kHz") << 48000 << 10000.0;
    QTest::newRow("1 kHz at 96 kHz") << 96000 << 1000.0;
    QTest::newRow("10 kHz at 96 kHz") << 96000 << 10000.0;
}

// A 44.1 kHz loop of one second holding whole periods of a tone, following itself with no
// cross-fade at another rate, is the tone without a seam: at each join the output stays within
// -60 dB of the tone fitted to the middle of the loops, as if the chain were resampled as one
// stream.
void TestWorldPlayback::resampledJoinsAreOneStream()
{
    QFETCH(int, outputRate);
    QFETCH(double, frequency);
    m_playback = std::make_unique<VirtualPlayback>(outputRate, 1000.0, false);
    const QString path = m_dir->filePath(QStringLiteral("tone.wav"));
    QVERIFY(writeToneWav(path, 44100, 44100, frequency, 0.5));
    World world;
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    world.setLoopSoundsCrossFadeDuration(0);
    m_playback->setKeepOutput(true);
    world.start();
    world.moviesTaskTimer();
    m_playback->ticks(world, 15 * 5);
    const QVector<float>& out = m_playback->output();
    const qint64 rate = outputRate;

    // The tone fitted over the middle of the second loop: a x sin + b x cos.
    double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
    // From 1.2 s to 1.8 s, well inside the second loop, so that the joins under test have no
    // influence on the tone they are compared with.
    for (qint64 f = rate + rate / 5; f < rate + rate * 4 / 5; ++f) {
        const double w = 2.0 * M_PI * frequency * double(f) / double(rate);
        const double sn = std::sin(w), cs = std::cos(w), y = out[qsizetype(2 * f)];
        // Collects the sums for a least-squares fit. The frame number counts from the start of the
        // output, so the fitted phase holds for all loops and can be continued across the joins.
        ss += sn * sn, sc += sn * cs, cc += cs * cs, ys += y * sn, yc += y * cs;
    }
    // The two unknowns follow from a ss + b sc = ys and a sc + b cc = yc, solved by determinants.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    const double amplitude = std::hypot(a, b);
    // Makes sure that the tone was there at its level of 0.5. A fit to silence or to a distorted
    // signal would make the comparison below meaningless.
    QVERIFY2(std::fabs(amplitude - 0.5) < 0.01, qPrintable(QString::number(amplitude)));
    // Around the joins of the second loop with the first and third, and the third with the
    // fourth: what differs from the tone.
    double worst = 0.0;
    qint64 worstAt = -1;
    // One second of sound is exactly rate frames at the output, so the joins are at whole
    // multiples of it. The limiter is off, so no delay has to be added.
    for (const qint64 join : {rate, 2 * rate, 3 * rate}) {
        for (qint64 f = join - 200; f < join + 200; ++f) {
            const double w = 2.0 * M_PI * frequency * double(f) / double(rate);
            const double residual = std::fabs(out[qsizetype(2 * f)] - (a * std::sin(w) + b * std::cos(w)));
            if (residual > worst)
                worst = residual, worstAt = f - join;
        }
    }
    // Relative to the tone: -60 dB at an amplitude of 0.5 is a difference of 0.0005 in the worst
    // frame.
    const double db = 20.0 * std::log10(worst / amplitude);
    QVERIFY2(db < -60.0, qPrintable(QStringLiteral("%1 dB, %2 frames from a join").arg(db).arg(worstAt)));
}

// A cross-fade of c seconds begins exactly c seconds before the playing loop ends, and both
// gains follow their curves frame by frame (constant-level sounds show the sum of the gains).
void TestWorldPlayback::crossFadeFollowsTheCurvesFromItsFrame()
{
    const QString path = m_dir->filePath(QStringLiteral("level.wav"));
    // The 7 extra frames keep the joins off the ticks: the first is at frame 24007, between ticks
    // 30 and 31.
    const qint64 length = 3 * kRate + 7;
    QVERIFY(writeConstantWav(path, kRate, length, 8192));
    World world;
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    world.setLoopSoundsCrossFadeDuration(1);
    m_playback->setKeepOutput(true);
    world.start();
    world.moviesTaskTimer();
    // Seven seconds hold both fades in full. The second begins at frame 48014 and is over one
    // second later, at about 5 s.
    m_playback->ticks(world, 15 * 7);
    const QVector<float>& out = m_playback->output();
    // The first loop starts at frame 0; the second at its end minus one second, the third at
    // the second's end minus one second; all heard the limiter's look-ahead later.
    const qint64 fade = kRate;
    const qint64 latency = AudioEngine::latencyFrames();
    // The start of each fade in the output. The second loop begins one length minus one fade after
    // the first, and the third as much again after the second.
    for (const qint64 join : {length - fade + latency, 2 * (length - fade) + latency}) {
        // These three frames pin the start of the fade. At the join itself the gains are 1 and 0,
        // so the level is unchanged; one frame later the sum must have risen. A fade that began a
        // frame early would already fail at the join.
        QCOMPARE(out[qsizetype(2 * (join - 1))], 0.25f);
        QCOMPARE(out[qsizetype(2 * join)], 0.25f);
        QVERIFY2(out[qsizetype(2 * (join + 1))] > 0.25f, qPrintable(QString::number(out[qsizetype(2 * (join + 1))])));
        double worst = 0.0;
        for (qint64 k = 0; k < fade; ++k) {
            const double t = double(k) / double(fade);
            // The two gains add up to 1 + 2t - 2t^2, so the expected level rises from 0.25 to
            // 0.375 in the middle and returns. That is far below the limiter's ceiling, so only
            // the fades shape it.
            const double expected = 0.25 * (equalPowerCrossfade(t, false) + equalPowerCrossfade(t, true));
            worst = std::max(worst, std::fabs(double(out[qsizetype(2 * (join + k))]) - expected));
        }
        QVERIFY2(worst < 1e-4, qPrintable(QString::number(worst)));
        // After the fade, the new loop alone at its full level.
        QCOMPARE(out[qsizetype(2 * (join + fade + 10))], 0.25f);
    }
}

// A lone sound with intervals 2 to 2 starts exactly two seconds, to the frame, after its last
// play ended, and its first play two seconds after the start.
void TestWorldPlayback::environmentPlayStartsToTheFrame()
{
    const QString path = m_dir->filePath(QStringLiteral("drop.wav"));
    // 6003 frames, so that neither the end of a play nor the start of the next falls on a tick. A
    // world that started plays on ticks only would miss the frames checked below.
    const qint64 length = kRate / 2 + 3;
    QVERIFY(writeConstantWav(path, kRate, length, 8192));
    World world;
    const quint32 drop = world.addEnvironmentSound(aliasOf(path));
    world.setEnvironmentSoundMinInterval(drop, 2);
    world.setEnvironmentSoundMaxInterval(drop, 2);
    m_playback->setKeepOutput(true);
    world.start();
    world.moviesTaskTimer();
    m_playback->ticks(world, 15 * 20);
    const QVector<float>& out = m_playback->output();
    QVector<qint64> starts;
    QVector<qint64> ends;
    // Finds starts and ends in the sound itself, as changes between zero and non-zero samples of
    // the first channel. This works because the file holds a constant level with no zero samples
    // inside.
    for (qint64 f = 0; f < out.size() / 2; ++f) {
        const bool sounding = out[qsizetype(2 * f)] != 0.0f;
        const bool before = f > 0 && out[qsizetype(2 * (f - 1))] != 0.0f;
        if (sounding && !before)
            starts << f;
        if (!sounding && before)
            ends << f;
        if (sounding)
            QCOMPARE(out[qsizetype(2 * f)], 0.25f);
    }
    // A round is 6003 + 24000 frames, so the 240000 frames hold eight starts from frame 24000 on.
    QVERIFY2(starts.size() >= 7, qPrintable(QString::number(starts.size())));
    QCOMPARE(starts[0], qint64(2 * kRate) + AudioEngine::latencyFrames());
    // Stops before the last start, because that play may be cut off by the end of the output and
    // then has no entry in ends.
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        QCOMPARE(ends[i] - starts[i], length);
        QCOMPARE(starts[i + 1] - ends[i], qint64(2 * kRate));
    }
}

void TestWorldPlayback::stopsFadeOut_data()
{
    // The number selects the branch of the switch in stopsFadeOut. Only action 2 uses an
    // environment sound; the others act on a loop sound.
    QTest::addColumn<int>("action");
    QTest::newRow("stop") << 0;
    QTest::newRow("loop sound removed") << 1;
    QTest::newRow("environment sound removed") << 2;
    QTest::newRow("world replaced") << 3;
    QTest::newRow("world disposed") << 4;
}

// A loud sound that is cut off mid-play fades out over the stop ramp: no step between two
// frames is larger than its level divided into the ramp.
void TestWorldPlayback::stopsFadeOut()
{
    QFETCH(int, action);
    const QString loud = m_dir->filePath(QStringLiteral("loud.wav"));
    constexpr qint16 kLoud = 29491;  // 0.9
    QVERIFY(writeConstantWav(loud, kRate, 20 * kRate, kLoud));
    auto world = std::make_unique<World>();
    const bool loop = action != 2;
    quint32 soundID = 0;
    if (loop) {
        soundID = world->addLoopSound(aliasOf(loud));
        // Without a cross-fade the loop plays at its full constant level, so any change of level
        // in the output comes from the stop.
        world->setLoopSoundsCrossFadeDuration(0);
    } else {
        soundID = world->addEnvironmentSound(aliasOf(loud));
        world->setEnvironmentSoundMinInterval(soundID, 0);
        world->setEnvironmentSoundMaxInterval(soundID, 0);
    }
    QVERIFY(soundID != 0);
    world->start();
    world->moviesTaskTimer();
    m_playback->ticks(*world, 15);
    // Keeping starts only now, after a second of playing, so the kept output begins at the full
    // level and the jump at the start of the sound is not measured.
    m_playback->setKeepOutput(true);
    // Rendered without ticks, so the cut falls 6000 frames into the kept output, half-way between
    // two ticks.
    m_playback->render(0.5);
    switch (action) {
    case 0:
        world->stop();
        break;
    case 1:
        world->removeLoopSound(soundID);
        break;
    case 2:
        world->removeEnvironmentSound(soundID);
        break;
    case 3:
        world->resetToInitialState();
        break;
    // Destroys the world while its sound is playing. The fade has to finish without it.
    default:
        world.reset();
        break;
    }
    // Again without ticks: the fade must not depend on the world being called, which after
    // disposal would not be possible.
    m_playback->render(0.5);
    const QVector<float>& out = m_playback->output();
    // The action came after half a second of output, and what the mixer does then is heard the
    // limiter's look-ahead later.
    const qint64 cut = kRate / 2 + AudioEngine::latencyFrames();
    // The sample is 29491 / 32768, which is not exactly 0.9; the fuzzy comparison for floats
    // accepts the difference of a few millionths.
    QCOMPARE(out[qsizetype(2 * (cut - 1))], 0.9f);
    const double ramp = double(std::lround(kRate * Mixer::kStopRampSeconds));
    // A straight ramp from 0.9 to 0 over this many frames has steps of 0.9 / ramp. The factor
    // allows a thousandth for rounding. A sound cut off at once would show a jump of 0.9.
    QVERIFY2(audiotest::maxJump(out, 0) <= 0.9 / ramp * 1.001, qPrintable(QString::number(audiotest::maxJump(out, 0))));
    // The first frame after the cut must still be loud and the frame one ramp later silent, which
    // fixes both the start and the length of the fade.
    QVERIFY(out[qsizetype(2 * cut)] > 0.8f);
    QCOMPARE(out[qsizetype(2 * (cut + qint64(ramp)))], 0.0f);
    QCOMPARE(out.last(), 0.0f);
}

// Three loops and twelve one-shots at full volume: the output never exceeds -0.1 dBFS.
void TestWorldPlayback::denseWorldStaysBelowTheCeiling()
{
    World world;
    for (int i = 0; i < 3; ++i) {
        const QString path = m_dir->filePath(QStringLiteral("loop%1.wav").arg(i));
        QVERIFY(writeNoiseWav(path, kRate, qint64((5 + i) * kRate), quint32(i + 1), 0.6));
        QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    }
    for (int i = 0; i < 12; ++i) {
        const QString path = m_dir->filePath(QStringLiteral("shot%1.wav").arg(i));
        QVERIFY(writeNoiseWav(path, kRate, kRate, quint32(i + 10), 0.8));
        const quint32 shot = world.addEnvironmentSound(aliasOf(path));
        QVERIFY(shot != 0);
        world.setEnvironmentSoundMinInterval(shot, 0);
        // Pauses of at most one second between one-second shots keep many of the twelve sounding
        // together, which is what drives the sum over the ceiling.
        world.setEnvironmentSoundMaxInterval(shot, 1);
    }
    world.setLoopSoundsCrossFadeDuration(2);
    world.seedRandom(3);
    m_playback->setKeepOutput(true);
    world.start();
    world.moviesTaskTimer();
    m_playback->ticks(world, 15 * 20);
    float loudest = 0.0f;
    // Goes over the samples of both channels, since the ceiling holds for each.
    for (float s : m_playback->output())
        loudest = std::max(loudest, std::fabs(s));
    QVERIFY2(loudest <= PeakLimiter::kCeiling, qPrintable(QString::number(loudest, 'g', 9)));
    QVERIFY(loudest > 0.9f);  // it was loud enough to need the limiter
}

// A world that never reaches the ceiling sounds the same, bit for bit, with the limiter and
// without it; the limiter only delays it by its look-ahead.
void TestWorldPlayback::quietWorldPassesTheLimiterUnchanged()
{
    QVector<float> outputs[2];
    // Run 0 has the limiter and run 1 does not; everything else is the same.
    for (int run = 0; run < 2; ++run) {
        m_playback.reset();  // the old one gives the clock back when it goes
        m_playback = std::make_unique<VirtualPlayback>(kRate, 1000.0, run == 0);
        World world;
        const QString loop = m_dir->filePath(QStringLiteral("quietloop.wav"));
        const QString shot = m_dir->filePath(QStringLiteral("quietshot.wav"));
        QVERIFY(writeNoiseWav(loop, kRate, 4 * kRate, 5, 0.3));
        QVERIFY(writeNoiseWav(shot, kRate, kRate, 6, 0.3));
        QVERIFY(world.addLoopSound(aliasOf(loop)) != 0);
        const quint32 e = world.addEnvironmentSound(aliasOf(shot));
        world.setEnvironmentSoundMinInterval(e, 0);
        world.setEnvironmentSoundMaxInterval(e, 2);
        world.setLoopSoundsCrossFadeDuration(1);
        // The same seed in both runs gives the same picks and pauses. Without it the outputs could
        // not be compared sample by sample.
        world.seedRandom(11);
        m_playback->setKeepOutput(true);
        world.start();
        world.moviesTaskTimer();
        m_playback->ticks(world, 15 * 20);
        outputs[run] = m_playback->output();
    }
    // The look-ahead in samples: frames times two channels.
    const qsizetype latency = 2 * qsizetype(std::lround(kRate * PeakLimiter::kLookAheadSeconds));
    float loudest = 0.0f;
    for (float s : outputs[1])
        loudest = std::max(loudest, std::fabs(s));
    // Measured on the run without the limiter, which shows the true peak. Above 0.3, the peak of a
    // single file, it also proves that sounds were mixed.
    QVERIFY2(loudest < PeakLimiter::kCeiling && loudest > 0.3f, qPrintable(QString::number(loudest)));
    QVERIFY(std::all_of(outputs[0].begin(), outputs[0].begin() + latency, [](float s) { return s == 0.0f; }));
    // Compares the limited output from the end of the look-ahead on with the plain output from its
    // beginning. The first range is the shorter one, so the last samples of the plain run are left
    // uncompared.
    QVERIFY(std::equal(outputs[0].begin() + latency, outputs[0].end(), outputs[1].begin()));
}

void TestWorldPlayback::hostileIntervalsStillPlay_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<qint32>("minInterval");
    QTest::addColumn<qint32>("maxInterval");
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    QTest::addColumn<bool>("firstDrawHigh");
    // Twenty half-second plays fit into ten seconds without pauses, so 15 is asked where no draw
    // can give one. In the wide ranges only the first draw is forced, and later pauses may last
    // for years, so one play is enough.
    QTest::addColumn<int>("plays");  // at least, in ten seconds
    QTest::newRow("lone, both the lowest") << false << kMin << kMin << false << 15;
    QTest::newRow("lone, widest range, a low draw") << false << kMin << kMax << false << 1;
    QTest::newRow("lone, minimum above maximum, a high draw") << false << kMax << kMin << true << 1;
    QTest::newRow("lone, both -1") << false << -1 << -1 << false << 15;
    QTest::newRow("group, both the lowest") << true << kMin << kMin << false << 15;
    QTest::newRow("group, minimum above maximum, a high draw") << true << kMax << kMin << true << 1;
}

// Intervals below 0 count as no pause: the play comes at once, never at a time that reads as
// "unscheduled".
void TestWorldPlayback::hostileIntervalsStillPlay()
{
    QFETCH(bool, grouped);
    QFETCH(qint32, minInterval);
    QFETCH(qint32, maxInterval);
    QFETCH(bool, firstDrawHigh);
    QFETCH(int, plays);
    StderrCapture capture;
    World world;
    const quint32 soundID = world.addEnvironmentSound(aliasOf(sound("drop.wav", 0.5)));
    QVERIFY(soundID != 0);
    if (grouped) {
        const quint32 group = world.addGroup(QStringLiteral("Drops"));
        world.setEnvironmentSoundGroupID(soundID, group);
        world.setGroupMinInterval(group, minInterval);
        world.setGroupMaxInterval(group, maxInterval);
    } else {
        world.setEnvironmentSoundMinInterval(soundID, minInterval);
        world.setEnvironmentSoundMaxInterval(soundID, maxInterval);
    }
    // A seed whose interval draw (after the pick of a group's sound) puts the pause below 0.
    quint32 seed = 1;
    // Repeats the order in which the world draws: for a group the pick of the sound comes first
    // and is skipped, then comes the interval. If the world drew in another order, this search
    // would test the wrong number.
    for (;; ++seed) {
        RandomSource draws(seed);
        if (grouped)
            draws.next();
        if ((draws.next() >= (1 << 30)) == firstDrawHigh)
            break;
    }
    world.seedRandom(seed);
    world.start();
    QSet<QPair<const SoundMovie*, qint64>> started;
    for (int tick = 0; tick < 15 * 10; ++tick) {
        m_playback->ticks(world, 1);
        // Expected on every tick, in pauses and during plays. A time computed as 0 or less would
        // read as unscheduled and make the count 0.
        QCOMPARE(scheduledCount(world, soundID), 1);
        // An entry that is not playing may lie at most one second in the past. This catches a play
        // that is scheduled but never started.
        for (const EntryView& e : entries(world))
            QVERIFY(e.scheduledTime >= m_playback->now() - 1.0 || e.playing);
        notePlays(world, soundID, &started);
    }
    // With no pause, half-second plays follow each other.
    QVERIFY2(started.size() >= plays, qPrintable(QString::number(started.size())));
    QCOMPARE(capture.text(), QString());
    QCOMPARE(m_beeps->count(), 0);
}

// Whatever a package or a caller gives, volumes are finite and from 0 to 1.
void TestWorldPlayback::hostileVolumesStayFinite()
{
    World world;
    const quint32 loop = world.addLoopSound(aliasOf(sound("loop.wav", 1.0)));
    const quint32 env = world.addEnvironmentSound(aliasOf(sound("env.wav", 1.0)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A value other than the default, so that the next check can tell a refused NaN from a reset.
    world.setLoopSoundVolume(loop, 0.5);
    world.setLoopSoundVolume(loop, nan);
    QCOMPARE(world.getLoopSoundVolume(loop), 0.5);
    // Numbers out of range are moved to the nearest limit, infinities included, while NaN leaves
    // the old value in place.
    world.setLoopSoundVolume(loop, 1e308);
    QCOMPARE(world.getLoopSoundVolume(loop), 1.0);
    world.setLoopSoundVolume(loop, -inf);
    QCOMPARE(world.getLoopSoundVolume(loop), 0.0);
    world.setEnvironmentSoundMinVolume(env, nan);
    // The value here is the default of 1, which the NaN did not change.
    QCOMPARE(world.getEnvironmentSoundMinVolume(env), 1.0);
    world.setEnvironmentSoundMinVolume(env, -1e308);
    QCOMPARE(world.getEnvironmentSoundMinVolume(env), 0.0);
    world.setEnvironmentSoundMaxVolume(env, inf);
    QCOMPARE(world.getEnvironmentSoundMaxVolume(env), 1.0);
    world.setEnvironmentSoundMaxVolume(env, nan);
    QCOMPARE(world.getEnvironmentSoundMaxVolume(env), 1.0);
    world.start();
    m_playback->ticks(world, 3);
    // The slot volumes are derived from the settings when plays are scheduled, so they are checked
    // as well as the getters.
    for (qint32 i = 0; i < world.getNumMovies(); ++i)
        QVERIFY(std::isfinite(world.getMovieSlot(i).volume));
}

void TestWorldPlayback::removeAudibleLoopSound()
{
    World world;
    const quint32 a = world.addLoopSound(aliasOf(sound("a.wav", 30.0)));
    const quint32 b = world.addLoopSound(aliasOf(sound("b.wav", 30.0)));
    // With different picks one sound is playing and the other is its pending successor. Removing
    // the first then leaves a sound that was scheduled for later and has to be brought forward.
    world.seedRandom(seedForDifferentPicks(2));
    world.start();
    m_playback->ticks(world, 15 * 3);
    quint32 audible = 0;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        if (world.getMovieSlot(i).movie->rate() != 0)
            audible = world.getMovieSlot(i).itemID;
    }
    QVERIFY(audible == a || audible == b);
    const quint32 other = audible == a ? b : a;
    const double now = m_playback->now();
    world.removeLoopSound(audible);
    QCOMPARE(scheduledCount(world, audible), 0);
    // The remaining sound starts at once (the immediate tick), without a fade-in, and its
    // successor is set one cross-fade before its end.
    QCOMPARE(playingCount(world, other), 1);
    bool sawFirst = false, sawSecond = false;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        // An exact comparison of times is possible because the virtual clock does not move during
        // the removal.
        if (slot.scheduledTime == now) {
            sawFirst = true;
            QVERIFY(slot.skipFadeIn);
            QVERIFY(slot.movie->rate() != 0);
        } else if (slot.scheduledTime > now) {
            sawSecond = true;
            QVERIFY(qAbs(slot.scheduledTime - (now + 30.0 - 5.0)) < 1e-9);
        }
    }
    QVERIFY(sawFirst && sawSecond);
}

void TestWorldPlayback::removePendingLoopSound()
{
    World world;
    const quint32 a = world.addLoopSound(aliasOf(sound("a.wav", 30.0)));
    const quint32 b = world.addLoopSound(aliasOf(sound("b.wav", 30.0)));
    const quint32 c = world.addLoopSound(aliasOf(sound("c.wav", 30.0)));
    // Makes the pending sound a different one from the audible, so that removing it cannot cut off
    // what is being heard.
    world.seedRandom(seedForDifferentPicks(3));
    world.start();
    m_playback->ticks(world, 15);
    quint32 audible = 0, pending = 0;
    double pendingTime = 0.0;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        if (slot.movie->rate() != 0)
            audible = slot.itemID;
        else if (slot.scheduledTime > 0.0) {
            pending = slot.itemID;
            pendingTime = slot.scheduledTime;
        }
    }
    QVERIFY(audible && pending && audible != pending);
    // The audible sound has one slot at this point, so the first match is the playing one.
    const qint64 positionBefore = [&] {
        for (qint32 i = 0; i < world.getNumMovies(); ++i)
            if (world.getMovieSlot(i).itemID == audible)
                return world.getMovieSlot(i).movie->currentTime();
        return qint64(-1);
    }();
    world.removeLoopSound(pending);
    // The one playing goes on; another sound takes over the same start time.
    QCOMPARE(playingCount(world, audible), 1);
    int takers = 0;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        // The time is handed over unchanged, so the taker is found by it. The audible sound itself
        // may be the taker, in a second slot.
        if (slot.scheduledTime == pendingTime) {
            ++takers;
            QVERIFY(slot.itemID == a || slot.itemID == b || slot.itemID == c);
            QVERIFY(slot.itemID != pending);
        }
        // The rate is checked because the audible sound may now also have a waiting slot, whose
        // position says nothing about the running play.
        if (slot.itemID == audible && slot.movie->rate() != 0)
            QVERIFY(slot.movie->currentTime() >= positionBefore);
    }
    QCOMPARE(takers, 1);
}

// At most two of the four loops are scheduled after a start, so at least two are idle. Removing
// one of those must not touch the schedule.
void TestWorldPlayback::removeIdleLoopSound()
{
    World world;
    QVector<quint32> loops;
    for (int i = 0; i < 4; ++i)
        loops << world.addLoopSound(aliasOf(sound(QStringLiteral("l%1.wav").arg(i), 30.0)));
    world.start();
    m_playback->ticks(world, 5);
    quint32 idle = 0;
    for (quint32 id : loops) {
        if (scheduledCount(world, id) == 0)
            idle = id;
    }
    QVERIFY(idle);
    QVector<EntryView> before;
    // The snapshot leaves out the slot that will go, so that the indexes match those after the
    // removal.
    for (const EntryView& e : entries(world))
        if (e.itemID != idle)
            before << e;
    world.removeLoopSound(idle);
    const QVector<EntryView> after = entries(world);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].itemID, before[i].itemID);
        QCOMPARE(after[i].scheduledTime, before[i].scheduledTime);
        QCOMPARE(after[i].playing, before[i].playing);
    }
}

// Removing the only loop sound takes its playing movie and its pending successor. The 30 s
// afterwards show that no loop entry comes back.
void TestWorldPlayback::removeLastLoopSound()
{
    World world;
    const quint32 loop = world.addLoopSound(aliasOf(sound("a.wav", 10.0)));
    const quint32 env = world.addEnvironmentSound(aliasOf(sound("e.wav", 1.0)));
    world.start();
    m_playback->ticks(world, 3);
    world.removeLoopSound(loop);
    QCOMPARE(world.getNumMovies(), 1);
    QCOMPARE(world.getMovieSlot(0).itemID, env);
    m_playback->ticks(world, 15 * 30);
    for (const EntryView& e : entries(world))
        QCOMPARE(e.itemID, env);
}

// The first loop sound added to a playing world starts the loop layer, while a second one only
// joins the choice for later picks.
void TestWorldPlayback::addFirstAndSecondLoopSound()
{
    World world;
    world.addEnvironmentSound(aliasOf(sound("e.wav", 1.0)));
    world.start();
    m_playback->ticks(world, 3);
    const double now = m_playback->now();
    const quint32 first = world.addLoopSound(aliasOf(sound("first.wav", 12.0)));
    // Two entries exist right after the add, before any tick: the play that begins now and its
    // successor.
    QCOMPARE(scheduledCount(world, first), 2);
    bool sawNow = false, sawLater = false;
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        if (slot.itemID != first)
            continue;
        if (slot.scheduledTime == now) {
            sawNow = true;
            QVERIFY(slot.skipFadeIn);
        } else {
            sawLater = slot.scheduledTime == now + 12.0 - 5.0;
        }
    }
    QVERIFY(sawNow && sawLater);
    m_playback->ticks(world, 1);
    QCOMPARE(playingCount(world, first), 1);

    const QVector<EntryView> before = entries(world);
    const quint32 second = world.addLoopSound(aliasOf(sound("second.wav", 12.0)));
    QCOMPARE(scheduledCount(world, second), 0);
    const QVector<EntryView> after = entries(world);
    // The new slot is appended at the end, so the old slots can be compared at the same index.
    QCOMPARE(after.size(), before.size() + 1);
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(after[i].scheduledTime, before[i].scheduledTime);
}

// An environment sound added during playback schedules itself at once, between 20 and 40 s from
// now by default. Ten sounds are added so that several random draws are checked against the
// bounds.
void TestWorldPlayback::addEnvironmentSoundDuringPlayback()
{
    World world;
    world.addLoopSound(aliasOf(sound("l.wav", 10.0)));
    world.start();
    m_playback->ticks(world, 4);
    for (int i = 0; i < 10; ++i) {
        const double now = m_playback->now();
        const quint32 env = world.addEnvironmentSound(aliasOf(sound(QStringLiteral("e%1.wav").arg(i), 1.0)));
        QCOMPARE(scheduledCount(world, env), 1);
        for (const EntryView& e : entries(world)) {
            if (e.itemID == env) {
                QVERIFY(e.scheduledTime >= now + 20.0);
                QVERIFY(e.scheduledTime <= now + 40.0);
            }
        }
    }
}

// A sound added with its settings (as an undo brings one back) is scheduled once, by them:
// alone after its own pause, as a group's only member after the group's, beside members not
// at all (the group keeps its play). The group's pauses replace the sound's own.
void TestWorldPlayback::addEnvironmentSoundWithItsSettings_data()
{
    QTest::addColumn<QString>("into");  // "none", "empty group", "group with a member", "missing group"
    // These two columns are also the intervals the sound reports after the add, so the rows with a
    // group expect 3 and 6 although 7 and 9 are passed in.
    QTest::addColumn<int>("minimum");   // the pause expected, from the add
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("schedulesItself");
    QTest::newRow("alone") << "none" << 7 << 9 << true;
    QTest::newRow("into an empty group") << "empty group" << 3 << 6 << true;
    QTest::newRow("beside a member") << "group with a member" << 3 << 6 << false;
    QTest::newRow("into a group not in the world") << "missing group" << 7 << 9 << true;
}

void TestWorldPlayback::addEnvironmentSoundWithItsSettings()
{
    QFETCH(QString, into);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(bool, schedulesItself);
    StderrCapture capture;
    World world;
    const quint32 group = world.addGroup(QStringLiteral("Birds"));
    world.setGroupMinInterval(group, 3);
    world.setGroupMaxInterval(group, 6);
    quint32 member = 0;
    if (into == QLatin1String("group with a member")) {
        member = world.addEnvironmentSound(aliasOf(sound(QStringLiteral("lark.wav"), 1.0)));
        world.setEnvironmentSoundGroupID(member, group);
    }
    world.start();
    m_playback->ticks(world, 15);
    const QVector<EntryView> before = entries(world);

    EnvironmentSoundSettings settings;
    settings.minInterval = 7;
    settings.maxInterval = 9;
    settings.minVolume = 0.3;
    settings.maxVolume = 0.5;
    // The sum gives an ID that nothing in this world has. The sound is then added without a group
    // and keeps its own intervals.
    settings.groupID = into == QLatin1String("none") ? 0 : into == QLatin1String("missing group") ? group + 100 : group;
    const double now = m_playback->now();
    const quint32 added = world.addEnvironmentSound(aliasOf(sound(QStringLiteral("owl.wav"), 1.0)), settings);
    QVERIFY(added != 0);
    QCOMPARE(world.getEnvironmentSoundGroupID(added), into == QLatin1String("none") || into == QLatin1String("missing group") ? 0 : group);
    QCOMPARE(world.getEnvironmentSoundMinInterval(added), minimum);
    QCOMPARE(world.getEnvironmentSoundMaxInterval(added), maximum);
    QCOMPARE(world.getEnvironmentSoundMinVolume(added), 0.3);
    QCOMPARE(world.getEnvironmentSoundMaxVolume(added), 0.5);

    QCOMPARE(scheduledCount(world, added), schedulesItself ? 1 : 0);
    for (qint32 i = 0; i < world.getNumMovies(); ++i) {
        const MovieSlot& slot = world.getMovieSlot(i);
        if (slot.itemID == added && slot.scheduledTime > 0.0) {
            QVERIFY2(slot.scheduledTime >= now + minimum && slot.scheduledTime <= now + maximum,
                     qPrintable(QString::number(slot.scheduledTime - now)));
            // The volume of the scheduled play is drawn between the sound's minimum and maximum.
            QVERIFY(slot.volume >= 0.3 && slot.volume <= 0.5);
        }
    }
    // A member's play stays where it was.
    const QVector<EntryView> after = entries(world);
    // In rows without a member its ID is 0, which matches no entry, so nothing is compared there.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i].itemID == member)
            QCOMPARE(after[i].scheduledTime, before[i].scheduledTime);
    }
    // Another second of ticks lets the schedule check look at the result. A group with two plays
    // or a sound with none would be reported.
    m_playback->ticks(world, 15);
    QVERIFY2(capture.text().isEmpty(), qPrintable(capture.text()));
}

// The carrier is the member that holds the group's pending play. Moving it out must leave both
// groups with exactly one play, at the time that was already pending.
void TestWorldPlayback::moveCarrierIntoEmptyGroup()
{
    StderrCapture capture;
    World world;
    const quint32 groupA = world.addGroup(QStringLiteral("A"));
    const quint32 groupB = world.addGroup(QStringLiteral("B"));
    QVector<quint32> membersA;
    for (int i = 0; i < 3; ++i) {
        membersA << world.addEnvironmentSound(aliasOf(sound(QStringLiteral("a%1.wav").arg(i), 1.0)));
        world.setEnvironmentSoundGroupID(membersA.last(), groupA);
    }
    world.start();
    m_playback->ticks(world, 2);
    quint32 carrier = 0;
    double pendingTime = 0.0;
    // After two ticks the group is still in its first pause of at least 20 s, so just one entry
    // has a time and nothing is playing.
    for (const EntryView& e : entries(world)) {
        if (e.scheduledTime > 0.0) {
            carrier = e.itemID;
            pendingTime = e.scheduledTime;
        }
    }
    QVERIFY(carrier);
    // Takes the next free ID and gives the group up again. The addGroup call after the move must
    // return the number right after it, which shows that IDs are not reused and that the move used
    // none.
    const quint32 idBefore = world.addGroup(QStringLiteral("probe"));
    world.removeGroup(idBefore);

    world.setEnvironmentSoundGroupID(carrier, groupB);
    // A hands its pending time to another member; the moved sound carries B at the same time.
    QCOMPARE(world.getEnvironmentSoundGroupID(carrier), groupB);
    int aScheduled = 0;
    for (const EntryView& e : entries(world)) {
        if (e.scheduledTime <= 0.0)
            continue;
        QCOMPARE(e.scheduledTime, pendingTime);
        if (e.itemID == carrier)
            continue;
        QVERIFY(membersA.contains(e.itemID));
        ++aScheduled;
    }
    QCOMPARE(aScheduled, 1);
    QCOMPARE(scheduledCount(world, carrier), 1);
    // Regrouping used no item ID.
    QCOMPARE(world.addGroup(QString()), idBefore + 1);
    m_playback->ticks(world, 15 * 120);
    QCOMPARE(capture.text(), QString());
}

void TestWorldPlayback::moveSoundOutOfGroup()
{
    StderrCapture capture;
    World world;
    const quint32 group = world.addGroup(QString());
    world.setGroupMinInterval(group, 3);
    world.setGroupMaxInterval(group, 4);
    const quint32 a = world.addEnvironmentSound(aliasOf(sound("a.wav", 1.0)));
    const quint32 b = world.addEnvironmentSound(aliasOf(sound("b.wav", 1.0)));
    world.setEnvironmentSoundGroupID(a, group);
    world.setEnvironmentSoundGroupID(b, group);
    world.start();
    // Play until something of the group is playing, then take that sound out: it is cut off,
    // the group gets a fresh interval, and the sound schedules itself with the group's
    // intervals.
    quint32 playing = 0;
    for (int tick = 0; tick < 15 * 10 && !playing; ++tick) {
        m_playback->ticks(world, 1);
        for (quint32 id : {a, b})
            if (playingCount(world, id))
                playing = id;
    }
    QVERIFY(playing);
    const quint32 stays = playing == a ? b : a;
    const double now = m_playback->now();
    // Group 0 means no group.
    world.setEnvironmentSoundGroupID(playing, 0);
    QCOMPARE(playingCount(world, playing), 0);
    QCOMPARE(scheduledCount(world, playing), 1);
    QCOMPARE(scheduledCount(world, stays), 1);
    // Both sounds were scheduled anew from this moment, so one pair of bounds fits both. The sound
    // that left took the intervals 3 and 4 with it.
    for (const EntryView& e : entries(world)) {
        if (e.scheduledTime > 0.0) {
            QVERIFY(e.scheduledTime >= now + 3.0);
            QVERIFY(e.scheduledTime <= now + 4.0);
        }
    }
    QCOMPARE(world.getEnvironmentSoundMinInterval(playing), 3);
    m_playback->ticks(world, 15 * 60);
    QCOMPARE(capture.text(), QString());
}

// The other direction: the group already has a play, so the one the newcomer brings would be a
// second and has to go.
void TestWorldPlayback::moveLoneSoundIntoPopulatedGroup()
{
    StderrCapture capture;
    World world;
    const quint32 group = world.addGroup(QString());
    const quint32 member = world.addEnvironmentSound(aliasOf(sound("m.wav", 1.0)));
    world.setEnvironmentSoundGroupID(member, group);
    const quint32 lone = world.addEnvironmentSound(aliasOf(sound("lone.wav", 1.0)));
    world.start();
    const QVector<EntryView> before = entries(world);
    world.setEnvironmentSoundGroupID(lone, group);
    // The lone sound's own schedule is dropped; the group keeps its one play.
    QCOMPARE(scheduledCount(world, lone), 0);
    QCOMPARE(scheduledCount(world, member), 1);
    for (const EntryView& e : entries(world))
        if (e.itemID == member)
            for (const EntryView& b : before)
                if (b.itemID == member)
                    QCOMPARE(e.scheduledTime, b.scheduledTime);
    m_playback->ticks(world, 15 * 120);
    QCOMPARE(capture.text(), QString());
}

void TestWorldPlayback::removeGroupDuringPlayback()
{
    StderrCapture capture;
    World world;
    const quint32 group = world.addGroup(QString());
    // With no pause the group's sound is already playing when the group is removed.
    world.setGroupMinInterval(group, 0);
    world.setGroupMaxInterval(group, 0);
    const quint32 a = world.addEnvironmentSound(aliasOf(sound("a.wav", 2.0)));
    world.setEnvironmentSoundGroupID(a, group);
    const quint32 lone = world.addEnvironmentSound(aliasOf(sound("lone.wav", 1.0)));
    world.start();
    m_playback->ticks(world, 3);
    QCOMPARE(playingCount(world, a), 1);
    // Removing a group also removes its sounds. The lone sound stays and keeps its schedule, which
    // the minute of ticks with no report confirms.
    world.removeGroup(group);
    // Its sounds are gone from the world and fall silent at once.
    QCOMPARE(world.getNumEnvironmentSounds(), 1);
    QCOMPARE(world.getNumMovies(), 1);
    QCOMPARE(world.getMovieSlot(0).itemID, lone);
    m_playback->ticks(world, 15 * 60);
    QCOMPARE(capture.text(), QString());
}

// When the sound holding the group's play is removed, another member takes over the same time, so
// the rhythm of the group does not change.
void TestWorldPlayback::removeGroupedCarrier()
{
    StderrCapture capture;
    World world;
    const quint32 group = world.addGroup(QString());
    QVector<quint32> members;
    for (int i = 0; i < 3; ++i) {
        members << world.addEnvironmentSound(aliasOf(sound(QStringLiteral("m%1.wav").arg(i), 1.0)));
        world.setEnvironmentSoundGroupID(members.last(), group);
    }
    world.start();
    quint32 carrier = 0;
    double pendingTime = 0.0;
    for (const EntryView& e : entries(world))
        if (e.scheduledTime > 0.0) {
            carrier = e.itemID;
            pendingTime = e.scheduledTime;
        }
    world.removeEnvironmentSound(carrier);
    int scheduled = 0;
    for (const EntryView& e : entries(world)) {
        QVERIFY(e.itemID != carrier);
        if (e.scheduledTime > 0.0) {
            ++scheduled;
            QCOMPARE(e.scheduledTime, pendingTime);
        }
    }
    QCOMPARE(scheduled, 1);
    m_playback->ticks(world, 15 * 90);
    QCOMPARE(capture.text(), QString());
}

// Lowering the maximum pulls a pending play forward; raising it again does not push the play back.
void TestWorldPlayback::lowerAndRaiseMaxInterval()
{
    World world;
    const quint32 env = world.addEnvironmentSound(aliasOf(sound("e.wav", 1.0)));
    world.setEnvironmentSoundMinInterval(env, 30);
    world.setEnvironmentSoundMaxInterval(env, 30);
    world.start();
    const double now = m_playback->now();
    QCOMPARE(world.getMovieSlot(0).scheduledTime, now + 30.0);
    m_playback->ticks(world, 15);
    const double later = m_playback->now();
    world.setEnvironmentSoundMaxInterval(env, 5);
    // The play was due 29 s later. The new maximum of 5 counts from the moment of the change and
    // applies even though the minimum is still 30.
    QCOMPARE(world.getMovieSlot(0).scheduledTime, later + 5.0);
    world.setEnvironmentSoundMaxInterval(env, 100);
    QCOMPARE(world.getMovieSlot(0).scheduledTime, later + 5.0);

    // Through the group: its pending play is pulled in the same way.
    const quint32 group = world.addGroup(QString());
    world.setEnvironmentSoundGroupID(env, group);
    world.setGroupMaxInterval(group, 2);
    // The sound was due about 5 s from now and holds the group's play after joining. The group's
    // new maximum then brings it to within 2 s.
    QVERIFY(world.getMovieSlot(0).scheduledTime <= m_playback->now() + 2.0);
}

void TestWorldPlayback::loopVolumeReachesEntries()
{
    World world;
    const quint32 loop = world.addLoopSound(aliasOf(sound("l.wav", 30.0)));
    world.start();
    // Six seconds in, the 30 s loop is past any fade-in and far from its fade-out at 25 s, so its
    // volume shows the setting alone.
    m_playback->ticks(world, 15 * 6);
    world.setLoopSoundVolume(loop, 0.5);
    // The new volume is written to the waiting successor as well, not only to the play that is
    // heard.
    for (qint32 i = 0; i < world.getNumMovies(); ++i)
        QCOMPARE(world.getMovieSlot(i).volume, 0.5);
    m_playback->ticks(world, 1);
    // The movie itself follows on the next tick: 0.5 x 256 = 128.
    QCOMPARE(world.getMovieSlot(0).movie->currentVolume(), qint16(128));
}

// Provides main with a QCoreApplication, so the tests run without a display. The moc file is
// included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestWorldPlayback)
#include "tst_worldplayback.moc"
