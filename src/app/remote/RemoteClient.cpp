/*
 * Speaks to a running instance over its local socket: one connection carries one message and one
 * answer, then closes. Both public calls go through exchange(), which connects, checks who is at
 * the other end, then writes and reads within separate time limits; they differ in the message and
 * in how they tell that the answer is whole. The lock file separates an instance that is still
 * starting from none at all. A failure comes back as a Delivery, with a text in `error` for
 * NoAnswer and NotThisUser only.
 */
#include "app/remote/RemoteClient.h"
#include "platform/LocalizedStrings.h"

#include "app/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

namespace remote {

namespace {

constexpr int kConnectMs = 3000;  // a Vellisca that holds its lock listens within this
// Like the other two, a limit for the whole step and not for one wait, since the deadline is set
// before the loop starts.
constexpr int kWriteMs = 2000;
constexpr int kAnswerMs = 5000;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Closes the descriptor on whichever path the function leaves by; a negative one, from a failed
// open or connect, is left alone. It can't be copied, as two owners would close the same number
// twice.
class Descriptor final {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Whether a process holds the lock: a Vellisca that is starting holds it before it listens.
bool lockIsHeld(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symbolic link in the lock's place, and O_NONBLOCK keeps the open from
    // hanging on a pipe there. A file that can't be opened counts as not held.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    // A shared lock is asked for so that two clients looking at the same moment don't take each
    // other for an instance; an exclusive holder makes it fail with EWOULDBLOCK.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd.get(), LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

bool peerIsThisUser(int fd)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // The kernel supplies these credentials, so they don't depend on anything the peer sends.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof credentials
        && credentials.uid == ::geteuid();
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        struct pollfd p {fd, events, 0};
        // Worked out again after an interruption, so signals don't stretch the wait; a negative
        // number would make poll() wait without end.
        const int left = int(std::max<qint64>(0, deadline.remainingTime()));
        const int ready = ::poll(&p, 1, left);
        // An error or a hang-up also counts as ready: the send() or recv() that follows reports
        // it.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Connects to the socket, waiting while a starting Vellisca holds the lock without listening
// yet. -1 with the delivery that failed.
int connectTo(const Endpoint& endpoint, Delivery* failed, QString* error)
{
    const QByteArray native = QFile::encodeName(endpoint.socketPath);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Equality is refused too, to leave room for the closing zero: with the 108 bytes Linux has,
    // 107 is the longest path.
    if (native.size() >= qsizetype(sizeof address.sun_path)) {
        *failed = Delivery::NoAnswer;
        *error = localized::translate("RemoteClient", "The socket path “%1” is too long.").arg(endpoint.socketPath);
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const QDeadlineTimer deadline(kConnectMs);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *failed = Delivery::NoAnswer;
            *error = errnoText(errno);
            return -1;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        // Kept before close(), which may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EINTR)
            continue;
        if (err == EACCES || err == EPERM) {
            *failed = Delivery::NotThisUser;
            *error = localized::translate("RemoteClient", "“%1” cannot be reached: %2").arg(endpoint.socketPath, errnoText(err));
            return -1;
        }
        // The two errors let through mean that no socket file is there or that nobody listens on
        // it, as when an instance is starting or has ended; the lock tells which. While it is
        // held, a new socket is tried about every 50 ms until the 3 s are over.
        if (err != ENOENT && err != ECONNREFUSED) {
            *failed = Delivery::NoAnswer;
            *error = localized::translate("RemoteClient", "“%1” cannot be reached: %2").arg(endpoint.socketPath, errnoText(err));
            return -1;
        }
        if (!lockIsHeld(endpoint.lockPath)) {
            *failed = Delivery::NoInstance;
            return -1;
        }
        if (deadline.hasExpired()) {
            *failed = Delivery::NoAnswer;
            *error = localized::translate("RemoteClient", "Another Vellisca holds “%1” but does not listen at “%2”.").arg(endpoint.lockPath, endpoint.socketPath);
            return -1;
        }
        ::usleep(50 * 1000);
    }
}

// Sends `message`, then reads until `complete` says the answer is whole. The answer's bytes,
// or the delivery that failed.
Delivery exchange(const Endpoint& endpoint, const QByteArray& message,
                  const std::function<bool(const QByteArray&)>& complete, QByteArray* received, QString* error)
{
    Delivery failed = Delivery::NoAnswer;
    const Descriptor fd(connectTo(endpoint, &failed, error));
    if (fd.get() < 0)
        return failed;
    // What we ask goes to this user's Vellisca only.
    if (!peerIsThisUser(fd.get())) {
        *error = localized::translate("RemoteClient", "“%1” is another user’s.").arg(endpoint.socketPath);
        return Delivery::NotThisUser;
    }
    const QDeadlineTimer writing(kWriteMs);
    for (qsizetype sent = 0; sent < message.size();) {
        if (!waitFor(fd.get(), POLLOUT, writing)) {
            *error = localized::translate("RemoteClient", "The running Vellisca does not take the request.");
            return Delivery::NoAnswer;
        }
        // MSG_NOSIGNAL turns a closed connection into EPIPE, where SIGPIPE would end this process.
        // send() may take only a part, so the loop goes on from `sent`.
        const ssize_t n = ::send(fd.get(), message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Dropped by an instance that read no further than the start of it.
            if (errno == EPIPE || errno == ECONNRESET)
                return Delivery::OlderInstance;
            *error = errnoText(errno);
            return Delivery::NoAnswer;
        }
        sent += n;
    }
    const QDeadlineTimer answering(kAnswerMs);
    QByteArray bytes;
    while (!complete(bytes)) {
        if (!waitFor(fd.get(), POLLIN, answering)) {
            *error = localized::translate("RemoteClient", "The running Vellisca does not answer.");
            return Delivery::NoAnswer;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && errno == ECONNRESET)) {
            // Closed on us without a word: it did not know what it was sent.
            if (bytes.isEmpty())
                return Delivery::OlderInstance;
            *error = localized::translate("RemoteClient", "The running Vellisca ended the connection in the middle of its answer.");
            return Delivery::NoAnswer;
        }
        if (n < 0) {
            *error = errnoText(errno);
            return Delivery::NoAnswer;
        }
        bytes.append(buffer, n);
        // The 4 is for the length head in front of the largest body allowed.
        if (bytes.size() > MAX_MESSAGE_BYTES + 4) {
            *error = localized::translate("RemoteClient", "The running Vellisca’s answer is too long.");
            return Delivery::NoAnswer;
        }
    }
    *received = bytes;
    return Delivery::Answered;
}

// The body's length from a frame's head, once four bytes are there.
qint64 framedLength(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return -1;
    // QDataStream reads big-endian unless told otherwise: 00 00 01 2C is 300. The wider return
    // type leaves -1 free for a head that isn't whole yet.
    QDataStream head(bytes.left(4));
    quint32 size = 0;
    head >> size;
    return qint64(size);
}

}  // namespace

Endpoint endpointIn(const QString& folder)
{
    SingleInstance names(folder);
    return {names.socketPath(), names.lockPath()};
}

Delivery ask(const Endpoint& endpoint, const Request& request, Answer* answer, QString* error)
{
    QByteArray bytes;
    const Delivery delivery = exchange(
        endpoint, encodeRequest(request),
        [](const QByteArray& got) {
            const qint64 length = framedLength(got);
            // A head that announces too much ends the reading at once, and the check after
            // exchange() turns it down; otherwise a length of 300 is whole at 304 bytes.
            return length >= 0 && (length > MAX_MESSAGE_BYTES || got.size() >= 4 + length);
        },
        &bytes, error);
    if (delivery != Delivery::Answered)
        return delivery;
    const qint64 length = framedLength(bytes);
    if (length > MAX_MESSAGE_BYTES || !decodeAnswer(bytes.mid(4, length), answer)) {
        *error = localized::translate("RemoteClient", "The running Vellisca’s answer cannot be read.");
        return Delivery::NoAnswer;
    }
    return Delivery::Answered;
}

// Uses the message format of SingleInstance and not the framed one of ask(): the answer is read
// without a head, and its first two bytes decide.
Delivery handOver(const Endpoint& endpoint, const QStringList& paths, QString* error)
{
    QByteArray bytes;
    const Delivery delivery = exchange(
        endpoint, SingleInstance::request(paths), [](const QByteArray& got) { return got.size() >= 2; }, &bytes, error);
    if (delivery != Delivery::Answered)
        return delivery;
    if (!bytes.startsWith("ok")) {
        *error = localized::translate("RemoteClient", "The running Vellisca did not take the world.");
        return Delivery::NoAnswer;
    }
    return Delivery::Answered;
}

}  // namespace remote
