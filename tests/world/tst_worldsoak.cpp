// Hours of virtual playback with random edits at random moments: the schedule stays whole.

#include "WorldTestSupport.h"

#include "audio/SoundMovie.h"
#include "world/World.h"

#include <QHash>
#include <QtTest>

#include <random>

using namespace worldtest;

namespace {

// 15 does not divide 4000, so ticks are 266 or 267 frames long. kSlack takes the longer one: 4014
// / 15 is 267 in whole numbers, and 267 / 4000 gives 0.06675 s plus a microsecond for rounding.
constexpr int kRate = 4000;
// Ticks are whole frames: rate / 15 rounded up is the longest a tick can be.
constexpr double kSlack = double((kRate + 14) / 15) / kRate + 1e-6;

// What the test remembers of one carrier between plays. The intervals are copied when a play
// finishes, so the next start is measured against the range in force when the pause began. A
// finish clears disturbed; an edit or a checked start sets it again.
struct Carrier {
    double lastFinish = -1.0;
    qint32 minInterval = 0;
    qint32 maxInterval = 0;
    bool disturbed = true;  // an edit may have moved its schedule: skip the next check
};

}  // namespace

class TestWorldSoak final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by the _data suffix and runs sixHours once for each row.
    void sixHours_data();
    void sixHours();
};

void TestWorldSoak::sixHours_data()
{
    // The column type, the L suffixes of the rows and the type in QFETCH must agree, because Qt
    // Test matches them by exact type.
    QTest::addColumn<long>("seed");
    QTest::newRow("seed 1") << 1L;
    QTest::newRow("seed 17") << 17L;
    QTest::newRow("seed 4242") << 4242L;
}

