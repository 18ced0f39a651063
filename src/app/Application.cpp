#include "app/Application.h"

#include "app/AppShell.h"
#include "app/LaunchTrace.h"
#include "app/desktop/MprisService.h"
#include "app/playback/PlaybackControl.h"
#include "app/desktop/SingleInstance.h"
#include "app/desktop/TerminationSignals.h"
#include "app/remote/RemoteControl.h"
#include "platform/LocalizedStrings.h"
#include "ui/AppInfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSessionManager>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("vellisca"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellisca"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(appinfo::version));
    QGuiApplication::setDesktopFileName(QStringLiteral("vellisca"));
    installTranslations();
}

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(localized::translate("main", "Plays and edits ambient soundscapes."));
    parser.addHelpOption();
    parser.addVersionOption();
    auto option = [&parser](const char* name, const char* description, const char* valueName = nullptr) {
        parser.addOption(valueName ? QCommandLineOption(QLatin1String(name), localized::translate("main", description),
                                                        localized::translate("main", valueName))
                                   : QCommandLineOption(QLatin1String(name), localized::translate("main", description)));
    };
    // Requests to the running Vellisca.
    option("play", QT_TRANSLATE_NOOP("main", "Play the world of the running Vellisca."));
    option("pause", QT_TRANSLATE_NOOP("main", "Pause it."));
    option("toggle", QT_TRANSLATE_NOOP("main", "Pause it when it plays, else play it."));
    option("volume", QT_TRANSLATE_NOOP("main", "Set its master volume, 0 to 100."), QT_TRANSLATE_NOOP("main", "percent"));
    option("volume-up", QT_TRANSLATE_NOOP("main", "One volume level up."));
    option("volume-down", QT_TRANSLATE_NOOP("main", "One volume level down."));
    option("sleep", QT_TRANSLATE_NOOP("main", "Pause after this many minutes, faded out; 0 turns the sleep timer off."),
           QT_TRANSLATE_NOOP("main", "minutes"));
    option("open", QT_TRANSLATE_NOOP("main", "Open a world in the running Vellisca, or start Vellisca with it."),
           QT_TRANSLATE_NOOP("main", "world"));
    option("status", QT_TRANSLATE_NOOP("main", "Print the world's name, playing or paused, the volume and the sleep timer."));
    option("json", QT_TRANSLATE_NOOP("main", "With --status: print it as a JSON object."));
    option("quit", QT_TRANSLATE_NOOP("main", "Quit the running Vellisca."));
    option("headless", QT_TRANSLATE_NOOP("main", "Play without windows or tray, needing no display; controlled by the requests above and the media controls."));
    parser.addPositionalArgument(
        QStringLiteral("worlds"),
        localized::translate("main", "World packages to open: a .vellisca folder, or the data.plist inside it."),
        QStringLiteral("[world...]"));
}

int runVellisca(const QStringList& paths)
{
    // From the first moment a second launch can find us, a signal ends the run cleanly: one
    // that comes before the loop runs waits in the pipe.
    TerminationSignals signals_;
    SingleInstance instance;
    switch (instance.start(paths)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "vellisca: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Role::Alone:
        std::fprintf(stderr, "vellisca: %s\n", qPrintable(instance.errorString()));
        break;
    case SingleInstance::Role::Primary:
        break;
    }

    // Qt's painting splits large fills across the global thread pool, which would grow to one
    // thread per core and keep them for half a minute; drawing a picture now and then needs
    // neither.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    QThreadPool::globalInstance()->setExpiryTimeout(2000);

    // The windows are only hidden when closed; quitting is a command of its own.
    QApplication::setQuitOnLastWindowClosed(false);

    AppShellOptions options;
    options.recoveryFolder = WorldRecovery::defaultFolder();
    AppShell shell(options);
    // The shell has dealt with unsaved changes: the loop ends at once, without the toolkit's
    // closing of every window, which our windows answer by hiding.
    QObject::connect(&shell, &AppShell::endEventLoop, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // A signal ends the run as a quit does, faded, without a dialog: the preferences are kept,
    // and so is the recovery copy of unsaved changes.
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &shell, &AppShell::quitOnSignal);
    QObject::connect(&instance, &SingleInstance::openRequested, &shell, &AppShell::openRequestedFromOutside);
    // A logout asks about unsaved changes through the session manager, and may be cancelled.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &shell, [&shell](QSessionManager& manager) {
        const bool interaction = manager.allowsInteraction();
        const bool proceed = shell.commitDataForSessionEnd(interaction);
        if (interaction)
            manager.release();
        if (!proceed)
            manager.cancel();
    });

    traceLaunchStep("instance");
    shell.startUp();
    traceLaunchStep("shell");
    PlaybackControl playback(shell);
    shell.attachPlaybackControl(&playback);
    MprisService mpris(shell, playback);
    RemoteControl remote(shell, playback);
    instance.setRemoteHandler([&remote](const remote::Request& request) { return remote.answer(request); });
    QTimer::singleShot(0, &shell, [&shell, paths] {
        traceLaunchStep("loop");
        shell.launch(paths);
    });
    const int result = QApplication::exec();
    instance.setRemoteHandler({});
    shell.shutDown();
    return result;
}
