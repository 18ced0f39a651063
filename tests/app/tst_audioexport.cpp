// Export Audio through the real vellisca-render: a small world rendered for 30 s to WAV and to
// FLAC, the FLAC decoded equal to the WAV within 24-bit quantisation; progress up to 100; a
// cancel that leaves no file; a world with unsaved changes exported from a temporary copy that
// is removed afterwards; the file put in place on the disk.

#include "../audio/AudioTestSupport.h"
#include "../platform/SyncRecord.h"
#include "../world/WorldTestSupport.h"
#include "app/AudioExport.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

namespace {

constexpr double kQuantum = 1.0 / 8388608.0;  // one 24-bit step

QStringList everythingIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

}  // namespace

class TestAudioExport final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void flacMatchesWav();
    void cancelLeavesNoFile();
    void unsavedWorldFromATemporaryCopy();
    void failuresSayWhy();
    void theFileIsOnDiskBeforeItTakesTheNameAndItsEntryAfter();

private:
    void loadSmallWorld(World* world);
    bool exportTo(World& world, const QString& output, double seconds, AudioExport::Format format, QList<int>* percents);

    QTemporaryDir m_home;
    QString m_package;
    std::unique_ptr<QTemporaryDir> m_out;
    QString m_cache;
};

void TestAudioExport::initTestCase()
{
    // The renderer runs with folders of its own, never the user's.
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = m_home.filePath(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(folder));
        qputenv(name, QFile::encodeName(folder));
    }
    QFile::setPermissions(m_home.filePath(QStringLiteral("XDG_RUNTIME_DIR")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(QFileInfo(QStringLiteral(VELLISCA_RENDER)).isExecutable(), VELLISCA_RENDER);
    const QString loop = m_home.filePath(QStringLiteral("tone.wav"));
    const QString env = m_home.filePath(QStringLiteral("noise.wav"));
    QVERIFY(worldtest::writeToneWav(loop, 44100, 44100 * 2, 330.0, 0.6));
    QVERIFY(worldtest::writeNoiseWav(env, 44100, 22050, 5, 0.4));
    m_package = m_home.filePath(QStringLiteral("Small.vellisca"));
    QVERIFY(worldtest::writeSimplePackage(m_package, loop, env));
}

void TestAudioExport::init()
{
    m_out = std::make_unique<QTemporaryDir>();
    m_cache = m_out->filePath(QStringLiteral("cache"));
}

void TestAudioExport::loadSmallWorld(World* world)
{
    FileRef package;
    QCOMPARE(FileRef::fromPath(m_package, &package), status::kOK);
    QCOMPARE(world->loadFromPackage(package), status::kOK);
}

bool TestAudioExport::exportTo(World& world, const QString& output, double seconds, AudioExport::Format format,
                               QList<int>* percents)
{
    AudioExport exporter;
    exporter.setRenderTool(QStringLiteral(VELLISCA_RENDER));
    exporter.setTemporaryFolder(m_cache);
    connect(&exporter, &AudioExport::progressChanged, this, [percents](int percent) { percents->append(percent); });
    QSignalSpy finished(&exporter, &AudioExport::finished);
    if (!exporter.start(world, output, seconds, format)) {
        qWarning() << exporter.errorString();
        return false;
    }
    if (!finished.wait(60000))
        return false;
    if (!finished.at(0).at(0).toBool())
        qWarning() << exporter.errorString();
    return finished.at(0).at(0).toBool();
}

void TestAudioExport::flacMatchesWav()
{
    World world;
    loadSmallWorld(&world);
    const QString wav = m_out->filePath(QStringLiteral("Small.wav"));
    const QString flac = m_out->filePath(QStringLiteral("Small.flac"));
    QList<int> wavPercents, flacPercents;
    QVERIFY(exportTo(world, wav, 30.0, AudioExport::Format::Wav, &wavPercents));
    QVERIFY(exportTo(world, flac, 30.0, AudioExport::Format::Flac, &flacPercents));
    QCOMPARE(wavPercents.last(), 100);
    QCOMPARE(flacPercents.last(), 100);
    QVERIFY(std::is_sorted(flacPercents.cbegin(), flacPercents.cend()));
    QVERIFY(flacPercents.size() > 10);  // progress on the way, not only at the end

    // Only the two files: no temporary folder, no temporary copy of a saved world.
    QCOMPARE(everythingIn(m_out->path()), (QStringList{QStringLiteral("Small.flac"), QStringLiteral("Small.wav")}));
    QVector<float> fromWav, fromFlac;
    QVERIFY(audiotest::decodeWithFfmpeg(wav, &fromWav));
    QVERIFY(audiotest::decodeWithFfmpeg(flac, &fromFlac));
    QCOMPARE(fromWav.size(), qsizetype(30 * 48000 * 2));
    QCOMPARE(fromFlac.size(), fromWav.size());
    double worst = 0.0, peak = 0.0;
    for (qsizetype i = 0; i < fromWav.size(); ++i) {
        worst = std::max(worst, double(std::fabs(fromFlac[i] - fromWav[i])));
        peak = std::max(peak, double(std::fabs(fromWav[i])));
    }
    QVERIFY2(peak > 0.2, qPrintable(QString::number(peak)));
    QVERIFY2(worst <= kQuantum / 2 + 1e-9, qPrintable(QString::number(worst / kQuantum)));

    // The same seed as the command-line tool: the same file.
    const QString byHand = m_out->filePath(QStringLiteral("by hand.flac"));
    QCOMPARE(QProcess::execute(QStringLiteral(VELLISCA_RENDER), {m_package, QStringLiteral("-o"), byHand,
                                                                 QStringLiteral("--duration"), QStringLiteral("30"),
                                                                 QStringLiteral("--seed"), QStringLiteral("1")}),
             0);
    QFile a(flac), b(byHand);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QVERIFY(a.readAll() == b.readAll());
}

void TestAudioExport::cancelLeavesNoFile()
{
    World world;
    loadSmallWorld(&world);
    const QString output = m_out->filePath(QStringLiteral("Long.flac"));
    QFile existing(output);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("what was there");
    existing.close();

    AudioExport exporter;
    exporter.setRenderTool(QStringLiteral(VELLISCA_RENDER));
    QSignalSpy progress(&exporter, &AudioExport::progressChanged);
    QSignalSpy finished(&exporter, &AudioExport::finished);
    QVERIFY(exporter.start(world, output, 20000.0, AudioExport::Format::Flac));
    QVERIFY(exporter.isRunning());
    QVERIFY(progress.wait(30000));
    QVERIFY(exporter.secondsLeft() > 0.0);
    exporter.cancel();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(exporter.errorString(), QString());  // cancelled, not failed
    QVERIFY(!exporter.isRunning());
    // What the user had there stays; nothing else is left.
    QCOMPARE(everythingIn(m_out->path()), QStringList{QStringLiteral("Long.flac")});
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("what was there"));
}

