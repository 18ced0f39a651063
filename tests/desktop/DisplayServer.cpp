/*
 * Runs weston or Xvfb as a child process with a runtime folder inside a temporary directory, and
 * tells clients how to reach it. start() settles the display's name, which clientEnvironment()
 * hands to clients and screenshot() uses through it, so start() has to succeed before either is of
 * use. What the server logs is gathered by log(), which also explains a failed start.
 */
#include "DisplayServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace desktoptest {

namespace {

// The limit for a server to come up, and also for one run of the screenshooter.
constexpr int kStartMs = 20000;

bool pluginInstalled(const char* file)
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/")
                             + QLatin1String(file));
}

}  // namespace

DisplayServer::DisplayServer(Kind kind) : m_kind(kind)
{
    // Xvfb reports its display number on standard output. With the channels merged, its messages
    // would mix with the number that start() reads there.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // A test that crashes takes its server with it, rather than leaving it to run on.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DisplayServer::~DisplayServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // The server is asked to end first and killed only after five seconds. This happens in the
    // destructor's body, before the members go, so the wait comes before the folder with the
    // socket and log is removed.
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString DisplayServer::missingPackage(Kind kind)
{
    if (kind == Kind::Wayland) {
        // Both programs are looked for: the compositor itself, and the tool that screenshot()
        // runs.
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter")).isEmpty())
            return QStringLiteral("weston");
        if (!pluginInstalled("libqwayland-generic.so"))
            return QStringLiteral("qt6-wayland");
        return QString();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return QStringLiteral("xvfb");
    if (!pluginInstalled("libqxcb.so"))
        return QStringLiteral("qt6-qpa-plugins");
    return QString();
}

QString DisplayServer::runtimeFolder() const
{
    return m_dir.filePath(QStringLiteral("run"));
}

bool DisplayServer::start(QString* error)
{
    // The folder is open to its owner alone (mode 0700), as is required of XDG_RUNTIME_DIR.
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("run"))
        || !QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("no runtime folder");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    // The session's own displays are taken out, so the server does not inherit a way to the
    // desktop the test was started from.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(env);
    const QDeadlineTimer deadline(kStartMs);
    if (m_kind == Kind::Wayland) {
        m_display = QStringLiteral("vellisca-test-%1").arg(QCoreApplication::applicationPid());
        // --debug lets the screenshooter in; pixman is the only renderer that draws headless.
        m_server.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                        QStringLiteral("--width=1280"), QStringLiteral("--height=800"),
                        QStringLiteral("--socket=") + m_display, QStringLiteral("--idle-time=0"),
                        QStringLiteral("--debug"), QStringLiteral("--log=") + m_dir.filePath(QStringLiteral("weston.log"))});
        const QString socket = runtimeFolder() + QLatin1Char('/') + m_display;
        // The socket's file in the runtime folder is the sign that weston is up, looked for every
        // 20 ms.
        while (!QFileInfo::exists(socket) && m_server.state() != QProcess::NotRunning && !deadline.hasExpired())
            QThread::msleep(20);
        // The file decides the result, whichever condition ended the loop.
        if (!QFileInfo::exists(socket)) {
            *error = QStringLiteral("weston did not start: ") + log();
            return false;
        }
        return true;
    }
    // Xvfb writes the number of the display it took on the descriptor named.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("1280x800x24")});
    // The number can arrive in pieces, and only the newline shows that it is whole: "1" followed
    // by "2\n" is display 12, not display 1.
    QByteArray number;
    while (!number.endsWith('\n') && m_server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        *error = QStringLiteral("Xvfb did not start: ") + log();
        return false;
    }
    // "12\n" becomes ":12", the form DISPLAY takes.
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

// Works on its own copy of the base environment. The variable of the other display system is
// removed, so a client started from a desktop session cannot find that session through it.
QProcessEnvironment DisplayServer::clientEnvironment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    if (m_kind == Kind::Wayland) {
        base.remove(QStringLiteral("DISPLAY"));
        base.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
        base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    } else {
        base.remove(QStringLiteral("WAYLAND_DISPLAY"));
        base.insert(QStringLiteral("DISPLAY"), m_display);
        base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    return base;
}

bool DisplayServer::screenshot(const QString& path, QString* error) const
{
    if (m_kind != Kind::Wayland) {
        *error = QStringLiteral("only the compositor's output is captured");
        return false;
    }
    // The screenshooter names its file itself, in the folder it runs in.
    QTemporaryDir into;
    QProcess shooter;
    shooter.setWorkingDirectory(into.path());
    shooter.setProcessEnvironment(clientEnvironment());
    // Merged, so that the error texts below hold whatever the tool wrote on either channel.
    shooter.setProcessChannelMode(QProcess::MergedChannels);
    shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
    if (!shooter.waitForFinished(kStartMs) || shooter.exitCode() != 0) {
        *error = QStringLiteral("weston-screenshooter failed: ") + QString::fromUtf8(shooter.readAll());
        return false;
    }
    const QStringList shots = QDir(into.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    // The folder was empty before the run, so a single PNG file there must be this picture.
    if (shots.size() != 1) {
        *error = QStringLiteral("weston-screenshooter wrote no picture: ") + QString::fromUtf8(shooter.readAll());
        return false;
    }
    // QFile's rename and copy both refuse to replace an existing file, so an older picture has to
    // go first. The copy is tried when the move fails; the source is then removed along with the
    // temporary folder.
    QFile::remove(path);
    if (!QFile::rename(into.filePath(shots.first()), path) && !QFile::copy(into.filePath(shots.first()), path)) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

QString DisplayServer::log()
{
    // Reading takes the text out of the process's buffer, so it is added to m_log, and a later
    // call still returns everything from the beginning.
    m_log += m_server.readAllStandardError();
    QFile file(m_dir.filePath(QStringLiteral("weston.log")));
    // Only weston is told to write this file. For Xvfb the open fails and the standard error text
    // is the whole log.
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll() + m_log);
    return QString::fromUtf8(m_log);
}

}  // namespace desktoptest
