// The live view's model of the playing world, on a virtual clock: every play of an offline
// render at its frame, as the events log has it; every pending play at its scheduled time; a
// sound that leaves its lane leaving it at once; a save keeping every play in its lane under the
// new IDs, as the world tells them; lanes that can never play saying why.

#include "WorldTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "world/LiveWorld.h"
#include "world/World.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

using worldtest::aliasOf;

namespace {

// The rate is shared by the tones, the virtual playback and the renderer's --rate, so a frame
// number means the same time in all three. At 8000 a tick of 1/15 s is 533 1/3 frames, and three
// ticks make exactly 1600.
constexpr int kRate = 8000;
// Given both to the test's world and to the renderer: a different seed on either side would draw
// other pauses and volumes, and the comparison of the two would fail.
constexpr quint32 kSeed = 11;

// The status of fromPath is dropped here; a path that gives no usable reference has to show in the
// status of the load or save it is passed to, which the callers check.
FileRef refOf(const QString& path)
{
    FileRef ref;
    FileRef::fromPath(path, &ref);
    return ref;
}

// The result points into the snapshot's own lanes, so the snapshot must be a named variable that
// outlives it. Null means the lane is not shown, which several tests expect after an edit.
const LiveWorld::Lane* laneOf(const LiveWorld::Snapshot& snapshot, const PlayLane& id)
{
    for (const LiveWorld::Lane& lane : snapshot.lanes) {
        if (lane.id == id)
            return &lane;
    }
    return nullptr;
}

// For lanes whose ID the test does not have at hand. The first lane with that label is returned,
// under the same lifetime rule as laneOf.
const LiveWorld::Lane* laneLabelled(const LiveWorld::Snapshot& snapshot, const QString& label)
{
    for (const LiveWorld::Lane& lane : snapshot.lanes) {
        if (lane.label == label)
            return &lane;
    }
    return nullptr;
}

// The item IDs in the order a save numbers them anew: groups, loop sounds, environment sounds.
std::vector<quint32> rowIDsOf(const World& world)
{
    // Taken before and after a save, the two lists pair up by index, as long as no item is added,
    // removed or moved in between. For the test package index 0 is the group, 1 and 2 are the loop
    // sounds, 3 to 5 the environment sounds.
    std::vector<quint32> ids;
    for (qint32 i = 0; i < world.getNumGroups(); ++i)
        ids.push_back(world.getIndGroupID(i));
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        ids.push_back(world.getIndLoopSoundID(i));
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i)
        ids.push_back(world.getIndEnvironmentSoundID(i));
    return ids;
}

}  // namespace

// One package is built for all tests; each test then loads it, or fills a world by hand, and steps
// virtual time with play() or ticks(). Where loadWorld() set the world up, the tick listener has
// the model observe each tick and then calls m_afterTick, and the test compares a snapshot with a
// reference: the renderer's log, the movie table, or an earlier snapshot.
class TestLiveWorld : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this one once, before the tests; init() and cleanup() run around each test,
    // and around each data row of a test that has rows.
    void initTestCase();
    void init();
    void cleanup();

    void showsEveryPlayOfARenderAtItsFrame();
    void showsEveryPendingPlayAtItsScheduledTime();
    void aSoundThatLeavesItsLaneLeavesAtOnce_data();
    void aSoundThatLeavesItsLaneLeavesAtOnce();
    void lanesThatCanNeverPlaySayWhy_data();
    void lanesThatCanNeverPlaySayWhy();
    void playsOlderThanAMinuteAreLetGo();
    void aSaveKeepsEveryPlayInItsLane_data();
    void aSaveKeepsEveryPlayInItsLane();
    void theWorldTellsWhatBecameOfItsItems_data();
    void theWorldTellsWhatBecameOfItsItems();

private:
    // The test world, loaded from its package and seeded as the renderer does, on a fresh
    // virtual playback that the model follows after every tick.
    void loadWorld();
    // The ticks of `seconds`, as the renderer cuts them.
    void play(double seconds);

    // Lives as long as the test object and holds the tones and the package that the tests share.
    // Tests only load from it; whatever a test saves goes into m_dir, so no test sees another's
    // changes.
    QTemporaryDir m_worlds;
    QString m_sources;
    QString m_package;
    // A new empty folder for each test and data row, so names such as Here.vellisca can be used
    // again without meeting an older file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<worldtest::VirtualPlayback> m_playback;
    // The world plays on the engine and clock of m_playback, and m_live is built on the world, so
    // they are made in the order playback, world, model and taken down in reverse.
    std::unique_ptr<World> m_world;
    std::unique_ptr<LiveWorld> m_live;
    // Called at the end of the tick listener, once the model has observed the tick. Empty unless a
    // test wants to look at each tick.
    std::function<void()> m_afterTick;
};

