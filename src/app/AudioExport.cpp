/*
 * Renders a world to an audio file in a child process and moves the result into place once that
 * process has succeeded. start() picks what to render, the saved package or a temporary copy, and
 * launches the tool; from then on QProcess signals drive the work. Output lines feed the
 * percentage, and the exit leads through processFinished(), or processFailed() for a tool that
 * never started, to end(). There the process, the render folder and the copy are given up before
 * finished() is emitted. A non-null m_process marks a render under way, and one object runs one at
 * a time.
 */
#include "app/AudioExport.h"

#include "audio/WavWriter.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "platform/StatusWords.h"
#include "world/MoreFilesX.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

AudioExport::AudioExport(QObject* parent)
    : QObject(parent)
    , m_tool(defaultRenderTool())
{
}

AudioExport::~AudioExport()
{
    // Disconnected before the kill, so that waitForFinished() cannot deliver the exit to
    // processFinished() and emit finished() from an object being destroyed. The wait, at most five
    // seconds, comes before the files the child reads are removed.
    if (m_process != nullptr) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    removeTemporaryCopy();
}

qint64 AudioExport::maxSeconds(Format format)
{
    if (format == Format::Flac)
        return 24 * 3600;
    // At 48000 frames of 8 bytes a second takes 384000 bytes, so a header of ordinary size leaves
    // 11184 whole seconds; the integer division rounds down, which keeps the file within the
    // limit.
    constexpr quint64 kMaxRiffBytes = 0xFFFFFFFFu;
    constexpr quint64 kFrameBytes = 2 * sizeof(float);
    return qint64((kMaxRiffBytes - WavWriter::kFloatHeaderBytes) / (kFrameBytes * kSampleRate));
}

QString AudioExport::defaultRenderTool()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vellisca-render"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("vellisca-render"));
}

bool AudioExport::start(World& world, const QString& output, double seconds, Format format, unsigned seed)
{
    // A refusal here comes before any member of the running export is reset; only the error text
    // changes.
    if (m_process != nullptr) {
        m_error = tr("An export is already under way.");
        return false;
    }
    m_error.clear();
    m_cancelled = false;
    m_percent = 0;
    m_stdout.clear();
    m_stderr.clear();
    m_output = QFileInfo(output).absoluteFilePath();
    if (m_tool.isEmpty() || !QFileInfo(m_tool).isExecutable()) {
        m_error = tr("The renderer vellisca-render was not found.");
        return false;
    }

    // Beside the target, so that the finished file moves into place in one rename.
    auto folder = std::make_unique<QTemporaryDir>(QFileInfo(m_output).absolutePath() +
                                                  QStringLiteral("/.vellisca-export-XXXXXX"));
    // The folder stays a local until nothing can refuse the export any more, so each early return
    // below removes it from beside the target.
    if (!folder->isValid()) {
        m_error = tr("The folder %1 cannot be written to.").arg(QDir::toNativeSeparators(QFileInfo(m_output).absolutePath()));
        return false;
    }
    const QString suffix = format == Format::Flac ? QStringLiteral("flac") : QStringLiteral("wav");
    m_renderFile = folder->filePath(QStringLiteral("render.") + suffix);

    FileRef package;
    // The package on disk is rendered only when it matches the world in memory and its alias still
    // resolves; a package that cannot be found is treated like unsaved changes and copied.
    const bool saved = !world.getModified() && !world.getPackageAlias().isNull() &&
                       world.getPackageAlias().resolve(&package) == status::kOK;
    if (!saved) {
        const QString parent = !m_tempParent.isEmpty()
                                   ? m_tempParent
                                   : QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        FileRef parentRef;
        Status err = QDir().mkpath(parent) ? FileRef::fromPath(parent, &parentRef) : status::kIOError;
        if (err == status::kOK)
            err = world.saveTemporaryCopy(parentRef, &package);
        if (err != status::kOK) {
            m_error = tr("The world could not be prepared for the export: %1.").arg(status::describe(err));
            return false;
        }
        m_copyPath = package.path();
    }

    m_renderFolder = std::move(folder);
    m_process = std::make_unique<QProcess>();
    // Below the playing world in the processor's eyes: the export may take longer, what is
    // heard may not stutter.
    m_process->setChildProcessModifier([] { (void)::nice(10); });
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &AudioExport::readProgress);
    connect(m_process.get(), &QProcess::readyReadStandardError, this,
            [this] { m_stderr += m_process->readAllStandardError().right(4096); });
    connect(m_process.get(), &QProcess::finished, this, &AudioExport::processFinished);
    // A tool that cannot be launched emits errorOccurred without finished, so both signals are
    // needed. start() has returned true by then or still will: that failure is told through
    // finished(false).
    connect(m_process.get(), &QProcess::errorOccurred, this, &AudioExport::processFailed);
    m_clock.start();
    // Seventeen significant digits carry the double to the renderer without loss.
    m_process->start(m_tool, {package.path(), QStringLiteral("-o"), m_renderFile, QStringLiteral("--duration"),
                              QString::number(seconds, 'g', 17), QStringLiteral("--seed"), QString::number(seed),
                              QStringLiteral("--rate"), QString::number(kSampleRate), QStringLiteral("--format"),
                              suffix, QStringLiteral("--progress")});
    return true;
}

