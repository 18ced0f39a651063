// A program the launch test runs beside Vellisca, as another local user (under a user ID of its
// own) or as the launching user.
//
//   launch_peer listen SOCKET [LOCK]
//       Listens on SOCKET, which anyone may connect to, and says "listening" on standard output;
//       with LOCK, first leaves there a lock file naming itself, as a running Vellisca's names
//       it, but not held. It answers every request as a running Vellisca would, and says
//       "received N" for each connection that sent it N bytes. It runs until it is killed.
//   launch_peer send SOCKET PATH
//       Hands PATH over as a later launch would; says "answered" when the request was taken,
//       "refused" otherwise.
//   launch_peer older SOCKET
//       Listens on SOCKET as a Vellisca from before the command-line requests did: a request
//       with paths is answered "ok", anything else drops the connection. Says "listening",
//       and runs until it is killed.

#include "app/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <cstdio>

namespace {

void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

bool plantLock(const QString& path)
{
    QByteArray content;
    {
        QLockFile lock(path);
        if (!lock.tryLock(0))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        content = file.readAll();
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(content) == content.size();
}

int listen(const QString& socketPath, const QString& lockPath)
{
    if (!lockPath.isEmpty() && !plantLock(lockPath))
        return 3;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    if (!server.listen(socketPath))
        return 4;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            auto* received = new qint64(0);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
                *received += socket->readAll().size();
                socket->write("ok");
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, received] {
                if (*received > 0)
                    say(qPrintable(QStringLiteral("received %1").arg(*received)));
                delete received;
                socket->deleteLater();
            });
        }
    });
    say("listening");
    return QCoreApplication::exec();
}

int older(const QString& socketPath)
{
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(socketPath))
        return 4;
    // The magic that starts every request with paths.
    const QByteArray pathsMagic = SingleInstance::request({}).mid(4, 4);
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, pathsMagic] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, pathsMagic] {
                if (socket->bytesAvailable() < 8)
                    return;
                if (socket->readAll().mid(4, 4) == pathsMagic) {
                    socket->write("ok");
                    socket->flush();
                } else {
                    socket->abort();
                }
            });
        }
    });
    say("listening");
    return QCoreApplication::exec();
}

int send(const QString& socketPath, const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return 5;
    socket.write(SingleInstance::request({path}));
    const bool answered = socket.waitForBytesWritten(2000) && socket.waitForReadyRead(3000)
                          && socket.readAll().startsWith("ok");
    say(answered ? "answered" : "refused");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("listen"))
        return listen(arguments.at(2), arguments.value(3));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("older"))
        return older(arguments.at(2));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("send"))
        return send(arguments.at(2), arguments.at(3));
    return 2;
}