// Builds the package the other tests load: one group of two sounds, one lone sound and two loop
// sounds. Its names, intervals and item counts are repeated in the tests below, so a change here
// must be carried over there.
void TestLiveWorld::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(VELLISCA_RENDER)).isExecutable(), VELLISCA_RENDER);
    QVERIFY(m_worlds.isValid());
    m_sources = m_worlds.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(m_sources));
    // Lengths are given in seconds and cut to whole frames: 0.3 s is 2400 frames, 2.5 s is 20000.
    const auto tone = [this](const char* name, double seconds, double frequency) {
        return worldtest::writeToneWav(m_sources + QLatin1Char('/') + QLatin1String(name), kRate,
                                       qint64(seconds * kRate), frequency, 0.3);
    };
    QVERIFY(tone("wind.wav", 2.0, 200) && tone("sea.wav", 2.5, 250) && tone("bird.wav", 0.3, 900) &&
            tone("crow.wav", 0.3, 700) && tone("drip.wav", 0.2, 1200));

    // Declared before the world so that it is destroyed after it: the engine and the clock are
    // there for as long as the world is.
    worldtest::VirtualPlayback playback(kRate);
    World world;
    // In seconds, and shorter than both loop tones (2.0 and 2.5 s), so a loop sound has time of
    // its own besides its fades.
    world.setLoopSoundsCrossFadeDuration(1);
    const quint32 birds = world.addGroup(QStringLiteral("Birds"));
    // The group's pause of 1 to 2 s and the drip's of 1 to 3 s below are the limits that
    // showsEveryPendingPlayAtItsScheduledTime checks the pauses against.
    world.setGroupMinInterval(birds, 1);
    world.setGroupMaxInterval(birds, 2);
    const quint32 wind = world.addLoopSound(aliasOf(m_sources + QStringLiteral("/wind.wav")));
    const quint32 sea = world.addLoopSound(aliasOf(m_sources + QStringLiteral("/sea.wav")));
    const quint32 bird = world.addEnvironmentSound(aliasOf(m_sources + QStringLiteral("/bird.wav")));
    const quint32 crow = world.addEnvironmentSound(aliasOf(m_sources + QStringLiteral("/crow.wav")));
    const quint32 drip = world.addEnvironmentSound(aliasOf(m_sources + QStringLiteral("/drip.wav")));
    // An ID of 0 stands for no item, so this stops the set-up when a sound was not taken.
    QVERIFY(wind && sea && bird && crow && drip);
    world.setLoopSoundVolume(wind, 0.5);
    world.setLoopSoundVolume(sea, 0.75);
    world.setEnvironmentSoundGroupID(bird, birds);
    world.setEnvironmentSoundGroupID(crow, birds);
    world.setEnvironmentSoundMinInterval(drip, 1);
    world.setEnvironmentSoundMaxInterval(drip, 3);
    // Unequal limits leave room for the volume to differ from play to play, which gives the volume
    // comparison with the renderer's log something to find.
    world.setEnvironmentSoundMinVolume(drip, 0.2);
    world.setEnvironmentSoundMaxVolume(drip, 0.6);
    QCOMPARE(world.doSaveAs(refOf(m_worlds.path()), QStringLiteral("Live.vellisca")).status, status::kOK);
    m_package = m_worlds.filePath(QStringLiteral("Live.vellisca"));
}

void TestLiveWorld::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLiveWorld::cleanup()
{
    // The model goes first because it is built on the world. From here on no tick may run, as the
    // tick listener calls the model without a check. The world may be null when a test did not get
    // as far as making one.
    m_live.reset();
    if (m_world)
        m_world->stop();
    m_world.reset();
    // Last, so that the world could still stop its sounds on a running engine.
    m_playback.reset();
    // The function can hold references to a test's local variables, so it must not be carried over
    // into the next test.
    m_afterTick = nullptr;
}

void TestLiveWorld::loadWorld()
{
    // The playback comes first so that the world is created on the offline engine and the manual
    // clock. The seed is set before the package is loaded, so the random numbers drawn from then
    // on follow from kSeed alone.
    m_playback = std::make_unique<worldtest::VirtualPlayback>(kRate);
    m_world = std::make_unique<World>();
    m_world->seedRandom(kSeed);
    QCOMPARE(m_world->loadFromPackage(refOf(m_package)), status::kOK);
    m_live = std::make_unique<LiveWorld>(*m_world);
    // The model observes first, so a snapshot taken in m_afterTick already includes the tick that
    // has just run.
    m_world->setTickListener([this] {
        m_live->observe();
        if (m_afterTick)
            m_afterTick();
    });
}

void TestLiveWorld::play(double seconds)
{
    // Rounded to whole ticks, halves upwards: 20 s are 300 ticks, while 0.5 s is 7.5 and becomes 8
    // ticks, or about 0.53 s.
    m_playback->ticks(*m_world, int(std::lround(seconds * 15)));
}

