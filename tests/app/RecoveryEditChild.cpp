// The recovery test's child: the shell as the application runs it, with the user's recovery
// folder (its XDG_CACHE_HOME), opens the world given, makes the test's edits and says on
// standard output each time a recovery copy is written. It then waits to be killed.

#include "RecoveryTestSupport.h"

#include "app/AppShell.h"
#include "app/Application.h"
#include "app/ShellDialogs.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setApplicationIdentity();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    QApplication::setQuitOnLastWindowClosed(false);
    AppShellOptions options;
    options.recoveryFolder = WorldRecovery::defaultFolder();
    options.trayAvailable = false;
    options.realtimeOutput = false;
    AppShell shell(options);
    shell.startUp();
    QObject::connect(shell.recovery(), &WorldRecovery::copyWritten, &app, [](const QString& path) {
        std::printf("kept %s\n", qPrintable(path));
        std::fflush(stdout);
    });
    shell.launch({arguments.at(1)});
    if (!gCurrentWorld->getName().startsWith(QStringLiteral("Rain")))
        return 3;
    recoverytest::applyEdits(*gCurrentWorld, QFileInfo(arguments.at(1)).absolutePath());
    return QApplication::exec();
}
