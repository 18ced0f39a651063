// vellisca-render: plays a world package in virtual time and writes what it sounds like to a
// WAV file (32-bit float, stereo), with the World and the playback of the application.
//
// The same package, duration, rate and seed give the same file, bit for bit. The user's
// preferences are never read or written.

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "audio/WavWriter.h"
#include "platform/EventClock.h"
#include "platform/FileRef.h"
#include "platform/StatusWords.h"
#include "world/World.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr double kDefaultDuration = 60.0;
constexpr unsigned kDefaultSeed = 1;
constexpr int kDefaultRate = 48000;
// The world is ticked at this rate in virtual time, and one block of audio is rendered between two
// ticks: 3200 frames at 48000 Hz.
constexpr int kTicksPerSecond = 15;
// The virtual clock reads this value at frame 0. The times in the event log leave it out and count
// from 0.
constexpr double kClockStart = 1000.0;

int fail(int code, const QString& message)
{
    std::fprintf(stderr, "vellisca-render: %s\n", qUtf8Printable(message));
    return code;
}

// A JSON string literal.
QByteArray jsonString(const QString& text)
{
    // QJsonDocument takes only an array or an object at the top level, so the text is wrapped in a
    // one-element array and the brackets are cut off again. Qt does the escaping of quotes,
    // backslashes and control characters.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// JSON has no NaN or infinity: such a value is written as null, so the log stays JSON.
QByteArray jsonNumber(double value)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    // The shortest digits that read back as the same double, so 0.1 is logged as 0.1 and no
    // precision is lost.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// The package a path names: the folder itself, or the folder holding the data.plist named.
bool findPackage(const QString& path, FileRef* package, QString* problem)
{
    FileRef item;
    if (FileRef::fromPath(path, &item) != status::kOK) {
        *problem = QStringLiteral("%1: no such file or folder").arg(path);
        return false;
    }
    CatalogInfo info;
    // A data.plist is swapped for its parent folder, which must then pass the same test as a
    // folder named directly. A file with another name stays as it is and is refused below because
    // it is not a directory.
    if (item.catalogInfo(&info) == status::kOK && !info.isDirectory &&
        info.name == QLatin1String(World::DATA_FILE_NAME) && info.parent.isValid())
        item = info.parent;
    const QString suffix = QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION);
    // The info is fetched again because item may now be the parent. The size test refuses a folder
    // whose whole name is the suffix, with nothing before the dot.
    if (item.catalogInfo(&info) != status::kOK || !info.isDirectory ||
        !info.name.endsWith(suffix, Qt::CaseInsensitive) || info.name.size() == suffix.size()) {
        *problem = QStringLiteral("%1: not a world package (a folder whose name ends in %2)").arg(path, suffix);
        return false;
    }
    *package = item;
    return true;
}

class Progress final {
public:
    Progress(qint64 total, double seconds) : m_total(total), m_seconds(seconds), m_shown(::isatty(STDERR_FILENO) == 1) {}

    void update(qint64 done)
    {
        if (!m_shown)
            return;
        // The product is taken in 64 bits before the division. With 2880000 frames in total, 28800
        // done give 1 percent; a total of 0 counts as complete.
        const int percent = m_total > 0 ? int(done * 100 / m_total) : 100;
        // A render of 60 seconds has 900 blocks but at most 101 different percentages, so most
        // calls end here without touching the terminal.
        if (percent == m_percent)
            return;
        m_percent = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        // The carriage return draws each bar over the last one. The seconds shown come from the
        // whole percentage, so they move in steps of a hundredth of the duration.
        std::fprintf(stderr, "\r[%s%s] %3d%%  %.1f / %.1f s", QByteArray(filled, '#').constData(),
                     QByteArray(kWidth - filled, ' ').constData(), percent, m_seconds * percent / 100.0, m_seconds);
        std::fflush(stderr);
    }