// Renders the package to a file with the separate renderer program, then plays the same package
// here with the same seed. Each line of the renderer's events log must find a play of the model at
// the same frame, and no play may be left over.
void TestLiveWorld::showsEveryPlayOfARenderAtItsFrame()
{
    constexpr int kSeconds = 20;
    QProcess render;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Folders of the test's own keep the settings, caches and runtime files of the user running
    // the tests out of the render, and leave theirs untouched.
    for (const char* folder : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = m_dir->filePath(QLatin1String(folder));
        QVERIFY(QDir().mkpath(path));
        environment.insert(QLatin1String(folder), path);
    }
    render.setProcessEnvironment(environment);
    const QString events = m_dir->filePath(QStringLiteral("events.jsonl"));
    // Package, rate, length and seed must be the ones used for the playback below; the frames and
    // volumes agree only because both sides start from the same values.
    render.start(QStringLiteral(VELLISCA_RENDER),
                 {m_package, QStringLiteral("-o"), m_dir->filePath(QStringLiteral("out.wav")), QStringLiteral("--rate"),
                  QString::number(kRate), QStringLiteral("--duration"), QString::number(kSeconds),
                  QStringLiteral("--seed"), QString::number(kSeed), QStringLiteral("--events"), events});
    // The timeout is in milliseconds: two minutes for 20 s of sound, so a slow machine does not
    // fail the test.
    QVERIFY(render.waitForFinished(120000));
    QVERIFY2(render.exitCode() == 0, render.readAllStandardError().constData());
    QFile log(events);
    QVERIFY(log.open(QIODevice::ReadOnly));

    loadWorld();
    // Read just before the start. Subtracting it turns the engine's running frame count into
    // frames since the world started, whatever the count was.
    const qint64 firstFrame = AudioEngine::stats().framesRendered;
    // The engine's output lags its input by this many frames, so a play is heard that much after
    // its start frame. With a latency of 40 frames, a play starting 8000 frames after firstFrame
    // is at frame 8040 of the file.
    const qint64 heardLater = AudioEngine::latencyFrames();
    m_world->start();
    // One tick by hand at the start time itself. ticks() renders before it ticks, so without this
    // call the first sounds would be set going 1/15 s late.
    m_world->moviesTaskTimer();
    play(kSeconds);
    const LiveWorld::Snapshot snapshot = m_live->snapshot();

    // The model's plays heard within the render, by their first frame in the file.
    struct Shown {
        // Both pointers lead into `snapshot`, which therefore has to stay unchanged until the log
        // has been read.
        const LiveWorld::Lane* lane;
        const LiveWorld::Play* play;
    };
    // A multimap, because plays of different lanes may begin at the same frame and a map would
    // drop all but one of them.
    std::multimap<qint64, Shown> shown;
    for (const LiveWorld::Lane& lane : snapshot.lanes) {
        for (const LiveWorld::Play& play : lane.plays) {
            const qint64 heard = play.play.startFrame - firstFrame + heardLater;
            // The world arms starts ahead of time, so the model may hold a play that begins after
            // the end of the render. From frame 160000 (20 s at 8000) on the file has nothing to
            // compare it with.
            if (heard < qint64(kSeconds) * kRate)
                shown.emplace(heard, Shown{&lane, &play});
        }
    }

    int lines = 0;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine();
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        ++lines;
        // The log gives seconds; rounding rather than cutting keeps a product that falls a hair
        // below a whole number on its frame. 1.2345 s is frame 9876.
        const qint64 heard = std::llround(event.value(QStringLiteral("time")).toDouble() * kRate);
        const auto found = shown.find(heard);
        QVERIFY2(found != shown.end(), line.constData());
        const LiveWorld::Lane& lane = *found->second.lane;
        const WorldPlay& play = found->second.play->play;
        QCOMPARE(play.volume, event.value(QStringLiteral("volume")).toDouble());
        // The kind and the group name decide the lane: loop sounds share one lane, a grouped sound
        // is in its group's, any other has its own. A lone sound needs an explicit null as its
        // group, since isNull() is false for a key that is absent.
        if (event.value(QStringLiteral("kind")).toString() == QLatin1String("loop")) {
            QCOMPARE(lane.id.kind, PlayLane::Kind::LoopChain);
        } else if (!event.value(QStringLiteral("group")).isNull()) {
            QCOMPARE(lane.id.kind, PlayLane::Kind::Group);
            QCOMPARE(lane.label, event.value(QStringLiteral("group")).toString());
        } else {
            QCOMPARE(lane.id.kind, PlayLane::Kind::LoneSound);
            QCOMPARE(lane.label, event.value(QStringLiteral("file")).toString());
        }
        // A play the render cut off ends at the end of the file; every other one where the log says.
        const qint64 end = std::llround(event.value(QStringLiteral("end")).toDouble() * kRate);
        if (end < qint64(kSeconds) * kRate)
            QCOMPARE(play.endFrame - firstFrame + heardLater, end);
        // Each play can answer for one line only, and what remains at the end is what the log
        // lacks.
        shown.erase(found);
    }
    // Without this an empty or very short log would leave the loop with little or nothing to
    // check.
    QVERIFY2(lines > 15, qPrintable(QString::number(lines)));
    // Nothing shown that the log does not have.
    QVERIFY2(shown.empty(), qPrintable(QString::number(shown.size())));
}

