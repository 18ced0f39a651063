#include "app/desktop/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {
constexpr char kLockName[] = "vellisca.lock";
constexpr char kSocketName[] = "vellisca.socket";
constexpr quint32 kRequestMagic = 0x564C5351;  // "VLSQ"
constexpr int kHandOverSeconds = 10;
// A running Vellisca listens right after it takes the lock; one that holds the lock for longer
// than this without a socket to reach it by will not listen.
constexpr int kListenGraceMs = 2000;
// A request holds a few paths; anything larger is not ours.
constexpr qint64 kMaxRequestBytes = 1 << 20;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString userName(uid_t uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name[0] != '\0')
        return QFile::decodeName(found->pw_name);
    // A user without an entry still gets a folder of its own, never one shared with others.
    return QString::number(uid);
}

// The credentials the kernel took when the other end connected (or, seen from a launch, when
// the running one began to listen): nothing the other end can claim for itself.
bool peerIsThisUser(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    return descriptor >= 0
        && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && length == sizeof credentials && credentials.uid == ::geteuid();
}
// Removes the lock file at `path` when no process holds it. A running Vellisca's QLockFile
// keeps its file locked (flock) for as long as it runs, and the lock goes with the process,
// whatever the file says. Asks only to read the file, so a lock another user left in this
// folder (a run under sudo) goes too.
bool removeUnheldLock(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}
}  // namespace

SingleInstance::SingleInstance(const QString& folder) : m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir::isAbsolutePath(runtime) ? QDir::cleanPath(runtime) : QString();
    return QDir::tempPath() + QStringLiteral("/runtime-") + userName(::geteuid());
}

bool SingleInstance::isPrivateFolder(const QString& folder, QString* why)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        *why = tr("XDG_RUNTIME_DIR is not an absolute path");
        return false;
    }
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *why = tr("“%1” cannot be made: %2").arg(folder, errnoText(errno));
        return false;
    }
    // Not followed: whoever owns a link could turn it elsewhere after it was checked.
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        *why = tr("“%1” cannot be examined: %2").arg(folder, errnoText(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = S_ISLNK(st.st_mode) ? tr("“%1” is a link").arg(folder) : tr("“%1” is not a folder").arg(folder);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = tr("“%1” belongs to another user (user ID %2)").arg(folder).arg(st.st_uid);
        return false;
    }
    if ((st.st_mode & 07777) != 0700) {
        *why = tr("“%1” has mode %2, not 0700").arg(folder, QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'));
        return false;
    }
    return true;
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
    QString why;
    if (!isPrivateFolder(m_folder, &why)) {
        m_error = tr("No private runtime folder: %1. Vellisca runs without its single instance, so a later launch "
                     "starts another one.")
                      .arg(why);
        return Role::Alone;
    }

    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());

    const QDeadlineTimer deadline(kHandOverSeconds * 1000);
    QElapsedTimer unreachable;  // since the lock's holder was first found without a socket of ours
    while (!deadline.hasExpired()) {
        m_lock = std::make_unique<QLockFile>(lockPath());
        // Never stale by age: only a lock whose process is gone is taken over.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0))
            return listen() ? Role::Primary : Role::Failed;
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_error = tr("The lock “%1” cannot be made.").arg(lockPath());
            return Role::Failed;
        }
        m_lock.reset();
        const HandOver handed = handOver(absolute);
        if (handed == HandOver::Taken)
            return Role::HandedOver;
        if (handed == HandOver::NoAnswer) {
            // The running one is still starting, or has just ended: try again shortly.
            unreachable.invalidate();
            QThread::msleep(100);
            continue;
        }
        if (!unreachable.isValid())
            unreachable.start();
        // A lock that names a live process is not always held: a copy put there, or one left by a
        // killed Vellisca whose process ID another program has since taken. Its holder writes
        // its process ID right after it locks the file, so a lock without one is left alone for
        // the grace time: it may be one just made.
        qint64 pid = 0;
        QString host;
        QString application;
        const bool hasOwner = QLockFile(lockPath()).getLockInfo(&pid, &host, &application);
        const bool graceOver = unreachable.hasExpired(kListenGraceMs);
        if ((hasOwner || graceOver) && removeUnheldLock(lockPath()))
            continue;
        if (graceOver) {
            m_error = hasOwner ? tr("Another Vellisca (process %1) holds “%2” but cannot be reached at “%3”. Quit it, or "
                                    "end process %1, and start Vellisca again.")
                                     .arg(pid)
                                     .arg(lockPath(), socketPath())
                               : tr("Another process holds “%1” but cannot be reached at “%2”.").arg(lockPath(), socketPath());
            return Role::Failed;
        }
        QThread::msleep(100);
    }
    if (m_error.isEmpty())
        m_error = tr("Another Vellisca is running but does not answer.");
    return Role::Failed;
}

bool SingleInstance::listen()
{
    // A socket left by a killed process is in the way of ours; in this folder no one else can
    // have put one.
    QLocalServer::removeServer(socketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        m_error = m_server->errorString();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::takeConnections);
    return true;
}

QByteArray SingleInstance::request(const QStringList& paths)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << kRequestMagic << paths;
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << quint32(body.size());
    return framed + body;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& paths)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(1000)) {
        m_error = socket.errorString();
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError: return HandOver::NoListener;
        case QLocalSocket::SocketAccessError: return HandOver::NotThisUser;
        default: return HandOver::NoAnswer;
        }
    }
    // The paths go to this user's Vellisca only.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        m_error = tr("“%1” is another user’s.").arg(socketPath());
        return HandOver::NotThisUser;
    }
    socket.write(request(paths));
    if (!socket.waitForBytesWritten(2000)) {
        m_error = socket.errorString();
        return HandOver::NoAnswer;
    }
    // The running one answers once it has taken the request.
    if (!socket.waitForReadyRead(5000)) {
        m_error = socket.errorString();
        return HandOver::NoAnswer;
    }
    return socket.readAll().startsWith("ok") ? HandOver::Taken : HandOver::NoAnswer;
}

void SingleInstance::takeConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The folder keeps other users out; this holds where it did not.
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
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
    const QByteArray body = socket->read(size);
    if (remote::isRemoteRequest(body)) {
        answerRemoteRequest(socket, body);
        return;
    }
    QDataStream in(body);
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
}

void SingleInstance::answerRemoteRequest(QLocalSocket* socket, const QByteArray& body)
{
    remote::Request request;
    if (!remote::decodeRequest(body, &request)) {
        socket->abort();
        return;
    }
    remote::Answer answer;
    if (request.version > remote::PROTOCOL_VERSION || !m_remoteHandler)
        answer.outcome = remote::Answer::Outcome::Unknown;
    else
        answer = m_remoteHandler(request);
    socket->write(remote::encodeAnswer(answer));
    socket->flush();
}
