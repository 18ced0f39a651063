#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QFileDialog;

// The shell's dialogs: the questions it asks the user (what it only tells goes through the
// AlertPresenter). None of them blocks: each answers through its callback once the user has
// finished with it, so tests answer them without a nested event loop. Main thread only.
class ShellDialogs {
public:
    enum class SaveChangesAnswer { Save, DontSave, Cancel };
    enum class RecoveryAnswer { Restore, Discard };
    enum class InterruptedSaveAnswer { Open, Keep };

    virtual ~ShellDialogs() = default;

    // One world package to open, chosen among folders and world packages. `chosen` gets the
    // chosen path, or a null string when the user cancelled.
    virtual void chooseWorldToOpen(std::function<void(const QString& chosen)> done) = 0;

    // Where to save the world, proposing `defaultName` in `folder` (empty: the user's home); the
    // user has agreed to replace what is there already. `done` gets the folder and the package
    // name, or null strings on cancel.
    virtual void chooseWhereToSave(const QString& folder, const QString& defaultName,
                                   std::function<void(const QString& folder, const QString& name)> done) = 0;

    // Save, Don't Save or Cancel for the world called `worldName`; `quitting` when the
    // application quits afterwards.
    virtual void askSaveChanges(const QString& worldName, bool quitting,
                                std::function<void(SaveChangesAnswer)> done) = 0;

    // Restore or Discard the changes to the world called `worldName` that an earlier run kept
    // at `keptAt` and never saved.
    virtual void offerRecovery(const QString& worldName, const QDateTime& keptAt,
                               std::function<void(RecoveryAnswer)> done) = 0;

    // Open or Keep: a newer copy of the world called `worldName`, at `copyPath`, was left by a
    // save that was cut short. Open puts it in the package's place; Keep leaves both as they are.
    virtual void offerInterruptedSave(const QString& worldName, const QString& copyPath,
                                      std::function<void(InterruptedSaveAnswer)> done) = 0;
};

// The dialogs on screen: file dialogs and message boxes, modal to the active window and opened
// without a nested event loop.
class QtShellDialogs final : public ShellDialogs {
public:
    void chooseWorldToOpen(std::function<void(const QString& chosen)> done) override;
    void chooseWhereToSave(const QString& folder, const QString& defaultName,
                           std::function<void(const QString& folder, const QString& name)> done) override;
    void askSaveChanges(const QString& worldName, bool quitting,
                        std::function<void(SaveChangesAnswer)> done) override;
    void offerRecovery(const QString& worldName, const QDateTime& keptAt,
                       std::function<void(RecoveryAnswer)> done) override;
    void offerInterruptedSave(const QString& worldName, const QString& copyPath,
                              std::function<void(InterruptedSaveAnswer)> done) override;
};