    void finish()
    {
        // The line is ended only if a bar was drawn, so that later messages start on a line of
        // their own.
        if (m_shown && m_percent >= 0)
            std::fprintf(stderr, "\n");
    }

private:
    qint64 m_total;
    double m_seconds;
    bool m_shown;
    // The percentage last drawn. It starts at -1 so that 0 percent differs from it and is drawn
    // too.
    int m_percent = -1;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellisca-render"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders a world package to a WAV file (32-bit float, stereo) in virtual time, with the playback of "
        "Vellisca."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("WORLD.vellisca"), QStringLiteral("The world package to render."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The WAV file to write."), QStringLiteral("OUT.wav"));
    const QCommandLineOption duration(QStringLiteral("duration"),
                                      QStringLiteral("Seconds to render (default %1).").arg(kDefaultDuration),
                                      QStringLiteral("SECONDS"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the random choices (default %1).").arg(kDefaultSeed),
                                  QStringLiteral("N"));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("Sample rate in Hz (default %1).").arg(kDefaultRate),
                                  QStringLiteral("HZ"));
    const QCommandLineOption events(QStringLiteral("events"),
                                    QStringLiteral("Writes one JSON line for every play started."),
                                    QStringLiteral("FILE"));
    parser.addOptions({output, duration, seed, rate, events});

    // Unlike process(), parse() neither exits on an error nor acts on --help. That keeps the
    // message and the exit status in this program's hands, and it is why help is handled
    // separately below.
    if (!parser.parse(app.arguments()))
        return fail(kExitUsage, parser.errorText() + QStringLiteral(" (see --help)"));
    // showHelp() ends the process and does not return.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(kExitUsage, QStringLiteral("expected one world package, got %1 (see --help)").arg(positional.size()));
    if (!parser.isSet(output) || parser.value(output).isEmpty())
        return fail(kExitUsage, QStringLiteral("no output file: give -o OUT.wav (see --help)"));

    int sampleRate = kDefaultRate;
    if (parser.isSet(rate)) {
        bool ok = false;
        sampleRate = parser.value(rate).toInt(&ok);
        // The duration limit is worked out from the rate, so the rate must be settled before the
        // duration is read.
        if (!ok || sampleRate < 1000 || sampleRate > 768000)
            return fail(kExitUsage, QStringLiteral("--rate must be a whole number of Hz from 1000 to 768000, not \"%1\"")
                                        .arg(parser.value(rate)));
    }
    // What a WAV file's 32-bit sizes can hold.
    const double maxSeconds = std::floor((4294967295.0 - WavWriter::kFloatHeaderBytes) / (8.0 * sampleRate));
    double seconds = kDefaultDuration;
    if (parser.isSet(duration)) {
        bool ok = false;
        seconds = parser.value(duration).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds <= 0.0 || seconds > maxSeconds)
            return fail(kExitUsage, QStringLiteral("--duration must be a number of seconds above 0 and at most %1 at "
                                                   "%2 Hz, not \"%3\"")
                                        .arg(maxSeconds).arg(sampleRate).arg(parser.value(duration)));
    }
    unsigned seedValue = kDefaultSeed;
    if (parser.isSet(seed)) {
        bool ok = false;
        seedValue = parser.value(seed).toUInt(&ok);
        if (!ok)
            return fail(kExitUsage, QStringLiteral("--seed must be a whole number from 0 to %1, not \"%2\"")
                                        .arg(std::numeric_limits<unsigned>::max()).arg(parser.value(seed)));
    }

    FileRef package;
    QString problem;
    if (!findPackage(positional[0], &package, &problem))
        return fail(kExitFailure, problem);

    // The outputs are opened first: an unwritable one fails before any work is done.
    const QString outputPath = parser.value(output);
    if (QFileInfo(outputPath).isDir())
        return fail(kExitFailure, QStringLiteral("cannot write %1: it is a folder").arg(outputPath));
    WavWriter wav(outputPath, sampleRate, WavWriter::Format::Float32);
    if (const Status err = wav.open(); err != status::kOK)
        return fail(kExitFailure, QStringLiteral("cannot write %1: %2").arg(outputPath, status::describe(err)));
    // Stays null without --events, which is how the tick knows not to log. QSaveFile replaces the
    // target only on commit(), so a return before that leaves an earlier log as it was.
    std::unique_ptr<QSaveFile> eventFile;
    if (parser.isSet(events)) {
        if (QFileInfo(parser.value(events)).isDir())
            return fail(kExitFailure, QStringLiteral("cannot write %1: it is a folder").arg(parser.value(events)));
        eventFile = std::make_unique<QSaveFile>(parser.value(events));
        if (!eventFile->open(QIODevice::WriteOnly))
            return fail(kExitFailure,
                        QStringLiteral("cannot write %1: %2").arg(parser.value(events), eventFile->errorString()));
    }

    ManualClock clock(kClockStart);
    // Set before the World is constructed, so that it finds virtual time from the start. The
    // source is a pointer to a local of main.
    setEventClockSource(&clock);
    if (const Status err = AudioEngine::useOfflineOutput(sampleRate); err != status::kOK)
        return fail(kExitFailure, QStringLiteral("cannot render at %1 Hz: %2").arg(sampleRate).arg(status::describe(err)));