// Checks the pending plays twice: on each tick against the world's movie table, and after 30 s
// against the plays that really began.
void TestLiveWorld::showsEveryPendingPlayAtItsScheduledTime()
{
    loadWorld();
    // After every tick: the lane's next play as the model shows it, against the movie table.
    std::map<std::pair<int, quint32>, std::vector<qint64>> shownPending;
    int pendingShown = 0;
    // A QVERIFY that fails in here leaves only this function, not the test; the failure is still
    // recorded and the test fails.
    m_afterTick = [&] {
        const LiveWorld::Snapshot snapshot = m_live->snapshot();
        for (const LiveWorld::Lane& lane : snapshot.lanes) {
            if (!lane.pending)
                continue;
            const LiveWorld::Pending& pending = *lane.pending;
            // The drawn start has to lie within the range of starts the model shows for it, both
            // ends included.
            QVERIFY(pending.earliestFrame <= pending.frame && pending.frame <= pending.latestFrame);
            bool scheduled = false;
            // A sound can have more than one movie in the table, so all are searched. The one that
            // counts belongs to the sound, has a time set, and is neither running nor armed: its
            // start is still ahead. outputFrameAt puts its clock time on the frame scale the model
            // uses.
            for (qint32 i = 0; i < m_world->getNumMovies(); ++i) {
                const MovieSlot& slot = m_world->getMovieSlot(i);
                if (slot.itemID == pending.soundID && slot.scheduledTime > 0.0 && slot.movie->rate() == 0 &&
                    !slot.movie->isArmed())
                    scheduled = scheduled || outputFrameAt(slot.scheduledTime) == pending.frame;
            }
            QVERIFY2(scheduled, qPrintable(lane.label));
            std::vector<qint64>& frames = shownPending[{int(lane.id.kind), lane.id.itemID}];
            // The same start is seen on many ticks in a row (a pause of 1 s lasts 15 ticks) and is
            // noted once; a new frame means that the lane's next start was drawn.
            if (frames.empty() || frames.back() != pending.frame)
                frames.push_back(pending.frame);
            ++pendingShown;
        }
    };
    m_world->start();
    m_world->moviesTaskTimer();
    play(30);
    m_afterTick = nullptr;
    // Counts lanes times ticks, not starts. It shows that the function above ran and met pending
    // plays during the 450 ticks.
    QVERIFY(pendingShown > 100);

    // Every environment play that began had been shown pending at its first frame, and it
    // began within the pause its lane allows after the lane's play before it.
    const LiveWorld::Snapshot snapshot = m_live->snapshot();
    int checked = 0;
    for (const LiveWorld::Lane& lane : snapshot.lanes) {
        // The pauses checked here belong to groups and lone sounds; loop sounds follow each other
        // in a cross-fade instead.
        if (lane.id.kind == PlayLane::Kind::LoopChain)
            continue;
        // A lane that was not shown pending at all gets an empty list here, so its first play
        // fails the search below and names the lane.
        const std::vector<qint64>& pending = shownPending[{int(lane.id.kind), lane.id.itemID}];
        const bool grouped = lane.id.kind == PlayLane::Kind::Group;
        // In seconds, as set in initTestCase: 1 to 2 for the group, 1 to 3 for the drip.
        const qint64 minPause = 1, maxPause = grouped ? 2 : 3;
        for (size_t i = 0; i < lane.plays.size(); ++i) {
            const WorldPlay& play = lane.plays[i].play;
            QVERIFY2(std::find(pending.begin(), pending.end(), play.startFrame) != pending.end(),
                     qPrintable(lane.label + QStringLiteral(" at ") + QString::number(play.startFrame)));
            if (i > 0) {
                // Counted from the end of the play before, not from its start. After a play ending
                // at frame 40000 the group's next may start from 48000 to 56000, the drip's from
                // 48000 to 64000.
                const qint64 pause = play.startFrame - lane.plays[i - 1].play.endFrame;
                QVERIFY(pause >= minPause * kRate && pause <= maxPause * kRate);
            }
            ++checked;
        }
    }
    QVERIFY2(checked > 20, qPrintable(QString::number(checked)));
}

void TestLiveWorld::aSoundThatLeavesItsLaneLeavesAtOnce_data()
{
    // The word selects the branch in the test. removeWind has no comparison of its own there and
    // takes the last else, so a new edit needs a branch before that one.
    QTest::addColumn<QString>("edit");
    QTest::newRow("lone sound removed") << "removeDrip";
    QTest::newRow("group member removed") << "removeBird";
    QTest::newRow("lone sound moved into the group") << "dripIntoBirds";
    QTest::newRow("group member moved out of it") << "birdAlone";
    QTest::newRow("group removed") << "removeBirds";
    QTest::newRow("loop sound removed") << "removeWind";
}

