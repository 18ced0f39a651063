// Real-time playback against a device clock, in virtual time: a stand-in device pulls blocks of
// its own size at a rate that drifts from the event clock, now and then a block or a tick comes
// late, and every start must still land on the output frame its rule gives.

#include "WorldTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/Crossfade.h"
#include "audio/SoundMovie.h"
#include "world/World.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace worldtest;

namespace {

constexpr int kRate = 48000;
constexpr float kLevel = 0.25f;  // 8192 in 16 bits, exact in float

// The plays of the world's loop entries seen so far, by movie and first frame, with the number
// of runs of the sound each makes.
struct PlayLog {
    QMap<QPair<const SoundMovie*, qint64>, qint64> plays;

    void look(const World& world)
    {
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            if (slot.movie->rate() != 0 || slot.movie->isArmed())
                plays[{slot.movie.get(), slot.movie->startFrame()}] = 1 + slot.movie->repeats();
        }
    }
    // Runs that begin before `frame`, each play's runs `length` frames apart.
    qint64 runsBefore(qint64 frame, qint64 length) const
    {
        qint64 runs = 0;
        for (auto it = plays.begin(); it != plays.end(); ++it) {
            if (it.key().second < frame)
                runs += std::min(it.value(), (frame - it.key().second + length - 1) / length);
        }
        return runs;
    }
};

}  // namespace

class TestRealtimePlayback final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loopJoinsLandOnTheirFrames_data();
    void loopJoinsLandOnTheirFrames();
    void startsBeyondTheLeadComeLateNotTwice();
    void environmentPausesAndTimedStartsFollowTheDevice_data();
    void environmentPausesAndTimedStartsFollowTheDevice();
    void theSleepingTickPlaysAsEveryTickWould_data();
    void theSleepingTickPlaysAsEveryTickWould();
    void anEditWakesTheSleepingTick_data();
    void anEditWakesTheSleepingTick();
    void theFirstLoopUnderTheFadeInIsHeardAtOnce_data();
    void theFirstLoopUnderTheFadeInIsHeardAtOnce();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRealtimePlayback::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRealtimePlayback::cleanup()
{
    m_dir.reset();
}

void TestRealtimePlayback::loopJoinsLandOnTheirFrames_data()
{
    QTest::addColumn<QVector<qint64>>("blocks");
    QTest::addColumn<double>("drift");
    QTest::addColumn<int>("lateTickEvery");
    QTest::addColumn<int>("lateBlockEvery");
    QTest::addColumn<qint64>("loopFrames");
    QTest::addColumn<qint32>("crossFade");
    QTest::addColumn<double>("seconds");

    const qint64 threeSeconds = 3 * kRate;
    const QVector<qint64> odd{1000, 441, 3001, 7, 4093};
    QTest::newRow("256, device 0.5 % fast") << QVector<qint64>{256} << 0.005 << 0 << 0 << threeSeconds << 0 << 3600.0;
    QTest::newRow("1024, device 0.5 % slow") << QVector<qint64>{1024} << -0.005 << 0 << 0 << threeSeconds << 0 << 3600.0;
    QTest::newRow("4096, late ticks") << QVector<qint64>{4096} << 0.0 << 45 << 0 << threeSeconds << 0 << 3600.0;
    QTest::newRow("4096 fast, late blocks and ticks") << QVector<qint64>{4096} << 0.005 << 31 << 97 << threeSeconds << 0 << 3600.0;
    QTest::newRow("odd sizes, slow, late blocks and ticks") << odd << -0.005 << 17 << 53 << threeSeconds << 0 << 3600.0;
    QTest::newRow("a whole number of ticks and a frame") << QVector<qint64>{4096} << 0.003 << 29 << 0 << threeSeconds + 1 << 0 << 1200.0;
    QTest::newRow("a whole number of ticks less a frame") << QVector<qint64>{3200} << -0.003 << 0 << 0 << threeSeconds - 1 << 0 << 1200.0;
    // Every tick the timer runs comes 250 ms late: the arming lead still covers it.
    QTest::newRow("every tick late") << QVector<qint64>{4096} << 0.005 << 1 << 0 << threeSeconds << 0 << 1200.0;
    QTest::newRow("every tick late, cross-fade 1 s") << QVector<qint64>{1024} << -0.005 << 1 << 0 << threeSeconds << 1 << 1200.0;
    QTest::newRow("shorter than a block") << QVector<qint64>{4096} << 0.005 << 23 << 41 << qint64(1000) << 0 << 600.0;
    QTest::newRow("one frame") << odd << -0.005 << 23 << 41 << qint64(1) << 0 << 120.0;
    QTest::newRow("ten frames") << QVector<qint64>{1024} << 0.005 << 23 << 0 << qint64(10) << 0 << 120.0;
    QTest::newRow("cross-fade 1 s, 4096 fast") << QVector<qint64>{4096} << 0.005 << 31 << 97 << threeSeconds + 7 << 1 << 1200.0;
    QTest::newRow("cross-fade 1 s, odd sizes slow") << odd << -0.005 << 17 << 53 << threeSeconds << 1 << 1200.0;
}

