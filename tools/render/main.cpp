// vellisca-render: plays a world package in virtual time and writes what it sounds like to a
// WAV file (32-bit float, stereo) or a FLAC file (24-bit, stereo), with the World and the
// playback of the application.
//
// The same package, duration, rate, seed and format give the same file, bit for bit. The
// user's preferences are never read or written. SIGINT and SIGTERM stop the render; the file
// is written under a temporary name until it is complete, so a stopped render leaves none.
//
// Exit status: 0 done, 1 the render failed, 2 bad arguments, 3 stopped by a signal.

#include "RenderJob.h"
#include "RenderOptions.h"

#include "platform/StatusWords.h"
#include "world/World.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 3;

volatile std::sig_atomic_t gStopRequested = 0;

void requestStop(int)
{
    gStopRequested = 1;
}

// SIGINT and SIGTERM end the render at the next tick, through the normal way out, so that the
// unfinished file is removed.
void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = &requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// "N%" on standard output once for every percent reached, for a program that runs this one.
class ProgressLines final {
public:
    explicit ProgressLines(bool enabled) : m_enabled(enabled) {}

    void update(qint64 done, qint64 total)
    {
        if (!m_enabled)
            return;
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        while (m_percent < percent) {
            ++m_percent;
            std::printf("%d%%\n", m_percent);
        }
        std::fflush(stdout);
    }

private:
    bool m_enabled;
    int m_percent = 0;
};

int fail(int code, const QString& message)
{
    std::fprintf(stderr, "vellisca-render: %s\n", qUtf8Printable(message));
    return code;
}

// A bar on standard error while it is a terminal.
class Progress final {
public:
    explicit Progress(double seconds) : m_seconds(seconds), m_shown(::isatty(STDERR_FILENO) == 1) {}

    void update(qint64 done, qint64 total)
    {
        if (!m_shown)
            return;
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent == m_percent)
            return;
        m_percent = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%  %.1f / %.1f s", QByteArray(filled, '#').constData(),
                     QByteArray(kWidth - filled, ' ').constData(), percent, m_seconds * percent / 100.0, m_seconds);
        std::fflush(stderr);
    }

    void finish()
    {
        if (m_shown && m_percent >= 0)
            std::fprintf(stderr, "\n");
    }

private:
    double m_seconds;
    bool m_shown;
    int m_percent = -1;
};

// The message and exit status for how a render ended.
int report(const RenderResult& result, const RenderOptions& options)
{
    using Failure = RenderResult::Failure;
    for (const QString& line : result.refusedSounds)
        std::fprintf(stderr, "vellisca-render: left out, %s\n", qUtf8Printable(line));
    switch (result.failure) {
    case Failure::None:
        return EXIT_SUCCESS;
    case Failure::NoSuchPackage:
        return fail(kExitFailure, QStringLiteral("%1: no such file or folder").arg(result.path));
    case Failure::NotAPackage:
        return fail(kExitFailure, QStringLiteral("%1: not a world package (a folder whose name ends in .%2)")
                                      .arg(result.path, QLatin1String(World::PACKAGENAME_EXTENSION)));
    case Failure::OutputIsFolder:
        return fail(kExitFailure, QStringLiteral("cannot write %1: it is a folder").arg(result.path));
    case Failure::CannotWrite:
        return fail(kExitFailure, QStringLiteral("cannot write %1: %2").arg(result.path, status::describe(result.status)));
    case Failure::CannotWriteFile:
        return fail(kExitFailure, QStringLiteral("cannot write %1: %2").arg(result.path, result.message));
    case Failure::CannotRender:
        return fail(kExitFailure, QStringLiteral("cannot render at %1 Hz: %2")
                                      .arg(options.sampleRate)
                                      .arg(status::describe(result.status)));
    case Failure::CannotOpenWorld:
        return fail(kExitFailure,
                    QStringLiteral("cannot open the world %1: %2").arg(result.path, status::describe(result.status)));
    case Failure::Stopped:
        return fail(kExitStopped, QStringLiteral("stopped; %1 was not written").arg(result.path));
    }
    return kExitFailure;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellisca-render"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLISCA_VERSION));

    RenderCommandLine commandLine;
    RenderOptions options;
    QString problem;
    switch (commandLine.parse(app.arguments(), &options, &problem)) {
    case RenderCommandLine::Result::ShowHelp:
        commandLine.showHelp();
    case RenderCommandLine::Result::ShowVersion:
        commandLine.showVersion();
    case RenderCommandLine::Result::BadArguments:
        return fail(kExitUsage, problem);
    case RenderCommandLine::Result::Render:
        break;
    }

    catchStopSignals();
    Progress progress(options.seconds);
    ProgressLines lines(options.progressLines);
    const RenderResult result = renderWorld(options, [&](qint64 done, qint64 total) {
        progress.update(done, total);
        lines.update(done, total);
        return gStopRequested == 0;
    });
    progress.finish();
    return report(result, options);
}
