// The demo world that ships with the program: what it holds, loops that join without a click,
// and a playback that sounds like a place (never silent, never one flat level).

#include "WorldTestSupport.h"

#include "audio/SoundDecoder.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace worldtest;

namespace {

constexpr int kRate = 48000;
constexpr int kPlaybackRate = 12000;  // divisible by 15: a tick is 800 frames
constexpr qint64 kSeamFrames = kRate / 100;  // 10 ms either side of the seam

QString demoPath()
{
    return QStringLiteral(VELLISCA_DEMO_WORLD);
}

// Interleaved stereo frames of the whole file at kRate; empty when it cannot be decoded.
std::vector<float> decodeAll(const QString& path)
{
    std::unique_ptr<SoundDecoder> decoder;
    if (SoundDecoder::open(QFile::encodeName(path), kRate, &decoder) != status::kOK)
        return {};
    std::vector<float> out;
    std::vector<float> block(2 * 8192);
    for (;;) {
        const qint64 n = decoder->read(block.data(), 8192);
        out.insert(out.end(), block.begin(), block.begin() + 2 * n);
        if (n < 8192)
            break;
    }
    return decoder->failed() ? std::vector<float>() : out;
}

double rms(const std::vector<float>& s, qint64 firstFrame, qint64 frames, int channel)
{
    double sum = 0.0;
    for (qint64 i = firstFrame; i < firstFrame + frames; ++i)
        sum += double(s[size_t(2 * i + channel)]) * double(s[size_t(2 * i + channel)]);
    return std::sqrt(sum / double(frames));
}

// Whether the sound, played again from its start right after its end, runs on without a step:
// in each channel the jump from the last sample to the first is no larger than the largest
// sample-to-sample step within 10 ms either side, and the two 10 ms stretches are within 6 dB
// of each other and of the whole sound (a loop that fades to silence at its ends would dip
// there). Empty text: it joins; otherwise what is wrong.
QString seamFault(const std::vector<float>& s)
{
    const qint64 frames = qint64(s.size() / 2);
    if (frames < 2 * kSeamFrames)
        return QStringLiteral("too short");
    for (int c = 0; c < 2; ++c) {
        auto at = [&](qint64 i) { return double(s[size_t(2 * i + c)]); };
        double largest = 0.0;
        for (qint64 i = frames - kSeamFrames + 1; i < frames; ++i)
            largest = std::max(largest, std::fabs(at(i) - at(i - 1)));
        for (qint64 i = 1; i < kSeamFrames; ++i)
            largest = std::max(largest, std::fabs(at(i) - at(i - 1)));
        const double seam = std::fabs(at(0) - at(frames - 1));
        if (seam > largest)
            return QStringLiteral("channel %1: step %2 at the seam, at most %3 around it").arg(c).arg(seam).arg(largest);
        const double end = rms(s, frames - kSeamFrames, kSeamFrames, c);
        const double start = rms(s, 0, kSeamFrames, c);
        const double db = 20.0 * std::log10((end + 1e-9) / (start + 1e-9));
        if (std::fabs(db) > 6.0)
            return QStringLiteral("channel %1: the level changes by %2 dB at the seam").arg(c).arg(db);
        const double whole = rms(s, 0, frames, c);
        const double dip = 20.0 * std::log10((std::min(end, start) + 1e-9) / (whole + 1e-9));
        if (dip < -6.0)
            return QStringLiteral("channel %1: %2 dB quieter at the seam than on the whole").arg(c).arg(dip);
    }
    return QString();
}

qint64 treeBytes(const QString& path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

}  // namespace

class TestDemoWorld final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contents();
    void loopsJoinWithoutAStep_data();
    void loopsJoinWithoutAStep();
    void aLoopCutMidWaveIsCaught();
    void playsAsAPlace();

private:
    std::unique_ptr<VirtualPlayback> m_playback;
};

void TestDemoWorld::init()
{
    m_playback = std::make_unique<VirtualPlayback>(kPlaybackRate);
}

void TestDemoWorld::cleanup()
{
    m_playback.reset();
}

void TestDemoWorld::contents()
{
    QVERIFY2(treeBytes(demoPath()) < 8 * 1024 * 1024, qPrintable(QString::number(treeBytes(demoPath()))));
    World world;
    FileRef package;
    QCOMPARE(FileRef::fromPath(demoPath(), &package), status::kOK);
    QCOMPARE(world.loadFromPackage(package), status::kOK);
    QVERIFY(!world.getName().isEmpty());
    QVERIFY(!world.getAuthor().isEmpty());
    QVERIFY(world.getDescription().size() > 40);
    QVERIFY(!world.getPicture().isNull());

    QVERIFY(world.getNumLoopSounds() >= 2);
    QVERIFY(world.getNumGroups() >= 2 && world.getNumGroups() <= 3);
    int grouped = 0;
    int lone = 0;
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        (world.getEnvironmentSoundGroupID(id) != 0 ? grouped : lone) += 1;
        const double lo = world.getEnvironmentSoundMinVolume(id);
        const double hi = world.getEnvironmentSoundMaxVolume(id);
        QVERIFY2(lo > 0.0 && lo < hi && hi <= 1.0, qPrintable(world.getEnvironmentSoundFilename(id)));
        QVERIFY(world.getEnvironmentSoundMinInterval(id) >= 1);
        QVERIFY(world.getEnvironmentSoundMinInterval(id) < world.getEnvironmentSoundMaxInterval(id));
    }
    QVERIFY(grouped >= 8);
    QVERIFY(lone >= 2);
    for (qint32 g = 0; g < world.getNumGroups(); ++g) {
        const quint32 id = world.getIndGroupID(g);
        int members = 0;
        for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i)
            members += world.getEnvironmentSoundGroupID(world.getIndEnvironmentSoundID(i)) == id;
        QVERIFY2(members >= 2, qPrintable(world.getGroupName(id)));
    }
}

