#include "ScenePlayers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>

namespace bench {

namespace {

void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

AppPlayer::~AppPlayer()
{
    stop();
}

bool AppPlayer::start(const QString& binary, const QString& world, QProcessEnvironment environment, QString* error,
                      bool headless)
{
    const QString home = m_home.path();
    for (const char* sub : {"run", "config", "cache"})
        QDir(home).mkpath(QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(home));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(binary, headless ? QStringList{QStringLiteral("--headless"), world} : QStringList{world});
    if (!m_process.waitForStarted()) {
        *error = QStringLiteral("the application did not start");
        return false;
    }
    // The knock must come second: started together, it can take the lock first and become
    // the running instance itself. The player listens once it holds the lock.
    const QString socket = home + QStringLiteral("/run/vellisca.socket");
    for (int waited = 0; !QFileInfo::exists(socket) && waited < 30000; waited += 10) {
        if (m_process.waitForFinished(10)) {
            *error = QStringLiteral("the application ended at start");
            return false;
        }
    }
    // A second launch is answered only by a running event loop, which has opened the world
    // and started its playback before it reads the request: from here the scene sounds.
    // The player without windows answers a request for its status.
    QProcess knock;
    knock.setProcessEnvironment(environment);
    knock.setStandardOutputFile(QProcess::nullDevice());
    knock.start(binary, headless ? QStringList{QStringLiteral("--status")} : QStringList{});
    if (!knock.waitForFinished(30000) || knock.exitCode() != 0) {
        *error = QStringLiteral("the application did not answer");
        stop();
        return false;
    }
    return true;
}

void AppPlayer::stop()
{
    endProcess(m_process);
}

PipelinePlayer::~PipelinePlayer()
{
    stop();
}

bool PipelinePlayer::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty();
}

bool PipelinePlayer::start(const QString& world, const QString& cache, QProcessEnvironment environment, QString* error)
{
    // The loop at the world's loop volume, every other sound at the middle of its range.
    QStringList arguments{QStringLiteral("audiomixer"), QStringLiteral("name=mix"), QStringLiteral("!"),
                          QStringLiteral("pulsesink")};
    int branches = 0;
    for (const char* folder : {"Loop Sounds", "Environment Sounds"}) {
        const QDir dir(world + QLatin1Char('/') + QLatin1String(folder));
        const bool loop = qstrcmp(folder, "Loop Sounds") == 0;
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            arguments << QStringLiteral("uridecodebin")
                      << QStringLiteral("uri=") + QString::fromLatin1(QUrl::fromLocalFile(dir.filePath(name)).toEncoded())
                      << QStringLiteral("!") << QStringLiteral("audioconvert") << QStringLiteral("!")
                      << QStringLiteral("audioresample") << QStringLiteral("!") << QStringLiteral("volume")
                      << (loop ? QStringLiteral("volume=0.8") : QStringLiteral("volume=0.7")) << QStringLiteral("!")
                      << QStringLiteral("mix.");
            ++branches;
        }
    }
    if (branches == 0) {
        *error = QStringLiteral("no sound files in ") + world;
        return false;
    }
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("gst-launch-1.0"), arguments);
    // gst-launch names the pipeline's clock once it plays; the first run also builds the
    // plugin registry first.
    QByteArray said;
    while (!said.contains("New clock") && m_process.waitForReadyRead(60000))
        said += m_process.readAllStandardOutput();
    if (!said.contains("New clock")) {
        *error = QStringLiteral("the pipeline did not play: ") + QString::fromLocal8Bit(said.right(500));
        stop();
        return false;
    }
    return true;
}

void PipelinePlayer::stop()
{
    endProcess(m_process);
}

}  // namespace bench
