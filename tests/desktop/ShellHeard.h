#pragma once

// The shell run in the test's own process and heard: folders of its own (runtime, config,
// cache), a PulseAudio server of its own with one 48 kHz null sink "heard", the output sent
// there, and the sink's monitor recorded as mono float from before the shell starts.

#include "PulseServer.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class ShellHeard final {
public:
    ShellHeard() = default;
    ~ShellHeard();
    ShellHeard(const ShellHeard&) = delete;
    ShellHeard& operator=(const ShellHeard&) = delete;

    // Sets the environment and starts the server and the recording; false with the reason.
    bool start(int rate, QString* error);
    // Ends the recording, so that the file holds all that was heard; false if it did not end.
    bool stopRecording();
    void stop();
    // Leaves the folder in place (to look at a recording after a failure).
    void keep() { m_dir.setAutoRemove(false); }

    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString recordingPath() const { return filePath(QStringLiteral("heard.f32")); }
    qint64 framesHeard() const;
    // What the recording holds, up to `frames` frames; empty if it cannot be read.
    std::vector<float> heard(qint64 frames) const;
    const PulseServer& server() const { return *m_server; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PulseServer> m_server;
    QProcess m_recorder;
};
