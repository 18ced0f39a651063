/*
 * Runs one world without windows, from claiming the instance to the end of the event loop.
 * runHeadless starts the shell, then builds the playback, media and remote controls on top of it.
 * Every opening, whether from the first paths, a later launch or an unpacked archive, ends in
 * openPackage, which reads the package first and swaps the world after any fade-out. The globals
 * gPrefs and gCurrentWorld live from startUp to shutDown, and the ways to quit meet in
 * endEventLoop.
 */
#include "app/headless/HeadlessShell.h"

#include "app/WorldPaths.h"
#include "app/desktop/MprisService.h"
#include "app/desktop/SingleInstance.h"
#include "app/desktop/TerminationSignals.h"
#include "app/playback/PlaybackControl.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/WorldFader.h"
#include "app/remote/CommandLine.h"
#include "app/remote/RemoteClient.h"
#include "app/remote/RemoteControl.h"
#include "app/sharing/ArchiveUnpacking.h"
#include "audio/AudioEngine.h"
#include "prefs/Preferences.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"
#include "ui/Globals.h"
#include "world/World.h"
#include "world/WorldArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

// What the application shows in an alert, on standard error, one line each part: a player
// without windows is read from a terminal or a service's log.
class StandardErrorAlerts final : public AlertPresenter {
public:
    void present(const Alert& alert, std::function<void()> dismissed) override
    {
        for (const QString& part : {alert.message, alert.secondaryText, alert.details}) {
            if (!part.isEmpty())
                std::fprintf(stderr, "vellisca: %s\n", qPrintable(QString(part).replace(u'\n', u' ')));
        }
        // Nobody has to close a printed line, so the dismissal follows at once and whatever the
        // caller put off until then still runs.
        if (dismissed)
            dismissed();
    }
};

}  // namespace

HeadlessShell::HeadlessShell(const HeadlessShellOptions& options) : m_options(options), m_alerts(options.alerts)
{
    // A presenter from the options is only borrowed; m_ownAlerts is filled just when none was
    // given, and m_alerts points at whichever is used.
    if (!m_alerts) {
        m_ownAlerts = std::make_unique<StandardErrorAlerts>();
        m_alerts = m_ownAlerts.get();
    }
}

HeadlessShell::~HeadlessShell()
{
    shutDown();
}

void HeadlessShell::startUp()
{
    // A second run would replace the globals and leak the first ones.
    if (m_started)
        return;
    m_started = true;
    auto tellNoOutput = [this] { m_alerts->present(alerttext::noSoundOutput()); };
    if (m_options.realtimeOutput) {
        AudioEngine::useRealtimeOutput();
        // The handler is not set yet at this point, so a notice from choosing the output has to be
        // fetched by hand.
        if (AudioEngine::takeNoOutputNotice())
            tellNoOutput();
    }
    AudioEngine::setNoOutputHandler(tellNoOutput);

    gPrefs = m_options.preferencesPath.isEmpty() ? new Preferences : new Preferences(m_options.preferencesPath);
    gCurrentWorld = new World;
    gCurrentWorld->setLoadedPackageListener(this);
    // Loaded before the device, the volume and the fade times below are read from it.
    gPrefs->loadPreferences();
    AudioEngine::setOutputDevice(gPrefs->getOutputDevice());  // the one chosen in the Preferences window
    gCurrentWorld->setVolume(gPrefs->getMasterVolume());
    gPrefs->writeChangesAsTheyCome();

    const Preferences::FadeTimes& times = gPrefs->getFadeTimes();
    m_fader = std::make_unique<WorldFader>();
    m_fader->setFadeInSeconds(times.worldFadeIn);
    m_fader->setFadeOutSeconds(times.worldFadeOut);
    m_sleepTimer = std::make_unique<SleepTimer>();
    m_sleepTimer->setFadeSeconds(times.sleepFade);
    // The playback control is made after startUp, so it is looked up when the timer expires. The
    // QPointer gives null if there is none by then.
    fadeWithSleepTimer([this] { return m_playback.data(); });
}

void HeadlessShell::shutDown()
{
    if (!m_started)
        return;
    // From here openPackage refuses, so nothing new is opened while the parts are taken down.
    m_started = false;
    // The timer goes before the fader, because the lambda on its expiry holds the fader as a plain
    // pointer.
    m_sleepTimer.reset();
    // A pending fade step may use gCurrentWorld, so it is settled while the world still exists.
    m_fader->finishNow();
    m_fader.reset();
    // The alias and the volume are read from the world, so they are saved before it is deleted.
    gPrefs->setLastWorldAlias(gCurrentWorld->getPackageAlias());
    gPrefs->setMasterVolume(gCurrentWorld->getVolume());
    gPrefs->savePreferences();
    // The handler captured this shell and must not be called after it is gone.
    AudioEngine::setNoOutputHandler(nullptr);
    delete gCurrentWorld;
    delete gPrefs;
    // In runHeadless the playback control is still there after this call; it tests for null and
    // then does nothing.
    gCurrentWorld = nullptr;
    gPrefs = nullptr;
}

