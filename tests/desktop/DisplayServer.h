#pragma once

// A display server of a test's own for the real program to show its windows on: a Wayland
// compositor (weston, headless, drawing with pixman so that its output can be captured) or an
// X11 server (Xvfb), each with its own runtime folder. The program then runs on the platform
// plugin that a desktop session would give it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace desktoptest {

class DisplayServer final {
public:
    enum class Kind { Wayland, X11 };

    explicit DisplayServer(Kind kind);
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // What is missing for `kind` ("weston", the Qt platform plugin), as the Debian package to
    // install; empty when everything is there.
    static QString missingPackage(Kind kind);

    // Starts the server and waits until clients can connect. False with `error` set when it
    // did not come up.
    bool start(QString* error);

    // The environment of a client: the display, the platform plugin, the runtime folder (the
    // compositor's socket lives there, so the client's own files do too).
    QProcessEnvironment clientEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    QString runtimeFolder() const;

    // Wayland only: the compositor's output as a PNG file in `path` (weston's screenshooter).
    bool screenshot(const QString& path, QString* error) const;

    // What the server wrote on standard error so far.
    QString log();

private:
    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_display;  // the Wayland socket's name, or ":N"
    QByteArray m_log;
};

}  // namespace desktoptest