// A single loop sound of a constant level follows itself: with cross-fade 0 every frame after the
// first start is exactly the level (a gap would be less, a second copy more), and with a
// cross-fade each join begins exactly its length after the last and follows the curves.
void TestRealtimePlayback::loopJoinsLandOnTheirFrames()
{
    QFETCH(QVector<qint64>, blocks);
    QFETCH(double, drift);
    QFETCH(int, lateTickEvery);
    QFETCH(int, lateBlockEvery);
    QFETCH(qint64, loopFrames);
    QFETCH(qint32, crossFade);
    QFETCH(double, seconds);

    const QString path = m_dir->filePath(QStringLiteral("level.wav"));
    QVERIFY(writeConstantWav(path, kRate, loopFrames, 8192));
    DevicePlayback::Settings settings;
    settings.sampleRate = kRate;
    settings.blocks = blocks;
    settings.drift = drift;
    settings.lateTickEvery = lateTickEvery;
    settings.lateBlockEvery = lateBlockEvery;
    DevicePlayback device(settings);
    World world;
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    world.setLoopSoundsCrossFadeDuration(crossFade);
    world.start();

    const qint64 fade = qint64(crossFade) * kRate;
    const qint64 step = loopFrames - fade;
    qint64 first = -1;  // the first loop's first frame
    qint64 wrong = 0;
    qint64 firstWrong = -1;
    double worstCurve = 0.0;
    PlayLog log;
    const double chunk = 10.0;
    for (double done = 0.0; done < seconds; done += chunk) {
        device.run(world, std::min(chunk, seconds - done), [&](qint64 at, const float* frames, qint64 count) {
            for (qint64 k = 0; k < count; ++k) {
                const qint64 frame = at + k;
                const float value = frames[2 * k];
                if (first < 0 || frame < first) {
                    // Silent until the first loop begins.
                    if (value != 0.0f)
                        ++wrong;
                    continue;
                }
                const qint64 since = frame - first;
                bool ok = true;
                if (fade == 0) {
                    ok = value == kLevel;
                } else if (since >= kRate) {
                    // The first loop starts on a silent tick and glides up; from its second
                    // second on, every frame is the level or the sum of the two curves.
                    const qint64 intoJoin = (since - loopFrames + fade) % step;
                    const bool inFade = since >= step && intoJoin >= 0 && intoJoin < fade;
                    // The mixer's curve is exact every 256 frames and a line between, within
                    // a millionth; a gap or a second copy is off by a quarter.
                    double expected = kLevel;
                    if (inFade) {
                        const double t = double(intoJoin) / double(fade);
                        expected = kLevel * (equalPowerCrossfade(t, false) + equalPowerCrossfade(t, true));
                    }
                    const double error = std::fabs(double(value) - expected);
                    worstCurve = std::max(worstCurve, error);
                    ok = error < 1e-4;
                }
                if (!ok) {
                    if (firstWrong < 0)
                        firstWrong = frame;
                    ++wrong;
                }
            }
        }, [&] {
            log.look(world);
            // The first loop begins at the frame its first tick started it at.
            for (qint32 i = 0; i < world.getNumMovies() && first < 0; ++i) {
                const SoundMovie& movie = *world.getMovieSlot(i).movie;
                if (movie.rate() != 0)
                    first = movie.startFrame();
            }
        });
    }
    QVERIFY(first >= 0);
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 frames off, the first %2 frames after the start (curve %3)")
                                       .arg(wrong).arg(firstWrong - first).arg(worstCurve)));
    QCOMPARE(AudioEngine::stats().lateStarts, quint64(0));
    // Every play is one of the chain: as many as fit, none twice.
    const qint64 pulled = device.framesPulled();
    QCOMPARE(log.runsBefore(pulled, loopFrames), (pulled - first + step - 1) / step);
}

