// The world's random draws are its own: what plays after a seed depends on nothing else that
// draws between two ticks, neither a preview (its volume) nor a saved copy (its temporary name).

#include "../world/WorldTestSupport.h"

#include "platform/FileRef.h"
#include "ui/editor/SoundPreview.h"
#include "world/World.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace worldtest;

namespace {

constexpr int kRate = 12000;
constexpr quint32 kSeed = 20260101;
constexpr int kTicks = 15 * 40;

}  // namespace

class TestPlaybackDraws final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void previewsAndSavedCopiesLeaveThePlaybackAlone_data();
    void previewsAndSavedCopiesLeaveThePlaybackAlone();

private:
    // Forty seconds of the world from the seed; every `every` ticks the preview plays the
    // silent sound and/or the world writes a copy of itself.
    QVector<float> play(bool preview, bool saveCopy, int every);

    QTemporaryDir m_dir;
};

void TestPlaybackDraws::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Loops picked at random, a group whose member, pause and volume are drawn for every play,
    // and a silent lone sound: previewing it draws a volume and adds nothing to what is heard.
    const double loopSeconds[] = {3.0, 4.5, 2.5};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(writeNoiseWav(m_dir.filePath(QStringLiteral("loop%1.wav").arg(i)), kRate,
                              qint64(loopSeconds[i] * kRate), quint32(i + 1), 0.3));
        QVERIFY(writeNoiseWav(m_dir.filePath(QStringLiteral("drop%1.wav").arg(i)), kRate,
                              kRate / 2 + 97 * i, quint32(i + 11), 0.4));
    }
    QVERIFY(writeToneWav(m_dir.filePath(QStringLiteral("silent.wav")), kRate, kRate));
    QVERIFY(QDir().mkdir(m_dir.filePath(QStringLiteral("copies"))));
}

QVector<float> TestPlaybackDraws::play(bool preview, bool saveCopy, int every)
{
    VirtualPlayback playback(kRate);
    World world;
    for (int i = 0; i < 3; ++i)
        world.addLoopSound(aliasOf(m_dir.filePath(QStringLiteral("loop%1.wav").arg(i))));
    world.setLoopSoundsCrossFadeDuration(1);
    const quint32 group = world.addGroup(QStringLiteral("Drops"));
    world.setGroupMinInterval(group, 0);
    world.setGroupMaxInterval(group, 2);
    for (int i = 0; i < 3; ++i) {
        const quint32 drop = world.addEnvironmentSound(aliasOf(m_dir.filePath(QStringLiteral("drop%1.wav").arg(i))));
        world.setEnvironmentSoundGroupID(drop, group);
        world.setEnvironmentSoundMinVolume(drop, 0.2);
        world.setEnvironmentSoundMaxVolume(drop, 0.9);
    }
    const quint32 silent = world.addEnvironmentSound(aliasOf(m_dir.filePath(QStringLiteral("silent.wav"))));
    world.setEnvironmentSoundMinVolume(silent, 0.0);
    world.setEnvironmentSoundMaxVolume(silent, 0.0);
    world.setEnvironmentSoundMinInterval(silent, 1);
    world.setEnvironmentSoundMaxInterval(silent, 3);

    SoundPreview soundPreview(world);
    FileRef copies;
    if (FileRef::fromPath(m_dir.filePath(QStringLiteral("copies")), &copies) != status::kOK)
        return {};
    world.seedRandom(kSeed);
    playback.setKeepOutput(true);
    world.start();
    for (int tick = 0; tick < kTicks; ++tick) {
        playback.ticks(world, 1);
        if (tick % every != 0)
            continue;
        if (preview && soundPreview.playSound(false, silent) != status::kOK)
            return {};
        if (saveCopy) {
            FileRef copy;
            if (world.saveTemporaryCopy(copies, &copy) != status::kOK || !QDir(copy.path()).removeRecursively())
                return {};
        }
    }
    return playback.output();
}

void TestPlaybackDraws::previewsAndSavedCopiesLeaveThePlaybackAlone_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("saveCopy");
    QTest::addColumn<int>("every");
    QTest::newRow("a preview now and then") << true << false << 37;
    QTest::newRow("a saved copy now and then") << false << true << 41;
    QTest::newRow("both, often") << true << true << 13;
}

void TestPlaybackDraws::previewsAndSavedCopiesLeaveThePlaybackAlone()
{
    QFETCH(bool, preview);
    QFETCH(bool, saveCopy);
    QFETCH(int, every);
    const QVector<float> alone = play(false, false, every);
    QCOMPARE(alone.size(), qsizetype(kTicks) * (kRate / 15) * 2);
    // Something plays, and the seed decides it: the same run again is the same to the sample.
    QVERIFY(std::any_of(alone.begin(), alone.end(), [](float s) { return s != 0.0f; }));
    QVERIFY(play(false, false, every) == alone);
    const QVector<float> withOthers = play(preview, saveCopy, every);
    QCOMPARE(withOthers.size(), alone.size());
    qsizetype firstDifference = -1;
    for (qsizetype i = 0; i < alone.size() && firstDifference < 0; ++i) {
        if (withOthers[i] != alone[i])
            firstDifference = i;
    }
    QVERIFY2(firstDifference < 0, qPrintable(QStringLiteral("differs from %1 s on").arg(double(firstDifference / 2) / kRate)));
}

QTEST_GUILESS_MAIN(TestPlaybackDraws)
#include "tst_playbackdraws.moc"
