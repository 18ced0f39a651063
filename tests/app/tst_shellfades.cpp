// The shell's own fades on rendered samples, in virtual time: another world opening, a failed
// open, Pause and Play. Every world plays one constant loop, so the samples are the fade.

#include "AppTestSupport.h"

#include "../audio/AudioTestSupport.h"
#include "app/AppShell.h"
#include "app/PlaybackControl.h"
#include "app/WorldFader.h"
#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/FileRef.h"
#include "prefs/Preferences.h"
#include "ui/CommandDispatch.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kRate = 12000;
// 800 frames, a fifteenth of a second. The division has no remainder, so audio and virtual clock
// stay in step.
constexpr qint64 kTickFrames = kRate / 15;

// The left channel's mean over the frames [from, from + count).
double levelAt(const QVector<float>& stereo, qint64 from, qint64 count = 16)
{
    // Samples are interleaved, so frame i has its left value at index 2 * i. The range must lie
    // inside the buffer; there is no clamping.
    double sum = 0.0;
    for (qint64 i = from; i < from + count; ++i)
        sum += stereo[qsizetype(2 * i)];
    return sum / double(count);
}

}  // namespace

// Rendering, clock and shell advance together in run(), and the tests read gains off the rendered
// frames. Positions are therefore frame counts: kRate frames are one second of fade.
class TestShellFades final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anotherWorldOpens_data();
    void anotherWorldOpens();
    void failedOpenLeavesFullGain();
    void pauseAndPlayFade();

private:
    // Renders `seconds` tick by tick, the world, the fades and the pause moved on after each.
    QVector<float> run(double seconds);
    // Saves a world with the constant loop into the temporary directory and returns its package
    // path, or a null string on failure.
    QString makeWorld(const QString& name);

    ManualClock m_clock{4000.0};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    std::unique_ptr<apptest::AlertRecorder> m_alerts;
    std::unique_ptr<AppShell> m_shell;
    // Built on a reference to the shell, so it is declared after it and destroyed before it.
    std::unique_ptr<PlaybackControl> m_playback;
    QString m_a, m_b;
};

void TestShellFades::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestShellFades::init()
{
    m_clock.set(4000.0);
    setEventClockSource(&m_clock);
    AudioLimits limits;
    // A limiter could change the level by itself; without it the samples show the gains alone.
    limits.peakLimiter = false;
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limits), status::kOK);
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
    m_alerts = std::make_unique<apptest::AlertRecorder>();
    // One minute of stereo at 0.5 in the engine's own rate. A constant has no audible loop seam,
    // so any step in the output comes from a gain.
    QVERIFY(audiotest::writeWavFloat(m_dir->filePath(QStringLiteral("constant.wav")), kRate, 2,
                                     audiotest::constant(kRate * 60, 2, 0.5f)));
    m_a = makeWorld(QStringLiteral("A"));
    m_b = makeWorld(QStringLiteral("B"));
    QVERIFY(!m_a.isNull() && !m_b.isNull());

    AppShellOptions options;
    options.preferencesPath = m_dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = m_dialogs.get();
    options.trayAvailable = true;
    options.realtimeOutput = false;
    options.fadesWithChosenOutput = true;
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    m_playback = std::make_unique<PlaybackControl>(*m_shell);
    m_shell->attachPlaybackControl(m_playback.get());
    QCOMPARE(m_shell->doOpenDocsEvent({m_a}), status::kOK);
    QVERIFY(gCurrentWorld->isPlaying());
    run(3.0);  // past the first fade-in
}

void TestShellFades::cleanup()
{
    // Taken down in dependency order: the control that refers to the shell, the shell, the alert
    // recorder, then the engine, and the clock source last.
    m_playback.reset();
    m_shell.reset();
    m_alerts.reset();
    AudioEngine::shutdown();
    setEventClockSource(nullptr);
}

QString TestShellFades::makeWorld(const QString& name)
{
    World world;
    world.setName(name);
    world.addLoopSound(FileAlias::ofPath(m_dir->filePath(QStringLiteral("constant.wav"))));
    FileRef folder;
    if (FileRef::fromPath(m_dir->path(), &folder) != status::kOK
        || world.doSaveAs(folder, name + QStringLiteral(".vellisca")) != status::kOK)
        return QString();
    return m_dir->filePath(name + QStringLiteral(".vellisca"));
}