// A tick far later than the arming lead finds a join already due: that loop begins late, at
// once, and is counted; the chain goes on from there, no loop is dropped and none plays twice.
void TestRealtimePlayback::startsBeyondTheLeadComeLateNotTwice()
{
    const qint64 length = 3 * kRate;
    const QString path = m_dir->filePath(QStringLiteral("level.wav"));
    QVERIFY(writeConstantWav(path, kRate, length, 8192));
    DevicePlayback::Settings settings;
    settings.sampleRate = kRate;
    settings.blocks = {4096};
    settings.drift = 0.002;
    settings.lateTickEvery = 97;
    settings.lateTickSeconds = 1.7;
    DevicePlayback device(settings);
    World world;
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    world.setLoopSoundsCrossFadeDuration(0);
    world.start();

    qint64 first = -1;
    qint64 silent = 0;
    qint64 doubled = 0;
    PlayLog log;
    device.run(world, 600.0, [&](qint64 at, const float* frames, qint64 count) {
        for (qint64 k = 0; k < count; ++k) {
            if (first < 0 || at + k < first)
                continue;
            silent += frames[2 * k] == 0.0f;
            doubled += frames[2 * k] > kLevel;
        }
    }, [&] {
        log.look(world);
        for (qint32 i = 0; i < world.getNumMovies() && first < 0; ++i) {
            if (world.getMovieSlot(i).movie->rate() != 0)
                first = world.getMovieSlot(i).movie->startFrame();
        }
    });
    const AudioEngine::Stats stats = AudioEngine::stats();
    QVERIFY2(stats.lateStarts > 0, "no tick came late enough to test anything");
    QCOMPARE(doubled, qint64(0));
    // The only silence is what the late starts came late by.
    QCOMPARE(silent, qint64(stats.lateFrames));
    // The plays follow one another end to start, each after the last.
    QList<qint64> starts;
    for (auto it = log.plays.begin(); it != log.plays.end(); ++it)
        starts << it.key().second;
    std::sort(starts.begin(), starts.end());
    for (qsizetype i = 1; i < starts.size(); ++i)
        QVERIFY2(starts[i] - starts[i - 1] >= length, qPrintable(QString::number(starts[i] - starts[i - 1])));
    const qint64 pulled = device.framesPulled();
    QCOMPARE(log.runsBefore(pulled, length), (pulled - first - qint64(stats.lateFrames) + length - 1) / length);
}

void TestRealtimePlayback::environmentPausesAndTimedStartsFollowTheDevice_data()
{
    QTest::addColumn<QVector<qint64>>("blocks");
    QTest::addColumn<double>("drift");
    QTest::addColumn<int>("lateTickEvery");
    QTest::addColumn<int>("lateBlockEvery");

    QTest::newRow("4096, device 0.5 % fast") << QVector<qint64>{4096} << 0.005 << 31 << 0;
    QTest::newRow("4096, device 0.5 % slow") << QVector<qint64>{4096} << -0.005 << 31 << 0;
    // A block 200 ms late about every ten seconds.
    QTest::newRow("odd sizes, slow, late blocks") << QVector<qint64>{1000, 441, 3001, 7, 4093} << -0.005 << 17 << 271;
    QTest::newRow("256, fast, late blocks") << QVector<qint64>{256} << 0.005 << 0 << 1877;
    QTest::newRow("every tick late, fast") << QVector<qint64>{4096} << 0.005 << 1 << 0;
}

