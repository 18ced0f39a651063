#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

class QTemporaryDir;
class World;

// Export Audio: the current world rendered to a WAV or FLAC file by vellisca-render, run as a
// child process so that what plays goes on undisturbed, with the same samples the command-line
// tool gives for the same seed. The render is written in a temporary folder beside the target
// and moved into place whole at the end: a cancelled, killed or failed export leaves no file.
// A world with unsaved changes (or never saved) is rendered from a temporary copy of it, which
// the export removes.
class AudioExport final : public QObject {
    Q_OBJECT
public:
    enum class Format { Wav, Flac };
    static constexpr double kDefaultSeconds = 600.0;
    static constexpr unsigned kDefaultSeed = 1;
    static constexpr int kSampleRate = 48000;

    // The longest render a file of the format holds, in whole seconds. A WAV file states its
    // sizes in 32 bits: 4 GiB less its header, at 8 bytes a frame (stereo 32-bit float), is
    // 3 h 6 min at 48 kHz. FLAC has no such limit; the renderer takes up to a day.
    static qint64 maxSeconds(Format format);

    explicit AudioExport(QObject* parent = nullptr);
    ~AudioExport() override;  // a render under way is cancelled
    AudioExport(const AudioExport&) = delete;
    AudioExport& operator=(const AudioExport&) = delete;

    // vellisca-render beside the application's executable, else the one on PATH.
    static QString defaultRenderTool();
    void setRenderTool(const QString& path) { m_tool = path; }
    // Where the temporary copies of unsaved worlds go (the cache folder unless set).
    void setTemporaryFolder(const QString& path) { m_tempParent = path; }

    // Starts rendering `world` for `seconds` into `output`. False, with the reason in
    // errorString(), when it cannot start (a render under way, no tool, an unwritable folder,
    // a copy of the world that could not be saved).
    bool start(World& world, const QString& output, double seconds, Format format, unsigned seed = kDefaultSeed);
    void cancel();

    bool isRunning() const { return m_process != nullptr; }
    int percent() const { return m_percent; }
    // The time left as the progress so far predicts it; negative until there is progress.
    double secondsLeft() const;
    QString errorString() const { return m_error; }
    QString outputPath() const { return m_output; }

signals:
    void progressChanged(int percent);
    // The render is over: the file is in place (succeeded), or it failed or was cancelled and
    // there is no file (errorString() says why, empty when cancelled).
    void finished(bool succeeded);

private:
    void readProgress();
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processFailed(QProcess::ProcessError error);
    void end(bool succeeded, const QString& error);
    void removeTemporaryCopy();

    QString m_tool;
    QString m_tempParent;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_renderFolder;
    QString m_renderFile;
    QString m_copyPath;  // the temporary copy of the world, when one was made
    QString m_output;
    QString m_error;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QElapsedTimer m_clock;
    int m_percent = 0;
    bool m_cancelled = false;
};
