#pragma once

#include "app/remote/RemoteRequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running Vellisca per user session. The first launch holds a lock file in the runtime
// folder and listens on a local socket beside it; a later launch hands its paths (absolute)
// to it over the socket and ends. A lock or socket left behind by a killed process does not
// stand in the way: the lock names a process that is gone (or one that holds no lock), and the
// socket is replaced.
//
// Both live only in a folder of this user's that no one else may enter (mode 0700): another
// local user who could put a lock or a socket there could stop every launch, or be handed the
// worlds it opens. Without such a folder the application runs on its own. Each end of a
// connection also checks that the other end is this user. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // Alone: there is no private runtime folder, so this launch runs without the single
    // instance; errorString() says why.
    enum class Role { Primary, HandedOver, Alone, Failed };

    // `folder`: where the lock and the socket live; empty for defaultFolder().
    explicit SingleInstance(const QString& folder = QString());
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // $XDG_RUNTIME_DIR; without it, runtime-<user> in the temporary folder, where Qt puts
    // the runtime folder then. Empty when XDG_RUNTIME_DIR is set but not an absolute path.
    static QString defaultFolder();
    // Makes `folder` (not its parents) when it is missing. True when it is a folder, not a
    // link, owned by this user, with mode 0700; otherwise false with the reason in *why.
    static bool isPrivateFolder(const QString& folder, QString* why);

    // Becomes the running instance, or hands `paths` to the one that runs. Alone without a
    // private folder; Failed when neither could be done. errorString() says why.
    Role start(const QStringList& paths);
    QString errorString() const { return m_error; }

    // What a launch sends the running one: the paths, framed.
    static QByteArray request(const QStringList& paths);

    // Answers the requests of a command-line launch (--pause, --status, ...), which come with
    // the same checks of the other end as the paths. Without one, every such request is
    // answered as unknown.
    using RemoteHandler = std::function<remote::Answer(const remote::Request&)>;
    void setRemoteHandler(RemoteHandler handler) { m_remoteHandler = std::move(handler); }

    QString folder() const { return m_folder; }
    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later launch asked for these paths (none: it only wants the application in front).
    void openRequested(const QStringList& paths);

private:
    enum class HandOver { Taken, NoListener, NotThisUser, NoAnswer };
    HandOver handOver(const QStringList& paths);
    bool listen();
    void takeConnections();
    void readRequest(QLocalSocket* socket);
    void answerRemoteRequest(QLocalSocket* socket, const QByteArray& body);

    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    RemoteHandler m_remoteHandler;
};