void TestAudioExport::unsavedWorldFromATemporaryCopy()
{
    // Loaded, then changed: the loop sound louder than on disk.
    World world;
    loadSmallWorld(&world);
    world.setLoopSoundVolume(world.getIndLoopSoundID(0), 0.25);
    QVERIFY(world.getModified());
    const QString changed = m_out->filePath(QStringLiteral("changed.wav"));
    QList<int> percents;
    QVERIFY(exportTo(world, changed, 5.0, AudioExport::Format::Wav, &percents));
    QVERIFY(world.getModified());                       // the world itself is as it was
    QCOMPARE(everythingIn(m_cache), QStringList());     // the copy is gone

    World saved;
    loadSmallWorld(&saved);
    const QString asSaved = m_out->filePath(QStringLiteral("saved.wav"));
    QVERIFY(exportTo(saved, asSaved, 5.0, AudioExport::Format::Wav, &percents));
    QVector<float> a, b;
    QVERIFY(audiotest::decodeWithFfmpeg(changed, &a));
    QVERIFY(audiotest::decodeWithFfmpeg(asSaved, &b));
    double peakA = 0.0, peakB = 0.0;
    for (float x : a)
        peakA = std::max(peakA, double(std::fabs(x)));
    for (float x : b)
        peakB = std::max(peakB, double(std::fabs(x)));
    // The change was heard: a quarter of the loop's level (the environment sound comes later).
    QVERIFY2(std::fabs(peakA / peakB - 0.25) < 0.02, qPrintable(QStringLiteral("%1 / %2").arg(peakA).arg(peakB)));

    // Never saved at all: from a copy too.
    World fresh;
    fresh.addLoopSound(FileAlias::ofPath(m_home.filePath(QStringLiteral("tone.wav"))));
    QVERIFY(exportTo(fresh, m_out->filePath(QStringLiteral("fresh.wav")), 2.0, AudioExport::Format::Wav, &percents));
    QCOMPARE(everythingIn(m_cache), QStringList());
}

