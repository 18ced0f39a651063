// Pause and play: the fade to silence, the paused state that the editor and a save respect,
// and the ways out of it (Play, the tray item, opening a world). Driven through the real shell
// on the demo world, with the offline sound output, in virtual time.

#include "app/AppMenus.h"
#include "DesktopTestSupport.h"
#include "app/AppShell.h"
#include "app/playback/PlaybackControl.h"
#include "app/playback/WorldFader.h"
#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills the tray menu and announces its opening, as when a user opens it, before looking for an
// item, so the texts match the present state. The match is exact, with the mnemonic's ampersand:
// "&Pause" is found, "Pause" is not. Null means no such item, so callers check the pointer before
// using it.
QAction* trayItem(AppShell& shell, const QString& text)
{
    shell.menus()->populateTrayMenu();
    emit shell.menus()->trayMenu()->aboutToShow();
    for (QAction* action : shell.menus()->trayMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

}  // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test, so every test
// starts with a new shell playing the demo world.
class TestPlaybackControl final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pauseFadesOutThenStops();
    void editorAndSaveRespectThePause();
    void playLeavesThePause();
    void trayItemToggles();
    void openingAWorldLeavesThePause();
    void volumeDuringTheFadeIsTheUsers();
    void aWorldOfMissingSoundsOffersNoPlay();

private:
    // Moves the clock on by `seconds`, and the fades with it.
    void advance(double seconds);

    // The clock, dialogs and alerts are lent to the shell by pointer, so they are declared before
    // it and outlive it.
    ManualClock m_clock{5000.0};
    QTemporaryDir m_dir;
    desktoptest::SilentDialogs m_dialogs;
    AlertRecorder m_alerts;
    std::unique_ptr<AppShell> m_shell;
    // Holds a reference to the shell: made after it, destroyed before it.
    std::unique_ptr<PlaybackControl> m_playback;
};

void TestPlaybackControl::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(AudioEngine::useOfflineOutput(12000), status::kOK);
}

// The clock is set and installed before the shell starts, so that the shell never begins on real
// time. The preferences path is the same for every test, because m_dir lasts as long as the class;
// tests that compare volumes therefore set their own first.
void TestPlaybackControl::init()
{
    m_clock.set(5000.0);
    setEventClockSource(&m_clock);
    m_shell = desktoptest::startQuietShell(m_dir.filePath(QStringLiteral("preferences.plist")), &m_dialogs, &m_alerts);
    m_playback = std::make_unique<PlaybackControl>(*m_shell);
    QCOMPARE(m_shell->doOpenDocsEvent({QStringLiteral(VELLISCA_DEMO_WORLD)}), status::kOK);
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
}

void TestPlaybackControl::cleanup()
{
    m_playback.reset();
    m_shell.reset();
    setEventClockSource(nullptr);
}

// Moving the manual clock wakes nothing by itself, so the fader is told to look at the new time,
// then pending events are delivered. The time passes in one jump: the fader sees the end of the
// step, not the moments within it.
void TestPlaybackControl::advance(double seconds)
{
    m_clock.advance(seconds);
    m_shell->fader()->recheck();
    QCoreApplication::processEvents();
}

void TestPlaybackControl::pauseFadesOutThenStops()
{
    gCurrentWorld->setVolume(0.8);
    QSignalSpy changes(m_playback.get(), &PlaybackControl::stateChanged);
    m_playback->pause();
    // The state changes at the call, while the world itself stops only when the fade ends.
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    QCOMPARE(changes.size(), 1);
    // Still playing while it fades, lower and lower, and the master volume stays the user's.
    QVERIFY(gCurrentWorld->isPlaying());
    advance(PlaybackControl::FADE_SECONDS * 0.5);
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(gCurrentWorld->getVolume(), 0.8);
    QCOMPARE(m_playback->masterVolume(), 0.8);
    // Leaves the fade 0.01 s short of its end; the next step lands on the end itself, which must
    // already count as over.
    advance(PlaybackControl::FADE_SECONDS * 0.5 - 0.01);
    QVERIFY(gCurrentWorld->isPlaying());
    // Stopped when the fade has ended.
    advance(0.01);
    QVERIFY(!gCurrentWorld->isPlaying());
    QCOMPARE(gCurrentWorld->getVolume(), 0.8);
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    // Pausing again changes nothing.
    m_playback->pause();
    QCOMPARE(changes.size(), 1);
}

void TestPlaybackControl::editorAndSaveRespectThePause()
{
    m_playback->pause();
    advance(PlaybackControl::FADE_SECONDS);
    QVERIFY(!gCurrentWorld->isPlaying());
    gWorldEditorWindow->startEditing();
    QVERIFY(!gCurrentWorld->isPlaying());
    gWorldEditorWindow->hide();
    QVERIFY(!gCurrentWorld->isPlaying());
    // Asks the world directly, without the editor: the pause has to hold for any start.
    gCurrentWorld->start();
    QVERIFY(!gCurrentWorld->isPlaying());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
}

