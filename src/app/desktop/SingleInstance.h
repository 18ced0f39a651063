#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

// One running Vellisca per user session. The first launch holds a lock file in the runtime
// folder and listens on a local socket beside it; a later launch hands its paths (absolute)
// to it over the socket and ends. A lock or socket left behind by a killed process does not
// stand in the way: the lock names a process that is gone, and the socket is replaced.
// Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Role { Primary, HandedOver, Failed };

    // `folder`: where the lock and the socket live; empty for the user's runtime folder.
    explicit SingleInstance(const QString& folder = QString());
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the running instance, or hands `paths` to the one that runs. Failed when neither
    // could be done; errorString() says why.
    Role start(const QStringList& paths);
    QString errorString() const { return m_error; }

    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later launch asked for these paths (none: it only wants the application in front).
    void openRequested(const QStringList& paths);

private:
    bool handOver(const QStringList& paths);
    void readRequest();

    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