// A lone sound with pauses of exactly 2 s follows each play by exactly 2 s of output frames,
// however the device's clock drifts; and a play brought forward to a time of the event clock
// sounds when the device plays that time, also after twenty minutes of drift.
void TestRealtimePlayback::environmentPausesAndTimedStartsFollowTheDevice()
{
    QFETCH(QVector<qint64>, blocks);
    QFETCH(double, drift);
    QFETCH(int, lateTickEvery);
    QFETCH(int, lateBlockEvery);

    const qint64 length = kRate / 2 + 5;
    QVERIFY(writeConstantWav(m_dir->filePath(QStringLiteral("drop.wav")), kRate, length, 8192));
    QVERIFY(writeConstantWav(m_dir->filePath(QStringLiteral("call.wav")), kRate, kRate / 10, 2048));
    DevicePlayback::Settings settings;
    settings.sampleRate = kRate;
    settings.blocks = blocks;
    settings.drift = drift;
    settings.lateTickEvery = lateTickEvery;
    settings.lateBlockEvery = lateBlockEvery;
    const double settingsLateBlock = settings.lateBlockSeconds;
    DevicePlayback device(settings);
    World world;
    const quint32 drop = world.addEnvironmentSound(aliasOf(m_dir->filePath(QStringLiteral("drop.wav"))));
    const quint32 call = world.addEnvironmentSound(aliasOf(m_dir->filePath(QStringLiteral("call.wav"))));
    QVERIFY(drop && call);
    world.setEnvironmentSoundMinInterval(drop, 2);
    world.setEnvironmentSoundMaxInterval(drop, 2);
    world.setEnvironmentSoundMinInterval(call, 100000);
    world.setEnvironmentSoundMaxInterval(call, 100000);
    srandom(1);
    world.start();

    // Onsets of each sound, told apart by the step in level each makes.
    QVector<qint64> drops, calls;
    float last = 0.0f;
    const auto listen = [&](qint64 at, const float* frames, qint64 count) {
        for (qint64 k = 0; k < count; ++k) {
            const float value = frames[2 * k];
            const float step = value - last;
            if (step == 0.25f || step == 0.25f + 0.0625f)
                drops << at + k;
            if (step == 0.0625f || step == 0.25f + 0.0625f)
                calls << at + k;
            last = value;
        }
    };
    QVector<qint64> expectedCalls;
    for (int minute = 0; minute < 20; ++minute) {
        device.run(world, 59.0, listen);
        // The call is brought forward to one second from now, and once it is armed its
        // intervals go back, so that the play after it is far away again.
        const double due = device.now() + 1.0;
        world.setEnvironmentSoundMinInterval(call, 1);
        world.setEnvironmentSoundMaxInterval(call, 1);
        device.run(world, 1.02, listen);
        world.setEnvironmentSoundMaxInterval(call, 100000);
        world.setEnvironmentSoundMinInterval(call, 100000);
        device.run(world, 0.48, listen);
        expectedCalls << device.framesPulledBy(due);
    }
    QVERIFY2(drops.size() > 400, qPrintable(QString::number(drops.size())));
    for (qsizetype i = 1; i < drops.size(); ++i)
        QCOMPARE(drops[i] - drops[i - 1], length + 2 * kRate);
    // Never before the device reaches that moment, and at most three of its blocks later: a
    // start for now must clear the block the device may be rendering, and the clock keeps to
    // the latest it has seen of the device over two seconds (which a stall makes later by its
    // length, and a slow device by its drift).
    QCOMPARE(calls.size(), expectedCalls.size());
    qint64 longest = 0;
    for (const qint64 block : blocks)
        longest = std::max(longest, block);
    const qint64 allowed = 3 * longest + qint64(std::fabs(drift) * 2.0 * kRate) + 1 +
                           (lateBlockEvery > 0 ? qint64(settingsLateBlock * kRate) : 0);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const qint64 late = calls[i] - expectedCalls[i];
        QVERIFY2(late >= 0 && late <= allowed,
                 qPrintable(QStringLiteral("call %1: %2 frames after the device reached its time").arg(i).arg(late)));
    }
    QCOMPARE(AudioEngine::stats().lateStarts, quint64(0));
}