void TestDemoWorld::loopsJoinWithoutAStep_data()
{
    QTest::addColumn<QString>("file");
    const QDir loops(demoPath() + QStringLiteral("/Loop Sounds"));
    const QStringList names = loops.entryList(QDir::Files, QDir::Name);
    QVERIFY(names.size() >= 2);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << loops.filePath(name);
}

void TestDemoWorld::loopsJoinWithoutAStep()
{
    QFETCH(QString, file);
    const std::vector<float> s = decodeAll(file);
    QVERIFY(!s.empty());
    const double seconds = double(s.size() / 2) / kRate;
    QVERIFY2(seconds >= 30.0 && seconds <= 90.0, qPrintable(QString::number(seconds)));
    const QString fault = seamFault(s);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The check itself: a tone that stops part-way through a cycle jumps at the seam, one of whole
// cycles joins.
void TestDemoWorld::aLoopCutMidWaveIsCaught()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.wav"));
    QVERIFY(writeToneWav(path, kRate, kRate * 2 + kRate / 1760, 440.0, 0.5));
    const std::vector<float> s = decodeAll(path);
    QVERIFY(!s.empty());
    QVERIFY(!seamFault(s).isEmpty());
    const QString whole = dir.filePath(QStringLiteral("whole.wav"));
    QVERIFY(writeToneWav(whole, kRate, kRate * 2, 400.0, 0.5));
    QCOMPARE(seamFault(decodeAll(whole)), QString());
    // Fading out and in again hides the step but leaves a hole.
    const QString faded = dir.filePath(QStringLiteral("faded.wav"));
    QVERIFY(QProcess::execute(QStringLiteral("sox"), {whole, faded, QStringLiteral("fade"), QStringLiteral("q"),
                                                      QStringLiteral("0.5"), QStringLiteral("0"), QStringLiteral("0.5")}) == 0);
    QVERIFY(!seamFault(decodeAll(faded)).isEmpty());
}

// Three minutes of the demo world: sound from the first tick on, never a silent tick, never
// clipping, and a level that moves (loops swell, calls and drops stand out of the rain).
void TestDemoWorld::playsAsAPlace()
{
    World world;
    FileRef package;
    QCOMPARE(FileRef::fromPath(demoPath(), &package), status::kOK);
    QCOMPARE(world.loadFromPackage(package), status::kOK);
    world.seedRandom(3);
    world.start();
    world.moviesTaskTimer();
    m_playback->setKeepOutput(true);
    m_playback->ticks(world, 15 * 180);
    const QVector<float>& out = m_playback->output();

    const qsizetype tick = kPlaybackRate / 15 * 2;
    int silentTicks = 0;
    double peak = 0.0;
    for (qsizetype start = tick; start + tick <= out.size(); start += tick) {
        double sum = 0.0;
        for (qsizetype i = start; i < start + tick; ++i) {
            sum += double(out[i]) * double(out[i]);
            peak = std::max(peak, double(std::fabs(out[i])));
        }
        silentTicks += std::sqrt(sum / double(tick)) < 0.001;  // -60 dBFS
    }
    QCOMPARE(silentTicks, 0);
    QVERIFY2(peak <= 1.0, qPrintable(QString::number(peak)));

    // Levels of quarter seconds: the loudest tenth stands well above the quietest tenth.
    std::vector<double> levels;
    const qsizetype quarter = kPlaybackRate / 4 * 2;
    for (qsizetype start = 0; start + quarter <= out.size(); start += quarter) {
        double sum = 0.0;
        for (qsizetype i = start; i < start + quarter; ++i)
            sum += double(out[i]) * double(out[i]);
        levels.push_back(10.0 * std::log10(sum / double(quarter) + 1e-12));
    }
    std::sort(levels.begin(), levels.end());
    const double p10 = levels[levels.size() / 10];
    const double p50 = levels[levels.size() / 2];
    const double p90 = levels[levels.size() * 9 / 10];
    QVERIFY2(p90 - p10 > 4.0, qPrintable(QStringLiteral("%1 %2").arg(p10).arg(p90)));
    QVERIFY2(p50 > -35.0 && p50 < -12.0, qPrintable(QString::number(p50)));
}

QTEST_GUILESS_MAIN(TestDemoWorld)
#include "tst_demoworld.moc"
