#pragma once

// What the shell's tests share: dialogs that the test answers, a record of the alerts, and
// world packages written on the spot.

#include "../ui/AlertRecorder.h"
#include "app/ShellDialogs.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace apptest {

// Every dialog the shell asks for waits here until the test answers it.
class ScriptedDialogs final : public ShellDialogs {
public:
    void chooseWorldToOpen(std::function<void(const QString& chosen)> done) override;
    void chooseWhereToSave(const QString& folder, const QString& defaultName,
                           std::function<void(const QString& folder, const QString& name)> done) override;
    void askSaveChanges(const QString& worldName, bool quitting, std::function<void(SaveChangesAnswer)> done) override;
    void offerRecovery(const QString& worldName, const QDateTime& keptAt,
                       std::function<void(RecoveryAnswer)> done) override;
    void offerInterruptedSave(const QString& worldName, const QString& copyPath,
                              std::function<void(InterruptedSaveAnswer)> done) override;

    bool openIsUp() const { return bool(m_open); }
    bool saveAsIsUp() const { return bool(m_save); }
    bool askIsUp() const { return bool(m_ask); }
    bool recoveryIsUp() const { return bool(m_recovery); }
    bool interruptedSaveIsUp() const { return bool(m_interruptedSave); }

    // Each answers the dialog that is up; false when none is.
    bool answerOpen(const QString& chosen);  // null: Cancel
    bool answerSaveAs(const QString& folder, const QString& name);  // null folder: Cancel
    bool answerAsk(SaveChangesAnswer answer);
    bool answerRecovery(RecoveryAnswer answer);
    bool answerInterruptedSave(InterruptedSaveAnswer answer);

    int openRequests = 0;
    int saveAsRequests = 0;
    int askRequests = 0;
    int recoveryRequests = 0;
    int interruptedSaveRequests = 0;
    QString interruptedSaveWorldName;
    QString interruptedSaveCopyPath;
    QString recoveryWorldName;
    QDateTime recoveryKeptAt;
    QString saveAsDefaultName;
    QString saveAsFolder;
    QString askWorldName;
    bool askQuitting = false;

private:
    std::function<void(const QString&)> m_open;
    std::function<void(const QString&, const QString&)> m_save;
    std::function<void(SaveChangesAnswer)> m_ask;
    std::function<void(RecoveryAnswer)> m_recovery;
    std::function<void(InterruptedSaveAnswer)> m_interruptedSave;
};

// A world package at `path` whose data.plist names the world `worldName`; written as text,
// independent of the World's own writer.
bool writeWorldPackage(const QString& path, const QString& worldName);
bool writeFile(const QString& path, const QByteArray& bytes);

// A FIFO made at `path`, watched while the object lives: from `seconds` on, it is opened for
// writing and closed again over and over, so that a reader that blocks on it wakes with nothing
// read, and the test fails (fired()) instead of hanging.
class WatchedFifo final {
public:
    WatchedFifo(const QString& path, double seconds = 20.0);
    ~WatchedFifo();
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool made() const { return m_made; }
    bool fired() const { return m_fired; }

private:
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
QByteArray readFile(const QString& path);

}  // namespace apptest