namespace {

// A world of every kind of play: two loops that cross-fade, a group, a lone sound that follows
// itself at once and one with pauses, on a device that pulls `blocks`; what it plays in
// `seconds`, hashed second by second, and how many ticks ran.
struct SceneRun {
    QVector<quint64> hashes;
    qint64 ticks = 0;
};

SceneRun playScene(const QTemporaryDir& dir, const QVector<qint64>& blocks, bool fixedTick, double seconds)
{
    SceneRun result;
    DevicePlayback::Settings settings;
    settings.sampleRate = kRate;
    settings.blocks = blocks;
    settings.fixedTick = fixedTick;
    DevicePlayback device(settings);
    World world;
    world.seedRandom(7);
    const auto file = [&dir](const char* name) { return aliasOf(dir.filePath(QLatin1String(name))); };
    world.addLoopSound(file("loop-a.wav"));
    world.addLoopSound(file("loop-b.wav"));
    world.setLoopSoundsCrossFadeDuration(2);
    const quint32 group = world.addGroup(QStringLiteral("Birds"));
    world.setGroupMinInterval(group, 1);
    world.setGroupMaxInterval(group, 3);
    for (const char* name : {"bird-1.wav", "bird-2.wav", "bird-3.wav"})
        world.setEnvironmentSoundGroupID(world.addEnvironmentSound(file(name)), group);
    const quint32 drip = world.addEnvironmentSound(file("drip.wav"));
    world.setEnvironmentSoundMinInterval(drip, 0);
    world.setEnvironmentSoundMaxInterval(drip, 0);
    const quint32 call = world.addEnvironmentSound(file("call.wav"));
    world.setEnvironmentSoundMinInterval(call, 2);
    world.setEnvironmentSoundMaxInterval(call, 5);
    world.setEnvironmentSoundMinVolume(call, 0.3);
    world.start();

    quint64 hash = 1469598103934665603ull;
    qint64 second = 0;
    device.run(world, seconds, [&](qint64 at, const float* frames, qint64 count) {
        for (qint64 k = 0; k < count; ++k) {
            if ((at + k) / kRate != second) {
                result.hashes << hash;
                hash = 1469598103934665603ull;
                second = (at + k) / kRate;
            }
            for (int c = 0; c < 2; ++c) {
                quint32 bits;
                std::memcpy(&bits, &frames[2 * k + c], sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
        }
    });
    result.ticks = device.ticksRun();
    return result;
}

}  // namespace

void TestRealtimePlayback::theSleepingTickPlaysAsEveryTickWould_data()
{
    QTest::addColumn<QVector<qint64>>("blocks");
    // Blocks that fit a tick's frames evenly, so that the output clock stands in the same place
    // at every tick and only the ticks left out can make a difference.
    QTest::newRow("3200") << QVector<qint64>{3200};
    QTest::newRow("640") << QVector<qint64>{640};
    QTest::newRow("1600 and 4800") << QVector<qint64>{1600, 4800};
}

// The tick sleeps through the firings that would do nothing, and the world plays the same
// samples as when every firing runs one.
void TestRealtimePlayback::theSleepingTickPlaysAsEveryTickWould()
{
    QFETCH(QVector<qint64>, blocks);
    QVERIFY(writeNoiseWav(m_dir->filePath(QStringLiteral("loop-a.wav")), kRate, 7 * kRate + 13, 1, 0.2));
    QVERIFY(writeNoiseWav(m_dir->filePath(QStringLiteral("loop-b.wav")), kRate, 5 * kRate, 2, 0.2));
    QVERIFY(writeToneWav(m_dir->filePath(QStringLiteral("bird-1.wav")), kRate, kRate / 2, 1200.0, 0.2));
    QVERIFY(writeToneWav(m_dir->filePath(QStringLiteral("bird-2.wav")), kRate, kRate, 1500.0, 0.2));
    QVERIFY(writeToneWav(m_dir->filePath(QStringLiteral("bird-3.wav")), kRate, kRate * 6 / 5, 1800.0, 0.2));
    QVERIFY(writeNoiseWav(m_dir->filePath(QStringLiteral("drip.wav")), kRate, kRate * 7 / 10, 3, 0.1));
    QVERIFY(writeToneWav(m_dir->filePath(QStringLiteral("call.wav")), kRate, kRate / 3, 700.0, 0.3));

    const double seconds = 300.0;
    const SceneRun every = playScene(*m_dir, blocks, true, seconds);
    const SceneRun sleeping = playScene(*m_dir, blocks, false, seconds);
    QCOMPARE(sleeping.hashes.size(), every.hashes.size());
    for (qsizetype i = 0; i < every.hashes.size(); ++i)
        QVERIFY2(sleeping.hashes[i] == every.hashes[i], qPrintable(QStringLiteral("second %1 differs").arg(i)));
    QVERIFY2(sleeping.ticks * 3 < every.ticks,
             qPrintable(QStringLiteral("%1 ticks of %2").arg(sleeping.ticks).arg(every.ticks)));
}

void TestRealtimePlayback::anEditWakesTheSleepingTick_data()
{
    QTest::addColumn<QString>("edit");
    for (const char* edit : {"master volume", "loop sound volume", "maximum interval", "group maximum interval",
                             "environment sound added", "first loop sound added"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

// While the tick sleeps, an edit of what plays is heard from the next firing of the timer on,
// as it was when every firing ran a tick.
void TestRealtimePlayback::anEditWakesTheSleepingTick()
{
    QFETCH(QString, edit);
    const bool withLoop = edit != QLatin1String("first loop sound added");
    const QString loopPath = m_dir->filePath(QStringLiteral("loop.wav"));
    QVERIFY(writeConstantWav(loopPath, kRate, 20 * kRate, 8192));
    QVERIFY(writeConstantWav(m_dir->filePath(QStringLiteral("far.wav")), kRate, kRate, 2048));
    QVERIFY(writeConstantWav(m_dir->filePath(QStringLiteral("member.wav")), kRate, kRate, 2048));
    QVERIFY(writeConstantWav(m_dir->filePath(QStringLiteral("new.wav")), kRate, kRate, 2048));
    DevicePlayback::Settings settings;
    settings.sampleRate = kRate;
    settings.blocks = {4096};
    DevicePlayback device(settings);
    World world;
    const quint32 loop = withLoop ? world.addLoopSound(aliasOf(loopPath)) : 0;
    const quint32 far = world.addEnvironmentSound(aliasOf(m_dir->filePath(QStringLiteral("far.wav"))));
    world.setEnvironmentSoundMinInterval(far, 100000);
    world.setEnvironmentSoundMaxInterval(far, 100000);
    const quint32 group = world.addGroup(QStringLiteral("Far"));
    world.setGroupMinInterval(group, 100000);
    world.setGroupMaxInterval(group, 100000);
    const quint32 member = world.addEnvironmentSound(aliasOf(m_dir->filePath(QStringLiteral("member.wav"))));
    world.setEnvironmentSoundGroupID(member, group);
    world.setLoopSoundsCrossFadeDuration(0);
    world.start();
    device.run(world, 3.0);
    // Past the next tick: nothing is due for seconds, so it sleeps as long as it may.
    device.run(world, std::max(0.0, world.getMoviesTaskSleepTime() - device.now()) + 0.001);

    const auto entryOf = [&world](quint32 id) -> const MovieSlot* {
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            if (world.getMovieSlot(i).itemID == id)
                return &world.getMovieSlot(i);
        }
        return nullptr;
    };
    const auto sounds = [](const MovieSlot* slot) {
        return slot != nullptr && (slot->movie->rate() != 0 || slot->movie->isArmed());
    };
    // Asleep, and for longer than the checks below wait.
    QVERIFY2(world.getMoviesTaskSleepTime() > device.now() + 0.5,
             qPrintable(QStringLiteral("sleeps until %1, now %2").arg(world.getMoviesTaskSleepTime()).arg(device.now())));

    std::function<bool()> heard;
    if (edit == QLatin1String("master volume")) {
        QCOMPARE(entryOf(loop)->movie->volume(), qint16(256));
        world.setVolume(0.5);
        heard = [&] { return entryOf(loop)->movie->volume() == 128; };
    } else if (edit == QLatin1String("loop sound volume")) {
        world.setLoopSoundVolume(loop, 0.25);
        heard = [&] { return entryOf(loop)->movie->volume() == 64; };
    } else if (edit == QLatin1String("maximum interval")) {
        world.setEnvironmentSoundMaxInterval(far, 0);
        heard = [&] { return sounds(entryOf(far)); };
    } else if (edit == QLatin1String("group maximum interval")) {
        world.setGroupMaxInterval(group, 0);
        heard = [&] { return sounds(entryOf(member)); };
    } else if (edit == QLatin1String("environment sound added")) {
        EnvironmentSoundSettings now;
        now.minInterval = 0;
        now.maxInterval = 0;
        const quint32 added = world.addEnvironmentSound(aliasOf(m_dir->filePath(QStringLiteral("new.wav"))), now);
        QVERIFY(added != 0);
        heard = [&world, added, entryOf, sounds] { return sounds(entryOf(added)); };
    } else {
        const quint32 added = world.addLoopSound(aliasOf(loopPath));
        QVERIFY(added != 0);
        heard = [&world, added, entryOf, sounds] { return sounds(entryOf(added)); };
    }
    QCOMPARE(world.getMoviesTaskSleepTime(), 0.0);
    // The next firing of the timer's schedule, within a fifteenth of a second, runs the tick.
    device.run(world, World::MOVIES_TASK_INTERVAL + 0.001);
    QVERIFY(heard());
}

void TestRealtimePlayback::theFirstLoopUnderTheFadeInIsHeardAtOnce_data()
{
    QTest::addColumn<bool>("underFadeIn");
    QTest::addColumn<QVector<qint64>>("blocks");
    QTest::addColumn<qint32>("crossFade");

    QTest::newRow("under the fade-in, 4096") << true << QVector<qint64>{4096} << 1;
    QTest::newRow("under the fade-in, 256") << true << QVector<qint64>{256} << 1;
    QTest::newRow("under the fade-in, odd sizes, cross-fade 2 s") << true << QVector<qint64>{1000, 441, 3001, 7} << 2;
    QTest::newRow("a plain start, 256") << false << QVector<qint64>{256} << 1;
    QTest::newRow("a plain start, odd sizes") << false << QVector<qint64>{1000, 441, 3001, 7} << 1;
}

// A start under the world's fade-in runs its first tick within the start and hears the first loop
// from its first frame at the loop's level (the fade itself is the mixer's, not in play here);
// any other start keeps the first loop silent until a tick has seen it begin.
void TestRealtimePlayback::theFirstLoopUnderTheFadeInIsHeardAtOnce()
{
    QFETCH(bool, underFadeIn);
    QFETCH(QVector<qint64>, blocks);
    QFETCH(qint32, crossFade);

    const QString path = m_dir->filePath(QStringLiteral("level.wav"));
    QVERIFY(writeConstantWav(path, kRate, 10 * kRate, 8192));
    DevicePlayback::Settings settings;
    settings.sampleRate = kRate;
    settings.blocks = blocks;
    DevicePlayback device(settings);
    World world;
    QVERIFY(world.addLoopSound(aliasOf(path)) != 0);
    world.setLoopSoundsCrossFadeDuration(crossFade);
    world.setStartsUnderFadeIn(underFadeIn);
    world.start();
    world.setStartsUnderFadeIn(false);

    auto firstLoop = [&world]() -> const SoundMovie* {
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            const MovieSlot& slot = world.getMovieSlot(i);
            if (slot.skipFadeIn)
                return slot.movie.get();
        }
        return nullptr;
    };
    QVERIFY(firstLoop() != nullptr);
    const SoundMovie& movie = *firstLoop();
    // Under the fade-in it is on its way before the timer first fires.
    QCOMPARE(movie.rate() != 0 || movie.isArmed(), underFadeIn);

    qint64 firstHeard = -1;
    qint64 offLevel = 0;
    device.run(world, 2.0, [&](qint64 at, const float* frames, qint64 count) {
        for (qint64 k = 0; k < count; ++k) {
            if (firstHeard < 0 && frames[2 * k] != 0.0f)
                firstHeard = at + k;
            // From then on the first second is the loop at its level (after a glide up for a
            // plain start).
            if (underFadeIn && firstHeard >= 0 && at + k < firstHeard + kRate)
                offLevel += frames[2 * k] != kLevel;
        }
    });
    QVERIFY(movie.rate() != 0);
    const qint64 begun = movie.startFrame();
    QVERIFY(begun >= 0);
    QVERIFY(firstHeard >= 0);
    if (underFadeIn) {
        QCOMPARE(firstHeard, begun);
        QCOMPARE(offLevel, qint64(0));
    } else {
        // Silent until the tick after the one that started it, which comes after its first
        // blocks with blocks this short.
        QVERIFY2(firstHeard > begun, qPrintable(QStringLiteral("%1, begun %2").arg(firstHeard).arg(begun)));
    }
}

QTEST_GUILESS_MAIN(TestRealtimePlayback)
#include "tst_realtimeplayback.moc"
