#include "AppTestSupport.h"

#include <QDir>
#include <QFile>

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
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>Name</key>\n\t<string>"
        + worldName.toHtmlEscaped().toUtf8()
        + "</string>\n"
          "\t<key>Author</key>\n\t<string>Tests</string>\n"
          "</dict>\n</plist>\n";
    return writeFile(path + QStringLiteral("/data.plist"), plist);
}

}  // namespace apptest
