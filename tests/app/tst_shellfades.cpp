// The shell's own fades on rendered samples, in virtual time: another world opening, a failed
// open, Pause and Play, a quit by signal. Every world plays one constant loop, so the samples
// are the fade.

#include "AppTestSupport.h"

#include "../audio/AudioTestSupport.h"
#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/playback/PlaybackControl.h"
#include "app/desktop/TerminationSignals.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/SleepTimerMenu.h"
#include "app/playback/WorldFader.h"
#include "app/WorldRecovery.h"
#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/FileRef.h"
#include "prefs/Preferences.h"
#include "ui/CommandDispatch.h"
#include "ui/Globals.h"
#include "ui/editor/SoundPreview.h"
#include "ui/about/AboutWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kRate = 12000;
constexpr qint64 kTickFrames = kRate / 15;
constexpr float kPreviewLevel = 0.2f;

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

class TestShellFades final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anotherWorldOpens_data();
    void anotherWorldOpens();
    void failedOpenKeepsTheWorldPlaying_data();
    void failedOpenKeepsTheWorldPlaying();
    void pauseAndPlayFade();
    void aPreviewDucksTheWorld_data();
    void aPreviewDucksTheWorld();
    void aPauseDuringAPreviewStaysSilent();
    void pauseAndPlayFromTheMenusAndKeys_data();
    void pauseAndPlayFromTheMenusAndKeys();
    void spaceOnTheInfoButtonPressesIt();
    void playAfterTheSleepTimerEnded();
    void aSignalFadesOutThenQuits_data();
    void aSignalFadesOutThenQuits();

private:
    // Renders `seconds` tick by tick, the world, the fades and the pause moved on after each.
    QVector<float> run(double seconds);
    QString makeWorld(const QString& name);
    // An environment sound of the world that never plays by itself, `seconds` long at
    // kPreviewLevel: a sound to preview.
    quint32 addSoundToPreview(const QString& name, double seconds);

    ManualClock m_clock{4000.0};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    std::unique_ptr<AlertRecorder> m_alerts;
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
    limits.peakLimiter = false;
    QCOMPARE(AudioEngine::useOfflineOutput(kRate, limits), status::kOK);
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
    m_alerts = std::make_unique<AlertRecorder>();
    QVERIFY(audiotest::writeWavFloat(m_dir->filePath(QStringLiteral("constant.wav")), kRate, 2,
                                     audiotest::constant(kRate * 60, 2, 0.5f)));
    m_a = makeWorld(QStringLiteral("A"));
    m_b = makeWorld(QStringLiteral("B"));
    QVERIFY(!m_a.isNull() && !m_b.isNull());

    AppShellOptions options;
    options.preferencesPath = m_dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = m_dialogs.get();
    options.alerts = m_alerts.get();
    options.trayAvailable = true;
    options.realtimeOutput = false;
    options.fadesWithChosenOutput = true;
    options.recoveryFolder = m_dir->filePath(QStringLiteral("recovery"));
    options.recoveryDelayMs = 50;
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    m_playback = std::make_unique<PlaybackControl>(*m_shell);
    m_shell->attachPlaybackControl(m_playback.get());
    m_shell->launch({m_a});
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("A"));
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
        || world.doSaveAs(folder, name + QStringLiteral(".vellisca")).status != status::kOK)
        return QString();
    return m_dir->filePath(name + QStringLiteral(".vellisca"));
}

quint32 TestShellFades::addSoundToPreview(const QString& name, double seconds)
{
    const QString path = m_dir->filePath(name);
    if (!audiotest::writeWavFloat(path, kRate, 2, audiotest::constant(qint64(seconds * kRate), 2, kPreviewLevel)))
        return 0;
    EnvironmentSoundSettings settings;
    settings.minInterval = settings.maxInterval = 3600;
    return gCurrentWorld->addEnvironmentSound(FileAlias::ofPath(path), settings);
}

