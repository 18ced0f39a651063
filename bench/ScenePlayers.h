#pragma once

// The two players of the application scene, for figures side by side: the real vellisca
// binary, and a GStreamer pipeline that decodes each of the scene's files in a branch of its
// own into one mixer, the way a player built on GStreamer mixes. Each runs in folders of its
// own, its sound going where the environment given says.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace bench {

class AppPlayer final {
public:
    AppPlayer() = default;
    ~AppPlayer();  // stops it
    AppPlayer(const AppPlayer&) = delete;
    AppPlayer& operator=(const AppPlayer&) = delete;

    // Starts `binary` on `world` (without windows when `headless`, as `vellisca --headless`);
    // true once its playback has started. `error` says why not.
    bool start(const QString& binary, const QString& world, QProcessEnvironment environment, QString* error,
               bool headless = false);
    qint64 pid() const { return m_process.processId(); }
    // Ends it as a signal from the desktop would; killed when it does not end.
    void stop();

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

class PipelinePlayer final {
public:
    PipelinePlayer() = default;
    ~PipelinePlayer();
    PipelinePlayer(const PipelinePlayer&) = delete;
    PipelinePlayer& operator=(const PipelinePlayer&) = delete;

    // gst-launch-1.0 is installed.
    static bool available();
    // Plays every sound file of the world package at `world` at once, through PulseAudio;
    // true once the pipeline plays. `cache` holds GStreamer's plugin registry between runs.
    bool start(const QString& world, const QString& cache, QProcessEnvironment environment, QString* error);
    qint64 pid() const { return m_process.processId(); }
    void stop();

private:
    QProcess m_process;
};

}  // namespace bench