// Plays 12 s so that the lanes have a past, makes one edit, and takes a snapshot without letting a
// tick or an observe() come between. The snapshot itself has to notice the change.
void TestLiveWorld::aSoundThatLeavesItsLaneLeavesAtOnce()
{
    QFETCH(QString, edit);
    loadWorld();
    m_world->start();
    m_world->moviesTaskTimer();
    play(12);

    World& world = *m_world;
    // IDs are looked up by file name because those handed out in initTestCase belonged to another
    // world. 0 when no sound has the name; the check below catches that.
    const auto soundNamed = [&world](const QString& name, bool loop) -> quint32 {
        const qint32 count = loop ? world.getNumLoopSounds() : world.getNumEnvironmentSounds();
        for (qint32 i = 0; i < count; ++i) {
            const quint32 id = loop ? world.getIndLoopSoundID(i) : world.getIndEnvironmentSoundID(i);
            if ((loop ? world.getLoopSoundFilename(id) : world.getEnvironmentSoundFilename(id)) == name)
                return id;
        }
        return 0;
    };
    const quint32 birds = world.getIndGroupID(0);
    const quint32 bird = soundNamed(QStringLiteral("bird.wav"), false);
    const quint32 drip = soundNamed(QStringLiteral("drip.wav"), false);
    const quint32 wind = soundNamed(QStringLiteral("wind.wav"), true);
    QVERIFY(birds && bird && drip && wind);

    // Counts the sound's plays in that one lane, plus one if it is the lane's pending play. A lane
    // that is gone counts 0, so tests that need the lane to survive check that separately.
    const auto playsOf = [](const LiveWorld::Snapshot& snapshot, quint32 soundID, const PlayLane& lane) {
        int count = 0;
        for (const LiveWorld::Lane& shown : snapshot.lanes) {
            for (const LiveWorld::Play& play : shown.plays)
                count += play.play.soundID == soundID && shown.id == lane;
            if (shown.pending && shown.pending->soundID == soundID && shown.id == lane)
                ++count;
        }
        return count;
    };
    const PlayLane birdsLane{PlayLane::Kind::Group, birds};
    const PlayLane dripLane{PlayLane::Kind::LoneSound, drip};
    const PlayLane birdLane{PlayLane::Kind::LoneSound, bird};
    // All loop sounds share one lane, which belongs to no single item and so has the item ID 0.
    const PlayLane loopLane{PlayLane::Kind::LoopChain, 0};
    LiveWorld::Snapshot before = m_live->snapshot();
    // The edits below expect counts of 0, which would prove nothing if the sound had no plays in
    // its lane to begin with.
    QVERIFY(playsOf(before, bird, birdsLane) > 0);
    QVERIFY(playsOf(before, drip, dripLane) > 0);
    QVERIFY(playsOf(before, wind, loopLane) > 0);

    // No tick in between: the next look shows the change.
    LiveWorld::Snapshot after;
    if (edit == QLatin1String("removeDrip")) {
        world.removeEnvironmentSound(drip);
        after = m_live->snapshot();
        QVERIFY(!laneOf(after, dripLane));
        QCOMPARE(playsOf(after, drip, dripLane), 0);
    } else if (edit == QLatin1String("removeBird")) {
        world.removeEnvironmentSound(bird);
        after = m_live->snapshot();
        QVERIFY(laneOf(after, birdsLane));
        QCOMPARE(playsOf(after, bird, birdsLane), 0);
        // The crow carries the group on: its play is under way or pending.
        const LiveWorld::Lane* group = laneOf(after, birdsLane);
        QVERIFY(group->pending || (!group->plays.empty() && group->plays.back().play.endFrame > after.nowFrame));
    } else if (edit == QLatin1String("dripIntoBirds")) {
        world.setEnvironmentSoundGroupID(drip, birds);
        after = m_live->snapshot();
        QVERIFY(!laneOf(after, dripLane));
        QCOMPARE(playsOf(after, drip, birdsLane), 0);  // its past plays were not the group's
    } else if (edit == QLatin1String("birdAlone")) {
        world.setEnvironmentSoundGroupID(bird, 0);
        after = m_live->snapshot();
        QCOMPARE(playsOf(after, bird, birdsLane), 0);
        const LiveWorld::Lane* alone = laneOf(after, birdLane);
        QVERIFY(alone);
        QCOMPARE(alone->label, QStringLiteral("bird.wav"));
        QVERIFY(alone->plays.empty());
        QVERIFY(alone->pending);  // scheduled on its own at once
    } else if (edit == QLatin1String("removeBirds")) {
        // Only the group's lane is checked here; the sounds that were in it are not looked at.
        world.removeGroup(birds);
        after = m_live->snapshot();
        QVERIFY(!laneOf(after, birdsLane));
        QCOMPARE(playsOf(after, bird, birdsLane), 0);
    } else {
        world.removeLoopSound(wind);
        after = m_live->snapshot();
        QCOMPARE(playsOf(after, wind, loopLane), 0);
        QVERIFY(laneOf(after, loopLane));  // the sea goes on
    }
    // The other lanes keep what they had.
    if (edit != QLatin1String("removeDrip") && edit != QLatin1String("dripIntoBirds"))
        QCOMPARE(playsOf(after, drip, dripLane), playsOf(before, drip, dripLane));
}

