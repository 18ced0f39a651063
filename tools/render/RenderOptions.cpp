/*
 * Turns the renderer's command line into a checked RenderOptions, or into a message saying what is
 * wrong with it. The constructor registers the options with the parser, and parse() then reads
 * them in an order that matters: the format comes first, since it sets the highest rate, and
 * format and rate together set the longest duration. The caller acts on the returned Result;
 * showHelp() and showVersion() end the process.
 */
#include "RenderOptions.h"

#include "audio/FlacWriter.h"
#include "audio/WavWriter.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kMinRate = 1000;
// The upper limit for WAV output only; FLAC takes its own from FlacWriter.
constexpr int kMaxRate = 768000;
// A FLAC file has no size limit of its own; a day is more than any render needs.
constexpr double kMaxFlacSeconds = 24.0 * 3600.0;

}  // namespace

// The help text takes its defaults from a fresh RenderOptions, so it follows any change there.
// m_help and m_version are made by calls on m_parser, which must therefore be declared before them
// in the class.
RenderCommandLine::RenderCommandLine()
    : m_output({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The WAV or FLAC file to write."),
               QStringLiteral("OUT.wav"))
    , m_duration(QStringLiteral("duration"),
                 QStringLiteral("Seconds to render (default %1).").arg(RenderOptions().seconds),
                 QStringLiteral("SECONDS"))
    , m_seed(QStringLiteral("seed"), QStringLiteral("Seed of the random choices (default %1).").arg(RenderOptions().seed),
             QStringLiteral("N"))
    , m_rate(QStringLiteral("rate"), QStringLiteral("Sample rate in Hz (default %1).").arg(RenderOptions().sampleRate),
             QStringLiteral("HZ"))
    , m_events(QStringLiteral("events"), QStringLiteral("Writes one JSON line for every play: \"time\" is the second of the output file at "
                                "which its first frame is heard, the limiter's 5 ms look-ahead included, and \"end\" the second at "
                                "which it has ended."),
               QStringLiteral("FILE"))
    , m_format(QStringLiteral("format"),
               QStringLiteral("wav (32-bit float) or flac (24-bit); by default flac for an output ending in .flac, "
                              "else wav."),
               QStringLiteral("FORMAT"))
    , m_progress(QStringLiteral("progress"),
                 QStringLiteral("Prints the progress on standard output: a line \"N%\" for every percent done."))
    , m_help(m_parser.addHelpOption())
    , m_version(m_parser.addVersionOption())
{
    m_parser.setApplicationDescription(QStringLiteral(
        "Renders a world package to a WAV file (32-bit float, stereo) or a FLAC file (24-bit, stereo) in virtual "
        "time, with the playback of Vellisca. Stopped by SIGINT or SIGTERM, it leaves no file."));
    // This only feeds the help text; parse() itself checks the number of positional arguments.
    m_parser.addPositionalArgument(QStringLiteral("WORLD.vellisca"), QStringLiteral("The world package to render."));
    m_parser.addOptions({m_output, m_duration, m_seed, m_rate, m_events, m_format, m_progress});
}

// Works on a local copy and assigns *options only on success, so help, version and bad arguments
// leave the caller's options untouched. *problem is written only for BadArguments.
RenderCommandLine::Result RenderCommandLine::parse(const QStringList& arguments, RenderOptions* options,
                                                   QString* problem)
{
    const auto bad = [problem](const QString& what) {
        *problem = what + QStringLiteral(" (see --help)");
        return Result::BadArguments;
    };
    // QCommandLineParser::parse() reports errors through its return value, where process() would
    // end the program itself.
    if (!m_parser.parse(arguments))
        return bad(m_parser.errorText());
    // Asked before the required arguments are checked, so --help works alone. If both are given,
    // help wins over version.
    if (m_parser.isSet(m_help))
        return Result::ShowHelp;
    if (m_parser.isSet(m_version))
        return Result::ShowVersion;

    RenderOptions result;
    const QStringList positional = m_parser.positionalArguments();
    if (positional.size() != 1)
        return bad(QStringLiteral("expected one world package, got %1").arg(positional.size()));
    result.packagePath = positional[0];
    result.outputPath = m_parser.value(m_output);
    if (result.outputPath.isEmpty())
        return bad(QStringLiteral("no output file: give -o OUT.wav"));
    result.eventsPath = m_parser.value(m_events);
    result.progressLines = m_parser.isSet(m_progress);
    // An explicit format beats the file name: -o a.flac --format wav writes WAV data to a.flac.
    if (m_parser.isSet(m_format)) {
        const QString format = m_parser.value(m_format).toLower();
        if (format == QLatin1String("flac"))
            result.format = RenderOptions::Format::Flac;
        else if (format != QLatin1String("wav"))
            return bad(QStringLiteral("--format must be wav or flac, not \"%1\"").arg(m_parser.value(m_format)));
    } else if (result.outputPath.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive)) {
        result.format = RenderOptions::Format::Flac;
    }
    const bool flac = result.format == RenderOptions::Format::Flac;

    if (m_parser.isSet(m_rate)) {
        bool ok = false;
        result.sampleRate = m_parser.value(m_rate).toInt(&ok);
        // toInt() accepts whole numbers only, so "44100.5" fails through ok and not through the
        // range.
        const int maxRate = flac ? FlacWriter::kMaxRate : kMaxRate;
        if (!ok || result.sampleRate < kMinRate || result.sampleRate > maxRate)
            return bad(QStringLiteral("--rate must be a whole number of Hz from %1 to %2%3, not \"%4\"")
                           .arg(kMinRate)
                           .arg(maxRate)
                           .arg(flac ? QStringLiteral(" for FLAC") : QString())
                           .arg(m_parser.value(m_rate)));
    }
    // What a WAV file's 32-bit sizes can hold.
    const double maxSeconds = flac ? kMaxFlacSeconds
        : std::floor((4294967295.0 - WavWriter::kFloatHeaderBytes) / (8.0 * result.sampleRate));
    // A stereo float frame takes 8 bytes, so at 48000 Hz a second takes 384000 bytes and the WAV
    // limit is about 11184 s, a little over three hours.
    if (m_parser.isSet(m_duration)) {
        bool ok = false;
        result.seconds = m_parser.value(m_duration).toDouble(&ok);
        if (!ok || !std::isfinite(result.seconds) || result.seconds <= 0.0 || result.seconds > maxSeconds)
            return bad(QStringLiteral("--duration must be a number of seconds above 0 and at most %1 at %2 Hz, "
                                      "not \"%3\"")
                           .arg(maxSeconds)
                           .arg(result.sampleRate)
                           .arg(m_parser.value(m_duration)));
    }
    if (m_parser.isSet(m_seed)) {
        bool ok = false;
        // toUInt() clears ok for a negative number or one above 4294967295, so no wrapped seed
        // gets through.
        result.seed = m_parser.value(m_seed).toUInt(&ok);
        if (!ok)
            return bad(QStringLiteral("--seed must be a whole number from 0 to %1, not \"%2\"")
                           .arg(std::numeric_limits<unsigned>::max())
                           .arg(m_parser.value(m_seed)));
    }
    *options = result;
    return Result::Render;
}

// Prints the help and exits with code 0; it does not return.
void RenderCommandLine::showHelp()
{
    m_parser.showHelp(0);
}

// Prints the application's name and version as set on QCoreApplication, then exits as well.
void RenderCommandLine::showVersion()
{
    m_parser.showVersion();
}
