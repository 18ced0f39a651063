#pragma once

// What the desktop tests share: running a program to its end, and shell dialogs that answer at
// once.

#include "../ui/AlertRecorder.h"
#include "app/ShellDialogs.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class AppShell;

namespace desktoptest {

struct Run {
    int exitCode = -1;  // -1: it did not start, crashed or ran past the timeout
    QString out;        // standard output, trimmed
    QString err;        // standard error, trimmed
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 120000);

// Nothing is chosen, nothing is saved, kept changes are discarded, copies of saves cut short are kept.
class SilentDialogs final : public ShellDialogs {
public:
    void chooseWorldToOpen(std::function<void(const QString&)> done) override;
    void chooseWhereToSave(const QString& folder, const QString& defaultName,
                           std::function<void(const QString&, const QString&)> done) override;
    void askSaveChanges(const QString& worldName, bool quitting, std::function<void(SaveChangesAnswer)> done) override;
    void offerRecovery(const QString& worldName, const QDateTime& keptAt,
                       std::function<void(RecoveryAnswer)> done) override;
    void offerInterruptedSave(const QString& worldName, const QString& copyPath,
                              std::function<void(InterruptedSaveAnswer)> done) override;
};

// A started shell with its preferences at preferencesPath, these dialogs and alerts, no tray and
// the sound output the caller chose.
std::unique_ptr<AppShell> startQuietShell(const QString& preferencesPath, ShellDialogs* dialogs,
                                          AlertPresenter* alerts);

}  // namespace desktoptest