QVector<float> TestShellFades::run(double seconds)
{
    QVector<float> out;
    for (qint64 i = 0; i < std::llround(seconds * 15); ++i) {
        out += audiotest::render(kTickFrames);
        m_clock.advance(double(kTickFrames) / kRate);
        if (gCurrentWorld->isPlaying())
            gCurrentWorld->moviesTaskTimer();
        moviesTask();
        m_shell->fader()->recheck();
        gWorldEditorWindow->soundPreview()->moviesTaskTimer();
        QCoreApplication::processEvents();
    }
    return out;
}

void TestShellFades::anotherWorldOpens_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("editor");  // the editor shows: it reloads itself, and its show starts the world
    QTest::newRow("from the desktop") << QStringLiteral("documents") << false;
    QTest::newRow("the open dialog") << QStringLiteral("dialog") << false;
    QTest::newRow("the known-worlds menu") << QStringLiteral("menu") << false;
    QTest::newRow("New World") << QStringLiteral("new") << false;
    QTest::newRow("from the desktop, the editor showing") << QStringLiteral("documents") << true;
    QTest::newRow("the known-worlds menu, the editor showing") << QStringLiteral("menu") << true;
}

void TestShellFades::anotherWorldOpens()
{
    QFETCH(QString, how);
    QFETCH(bool, editor);
    if (editor)
        gWorldEditorWindow->startEditing();
    const double volume = gCurrentWorld->getVolume();
    const double full = levelAt(run(0.2), 0);
    QVERIFY(full > 0.1);
    if (how == QLatin1String("documents")) {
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
    QVector<float> out = run(1.0 - 1.0 / 15.0);
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("A"));
    QVERIFY(std::fabs(levelAt(out, 0) - full) < full * 0.01);
    QVERIFY(std::fabs(levelAt(out, kRate / 2 - 8) - full * 0.5) < full * 0.05);
    QVERIFY(levelAt(out, out.size() / 2 - 16) < full * 0.02);
    // The load comes in the next tick; the fader's restore of full gain, due 100 ms after a fade
    // out, must not cut the new world's fade-in short.
    QVector<float> in = run(3.0);
    out += in;
    QVERIFY2(audiotest::maxJump(out, 0) < full * M_PI / (2.0 * kRate) * 1.05,
             qPrintable(QString::number(audiotest::maxJump(out, 0))));
    QCOMPARE(gCurrentWorld->getVolume(), volume);
    QCOMPARE(m_playback->masterVolume(), volume);
    QCOMPARE(gWorldEditorWindow->isVisible(), editor || how == QLatin1String("new"));
    if (how == QLatin1String("new")) {
        QVERIFY(gCurrentWorld->getPackageAlias().isNull());
        QCOMPARE(audiotest::peak(in.mid(2 * 2 * kTickFrames)), 0.0);
        audiotest::render(64);
        QCOMPARE(AudioEngine::worldFadeGain(), 1.0f);
        return;
    }
    QCOMPARE(gCurrentWorld->getName(), how == QLatin1String("menu") ? QStringLiteral("A") : QStringLiteral("B"));
    // Then the new world fades in over 2 s from silence, to full.
    const qint64 load = qint64(in.size() / 2) - 3 * 15 * kTickFrames + kTickFrames;
    QVERIFY(levelAt(in, load, 8) < full * 0.02);
    QVERIFY2(std::fabs(levelAt(in, load + kRate - 8) - full * 0.5) < full * 0.05,
             qPrintable(QString::number(levelAt(in, load + kRate - 8) / full)));
    QVERIFY(std::fabs(levelAt(in, in.size() / 2 - 16) - full) < full * 0.01);
    QVERIFY(m_alerts->alerts.isEmpty());
}

void TestShellFades::failedOpenKeepsTheWorldPlaying_data()
{
    QTest::addColumn<bool>("fifo");  // data.plist a FIFO, else damaged
    QTest::newRow("a damaged data.plist") << false;
    QTest::newRow("data.plist a FIFO") << true;
}

