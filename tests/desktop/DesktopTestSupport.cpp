/*
 * Runs a program to its end and gives back its exit code and text, and starts a shell that can run
 * with nobody at the screen. Each dialog answers through its callback before its method returns,
 * so the caller's continuation runs inside its own call.
 */
#include "DesktopTestSupport.h"

#include "app/AppShell.h"

#include <QProcess>

namespace desktoptest {

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // The defaults of Run are the failure result: exit code -1 and both texts empty, even if the
    // program printed something before it crashed or ran out of time.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

void SilentDialogs::chooseWorldToOpen(std::function<void(const QString&)> done)
{
    // An empty path is the answer for nothing chosen.
    done(QString());
}

void SilentDialogs::chooseWhereToSave(const QString&, const QString&, std::function<void(const QString&, const QString&)> done)
{
    done(QString(), QString());
}

void SilentDialogs::askSaveChanges(const QString&, bool, std::function<void(SaveChangesAnswer)> done)
{
    done(SaveChangesAnswer::Cancel);
}

void SilentDialogs::offerRecovery(const QString&, const QDateTime&, std::function<void(RecoveryAnswer)> done)
{
    done(RecoveryAnswer::Discard);
}

void SilentDialogs::offerInterruptedSave(const QString&, const QString&, std::function<void(InterruptedSaveAnswer)> done)
{
    done(InterruptedSaveAnswer::Keep);
}

std::unique_ptr<AppShell> startQuietShell(const QString& preferencesPath, ShellDialogs* dialogs,
                                          AlertPresenter* alerts)
{
    // The options are complete before the shell is built from them, and startUp() has run by the
    // time the caller gets the shell.
    AppShellOptions options;
    options.preferencesPath = preferencesPath;
    options.dialogs = dialogs;
    options.alerts = alerts;
    options.trayAvailable = false;
    options.realtimeOutput = false;
    auto shell = std::make_unique<AppShell>(options);
    shell->startUp();
    return shell;
}

}  // namespace desktoptest