void TestPlaybackControl::playLeavesThePause()
{
    m_playback->pause();
    advance(PlaybackControl::FADE_SECONDS);
    QVERIFY(!gCurrentWorld->isPlaying());
    m_playback->play();
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    // The editor behaves as before again.
    gCurrentWorld->stop();
    gWorldEditorWindow->startEditing();
    QVERIFY(gCurrentWorld->isPlaying());

    // Play during the fade: the sound comes back at the user's volume and never stops.
    gCurrentWorld->setVolume(0.5);
    m_playback->pause();
    advance(PlaybackControl::FADE_SECONDS * 0.5);
    QVERIFY(gCurrentWorld->isPlaying());
    m_playback->playPause();
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    QCOMPARE(gCurrentWorld->getVolume(), 0.5);
    // Goes past the full length of the fade, so that a stop left over from the interrupted pause
    // would show here.
    advance(PlaybackControl::FADE_SECONDS + 0.2);
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(gCurrentWorld->getVolume(), 0.5);
}

void TestPlaybackControl::trayItemToggles()
{
    QAction* pause = trayItem(*m_shell, QStringLiteral("&Pause"));
    QVERIFY(pause);
    QVERIFY(pause->isEnabled());
    pause->trigger();
    QCOMPARE(m_playback->state(), PlaybackControl::State::Paused);
    // No time has passed since the click: the text follows the playback state, though the world is
    // still fading.
    QAction* play = trayItem(*m_shell, QStringLiteral("&Play"));
    QVERIFY(play);
    play->trigger();
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    QVERIFY(trayItem(*m_shell, QStringLiteral("&Pause")));
}

void TestPlaybackControl::openingAWorldLeavesThePause()
{
    m_playback->pause();
    advance(PlaybackControl::FADE_SECONDS);
    QVERIFY(!gCurrentWorld->isPlaying());
    // Set up after the pause, so the single change counted is the return to Playing.
    QSignalSpy changes(m_playback.get(), &PlaybackControl::stateChanged);
    QCOMPARE(m_shell->doOpenDocsEvent({QStringLiteral(VELLISCA_DEMO_WORLD "/data.plist")}), status::kOK);
    QVERIFY(gCurrentWorld->isPlaying());
    QCOMPARE(m_playback->state(), PlaybackControl::State::Playing);
    QCOMPARE(changes.size(), 1);
}

void TestPlaybackControl::volumeDuringTheFadeIsTheUsers()
{
    gCurrentWorld->setVolume(1.0);
    m_playback->pause();
    // The fade began at 1.0; when it ends, the volume must be the 0.3 chosen meanwhile, not the
    // one it started from.
    m_playback->setMasterVolume(0.3);
    QCOMPARE(m_playback->masterVolume(), 0.3);
    QVERIFY(gCurrentWorld->getVolume() <= 0.3);
    advance(PlaybackControl::FADE_SECONDS);
    QVERIFY(!gCurrentWorld->isPlaying());
    QCOMPARE(gCurrentWorld->getVolume(), 0.3);
    // Out of range from outside: kept within 0 to 1.
    m_playback->setMasterVolume(7.0);
    QCOMPARE(m_playback->masterVolume(), 1.0);
    m_playback->setMasterVolume(-1.0);
    QCOMPARE(m_playback->masterVolume(), 0.0);
}

void TestPlaybackControl::aWorldOfMissingSoundsOffersNoPlay()
{
    // The demo's description alone: every sound it names is missing, kept in its lists.
    const QString package = m_dir.filePath(QStringLiteral("Gone.vellisca"));
    QVERIFY(QDir().mkpath(package));
    QVERIFY(QFile::copy(QStringLiteral(VELLISCA_DEMO_WORLD "/data.plist"), package + QStringLiteral("/data.plist")));
    QCOMPARE(m_shell->doOpenDocsEvent({package}), status::kOK);
    // Shows that the lists are not empty, so Play is disabled for want of sound files, not of
    // entries.
    QVERIFY(gCurrentWorld->getNumLoopSounds() > 0 && gCurrentWorld->getNumEnvironmentSounds() > 0);
    QAction* item = m_shell->menus()->action(command::kPlayPause);
    QVERIFY(item);
    QVERIFY(!item->isEnabled());

    // The same action must become enabled again once a world with its sounds is open.
    QCOMPARE(m_shell->doOpenDocsEvent({QStringLiteral(VELLISCA_DEMO_WORLD)}), status::kOK);
    QVERIFY(item->isEnabled());
}

QTEST_MAIN(TestPlaybackControl)
#include "tst_playbackcontrol.moc"