// The package is read before the playing world fades: one that cannot be opened leaves it
// playing on at full level, neither faded nor stopped.
void TestShellFades::failedOpenKeepsTheWorldPlaying()
{
    QFETCH(bool, fifo);
    const QString broken = m_dir->filePath(QStringLiteral("Broken.vellisca"));
    QVERIFY(QDir().mkpath(broken));
    std::unique_ptr<apptest::WatchedFifo> pipe;
    if (fifo) {
        pipe = std::make_unique<apptest::WatchedFifo>(broken + QStringLiteral("/data.plist"));
        QVERIFY(pipe->made());
    } else {
        QVERIFY(apptest::writeFile(broken + QStringLiteral("/data.plist"), "<?xml version=\"1.0\"?><plist><dict><key>Na"));
    }
    const double full = levelAt(run(0.2), 0);
    QVERIFY(full > 0.1);
    const int voices = AudioEngine::stats().voicesInUse;
    QVERIFY(voices > 0);
    m_shell->doOpenDocsEvent({broken});
    QVERIFY(!(pipe && pipe->fired()));
    QVector<float> out = run(1.0);
    out += run(3.0);
    QCOMPARE(m_alerts->alerts.size(), 1);
    QVERIFY2(m_alerts->alerts[0].message.startsWith(QStringLiteral("“%1” cannot be opened").arg(QFileInfo(broken).fileName())),
             qPrintable(m_alerts->alerts[0].message));
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("A"));
    QCOMPARE(AudioEngine::stats().voicesInUse, voices);
    QCOMPARE(AudioEngine::worldFadeGain(), 1.0f);
    double lowest = full;
    for (qint64 i = 0; i + 16 <= out.size() / 2; i += kTickFrames)
        lowest = std::min(lowest, levelAt(out, i));
    QVERIFY2(std::fabs(lowest - full) < full * 0.01, qPrintable(QString::number(lowest)));
}

void TestShellFades::pauseAndPlayFade()
{
    gCurrentWorld->setVolume(0.8);
    run(0.2);
    const double full = levelAt(run(0.2), 0);
    m_playback->pause();
    QVector<float> out = run(1.0 - 1.0 / 15.0);
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(gCurrentWorld->getVolume(), 0.8);
    QVERIFY(std::fabs(levelAt(out, kRate / 2 - 8) - full * 0.5) < full * 0.05);
    out += run(0.5);
    QVERIFY(!gCurrentWorld->isPlaying());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    QCOMPARE(audiotest::peak(out.mid(out.size() - 2 * kRate / 4)), 0.0);
    QVERIFY(audiotest::maxJump(out, 0) < full * M_PI / (2.0 * kRate) * 1.05);

    // Full gain is back for whatever plays next (a preview); Play still starts from silence.
    audiotest::render(64);
    QCOMPARE(AudioEngine::worldFadeGain(), 1.0f);
    m_playback->play();
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    const QVector<float> in = run(3.0);
    QVERIFY(std::fabs(levelAt(in, 0, 8)) < full * 0.02);
    QVERIFY2(std::fabs(levelAt(in, kRate - 8) - full * 0.5) < full * 0.05,
             qPrintable(QString::number(levelAt(in, kRate - 8) / full)));
    QVERIFY(std::fabs(levelAt(in, in.size() / 2 - 16) - full) < full * 0.01);
    QVERIFY(audiotest::maxJump(in, 0) < full * M_PI / (2.0 * 2.0 * kRate) * 1.05);
    QCOMPARE(gCurrentWorld->getVolume(), 0.8);
    QCOMPARE(m_playback->masterVolume(), 0.8);
}

// While the editor previews a sound the world is 12 dB down, the preview itself is not, and
// the world comes back when the preview ends, whichever way it ends.
void TestShellFades::aPreviewDucksTheWorld_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("by itself") << "itself";
    QTest::newRow("stopped") << "stopped";
    QTest::newRow("replaced, then stopped") << "replaced";
}