void TestLiveWorld::lanesThatCanNeverPlaySayWhy_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("label");
    // The text must match the model's word for word. An empty reason marks the opposite case: the
    // lane can play, and the missing sound appears in its notes.
    QTest::addColumn<QString>("reason");
    QTest::newRow("group without sounds") << "emptyGroup" << "Empty" << "The group has no sounds";
    QTest::newRow("lone sound missing") << "missingSound" << "gone.wav" << "File not found";
    QTest::newRow("lone sound refused") << "refusedSound" << "text.wav" << "Not a sound that plays";
    QTest::newRow("group of missing sounds") << "missingGroup" << "Lost"
                                             << "None of its sounds can play (gone.wav: file not found)";
    QTest::newRow("loop sounds all missing") << "missingLoops" << "Loop sounds"
                                             << "No loop sound can play (gone.wav: file not found)";
    QTest::newRow("a playing group with a missing sound") << "groupWithMissing" << "Birds" << "";
}

// Fills an empty world by hand, one situation per row. No tick listener is set, so the model is
// not told of the ticks and snapshot() alone has to supply the reasons.
void TestLiveWorld::lanesThatCanNeverPlaySayWhy()
{
    QFETCH(QString, situation);
    QFETCH(QString, label);
    QFETCH(QString, reason);
    m_playback = std::make_unique<worldtest::VirtualPlayback>(kRate);
    m_world = std::make_unique<World>();
    m_live = std::make_unique<LiveWorld>(*m_world);
    World& world = *m_world;
    // The reason is handed over with the entry, not found by looking at the disk; initTestCase
    // makes neither of these two files.
    MissingSound gone{MissingSound::Reason::NotFound, QStringLiteral("gone.wav"), m_sources + QStringLiteral("/gone.wav"), {}};
    MissingSound text{MissingSound::Reason::NotPlayable, QStringLiteral("text.wav"), m_sources + QStringLiteral("/text.wav"), {}};
    if (situation == QLatin1String("emptyGroup")) {
        world.addGroup(QStringLiteral("Empty"));
    } else if (situation == QLatin1String("missingSound")) {
        QVERIFY(world.addMissingEnvironmentSound(gone));
    } else if (situation == QLatin1String("refusedSound")) {
        QVERIFY(world.addMissingEnvironmentSound(text));
    } else if (situation == QLatin1String("missingGroup")) {
        const quint32 group = world.addGroup(QStringLiteral("Lost"));
        world.setEnvironmentSoundGroupID(world.addMissingEnvironmentSound(gone), group);
    } else if (situation == QLatin1String("missingLoops")) {
        QVERIFY(world.addMissingLoopSound(gone));
    } else {
        const quint32 group = world.addGroup(QStringLiteral("Birds"));
        world.setEnvironmentSoundGroupID(world.addMissingEnvironmentSound(gone), group);
        world.setEnvironmentSoundGroupID(world.addEnvironmentSound(aliasOf(m_sources + QStringLiteral("/bird.wav"))), group);
    }
    world.start();
    // Three ticks are 0.2 s, exactly 1600 frames: enough for the playing group to have its next
    // start scheduled.
    m_playback->ticks(world, 3);
    const LiveWorld::Snapshot snapshot = m_live->snapshot();
    const LiveWorld::Lane* lane = laneLabelled(snapshot, label);
    QVERIFY(lane);
    QCOMPARE(lane->silentReason, reason);
    // One sound that can play keeps the lane going, so the missing one is a note beside it and the
    // next start is pending.
    if (reason.isEmpty()) {
        QCOMPARE(lane->notes, QStringList{QStringLiteral("gone.wav: file not found")});
        QVERIFY(lane->pending);
    } else {
        QVERIFY(lane->plays.empty() && !lane->pending);
    }
}

void TestLiveWorld::playsOlderThanAMinuteAreLetGo()
{
    loadWorld();
    m_world->start();
    m_world->moviesTaskTimer();
    // Ten seconds more than the model keeps, so the oldest frame allowed lies about 80000 frames
    // after the start and the plays that ended before it must be gone.
    play(LiveWorld::PAST_SECONDS + 10);
    const LiveWorld::Snapshot snapshot = m_live->snapshot();
    const qint64 oldest = snapshot.nowFrame - qint64(LiveWorld::PAST_SECONDS * kRate);
    int plays = 0;
    for (const LiveWorld::Lane& lane : snapshot.lanes) {
        for (const LiveWorld::Play& play : lane.plays) {
            // The end decides, not the start: a play that began before the limit but ended after
            // it is still shown.
            QVERIFY(play.play.endFrame >= oldest);
            ++plays;
        }
    }
    // What ended within the minute is all there.
    QVERIFY(plays > 40);
}