void TestAudioExport::failuresSayWhy()
{
    World world;
    loadSmallWorld(&world);
    AudioExport exporter;
    exporter.setRenderTool(m_out->filePath(QStringLiteral("no such tool")));
    QVERIFY(!exporter.start(world, m_out->filePath(QStringLiteral("x.wav")), 1.0, AudioExport::Format::Wav));
    QVERIFY(exporter.errorString().contains(QStringLiteral("vellisca-render")));

    exporter.setRenderTool(QStringLiteral(VELLISCA_RENDER));
    QVERIFY(!exporter.start(world, m_out->filePath(QStringLiteral("missing folder/x.wav")), 1.0, AudioExport::Format::Wav));
    QVERIFY(!exporter.errorString().isEmpty());

    // The renderer refuses (a FLAC rate it cannot state is not reachable from here, so a
    // length too long for WAV): its own words come back.
    QSignalSpy finished(&exporter, &AudioExport::finished);
    QVERIFY(exporter.start(world, m_out->filePath(QStringLiteral("x.wav")), 20000.0, AudioExport::Format::Wav));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY2(exporter.errorString().contains(QStringLiteral("--duration")), qPrintable(exporter.errorString()));
    QCOMPARE(everythingIn(m_out->path()), QStringList());
}

// A crash at any moment leaves what the user had under the name or the whole export, and once
// the export has ended, the export; a failure to put it in place leaves what was there.
void TestAudioExport::theFileIsOnDiskBeforeItTakesTheNameAndItsEntryAfter()
{
    World world;
    loadSmallWorld(&world);
    const QString output = m_out->filePath(QStringLiteral("Small.wav"));
    QFile existing(output);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("what was there");
    existing.close();
    QList<int> percents;

    fileio::setFaultHook([](const char* operation) {
        return qstrcmp(operation, fileio::op::kReplace) == 0 ? status::kDiskFull : status::kOK;
    });
    AudioExport refused;
    refused.setRenderTool(QStringLiteral(VELLISCA_RENDER));
    QSignalSpy finished(&refused, &AudioExport::finished);
    QVERIFY(refused.start(world, output, 2.0, AudioExport::Format::Wav));
    QVERIFY(finished.wait(60000));
    fileio::setFaultHook(nullptr);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY2(refused.errorString().contains(QStringLiteral("could not be put in place")), qPrintable(refused.errorString()));
    QCOMPARE(everythingIn(m_out->path()), QStringList{QStringLiteral("Small.wav")});
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("what was there"));
    existing.close();

    QString unsyncedWhenNamed = QStringLiteral("no file took the name");
    fileio::setFaultHook([&](const char* operation) {
        if (qstrcmp(operation, fileio::op::kReplace) == 0) {
            const QStringList folders = QDir(m_out->path()).entryList({QStringLiteral(".vellisca-export-*")},
                                                                      QDir::Dirs | QDir::Hidden);
            const QString rendered = folders.size() == 1
                ? m_out->filePath(folders.first() + QStringLiteral("/render.wav"))
                : QString();
            unsyncedWhenNamed = syncrecord::wasSynced(rendered) ? QString() : QStringLiteral("not synced: ") + rendered;
            // From here the folder's sync counts only once it comes after the name.
            syncrecord::forget();
        }
        return status::kOK;
    });
    syncrecord::forget();
    const bool exported = exportTo(world, output, 2.0, AudioExport::Format::Wav, &percents);
    fileio::setFaultHook(nullptr);
    QVERIFY(exported);
    QVERIFY2(unsyncedWhenNamed.isEmpty(), qPrintable(unsyncedWhenNamed));
    QVERIFY(syncrecord::wasSynced(m_out->path()));
    QCOMPARE(everythingIn(m_out->path()), QStringList{QStringLiteral("Small.wav")});
    QVERIFY(QFileInfo(output).size() > 44);
}

QTEST_GUILESS_MAIN(TestAudioExport)
#include "tst_audioexport.moc"