void TestShellFades::aPreviewDucksTheWorld()
{
    QFETCH(QString, end);
    const quint32 sound = addSoundToPreview(QStringLiteral("bird.wav"), 1.5);
    QVERIFY(sound != 0);
    const double full = levelAt(run(0.2), 0);
    QVERIFY(full > 0.4);
    QCOMPARE(gWorldEditorWindow->playSound(false, sound), status::kOK);
    QVERIFY(m_shell->fader()->isDucked());
    QVector<float> out = run(1.0);
    // Down on the fade's curve, no step.
    QVERIFY(audiotest::maxJump(out, 0) < (full - full / 4) * M_PI / (2.0 * WorldFader::kDuckSeconds * kRate) * 1.1 +
                                             kPreviewLevel);
    const double duckDb = 20.0 * std::log10(AudioEngine::worldDuckGain());
    const double worldDb = 20.0 * std::log10((levelAt(out, kRate / 2) - kPreviewLevel) / full);
    qInfo("under the preview: duck %.2f dB, world on the output %.2f dB", duckDb, worldDb);
    QVERIFY(std::fabs(duckDb + 12.0) < 0.5);
    QVERIFY(std::fabs(worldDb + 12.0) < 0.5);
    QCOMPARE(AudioEngine::worldFadeGain(), 1.0f);

    if (end == QLatin1String("replaced")) {
        // Another preview in its place: the world stays down throughout.
        QCOMPARE(gWorldEditorWindow->playSound(false, sound), status::kOK);
        for (int tick = 0; tick < 6; ++tick) {
            run(1.0 / 15.0);
            QVERIFY(std::fabs(20.0 * std::log10(AudioEngine::worldDuckGain()) + 12.0) < 0.5);
        }
    }
    if (end == QLatin1String("itself"))
        out = run(0.6);
    else
        gWorldEditorWindow->killSound();
    QCOMPARE(gWorldEditorWindow->previewSoundID(), 0u);
    QVERIFY(!m_shell->fader()->isDucked());
    out = run(0.6);
    QCOMPARE(AudioEngine::worldDuckGain(), 1.0f);
    QVERIFY(std::fabs(levelAt(out, out.size() / 2 - 16) - full) < full * 0.01);
}

// A pause while a preview plays fades the world out; the end of the preview does not bring
// any of it back: the world never rises above the pause's own curve, and stays silent.
void TestShellFades::aPauseDuringAPreviewStaysSilent()
{
    const quint32 sound = addSoundToPreview(QStringLiteral("bird.wav"), 1.0);
    const double full = levelAt(run(0.2), 0);
    QCOMPARE(gWorldEditorWindow->playSound(false, sound), status::kOK);
    run(8.0 / 15.0);
    m_playback->pause();
    // The pause's fade: 1 s on the raised cosine, from its first frame on.
    QVector<float> out = run(1.0);
    QVERIFY(!m_shell->fader()->isDucked());
    const qint64 previewEnded = kRate / 2 + kRate / 15;
    for (qint64 frame = previewEnded; frame < kRate; ++frame) {
        const double pause = 0.5 + 0.5 * std::cos(M_PI * double(frame) / kRate);
        QVERIFY2(out[qsizetype(2 * frame)] <= full * pause + 1e-4,
                 qPrintable(QStringLiteral("frame %1: %2 above %3").arg(frame).arg(out[qsizetype(2 * frame)]).arg(full * pause)));
    }
    out = run(1.0);
    QVERIFY(!gCurrentWorld->isPlaying());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    QCOMPARE(audiotest::peak(out), 0.0);
}

void TestShellFades::pauseAndPlayFromTheMenusAndKeys_data()
{
    QTest::addColumn<QString>("window");  // where the key goes; empty: the item is chosen
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("plays");  // the second press plays again
    QTest::newRow("the World menu's item") << QString() << 0 << true;
    QTest::newRow("Space in the info window") << "info" << int(Qt::Key_Space) << true;
    QTest::newRow("Play/Pause key in the info window") << "info" << int(Qt::Key_MediaTogglePlayPause) << true;
    QTest::newRow("Play/Pause key in the editor") << "editor" << int(Qt::Key_MediaTogglePlayPause) << true;
    QTest::newRow("Play key in the about window") << "about" << int(Qt::Key_MediaPlay) << true;
    QTest::newRow("Pause key in the editor: pauses only") << "editor" << int(Qt::Key_MediaPause) << false;
}