// Each pass of the main loop advances one tick, perhaps makes one edit, then checks loops,
// environment plays, the size of the movie table and the beeps, in that order. A failed QVERIFY2
// returns at once, so the tick in its message is the first bad one.
void TestWorldSoak::sixHours()
{
    QFETCH(long, seed);
    // Declared before the world, so it is destroyed after it: the sound files exist for as long as
    // the world does.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    VirtualPlayback playback(kRate);
    BeepCounter beeps;
    StderrCapture capture;

    // Lengths are cut to whole frames: 47.5 s at 4000 Hz is 190000 frames.
    auto makeSound = [&](const QString& name, double seconds) {
        const QString path = dir.filePath(name);
        writeToneWav(path, kRate, qint64(seconds * kRate), 220.0, 0.2);
        return path;
    };
    QStringList loopFiles, envFiles;
    const double loopLengths[] = {20.0, 33.0, 47.5, 90.0};
    for (int i = 0; i < 4; ++i)
        loopFiles << makeSound(QStringLiteral("loop%1.wav").arg(i), loopLengths[i]);
    for (int i = 0; i < 9; ++i)
        envFiles << makeSound(QStringLiteral("env%1.wav").arg(i), 0.5 + 0.4 * i);

    World world;
    world.seedRandom(quint32(seed));
    // Edits have a generator of their own, so a row repeats its sequence of draws. The product
    // wraps modulo 2^32, and the odd multiplier keeps different seeds different: seed 17 gives
    // 2175734977.
    std::mt19937 edits(quint32(seed) * 2654435761u);
    // Both ends are included and lo must not exceed hi, so callers that pick an index check first
    // that there is something to pick.
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(edits); };
    auto fraction = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(edits); };

    for (const QString& f : loopFiles)
        QVERIFY(world.addLoopSound(aliasOf(f)));
    const quint32 g1 = world.addGroup(QStringLiteral("Birds"));
    const quint32 g2 = world.addGroup(QStringLiteral("Water"));
    world.setGroupMinInterval(g1, 2);
    world.setGroupMaxInterval(g1, 9);
    world.setGroupMinInterval(g2, 0);
    world.setGroupMaxInterval(g2, 4);
    // Sounds 0 to 2 share the first group, 3 to 5 the second, and 6 to 8 stay alone, so both kinds
    // of carrier are exercised from the start.
    for (int i = 0; i < envFiles.size(); ++i) {
        const quint32 id = world.addEnvironmentSound(aliasOf(envFiles[i]));
        QVERIFY(id);
        world.setEnvironmentSoundMinVolume(id, 0.2);
        world.setEnvironmentSoundMaxVolume(id, 0.9);
        world.setEnvironmentSoundMinInterval(id, 1);
        world.setEnvironmentSoundMaxInterval(id, 12);
        if (i < 3)
            world.setEnvironmentSoundGroupID(id, g1);
        else if (i < 6)
            world.setEnvironmentSoundGroupID(id, g2);
    }

    // Group IDs and sound IDs share one key space here, so the checks need the two kinds never to
    // be equal.
    QHash<quint32, Carrier> carriers;  // by group ID, or by sound ID for a lone sound
    QHash<const SoundMovie*, bool> wasPlaying;
    auto carrierOf = [&](quint32 soundID) {
        const quint32 group = world.getEnvironmentSoundGroupID(soundID);
        return group ? group : soundID;
    };
    // After the clear, a movie still playing looks newly started on the next scan. That does no
    // harm, because its carrier is disturbed and the start is skipped until a finish has been
    // seen.
    auto disturbAll = [&] {
        for (Carrier& c : carriers)
            c.disturbed = true;
        // Movies of removed sounds are freed; their addresses may come back.
        wasPlaying.clear();
    };

    world.start();
    // At 15 ticks a second this is 324000 ticks, of which the first 270000 may carry edits.
    const int totalTicks = 15 * 60 * 60 * 6;
    const int editTicksEnd = 15 * 60 * 60 * 5;  // the last hour is left alone
    int nextEdit = uniform(15 * 30, 15 * 300);
    int loopGapTicks = 0;
    qint32 steadyMovies = -1;
    int checkedPlays = 0;

    for (int tick = 0; tick < totalTicks; ++tick) {
        playback.ticks(world, 1);
        const double now = playback.now();

        // Edits at random moments.
        if (tick == nextEdit && tick < editTicksEnd) {
            // The next edit lies at least 300 ticks ahead, so the test for equality with tick
            // cannot step over it.
            nextEdit = tick + uniform(15 * 20, 15 * 400);
            disturbAll();
            const int kind = uniform(0, 9);
            const qint32 nEnv = world.getNumEnvironmentSounds();
            // With no environment sound left, env is 0 and the draw is avoided, since its range
            // would be 0 to -1.
            const quint32 env = nEnv ? world.getIndEnvironmentSoundID(uniform(0, nEnv - 1)) : 0;
            switch (kind) {
            case 0:
                world.setVolume(fraction());
                break;
            case 1:
                if (world.getNumLoopSounds())
                    world.setLoopSoundVolume(world.getIndLoopSoundID(uniform(0, world.getNumLoopSounds() - 1)),
                                             0.3 + 0.7 * fraction());
                break;
            case 2: {
                const double a = fraction(), b = fraction();
                world.setEnvironmentSoundMinVolume(env, qMin(a, b));
                world.setEnvironmentSoundMaxVolume(env, qMax(a, b));
                break;
            }
            // The edit goes to whatever carries the sound: its group if it has one, else the sound
            // itself. Draws of 14 and 3 become the interval 3 to 14.
            case 3: {
                const int a = uniform(0, 20), b = uniform(0, 20);
                if (const quint32 g = world.getEnvironmentSoundGroupID(env)) {
                    world.setGroupMinInterval(g, qMin(a, b));
                    world.setGroupMaxInterval(g, qMax(a, b));
                } else {
                    world.setEnvironmentSoundMinInterval(env, qMin(a, b));
                    world.setEnvironmentSoundMaxInterval(env, qMax(a, b));
                }
                break;
            }
            case 4: {
                const qint32 nGroups = world.getNumGroups();
                // -1 stands for "no group". With two groups the draw is -1, 0 or 1, so the sound
                // becomes a lone one a third of the time; with no groups it can only be -1.
                const int pick = uniform(-1, nGroups - 1);
                world.setEnvironmentSoundGroupID(env, pick < 0 ? 0 : world.getIndGroupID(pick));
                break;
            }
            case 5:
                if (env) {
                    world.removeEnvironmentSound(env);
                    world.addEnvironmentSound(aliasOf(envFiles[uniform(0, envFiles.size() - 1)]));
                }
                break;
            // Removal needs more than one loop, so the last is never taken out and the gap check
            // below keeps its meaning.
            case 6:
                if (world.getNumLoopSounds() > 1 && uniform(0, 1))
                    world.removeLoopSound(world.getIndLoopSoundID(uniform(0, world.getNumLoopSounds() - 1)));
                else
                    world.addLoopSound(aliasOf(loopFiles[uniform(0, loopFiles.size() - 1)]));
                break;
            case 7:
                world.setLoopSoundsCrossFadeDuration(uniform(0, 8));
                break;
            case 8:
                // The last group is never removed. A new group draws its minimum from 0 to 5 and
                // its maximum from 5 to 15, so the two cannot cross.
                if (world.getNumGroups() > 1 && uniform(0, 2) == 0) {
                    world.removeGroup(world.getIndGroupID(uniform(0, world.getNumGroups() - 1)));
                } else {
                    const quint32 g = world.addGroup(QString());
                    world.setGroupMinInterval(g, uniform(0, 5));
                    world.setGroupMaxInterval(g, uniform(5, 15));
                    if (env)
                        world.setEnvironmentSoundGroupID(env, g);
                }
                break;
            default:
                // Refill: keep the world from emptying out.
                if (world.getNumEnvironmentSounds() < 6)
                    world.addEnvironmentSound(aliasOf(envFiles[uniform(0, envFiles.size() - 1)]));
                break;
            }
        }

        // At most two loop entries pending or playing; the loop layer has no gap.
        int loopEntries = 0;
        bool loopAudible = false;
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            if (!slot.isLoopSound)
                continue;
            loopEntries += slot.scheduledTime > 0.0;
            loopAudible = loopAudible || slot.movie->rate() != 0;
        }
        QVERIFY2(loopEntries <= 2, qPrintable(QStringLiteral("tick %1: %2 loop entries").arg(tick).arg(loopEntries)));
        // Counts silent ticks in a row. One is tolerated; a second brings the count to 2 and
        // fails, while any audible tick sets it back to 0.
        loopGapTicks = (loopAudible || world.getNumLoopSounds() == 0) ? 0 : loopGapTicks + 1;
        QVERIFY2(loopGapTicks <= 1, qPrintable(QStringLiteral("tick %1: loop gap").arg(tick)));

        // Environment plays: each starts between its carrier's minimum and maximum interval
        // after the carrier's previous play finished, at a volume within the sound's range.
        // Finishes are taken first: a successor may start on the tick its predecessor ended.
        struct Seen {
            qint32 index;
            bool started;
        };
        // Holds indices, not references. The world is not ticked or edited between the scan and
        // the two passes, so they still name the same slots.
        QVector<Seen> seen;
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            if (slot.isLoopSound)
                continue;
            const SoundMovie* movie = slot.movie.get();
            const bool playing = movie->rate() != 0;
            const bool before = wasPlaying.value(movie, false);
            // Stored before the skip below, so the next tick compares with the true state even for
            // entries that are passed over, such as movies whose sound has left the world.
            wasPlaying[movie] = playing;
            if (world.getEnvironmentSoundIndex(slot.itemID) < 0 || playing == before)
                continue;
            seen.push_back({i, playing});
        }
        for (const Seen& s : seen) {
            const MovieSlot& slot = world.getMovieSlot(s.index);
            if (s.started)
                continue;
            Carrier& carrier = carriers[carrierOf(slot.itemID)];
            // The finish is dated to the tick at which it was noticed, the same clock that dates
            // the starts.
            carrier.lastFinish = now;
            carrier.minInterval = world.getEnvironmentSoundMinInterval(slot.itemID);
            carrier.maxInterval = world.getEnvironmentSoundMaxInterval(slot.itemID);
            carrier.disturbed = false;
        }
        for (const Seen& s : seen) {
            const MovieSlot& slot = world.getMovieSlot(s.index);
            if (!s.started)
                continue;
            Carrier& carrier = carriers[carrierOf(slot.itemID)];
            if (carrier.disturbed || carrier.lastFinish < 0.0)
                continue;
            const double minVolume = world.getEnvironmentSoundMinVolume(slot.itemID);
            const double maxVolume = world.getEnvironmentSoundMaxVolume(slot.itemID);
            const double since = now - carrier.lastFinish;
            ++checkedPlays;
            // Only the upper limit gets a tick of slack, as a start is noticed on whole ticks. For
            // an interval of 2 to 9, a pause from 2 to about 9.067 s passes.
            QVERIFY2(since >= carrier.minInterval - 1e-6 && since <= carrier.maxInterval + kSlack,
                     qPrintable(QStringLiteral("tick %1: play after %2 s, interval %3..%4")
                                    .arg(tick).arg(since).arg(carrier.minInterval).arg(carrier.maxInterval)));
            QVERIFY2(slot.volume >= qMin(minVolume, maxVolume) - 1e-9 && slot.volume <= qMax(minVolume, maxVolume) + 1e-9,
                     qPrintable(QStringLiteral("volume %1 outside %2..%3").arg(slot.volume).arg(minVolume).arg(maxVolume)));
            // A play is checked once; the next needs a finish first.
            carrier.disturbed = true;
        }

        // The movie table stops growing once playback is steady.
        if (tick == editTicksEnd + 15 * 600)
            steadyMovies = world.getNumMovies();
        // The size is sampled ten minutes after edits end, at tick 279000, and -1 means not yet.
        // From then on the table may shrink but not exceed that size.
        if (steadyMovies >= 0)
            QVERIFY2(world.getNumMovies() <= steadyMovies,
                     qPrintable(QStringLiteral("tick %1: %2 movies, was %3").arg(tick).arg(world.getNumMovies()).arg(steadyMovies)));

        // The schedule check after every tick.
        if (beeps.count() != 0)
            QFAIL(qPrintable(QStringLiteral("tick %1: %2").arg(tick).arg(capture.text())));
    }
    QCOMPARE(capture.text(), QString());
    qInfo("checked %d plays", checkedPlays);
    // Many starts are skipped as disturbed, so this makes sure the interval and volume checks
    // really ran often enough to mean something.
    QVERIFY2(checkedPlays > 1000, qPrintable(QString::number(checkedPlays)));
}

// Runs the test with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWorldSoak)
#include "tst_worldsoak.moc"