    // A failure while rendering is kept here instead of returned at once, so that the bar is
    // finished, the world stopped and the clock source reset first.
    int exitCode = EXIT_SUCCESS;
    {
        World world;
        // The constructor seeded from the clock; the render's own seed decides from here.
        srandom(seedValue);
        if (const Status err = world.loadFromPackage(package); err != status::kOK) {
            setEventClockSource(nullptr);
            return fail(kExitFailure, QStringLiteral("cannot open the world %1: %2").arg(package.path(), status::describe(err)));
        }
        // Refused sounds are only a warning: the render goes on without them and the exit status
        // is unaffected.
        if (!world.getRefusedSoundNames().isEmpty())
            std::fprintf(stderr, "vellisca-render: left out, not playable as sound: %s\n",
                         qUtf8Printable(world.getRefusedSoundNames().join(QStringLiteral(", "))));

        // Rounded to the nearest frame, since the product may fall just under a whole number. A
        // duration below half a frame gives 0, and the loop then never runs.
        const qint64 totalFrames = qint64(std::llround(seconds * sampleRate));
        std::vector<float> block;
        // The movies that were playing at the previous tick, compared by address only.
        QSet<const SoundMovie*> playing;
        Progress progress(totalFrames, seconds);
        qint64 rendered = 0;
        qint64 remainder = 0;

        // A started play is a movie that plays now and did not before this tick.
        auto tick = [&] {
            world.moviesTaskTimer();
            QSet<const SoundMovie*> now;
            for (qint32 i = 0; i < world.getNumMovies(); ++i) {
                const MovieSlot& slot = world.getMovieSlot(i);
                // A movie at rate 0 drops out of the set, so when it plays again it is logged as a
                // new start.
                if (!slot.movie || slot.movie->rate() == 0)
                    continue;
                now.insert(slot.movie.get());
                // The movie is already in the new set at this point; leaving earlier would make it
                // look newly started at the next tick.
                if (!eventFile || playing.contains(slot.movie.get()))
                    continue;
                QString fileName, groupName;
                if (slot.isLoopSound) {
                    fileName = world.getLoopSoundFilename(slot.itemID);
                } else {
                    fileName = world.getEnvironmentSoundFilename(slot.itemID);
                    // Group 0 means no group: the name stays null and is logged as null, as it is
                    // for loops.
                    const quint32 group = world.getEnvironmentSoundGroupID(slot.itemID);
                    if (group != 0)
                        groupName = world.getGroupName(group);
                }
                // The time is the position in the output file, taken from the frames rendered so
                // far. Plays found by the first tick are logged at 0.
                QByteArray line = "{\"time\": " + jsonNumber(double(rendered) / sampleRate) + ", \"kind\": " +
                                  (slot.isLoopSound ? "\"loop\"" : "\"environment\"") + ", \"file\": " +
                                  (fileName.isNull() ? QByteArray("null") : jsonString(fileName)) + ", \"group\": " +
                                  (groupName.isNull() ? QByteArray("null") : jsonString(groupName)) +
                                  ", \"volume\": " + jsonNumber(slot.volume) + "}\n";
                eventFile->write(line);
            }
            playing = now;
        };

        // As the playback timer does, the first tick comes at once.
        world.start();
        // Runs before any audio is rendered, so plays started at time zero are heard from the
        // first frame.
        tick();
        while (rendered < totalFrames) {
            // Carries the part of a frame that the division leaves over, so that 15 ticks always
            // add up to one second. At 8000 Hz the blocks are 533, 533 and 534 frames, with
            // remainders 5, 10 and 0.
            const qint64 units = sampleRate + remainder;
            remainder = units % kTicksPerSecond;
            // The last block is cut to what is left. At the lowest rate, 1000 Hz, a full block
            // still has 66 frames, so the loop always advances.
            const qint64 frames = qMin(units / kTicksPerSecond, totalFrames - rendered);
            // Two floats per frame, for the interleaved left and right samples.
            block.resize(size_t(frames) * 2);
            Status err = AudioEngine::renderOffline(block.data(), frames);
            if (err == status::kOK)
                err = wav.write(block.data(), frames);
            if (err != status::kOK) {
                exitCode = fail(kExitFailure, QStringLiteral("cannot write %1: %2").arg(outputPath, status::describe(err)));
                break;
            }
            rendered += frames;
            // Worked out from the total frame count, not by adding up tick lengths, so rounding
            // errors don't build up. It must be set before the tick, which is meant to see the
            // time at the end of this block.
            clock.set(kClockStart + double(rendered) / sampleRate);
            progress.update(rendered);
            // No tick follows the last block: a play started there would be logged but never
            // heard.
            if (rendered < totalFrames)
                tick();
        }
        progress.finish();
        world.stop();
    }
    // The world has been destroyed by now, so its destructor still had the virtual clock.
    setEventClockSource(nullptr);
    // Returning before the commits means that neither the WAV file nor the event log is committed
    // after a failed render.
    if (exitCode != EXIT_SUCCESS)
        return exitCode;

    if (const Status err = wav.commit(); err != status::kOK)
        return fail(kExitFailure, QStringLiteral("cannot write %1: %2").arg(outputPath, status::describe(err)));
    // The log is committed only once the WAV file is. commit() also reports an earlier failed
    // write, which is why the tick doesn't check each line it writes.
    if (eventFile && !eventFile->commit())
        return fail(kExitFailure, QStringLiteral("cannot write %1: %2").arg(parser.value(events), eventFile->errorString()));
    return EXIT_SUCCESS;
}
