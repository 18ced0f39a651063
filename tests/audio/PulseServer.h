#pragma once

// A PulseAudio server of our own for tests and benchmarks: its own runtime, config and cache
// folders, null sinks loaded and unloaded on request, and recordings of a sink's monitor.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <functional>
#include <memory>

class PulseServer final {
public:
    // What is missing to run one ("pulseaudio", "pactl", "parec"), or empty.
    static QString missingTools();

    PulseServer();
    ~PulseServer();  // ends the server
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts it (again, after stop()) and waits until it answers; `error` says what went wrong.
    bool start(QString* error);
    void stop();
    QString address() const;  // for PULSE_SERVER
    qint64 processId() const { return m_server.processId(); }
    // What a client of this server runs with: PULSE_SERVER, and folders of the server's own.
    QProcessEnvironment clientEnvironment() const;

    // The module's index, or -1. `rate` 0: the server's default rate. The sink is listed under
    // its name (its description).
    int loadNullSink(const QString& name, int rate = 0);
    bool unloadModule(int index);
    // What the server holds ahead of what is heard for each playing stream (its buffer and its
    // sink's latency, as the server reports them now), in milliseconds.
    QVector<double> streamLatenciesMs() const;
    // The most that the one playing stream held over `windowMs` (what it holds falls as the sink
    // takes its share and rises as the client fills the room, so the most over a few of the
    // sink's periods is what its buffer holds when full), calling `meanwhile` between looks;
    // -1 when the server lists no stream or several.
    double mostStreamLatencyMs(int windowMs, const std::function<void()>& meanwhile) const;

    // Records `sink`'s monitor (48 kHz mono float) until the recording goes.
    class Recording final {
    public:
        Recording(const PulseServer& server, const QString& sink);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        // Milliseconds until a sample louder than `level` arrives, calling `meanwhile` every
        // 20 ms or so; -1 after `timeoutMs`.
        qint64 waitForSound(float level, int timeoutMs, const std::function<void()>& meanwhile);
        // True once the monitor delivers samples, silent or not: the sink is running. A null
        // sink just loaded renders its first block only after its maximum latency (2 s), and
        // a stream the server moves onto it meanwhile waits for that block; a real device
        // plays at once. What arrived so far is dropped.
        bool waitUntilRunning(int timeoutMs, const std::function<void()>& meanwhile);
        // What arrived since the last call (waiting up to `waitMs` for something), as samples.
        QVector<float> takeSamples(int waitMs);

    private:
        QProcess m_process;
        QByteArray m_pending;
    };

private:
    bool pactl(const QStringList& arguments, QByteArray* out = nullptr) const;

    QTemporaryDir m_dir;
    QProcess m_server;
};
