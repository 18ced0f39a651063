#include "app/desktop/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr char kLockName[] = "vellisca.lock";
constexpr char kSocketName[] = "vellisca.socket";
constexpr quint32 kRequestMagic = 0x564C5351;  // "VLSQ"
constexpr int kHandOverSeconds = 10;
// A request holds a few paths; anything larger is not ours.
constexpr qint64 kMaxRequestBytes = 1 << 20;
}  // namespace

SingleInstance::SingleInstance(const QString& folder) : m_folder(folder)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QLatin1String(kLockName));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QLatin1String(kSocketName));
}

SingleInstance::Role SingleInstance::start(const QStringList& paths)
{
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());

    QDir().mkpath(m_folder);
    const QDeadlineTimer deadline(kHandOverSeconds * 1000);
    while (!deadline.hasExpired()) {
        m_lock = std::make_unique<QLockFile>(lockPath());
        // Never stale by age: only a lock whose process is gone is taken over.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0)) {
            // A socket left by a killed process is in the way of ours.
            QLocalServer::removeServer(socketPath());
            m_server = std::make_unique<QLocalServer>();
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            if (!m_server->listen(socketPath())) {
                m_error = m_server->errorString();
                return Role::Failed;
            }
            connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::readRequest);
            return Role::Primary;
        }
        m_lock.reset();
        if (handOver(absolute))
            return Role::HandedOver;
        // The running one is still starting, or has just ended: try again shortly.
        QThread::msleep(100);
    }
    if (m_error.isEmpty())
        m_error = tr("Another Vellisca is running but does not answer.");
    return Role::Failed;
}

bool SingleInstance::handOver(const QStringList& paths)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(1000)) {
        m_error = socket.errorString();
        return false;
    }
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out << kRequestMagic << paths;
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << quint32(request.size());
    framed += request;
    socket.write(framed);
    if (!socket.waitForBytesWritten(2000)) {
        m_error = socket.errorString();
        return false;
    }
    // The running one answers once it has taken the request.
    if (!socket.waitForReadyRead(5000)) {
        m_error = socket.errorString();
        return false;
    }
    return socket.readAll().startsWith("ok");
}

void SingleInstance::readRequest()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < qint64(sizeof(quint32)))
                return;
            QDataStream head(socket->peek(sizeof(quint32)));
            quint32 size = 0;
            head >> size;
            if (size > kMaxRequestBytes) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < qint64(sizeof(quint32)) + size)
                return;
            socket->read(sizeof(quint32));
            QDataStream in(socket->read(size));
            quint32 magic = 0;
            QStringList paths;
            in >> magic >> paths;
            if (magic != kRequestMagic || in.status() != QDataStream::Ok) {
                socket->abort();
                return;
            }
            socket->write("ok");
            socket->flush();
            emit openRequested(paths);
        });
    }
}