QVector<float> TestShellFades::run(double seconds)
{
    QVector<float> out;
    // Whole ticks, rounded: 0.2 s is 3 ticks, and 1 s less one fifteenth is 14.
    for (qint64 i = 0; i < std::llround(seconds * 15); ++i) {
        // The frames are rendered before clock and fades move on, so a change made in one pass is
        // heard from the next tick.
        out += audiotest::render(kTickFrames);
        m_clock.advance(double(kTickFrames) / kRate);
        if (gCurrentWorld->isPlaying())
            gCurrentWorld->moviesTaskTimer();
        moviesTask();
        m_shell->fader()->recheck();
        m_playback->recheck();
        // Delivers work that was posted to the event loop during the tick.
        QCoreApplication::processEvents();
    }
    return out;
}

void TestShellFades::anotherWorldOpens_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("from the desktop") << QStringLiteral("documents");
    QTest::newRow("the open dialog") << QStringLiteral("dialog");
    QTest::newRow("the known-worlds menu") << QStringLiteral("menu");
    QTest::newRow("New World") << QStringLiteral("new");
}

void TestShellFades::anotherWorldOpens()
{
    QFETCH(QString, how);
    const double volume = gCurrentWorld->getVolume();
    const double full = levelAt(run(0.2), 0);
    // Later tolerances are fractions of this level, so a silent start would make them meaningless.
    QVERIFY(full > 0.1);
    if (how == QLatin1String("documents")) {
        // The four routes differ in how they begin but must share one fade. The menu route reopens
        // A itself, which is why the name expected at the end differs there.
        m_shell->doOpenDocsEvent({m_b});
    } else if (how == QLatin1String("dialog")) {
        QVERIFY(dispatchCommand(command::kOpen));
        QVERIFY(m_dialogs->answerOpen(m_b));
    } else if (how == QLatin1String("menu")) {
        // A is the only known world yet.
        QVERIFY(dispatchCommand(Preferences::KNOWN_WORLD_COMMAND_BASE));
    } else {
        QVERIFY(dispatchCommand(command::kNew));
    }
    // The old world fades out over 1 s, whole, before the load.
    QVERIFY(!gCurrentWorld->getPackageAlias().isNull());
    // 14 ticks, one short of the full second, so A must still be the loaded world.
    QVector<float> out = run(1.0 - 1.0 / 15.0);
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("A"));
    QVERIFY(std::fabs(levelAt(out, 0) - full) < full * 0.01);
    // Sixteen frames centred on frame 6000, half a second in, where the curve passes half gain.
    QVERIFY(std::fabs(levelAt(out, kRate / 2 - 8) - full * 0.5) < full * 0.05);
    // After 14 of 15 parts a cosine-shaped fade is at (1 + cos(168°)) / 2, about 0.011, just under
    // the 2 % allowed.
    QVERIFY(levelAt(out, out.size() / 2 - 16) < full * 0.02);
    // The load comes in the next tick; the fader's real-time restore of full gain, due 100 ms
    // after a fade out, must not cut the new world's fade-in short.
    QVector<float> in = run(2.0 / 15.0);
    // Real time, which the virtual clock does not see. 200 ms is longer than the restore's 100 ms
    // delay, so a restore still pending would fire now, during the fade-in.
    QTest::qWait(200);
    in += run(3.0 - 2.0 / 15.0);
    // Joined so that the check below also covers the seam between the old world and the new.
    out += in;
    // The steepest slope of a one-second cosine fade is pi / 2 of full level per second, divided
    // here by the frame rate and given 5 % of slack. A sudden cut or jump exceeds it.
    QVERIFY2(audiotest::maxJump(out, 0) < full * M_PI / (2.0 * kRate) * 1.05,
             qPrintable(QString::number(audiotest::maxJump(out, 0))));
    QCOMPARE(gCurrentWorld->getVolume(), volume);
    QCOMPARE(m_playback->masterVolume(), volume);
    if (how == QLatin1String("new")) {
        QVERIFY(gCurrentWorld->getPackageAlias().isNull());
        // New World has no sounds, so after two ticks (3200 samples, 1600 stereo frames) there
        // must be silence.
        QCOMPARE(audiotest::peak(in.mid(2 * 2 * kTickFrames)), 0.0);
        // The comma expression renders a little on each try, so the engine can take up the
        // restored gain before it is read.
        QTRY_VERIFY((audiotest::render(64), AudioEngine::worldFadeGain() == 1.0f));
        return;
    }
    QCOMPARE(gCurrentWorld->getName(), how == QLatin1String("menu") ? QStringLiteral("A") : QStringLiteral("B"));
    // Then the new world fades in over 2 s from silence, to full.
    const qint64 load = qint64(in.size() / 2) - 3 * 15 * kTickFrames + kTickFrames;
    // load works out as 800: 45 ticks were rendered, and the new world starts with the second. Its
    // first frames must be near silence.
    QVERIFY(levelAt(in, load, 8) < full * 0.02);
    // Centred one second after the load, halfway through the two-second fade-in.
    QVERIFY2(std::fabs(levelAt(in, load + kRate - 8) - full * 0.5) < full * 0.05,
             qPrintable(QString::number(levelAt(in, load + kRate - 8) / full)));
    QVERIFY(std::fabs(levelAt(in, in.size() / 2 - 16) - full) < full * 0.01);
    QVERIFY(m_alerts->alerts.isEmpty());
}

