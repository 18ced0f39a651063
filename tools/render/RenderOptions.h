#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// What one run of vellisca-render is asked to do.
struct RenderOptions final {
    enum class Format { Wav, Flac };

    QString packagePath;
    QString outputPath;
    QString eventsPath;  // empty: no event list
    double seconds = 60.0;
    unsigned seed = 1;
    int sampleRate = 48000;
    Format format = Format::Wav;
    bool progressLines = false;  // one line per percent on standard output
};

// The command line: every option with its checks, --help and --version. A new option is one
// member, one line in the constructor and its check in parse().
class RenderCommandLine final {
public:
    RenderCommandLine();
    RenderCommandLine(const RenderCommandLine&) = delete;
    RenderCommandLine& operator=(const RenderCommandLine&) = delete;

    enum class Result { Render, ShowHelp, ShowVersion, BadArguments };
    // Fills *options for Result::Render; *problem says what is wrong for BadArguments.
    Result parse(const QStringList& arguments, RenderOptions* options, QString* problem);

    // Print to standard output and exit with status 0.
    [[noreturn]] void showHelp();
    [[noreturn]] void showVersion();

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_output;
    QCommandLineOption m_duration;
    QCommandLineOption m_seed;
    QCommandLineOption m_rate;
    QCommandLineOption m_events;
    QCommandLineOption m_format;
    QCommandLineOption m_progress;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};