void TestLiveWorld::aSaveKeepsEveryPlayInItsLane_data()
{
    QTest::addColumn<bool>("inPlace");
    // Passed to play(), which makes 8 ticks of 0.5 s and 180 of 12 s.
    QTest::addColumn<double>("seconds");
    // Before the first environment sound its lanes show pending plays alone, their pauses
    // counted from when they were first seen. A save as copies the files: the entries not under
    // way take the saved file's movie.
    QTest::newRow("save as, before the first sounds") << false << 0.5;
    QTest::newRow("save as, after many plays") << false << 12.0;
    QTest::newRow("save, before the first sounds") << true << 0.5;
    QTest::newRow("save, after many plays") << true << 12.0;
}

// Compares the model before and after a save made during playback. The save gives the items new
// IDs, so the old lanes and sounds are translated through `renamed` before they are compared.
void TestLiveWorld::aSaveKeepsEveryPlayInItsLane()
{
    QFETCH(bool, inPlace);
    QFETCH(double, seconds);
    loadWorld();
    World& world = *m_world;
    // A package of the test's own to save over.
    if (inPlace)
        QVERIFY(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Here.vellisca")).succeeded());
    // The group's first play stays pending across the save, which arms only what is due soon.
    world.setGroupMinInterval(world.getIndGroupID(0), 20);
    world.setGroupMaxInterval(world.getIndGroupID(0), 30);
    world.start();
    world.moviesTaskTimer();
    play(seconds);

    // The snapshot and the old IDs both have to be taken before the save, since the save replaces
    // the IDs they are made of.
    const LiveWorld::Snapshot before = m_live->snapshot();
    const std::vector<quint32> oldIDs = rowIDsOf(world);
    const SaveResult saved =
        inPlace ? world.doSave() : world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Saved.vellisca"));
    QVERIFY2(saved.succeeded(), qPrintable(QString::number(saved.status)));
    QVERIFY(world.isPlaying());
    const std::vector<quint32> newIDs = rowIDsOf(world);
    // The pairing by index below needs lists of equal length.
    QCOMPARE(newIDs.size(), oldIDs.size());
    std::map<quint32, quint32> renamed;
    for (size_t i = 0; i < oldIDs.size(); ++i) {
        // An ID that stayed the same would let a lane the model had failed to move pass as
        // correct.
        QVERIFY(newIDs[i] != oldIDs[i]);
        renamed[oldIDs[i]] = newIDs[i];
    }
    // Takes the lane by value and changes the copy. The loop lane's item ID 0 is no item's and is
    // not in the map, so at() would throw for it; it stays as it is.
    const auto laneAfter = [&renamed](PlayLane lane) {
        if (lane.kind != PlayLane::Kind::LoopChain)
            lane.itemID = renamed.at(lane.itemID);
        return lane;
    };

    // Looked at before the next tick: the same timeline, every lane and sound under its new ID.
    // The save armed the starts due soon: those show as plays now, at their pending frames.
    m_live->observe();
    const LiveWorld::Snapshot after = m_live->snapshot();
    // The lanes are compared by index, so the save must keep their number and their order.
    QCOMPARE(after.lanes.size(), before.lanes.size());
    int plays = 0, pending = 0;
    for (size_t l = 0; l < before.lanes.size(); ++l) {
        const LiveWorld::Lane& was = before.lanes[l];
        const LiveWorld::Lane& is = after.lanes[l];
        QCOMPARE(is.label, was.label);
        QVERIFY(is.id == laneAfter(was.id));
        // A start the save armed has moved from pending to the plays: a lane with 3 plays and a
        // pending one then has 4 plays and none pending. Any other lane keeps its count.
        const bool armed = was.pending && !is.pending;
        QCOMPARE(is.plays.size(), was.plays.size() + (armed ? 1 : 0));
        for (size_t p = 0; p < was.plays.size(); ++p) {
            const WorldPlay& a = was.plays[p].play;
            const WorldPlay& b = is.plays[p].play;
            QCOMPARE(b.startFrame, a.startFrame);
            QCOMPARE(b.endFrame, a.endFrame);
            // The play carries its lane too, and that copy has to be renamed along with the lane
            // that holds it.
            QVERIFY(b.lane == is.id);
            QCOMPARE(b.soundID, renamed.at(a.soundID));
            QCOMPARE(b.volume, a.volume);
            QCOMPARE(is.plays[p].fadeInFrames, was.plays[p].fadeInFrames);
            ++plays;
        }
        if (armed) {
            QCOMPARE(is.plays.back().play.startFrame, was.pending->frame);
            QCOMPARE(is.plays.back().play.soundID, renamed.at(was.pending->soundID));
        } else if (was.pending) {
            QVERIFY(is.pending);
            QCOMPARE(is.pending->frame, was.pending->frame);
            QCOMPARE(is.pending->earliestFrame, was.pending->earliestFrame);
            QCOMPARE(is.pending->latestFrame, was.pending->latestFrame);
            QCOMPARE(is.pending->soundID, renamed.at(was.pending->soundID));
            ++pending;
        }
    }
    // In the rows of 0.5 s these are the loop sounds, the environment sounds being still pending.
    QVERIFY(plays > 0);
    // The group sees to this: its pause of 20 to 30 s reaches beyond the save, even after 12 s of
    // playback.
    QVERIFY(pending > 0);

    // And as the playback goes on: a play under way keeps its movie, an armed start the movie
    // that took it over; each is still where it was.
    play(1);
    const LiveWorld::Snapshot later = m_live->snapshot();
    for (const LiveWorld::Lane& was : before.lanes) {
        const LiveWorld::Lane* is = laneOf(later, laneAfter(was.id));
        QVERIFY2(is, qPrintable(was.label));
        for (const LiveWorld::Play& play : was.plays) {
            // Searched for rather than compared by index, as the extra second may have added
            // plays. Start, end and translated sound must all agree.
            const auto kept = std::find_if(is->plays.begin(), is->plays.end(), [&](const LiveWorld::Play& p) {
                return p.play.startFrame == play.play.startFrame && p.play.endFrame == play.play.endFrame &&
                       p.play.soundID == renamed.at(play.play.soundID);
            });
            QVERIFY2(kept != is->plays.end(), qPrintable(was.label + QStringLiteral(" at ") +
                                                          QString::number(play.play.startFrame)));
        }
    }
}

void TestLiveWorld::theWorldTellsWhatBecameOfItsItems_data()
{
    // `renumbered` and `replaced` say which of the two listeners must be called, and at most one
    // is true. Opening the open package again expects neither.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("renumbered");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("save") << "save" << true << false;
    QTest::newRow("save as") << "saveAs" << true << false;
    QTest::newRow("another package opened") << "open" << false << true;
    QTest::newRow("the open package opened again") << "reopen" << false << false;
    QTest::newRow("a new world") << "new" << false << true;
    QTest::newRow("a recovered copy") << "recovered" << false << true;
}

// What the live model follows, told by the world itself while it plays: the new IDs a save
// gives, and another world taking its place (the live model then forgets every play).
void TestLiveWorld::theWorldTellsWhatBecameOfItsItems()
{
    QFETCH(QString, change);
    QFETCH(bool, renumbered);
    QFETCH(bool, replaced);
    m_playback = std::make_unique<worldtest::VirtualPlayback>(kRate);
    m_world = std::make_unique<World>();
    World& world = *m_world;
    QCOMPARE(world.loadFromPackage(refOf(m_package)), status::kOK);
    const QString here = m_dir->filePath(QStringLiteral("Here.vellisca"));
    // Makes Here.vellisca the open package, so that loading it again is a reopening while loading
    // m_package brings in another world.
    QVERIFY(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("Here.vellisca")).succeeded());
    // Made before playback starts and before the listeners are set, so the copy itself cannot add
    // to their counts.
    FileRef copy;
    if (change == QLatin1String("recovered"))
        QCOMPARE(world.saveTemporaryCopy(refOf(m_dir->path()), &copy), status::kOK);
    world.start();
    m_playback->ticks(world, 20);

    std::vector<std::unordered_map<quint32, quint32>> renumberings;
    int replacements = 0;
    // Set only now, so that the load and the save of the set-up are not counted.
    world.setRenumberedListener(
        [&](const std::unordered_map<quint32, quint32>& newIDs) { renumberings.push_back(newIDs); });
    world.setReplacedListener([&] { ++replacements; });
    const std::vector<quint32> oldIDs = rowIDsOf(world);
    if (change == QLatin1String("save")) {
        QVERIFY(world.doSave().succeeded());
    } else if (change == QLatin1String("saveAs")) {
        QVERIFY(world.doSaveAs(refOf(m_dir->path()), QStringLiteral("There.vellisca")).succeeded());
    } else if (change == QLatin1String("open")) {
        QCOMPARE(world.loadFromPackage(refOf(m_package)), status::kOK);
    } else if (change == QLatin1String("reopen")) {
        QCOMPARE(world.loadFromPackage(refOf(here)), status::kOK);
    } else if (change == QLatin1String("new")) {
        world.resetToInitialState();
    } else {
        QCOMPARE(world.loadRecoveredCopy(copy, aliasOf(here)), status::kOK);
    }
    QCOMPARE(replacements, replaced ? 1 : 0);
    // A save has to report all its new IDs in a single call; one call per item would fail here.
    QCOMPARE(renumberings.size(), size_t(renumbered ? 1 : 0));
    if (renumbered) {
        QVERIFY(world.isPlaying());
        const std::vector<quint32> newIDs = rowIDsOf(world);
        std::unordered_map<quint32, quint32> expected;
        for (size_t i = 0; i < oldIDs.size(); ++i)
            expected[oldIDs[i]] = newIDs[i];
        // The whole map must be equal: an entry for each of the six items, and none besides.
        QVERIFY(renumberings.front() == expected);
    }
    // Both listeners refer to local variables of this test, while the world lives on until
    // cleanup().
    world.setRenumberedListener({});
    world.setReplacedListener({});
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestLiveWorld)
#include "tst_liveworld.moc"