void TestShellFades::pauseAndPlayFromTheMenusAndKeys()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(bool, plays);
    AppMenus* menus = m_shell->menus();
    QAction* item = menus->action(command::kPlayPause);
    // One item: in the World menu, so in the info window's context menu, and in the tray.
    QVERIFY(menus->worldMenu()->actions().contains(item));
    QVERIFY(menus->applicationMenu()->actions().contains(menus->worldMenu()->menuAction()));
    menus->populateTrayMenu();
    QVERIFY(menus->trayMenu()->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("&Pause"));
    QVERIFY(item->isEnabled());
    // No key's own name beside the item: the media keys are on an action of no menu.
    QVERIFY(item->shortcuts().isEmpty());

    MyCarbonWindow* target = window == "info" ? static_cast<MyCarbonWindow*>(gGetInfoWindow)
        : window == "editor"                  ? static_cast<MyCarbonWindow*>(gWorldEditorWindow)
        : window == "about"                   ? static_cast<MyCarbonWindow*>(gAboutWindow)
                                              : nullptr;
    if (target == gWorldEditorWindow)
        gWorldEditorWindow->startEditing();
    else if (target)
        target->show();
    if (target)
        QVERIFY(QTest::qWaitForWindowActive(target->widget()));
    auto press = [&] {
        if (!target) {
            item->trigger();
            return;
        }
        QWidget* focus = QApplication::focusWidget();
        // As the keyboard sends it: the shortcuts first, then the focused control and up.
        QTest::sendKeyEvent(QTest::Click, focus && focus->window() == target->widget() ? focus : target->widget(),
                            Qt::Key(key), key == Qt::Key_Space ? QStringLiteral(" ") : QString(), Qt::NoModifier);
    };

    const double full = levelAt(run(0.2), 0);
    QVERIFY(full > 0.1);
    press();
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    QVERIFY(m_shell->fader()->isFadingOut());
    QCOMPARE(item->text(), QStringLiteral("&Play"));
    QVERIFY(item->isEnabled());
    QVector<float> out = run(1.5);
    QVERIFY(!gCurrentWorld->isPlaying());
    QCOMPARE(audiotest::peak(out.mid(out.size() - 2 * kRate / 4)), 0.0);

    press();
    if (!plays) {
        QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
        QVERIFY(!gCurrentWorld->isPlaying());
        return;
    }
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    QCOMPARE(item->text(), QStringLiteral("&Pause"));
    const QVector<float> in = run(3.0);
    QVERIFY(levelAt(in, 0, 8) < full * 0.02);
    QVERIFY(std::fabs(levelAt(in, in.size() / 2 - 16) - full) < full * 0.01);
}

void TestShellFades::spaceOnTheInfoButtonPressesIt()
{
    gGetInfoWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(gGetInfoWindow->widget()));
    auto* button = gGetInfoWindow->widget()->findChild<QToolButton*>(QStringLiteral("infoButton"));
    QVERIFY(button);
    // Tab reaches the button; Space there is the button's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Space);
    QVERIFY(gGetInfoWindow->textState().scrolling());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    QVERIFY(!m_shell->fader()->isFadingOut());
}

void TestShellFades::playAfterTheSleepTimerEnded()
{
    QAction* item = m_shell->menus()->action(command::kPlayPause);
    const double full = levelAt(run(0.2), 0);
    m_shell->sleepTimerMenu()->setCustomTimeAsker([](int, std::function<void(int)> done) { done(1); });
    m_shell->sleepTimerMenu()->customAction()->trigger();
    QVERIFY(m_shell->sleepTimer()->isRunning());
    for (int i = 0; i < 70 && m_shell->sleepTimer()->isRunning(); ++i) {
        run(1.0);
        m_shell->sleepTimer()->recheck();
    }
    QVERIFY(!m_shell->sleepTimer()->isRunning());
    run(1.5);
    QVERIFY(!gCurrentWorld->isPlaying());
    // The world is loaded and paused: the World menu offers Play, and Play brings it back.
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    QCOMPARE(item->text(), QStringLiteral("&Play"));
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    const QVector<float> in = run(3.0);
    QVERIFY(std::fabs(levelAt(in, in.size() / 2 - 16) - full) < full * 0.01);
}