void TestShellFades::failedOpenLeavesFullGain()
{
    const QString broken = m_dir->filePath(QStringLiteral("Broken.vellisca"));
    QVERIFY(QDir().mkpath(broken));
    // The package exists and has its data file, but the content cannot be read, so the failure
    // comes from loading and not from a missing path.
    QVERIFY(apptest::writeFile(broken + QStringLiteral("/data.plist"), "not a world"));
    const double full = levelAt(run(0.2), 0);
    m_shell->doOpenDocsEvent({broken});
    // Covers the fade-out of the old world; the three seconds after it leave room for the failed
    // load and its alert.
    QVector<float> out = run(1.0);
    out += run(3.0);
    QCOMPARE(m_alerts->alerts.size(), 1);
    // The broken package replaced the old world; what plays next (here a preview) is heard at
    // full level.
    QVERIFY(!gCurrentWorld->isPlaying());
    QTRY_VERIFY((audiotest::render(64), AudioEngine::worldFadeGain() == 1.0f));
    std::unique_ptr<SoundMovie> preview;
    QCOMPARE(SoundMovie::createFromPath(m_dir->filePath(QStringLiteral("constant.wav")), &preview), status::kOK);
    preview->start();
    const QVector<float> heard = run(0.5);
    // Exact equality holds because the file's 0.5 passes at gain 1 with no limiter; a leftover of
    // the fade would show here.
    QCOMPARE(heard.back(), 0.5f);
}

void TestShellFades::pauseAndPlayFade()
{
    gCurrentWorld->setVolume(0.8);
    // Lets the new volume settle before the reference level is measured.
    run(0.2);
    const double full = levelAt(run(0.2), 0);
    m_playback->pause();
    QVector<float> out = run(1.0 - 1.0 / 15.0);
    // One tick before the fade ends the world still plays at its own volume: the fade is a
    // separate gain, not a change of the volume the user set.
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(gCurrentWorld->getVolume(), 0.8);
    QVERIFY(std::fabs(levelAt(out, kRate / 2 - 8) - full * 0.5) < full * 0.05);
    out += run(0.5);
    QVERIFY(!gCurrentWorld->isPlaying());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    // The last 6000 samples are 3000 frames, a quarter second. 22 ticks give 17600 frames, so this
    // part begins well after the fade's end at frame 12000.
    QCOMPARE(audiotest::peak(out.mid(out.size() - 2 * kRate / 4)), 0.0);
    QVERIFY(audiotest::maxJump(out, 0) < full * M_PI / (2.0 * kRate) * 1.05);

    // Full gain is back for whatever plays next (a preview); Play still starts from silence.
    QTRY_VERIFY((audiotest::render(64), AudioEngine::worldFadeGain() == 1.0f));
    m_playback->play();
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    const QVector<float> in = run(3.0);
    // The gain was back at full just before, so Play has to drop to silence itself before the
    // first frame is heard.
    QVERIFY(std::fabs(levelAt(in, 0, 8)) < full * 0.02);
    QVERIFY2(std::fabs(levelAt(in, kRate - 8) - full * 0.5) < full * 0.05,
             qPrintable(QString::number(levelAt(in, kRate - 8) / full)));
    QVERIFY(std::fabs(levelAt(in, in.size() / 2 - 16) - full) < full * 0.01);
    // Two seconds instead of one halve the steepest slope, hence the extra factor of 2 in the
    // bound.
    QVERIFY(audiotest::maxJump(in, 0) < full * M_PI / (2.0 * 2.0 * kRate) * 1.05);
    QCOMPARE(gCurrentWorld->getVolume(), 0.8);
    QCOMPARE(m_playback->masterVolume(), 0.8);
}

QTEST_MAIN(TestShellFades)
#include "tst_shellfades.moc"
