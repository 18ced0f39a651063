/*
 * Holds the callback that comes with a dialog request until a test answers it, and writes and
 * reads the small files and packages the tests work on. A request counts itself, keeps its
 * arguments for the test to look at and moves its callback into the slot of its kind. The matching
 * answer takes the callback out and runs it, so the shell goes on inside the answering call. The
 * FIFO watcher stands apart: its own thread wakes a reader that would otherwise block without end.
 */
#include "AppTestSupport.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apptest {

void ScriptedDialogs::chooseWorldToOpen(std::function<void(const QString& chosen)> done)
{
    ++openRequests;
    m_open = std::move(done);
}

void ScriptedDialogs::chooseWhereToSave(const QString& folder, const QString& defaultName,
                                        std::function<void(const QString& folder, const QString& name)> done)
{
    ++saveAsRequests;
    saveAsFolder = folder;
    saveAsDefaultName = defaultName;
    m_save = std::move(done);
}

void ScriptedDialogs::askSaveChanges(const QString& worldName, bool quitting, std::function<void(SaveChangesAnswer)> done)
{
    ++askRequests;
    askWorldName = worldName;
    askQuitting = quitting;
    m_ask = std::move(done);
}

void ScriptedDialogs::offerRecovery(const QString& worldName, const QDateTime& keptAt,
                                    std::function<void(RecoveryAnswer)> done)
{
    ++recoveryRequests;
    recoveryWorldName = worldName;
    recoveryKeptAt = keptAt;
    m_recovery = std::move(done);
}

void ScriptedDialogs::offerInterruptedSave(const QString& worldName, const QString& copyPath,
                                           std::function<void(InterruptedSaveAnswer)> done)
{
    ++interruptedSaveRequests;
    interruptedSaveWorldName = worldName;
    interruptedSaveCopyPath = copyPath;
    m_interruptedSave = std::move(done);
}

bool ScriptedDialogs::answerInterruptedSave(InterruptedSaveAnswer answer)
{
    if (!m_interruptedSave)
        return false;
    // The slot is emptied before the callback runs, so that the callback can ask for a dialog of
    // the same kind again without its new callback being wiped afterwards.
    std::exchange(m_interruptedSave, nullptr)(answer);
    return true;
}

bool ScriptedDialogs::answerRecovery(RecoveryAnswer answer)
{
    if (!m_recovery)
        return false;
    std::exchange(m_recovery, nullptr)(answer);
    return true;
}

bool ScriptedDialogs::answerOpen(const QString& chosen)
{
    if (!m_open)
        return false;
    std::exchange(m_open, nullptr)(chosen);
    return true;
}

bool ScriptedDialogs::answerSaveAs(const QString& folder, const QString& name)
{
    if (!m_save)
        return false;
    std::exchange(m_save, nullptr)(folder, name);
    return true;
}

bool ScriptedDialogs::answerAsk(SaveChangesAnswer answer)
{
    if (!m_ask)
        return false;
    std::exchange(m_ask, nullptr)(answer);
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWorldPackage(const QString& path, const QString& worldName)
{
    if (!QDir().mkpath(path))
        return false;
    // The name is escaped for XML, since an ampersand or an angle bracket in it would break the
    // property list.
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>Name</key>\n\t<string>"
        + worldName.toHtmlEscaped().toUtf8()
        + "</string>\n"
          "\t<key>Author</key>\n\t<string>Tests</string>\n"
          "</dict>\n</plist>\n";
    return writeFile(path + QStringLiteral("/data.plist"), plist);
}

WatchedFifo::WatchedFifo(const QString& path, double seconds)
{
    const QByteArray name = QFile::encodeName(path);
    m_made = ::mkfifo(name.constData(), 0600) == 0;
    if (!m_made)
        return;
    // The thread copies name and seconds, because it outlives the constructor's parameters. It
    // looks every 20 ms: with 20 seconds given, the first attempt to open comes about 20 seconds
    // after the start, and more follow until m_stop is set.
    m_thread = std::thread([this, name, seconds] {
        const auto due = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!m_stop) {
            if (std::chrono::steady_clock::now() >= due) {
                // Fails until a reader has it open; a reader there sees its end at the close.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_fired = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

WatchedFifo::~WatchedFifo()
{
    // The flag is set before the join, which then waits for little more than one 20 ms sleep. A
    // FIFO that could not be made has no thread to join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace apptest
