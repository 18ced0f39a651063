/*
 * Gives the process a private sound setup and records what is played into it. start() must come
 * before the application's, since the shell finds the folders, server and audio driver through
 * environment variables. parec then writes raw samples to a file whose size tells how much was
 * heard. Call stopRecording() before heard() to get the complete recording.
 */
#include "ShellHeard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>

ShellHeard::~ShellHeard()
{
    stop();
}

bool ShellHeard::start(int rate, QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    for (const char* folder : {"run", "config", "cache"}) {
        if (!QDir(m_dir.path()).mkpath(QLatin1String(folder))) {
            *error = QStringLiteral("cannot make the folder %1").arg(QLatin1String(folder));
            return false;
        }
    }
    // The XDG rules want the runtime folder open to its owner only.
    QFile::setPermissions(filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(filePath(QStringLiteral("run"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(filePath(QStringLiteral("cache"))));

    m_server = std::make_unique<PulseServer>();
    if (!m_server->start(error))
        return false;
    if (m_server->loadNullSink(QStringLiteral("heard"), rate) < 0) {
        *error = QStringLiteral("the null sink could not be loaded");
        return false;
    }
    qputenv("PULSE_SERVER", m_server->address().toUtf8());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    m_recorder.setProcessEnvironment(m_server->clientEnvironment());
    m_recorder.setStandardOutputFile(recordingPath());
    // Raw mono float32 has no header and 4 bytes a frame, which framesHeard() and heard() count
    // on.
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=heard.monitor"), QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                      QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=1"),
                      QStringLiteral("--latency-msec=10")});
    if (!m_recorder.waitForStarted(20000)) {
        *error = m_recorder.errorString();
        return false;
    }
    // The sink runs before the application's stream comes (see PulseServer::Recording).
    QDeadlineTimer deadline(20000);
    while (framesHeard() == 0) {
        if (deadline.hasExpired()) {
            *error = QStringLiteral("nothing recorded from the sink's monitor");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool ShellHeard::stopRecording()
{
    if (m_recorder.state() == QProcess::NotRunning)
        return true;
    m_recorder.terminate();
    return m_recorder.waitForFinished(20000);
}

// The recorder is a client of the server, so it ends first. A second call does nothing, but
// server() must not be used afterwards.
void ShellHeard::stop()
{
    if (m_recorder.state() != QProcess::NotRunning) {
        m_recorder.terminate();
        m_recorder.waitForFinished(5000);
    }
    m_server.reset();
}

qint64 ShellHeard::framesHeard() const
{
    return QFileInfo(recordingPath()).size() / 4;
}

std::vector<float> ShellHeard::heard(qint64 frames) const
{
    QFile file(recordingPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(size_t(bytes.size() / 4));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 4);
    // Only ever shortens: 100 samples read and 150 asked for give 100, and a negative count gives
    // none.
    samples.resize(std::min(samples.size(), size_t(std::max<qint64>(frames, 0))));
    return samples;
}