void HeadlessShell::packageLoaded(const FileAlias& package, const QString& worldName)
{
    gPrefs->updateKnownWorlds(package, worldName);
    gPrefs->setLastWorldAlias(package);
}

void HeadlessShell::attachPlaybackControl(PlaybackControl* playback)
{
    m_playback = playback;
}

bool HeadlessShell::launch(const QStringList& paths)
{
    // An archive still being unpacked counts as opened, although no world is loaded yet. With
    // neither a world nor an unpacking there would be nothing to wait for.
    if (!paths.isEmpty())
        return doOpenDocsEvent(paths) == status::kOK &&
               (!gCurrentWorld->getPackageAlias().isNull() || (m_unpacking && m_unpacking->isRunning()));
    // A missing or unresolvable last world does not end the run, and neither does one that
    // openPackage refuses: the player stays up and waits for an open request.
    const FileAlias last = gPrefs->getLastWorldAlias();
    FileRef package;
    if (last.isNull() || last.resolve(&package) != status::kOK) {
        std::fprintf(stderr, "vellisca: %s\n",
                     qPrintable(tr("No world to play: waiting for one (vellisca --open WORLD).")));
        return true;
    }
    openPackage(package);
    return true;
}

// Takes the paths in order and stops at the first package or archive, even if that one then fails
// to open. Paths that do not resolve or are no world are passed over: with a text file followed by
// a world, the world opens.
Status HeadlessShell::doOpenDocsEvent(const QStringList& paths)
{
    Status result = status::kOK;
    for (const QString& path : paths) {
        FileRef item;
        result = FileRef::fromPath(path, &item);
        if (result != status::kOK)
            continue;
        const QString package = worldPackageForPath(item.path());
        // The isFile test passes over a folder that merely has an archive's name.
        if (package.isNull() && worldarchive::isArchivePath(item.path()) && QFileInfo(item.path()).isFile())
            return unpackAndOpen(item);
        if (package.isNull())
            continue;
        FileRef packageRef;
        result = FileRef::fromPath(package, &packageRef);
        if (result != status::kOK)
            continue;
        return openPackage(packageRef);
    }
    if (!paths.isEmpty())
        m_alerts->present(alerttext::noWorldAmong(result, paths));
    // Reached when no path was a world. The last one may still have resolved, leaving kOK, which
    // must not read as success. An empty list ends here as well, without an alert.
    return result == status::kOK ? status::kNotFound : result;
}

Status HeadlessShell::unpackAndOpen(const FileRef& archive)
{
    // Copied for the callback, which may run after the caller's archive reference is gone.
    const QString archivePath = archive.path();
    if (m_unpacking && m_unpacking->isRunning())
        return status::kFileBusy;  // one at a time: the one under way opens when it is done
    const QString folder = worldsFolderForArchives();
    FileRef worlds;
    // mkpath also succeeds for a folder that exists, so kPermissionDenied stands for one that
    // could not be made.
    Status err = QDir().mkpath(folder) ? FileRef::fromPath(folder, &worlds) : status::kPermissionDenied;
    if (!m_unpacking)
        m_unpacking = std::make_unique<ArchiveUnpacking>();
    if (err == status::kOK)
        err = m_unpacking->start(archive, worlds, [this, archivePath](Status result, const FileRef& unpacked) {
            if (result != status::kOK)
                m_alerts->present(alerttext::archiveNotOpened(result, archivePath));
            else
                openPackage(unpacked);
        });
    // A failure to begin is told here; one during the unpacking reaches the callback.
    if (err != status::kOK)
        m_alerts->present(alerttext::archiveNotOpened(err, archivePath));
    return err;
}

void HeadlessShell::openRequestedFromOutside(const QStringList& paths)
{
    // Without windows there is nothing to bring forward.
    if (!paths.isEmpty())
        doOpenDocsEvent(paths);
}