void TestShellFades::aSignalFadesOutThenQuits_data()
{
    QTest::addColumn<bool>("again");
    QTest::newRow("one signal") << false;
    QTest::newRow("a second one during the fade") << true;
}

void TestShellFades::aSignalFadesOutThenQuits()
{
    QFETCH(bool, again);
    // Unsaved changes, in a recovery copy by now.
    QSignalSpy written(m_shell->recovery(), &WorldRecovery::copyWritten);
    gCurrentWorld->setAuthor(QStringLiteral("Someone"));
    QVERIFY(gCurrentWorld->getModified());
    QVERIFY(written.wait(5000));
    const QString copy = m_shell->recovery()->currentCopyPath();
    QVERIFY(!copy.isEmpty());
    const double full = levelAt(run(0.2), 0);
    QVERIFY(full > 0.1);

    // Wired as the application wires it.
    TerminationSignals signals_;
    QVERIFY(signals_.isValid());
    connect(&signals_, &TerminationSignals::terminationRequested, m_shell.get(), &AppShell::quitOnSignal);
    QSignalSpy ended(m_shell.get(), &AppShell::endEventLoop);
    ::kill(::getpid(), SIGTERM);
    QTRY_VERIFY(m_shell->fader()->isFadingOut());
    QCOMPARE(ended.count(), 0);
    QVector<float> out;
    if (!again) {
        // The world fades out over 1 s, whole, and the quit follows it.
        out = run(1.0 - 1.0 / 15.0);
        QCOMPARE(ended.count(), 0);
        QVERIFY(std::fabs(levelAt(out, 0) - full) < full * 0.01);
        QVERIFY(std::fabs(levelAt(out, kRate / 2 - 8) - full * 0.5) < full * 0.05);
        QVERIFY(levelAt(out, out.size() / 2 - 16) < full * 0.02);
        out += run(2.0 / 15.0);
        QCOMPARE(ended.count(), 1);
        QVERIFY2(audiotest::maxJump(out, 0) < full * M_PI / (2.0 * kRate) * 1.05,
                 qPrintable(QString::number(audiotest::maxJump(out, 0))));
    } else {
        out = run(0.4);
        const double left = levelAt(out, out.size() / 2 - 16);
        QVERIFY(left > full * 0.5 && left < full * 0.9);
        // No time passes on the clock: the quit does not wait for the fade.
        ::kill(::getpid(), SIGTERM);
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(!m_shell->fader()->isFadingOut());
        // Silent from where the fade was, over a stop's ramp rather than in one step.
        out += audiotest::render(kTickFrames);
        const double ramp = double(std::lround(kRate * Mixer::kStopRampSeconds));
        QCOMPARE(audiotest::peak(out.mid(out.size() - 2 * (kTickFrames - qint64(ramp)))), 0.0);
        QVERIFY2(audiotest::maxJump(out, 0) < left * M_PI / (2.0 * ramp) * 1.05,
                 qPrintable(QString::number(audiotest::maxJump(out, 0))));
    }
    QCOMPARE(m_dialogs->askRequests, 0);
    QCOMPARE(m_alerts->alerts.size(), 0);

    // The end of the run: the world is remembered as at any quit, and the unsaved changes are
    // kept for the next start.
    m_shell->shutDown();
    QCOMPARE(ended.count(), 1);
    Preferences prefs(m_dir->filePath(QStringLiteral("preferences.plist")));
    prefs.loadPreferences();
    FileRef last;
    QCOMPARE(prefs.getLastWorldAlias().resolve(&last), status::kOK);
    QCOMPARE(last.path(), QFileInfo(m_a).canonicalFilePath());
    World next;
    WorldRecovery recovery(next, m_dir->filePath(QStringLiteral("recovery")));
    const std::optional<WorldRecovery::Offer> offer = recovery.findOffer();
    QVERIFY(offer.has_value());
    QCOMPARE(offer->copyPath, copy);
    QCOMPARE(offer->worldName, QStringLiteral("A"));
}

QTEST_MAIN(TestShellFades)
#include "tst_shellfades.moc"