void AudioExport::cancel()
{
    if (m_process == nullptr)
        return;
    // Set before the kill, whose exit arrives later: until processFinished() sees the flag,
    // isRunning() stays true and start() refuses.
    m_cancelled = true;
    // The render's temporary folder goes with it; nothing of it needs a clean exit.
    m_process->kill();
}

double AudioExport::secondsLeft() const
{
    // Zero percent would divide by zero below. With 30 s elapsed at 25 percent the estimate is 30
    // * 75 / 25 = 90 s.
    if (m_process == nullptr || m_percent <= 0)
        return -1.0;
    const double elapsed = double(m_clock.elapsed()) / 1000.0;
    return elapsed * double(100 - m_percent) / double(m_percent);
}

void AudioExport::readProgress()
{
    m_stdout += m_process->readAllStandardOutput();
    int latest = -1;
    // A read may end in the middle of a line, so only whole lines are taken: "12%\n13%\n1" yields
    // 13 and keeps "1" for the next read.
    for (qsizetype newline; (newline = m_stdout.indexOf('\n')) >= 0;) {
        const QByteArray line = m_stdout.left(newline).trimmed();
        m_stdout.remove(0, newline + 1);
        bool ok = false;
        const int value = QByteArray(line).replace('%', "").toInt(&ok);
        if (ok && value >= 0 && value <= 100)
            latest = value;
    }
    if (m_stdout.size() > 1024)
        m_stdout.clear();  // not progress lines; nothing to keep
    // One signal for the newest value of a batch, and the percentage never falls.
    if (latest > m_percent) {
        m_percent = latest;
        emit progressChanged(m_percent);
    }
}

void AudioExport::processFailed(QProcess::ProcessError error)
{
    // Other errors are left alone here: a crash also emits finished, and ending the export twice
    // would report it twice.
    if (error == QProcess::FailedToStart)
        end(false, tr("The renderer could not be started: %1").arg(m_process->errorString()));
}

void AudioExport::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    readProgress();
    // Tested before the exit status, so a render that completed just as it was cancelled is still
    // discarded, and the kill is not reported as a crash.
    if (m_cancelled) {
        end(false, QString());
        return;
    }
    if (exitStatus != QProcess::NormalExit || exitCode != 0 || !QFileInfo::exists(m_renderFile)) {
        QString detail = QString::fromLocal8Bit(m_stderr).trimmed();
        if (detail.isEmpty())
            detail = exitStatus == QProcess::NormalExit ? tr("it ended with status %1").arg(exitCode) : tr("it crashed");
        end(false, tr("The export failed: %1").arg(detail));
        return;
    }
    // One step, replacing whatever the user chose to replace; the file and then its entry reach
    // the disk.
    const QFileInfo output(m_output);
    FileRef rendered, folder, placed;
    Status err = FileRef::fromPath(m_renderFile, &rendered);
    if (err == status::kOK)
        err = FileRef::fromPath(output.absolutePath(), &folder);
    if (err == status::kOK)
        err = fileio::putInPlace(rendered, folder, output.fileName(), &placed);
    if (err != status::kOK) {
        end(false, tr("The export could not be put in place: %1").arg(status::describe(err)));
        return;
    }
    if (m_percent < 100) {
        m_percent = 100;
        emit progressChanged(m_percent);
    }
    end(true, QString());
}

void AudioExport::end(bool succeeded, const QString& error)
{
    m_error = error;
    if (m_process != nullptr) {
        m_process->disconnect(this);
        // end() runs inside a signal of this very process, so the object may only be deleted once
        // control is back in the event loop. Releasing it also makes isRunning() false before
        // finished() goes out, so a receiver can start the next export.
        m_process.release()->deleteLater();
    }
    m_renderFolder.reset();
    removeTemporaryCopy();
    emit finished(succeeded);
}

void AudioExport::removeTemporaryCopy()
{
    if (m_copyPath.isEmpty())
        return;
    FileRef copy;
    if (FileRef::fromPath(m_copyPath, &copy) == status::kOK)
        FSDeleteContainer(copy);
    // Cleared so that a later call, such as the destructor's after end(), finds nothing left to
    // remove.
    m_copyPath.clear();
}