// kOK means that the package was read and its opening is under way. Loading may wait for a
// fade-out, and a failure there is told by an alert, not by this status.
Status HeadlessShell::openPackage(const FileRef& file)
{
    // An open during the quit fade would start another fade on the same fader and could displace
    // the callback that ends the run.
    if (!m_started || m_quitting)
        return status::kParamError;
    // Read and checked before the world that plays fades: one refused here leaves it playing.
    auto contents = std::make_shared<WorldPackageContents>();
    if (const Status err = gCurrentWorld->readFromPackage(file, contents.get()); err != status::kOK) {
        m_alerts->present(alerttext::packageNotOpened(err, file.path()));
        return err;
    }
    // The lambda shares ownership of the contents, which must last until the fade-out is over.
    auto open = [this, file, contents] {
        if (const Status err = gCurrentWorld->loadFromPackage(*contents); err != status::kOK) {
            m_alerts->present(alerttext::packageNotOpened(err, file.path()));
            return;
        }
        if (const RefusedSounds& refused = gCurrentWorld->getRefusedSounds(); !refused.isEmpty())
            m_alerts->present(alerttext::soundsRefused(refused));
        // worldOpened comes before the start because PlaybackControl then releases its hold, which
        // would keep the new world stopped after a pause. worldChanged comes after it, so that the
        // Play item is brought up to date with the start requested.
        emit worldOpened();
        m_fader->startWithFadeIn([] { gCurrentWorld->start(); });
        emit worldChanged();
    };
    if (gCurrentWorld->isPlaying())
        m_fader->fadeOutThen(open);
    else
        open();
    return status::kOK;
}

void HeadlessShell::quitFromOutside()
{
    // After the caller's reply has gone out.
    QTimer::singleShot(0, this, [this] { fadeOutThenQuit(); });
}

void HeadlessShell::fadeOutThenQuit()
{
    if (m_quitting)
        return;
    if (m_fader && gCurrentWorld->isPlaying()) {
        // Set before the fade, so that further quits and openings are turned away while it runs.
        m_quitting = true;
        // Cancelled before the fade-out begins: a sleep timer already fading emits fadeCancelled,
        // which fades the world back in and would work against the quit.
        m_sleepTimer->cancel();
        m_fader->fadeOutThen([this] { emit endEventLoop(); }, kQuitFadeSeconds);
    } else {
        emit endEventLoop();
    }
}

void HeadlessShell::quitOnSignal()
{
    if (!m_quitting) {
        fadeOutThenQuit();
        return;
    }
    // The quit fade is cut short if it still runs; otherwise the loop is ended directly, so the
    // second signal does not wait on a fade.
    if (m_fader && m_fader->isFadingOut())
        m_fader->finishNow();
    else
        emit endEventLoop();
}

int runHeadless(const QStringList& paths)
{
    // Made before the shell, so a signal during start-up is not fatal: its byte waits in the pipe
    // until events are processed.
    TerminationSignals signals_;
    SingleInstance instance;
    // Asked first, so that a Vellisca that runs is not brought forward by the start below.
    remote::Request probe;
    probe.verb = QLatin1String(remote::kStatus);
    remote::Answer answer;
    QString error;
    const remote::Delivery found = remote::ask(remote::endpointIn(instance.folder()), probe, &answer, &error);
    const bool running = found == remote::Delivery::Answered || found == remote::Delivery::OlderInstance;
    // When the probe finds a running instance, start is not called at all. HandedOver can also
    // come from start itself and ends the run in the same way.
    switch (running ? SingleInstance::Role::HandedOver : instance.start({})) {
    case SingleInstance::Role::HandedOver:
        // Not this launch's world in another player: a player of its own was asked for.
        std::fprintf(stderr, "vellisca: %s\n",
                     qPrintable(QCoreApplication::translate("HeadlessShell",
                                                            "Vellisca is running already: quit it first (vellisca --quit).")));
        return commandline::EXIT_FAILED;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "vellisca: %s\n", qPrintable(instance.errorString()));
        return commandline::EXIT_FAILED;
    // The message is printed, but unlike Failed this does not stop the player.
    case SingleInstance::Role::Alone:
        std::fprintf(stderr, "vellisca: %s\n", qPrintable(instance.errorString()));
        break;
    case SingleInstance::Role::Primary:
        break;
    }

    HeadlessShell shell;
    // Queued, because exit has no effect before exec has started the loop; the call waits until
    // the loop can act on it.
    QObject::connect(&shell, &HeadlessShell::endEventLoop, QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &shell, &HeadlessShell::quitOnSignal);
    QObject::connect(&instance, &SingleInstance::openRequested, &shell, &HeadlessShell::openRequestedFromOutside);
    shell.startUp();
    PlaybackControl playback(shell);
    MprisService mpris(shell, playback);
    RemoteControl remote(shell, playback);
    instance.setRemoteHandler([&remote](const remote::Request& request) { return remote.answer(request); });
    if (!shell.launch(paths))
        return commandline::EXIT_FAILED;
    const int result = QCoreApplication::exec();
    // The handler refers to the local remote, which is destroyed before instance, and the next
    // call deletes the globals. Requests are cut off first.
    instance.setRemoteHandler({});
    shell.shutDown();
    return result;
}
