#include "RenderJob.h"

#include "audio/AudioEngine.h"
#include "audio/FlacWriter.h"
#include "audio/SoundMovie.h"
#include "audio/WavWriter.h"
#include "platform/EventClock.h"
#include "platform/FileRef.h"
#include "world/World.h"
#include "world/WorldPlay.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kTicksPerSecond = 15;
// The clock reads this plus the seconds rendered, while event times are counted from the first
// frame and so start at 0.
constexpr double kClockStart = 1000.0;

RenderResult failed(RenderResult::Failure failure, const QString& path, Status status = 0,
                    const QString& message = QString())
{
    RenderResult result;
    result.failure = failure;
    result.path = path;
    result.status = status;
    result.message = message;
    return result;
}

// "reason: a.wav, b.wav and 3 more" for each reason the load left sounds out for.
QStringList refusedSoundLines(const RefusedSounds& refused)
{
    QStringList lines;
    const auto add = [&lines](const char* reason, const RefusedSounds::Names& names) {
        if (names.count == 0)
            return;
        QString line = QLatin1String(reason) + QStringLiteral(": ") + names.first.join(QStringLiteral(", "));
        if (names.count > names.first.size())
            line += QStringLiteral(" and %1 more").arg(names.count - names.first.size());
        lines << line;
    };
    add("not found", refused.notFound);
    add("not playable as sound", refused.notPlayable);
    add("beyond a full table", refused.beyondCapacity);
    return lines;
}

// A JSON string literal.
QByteArray jsonString(const QString& text)
{
    // The text is wrapped in a one-element array so that Qt does the escaping, then the brackets
    // are cut off. Compact output has no padding, so exactly one byte goes at each end.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// JSON has no NaN or infinity: such a value is written as null, so the log stays JSON.
QByteArray jsonNumber(double value)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// The package a path names: the folder itself, or the folder holding the data.plist named.
RenderResult findPackage(const QString& path, FileRef* package)
{
    // *package is written only on success; on failure the caller's value is untouched.
    FileRef item;
    if (FileRef::fromPath(path, &item) != status::kOK)
        return failed(RenderResult::Failure::NoSuchPackage, path);
    CatalogInfo info;
    if (item.catalogInfo(&info) == status::kOK && !info.isDirectory &&
        info.name == QLatin1String(World::DATA_FILE_NAME) && info.parent.isValid())
        item = info.parent;
    const QString suffix = QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION);
    // The info is read again because item may now be the parent folder. A folder named with the
    // bare extension and nothing before it is refused.
    if (item.catalogInfo(&info) != status::kOK || !info.isDirectory ||
        !info.name.endsWith(suffix, Qt::CaseInsensitive) || info.name.size() == suffix.size())
        return failed(RenderResult::Failure::NotAPackage, path);
    *package = item;
    return RenderResult();
}

// The sound file being written, in the format asked for; it appears only on commit().
class OutputFile final {
public:
    // Exactly one of the two writers is created here, and the methods below choose by whether
    // m_flac is set.
    explicit OutputFile(const RenderOptions& options)
    {
        if (options.format == RenderOptions::Format::Flac)
            m_flac.emplace(options.outputPath, options.sampleRate);
        else
            m_wav.emplace(options.outputPath, options.sampleRate, WavWriter::Format::Float32);
    }
    Status open() { return m_flac ? m_flac->open() : m_wav->open(); }
    Status write(const float* frames, qint64 count) { return m_flac ? m_flac->write(frames, count) : m_wav->write(frames, count); }
    Status commit() { return m_flac ? m_flac->commit() : m_wav->commit(); }

private:
    std::optional<WavWriter> m_wav;
    std::optional<FlacWriter> m_flac;
};

// One JSON line for a play: the seconds of the file at which its first frame is heard and at
// which it has ended (`heardLater` after the output frames); a run of repeats of a very short
// loop is one line with the number of plays it makes.
QByteArray eventLine(World& world, const WorldPlay& play, qint64 firstFrame, qint64 heardLater, int rate)
{
    QString fileName, groupName;
    if (play.isLoopSound) {
        fileName = world.getLoopSoundFilename(play.soundID);
    } else {
        fileName = world.getEnvironmentSoundFilename(play.soundID);
        if (play.lane.kind == PlayLane::Kind::Group)
            groupName = world.getGroupName(play.lane.itemID);
    }
    const auto seconds = [&](qint64 frame) { return double(frame - firstFrame + heardLater) / rate; };
    return "{\"time\": " + jsonNumber(seconds(play.startFrame)) + ", \"end\": " + jsonNumber(seconds(play.endFrame)) +
           ", \"kind\": " + (play.isLoopSound ? "\"loop\"" : "\"environment\"") + ", \"file\": " +
           (fileName.isNull() ? QByteArray("null") : jsonString(fileName)) + ", \"group\": " +
           (groupName.isNull() ? QByteArray("null") : jsonString(groupName)) + ", \"volume\": " +
           jsonNumber(play.volume) + (play.plays > 1 ? ", \"plays\": " + QByteArray::number(play.plays) : QByteArray()) +
           "}\n";
}

// Ticks the world as the playback timer does and writes the sound of each tick.
RenderResult play(World& world, const RenderOptions& options, ManualClock& clock, OutputFile& wav,
                  QSaveFile* eventFile, const RenderProgress& progress)
{
    const int rate = options.sampleRate;
    const qint64 totalFrames = qint64(std::llround(options.seconds * rate));
    std::vector<float> block;
    // Every play is logged once, when it is first seen armed or under way, at the time its first
    // frame is heard in the output: its output frame plus the limiter's look-ahead.
    QSet<QPair<const SoundMovie*, qint64>> logged;
    const qint64 firstFrame = AudioEngine::stats().framesRendered;
    const qint64 heardLater = AudioEngine::latencyFrames();
    qint64 rendered = 0;
    qint64 remainder = 0;

    // Plays are armed ahead of their frames, so lines wait until no play armed later can come
    // before them, and go out in the order they are heard.
    std::multimap<qint64, QByteArray> waiting;
    auto writeHeardBefore = [&](qint64 frame) {
        while (!waiting.empty() && waiting.begin()->first < frame) {
            eventFile->write(waiting.begin()->second);
            waiting.erase(waiting.begin());
        }
    };

    auto tick = [&] {
        world.moviesTaskTimer();
        if (!eventFile)
            return;
        QSet<QPair<const SoundMovie*, qint64>> now;
        for (qint32 i = 0; i < world.getNumMovies(); ++i) {
            std::optional<WorldPlay> play = playOfEntry(world, i);
            if (!play)
                continue;
            const qint64 start = play->startFrame;
            if (start - firstFrame + heardLater >= totalFrames)
                continue;  // heard only after the end of the render
            const QPair<const SoundMovie*, qint64> key{world.getMovieSlot(i).movie.get(), start};
            now.insert(key);
            if (!logged.contains(key)) {
                // Of a run of repeats, the plays that begin within the render.
                const qint64 heard = start - firstFrame + heardLater;
                const qint64 length = (play->endFrame - start) / play->plays;
                play->plays = std::min(play->plays, (totalFrames - heard + length - 1) / length);
                play->endFrame = start + length * play->plays;
                waiting.emplace(start, eventLine(world, *play, firstFrame, heardLater, rate));
            }
        }
        logged = now;
        writeHeardBefore(earliestStartFrame());
    };

    // As the playback timer does, the first tick comes at once.
    world.start();
    tick();
    while (rendered < totalFrames) {
        const qint64 units = rate + remainder;
        remainder = units % kTicksPerSecond;
        const qint64 frames = qMin(units / kTicksPerSecond, totalFrames - rendered);
        block.resize(size_t(frames) * 2);
        Status err = AudioEngine::renderOffline(block.data(), frames);
        if (err == status::kOK)
            err = wav.write(block.data(), frames);
        if (err != status::kOK) {
            world.stop();
            return failed(RenderResult::Failure::CannotWrite, options.outputPath, err);
        }
        rendered += frames;
        clock.set(kClockStart + double(rendered) / rate);
        if (progress && !progress(rendered, totalFrames)) {
            world.stop();
            return failed(RenderResult::Failure::Stopped, options.outputPath);
        }
        if (rendered < totalFrames)
            tick();
    }
    world.stop();
    if (eventFile)
        writeHeardBefore(std::numeric_limits<qint64>::max());
    return RenderResult();
}

}  // namespace

RenderResult renderWorld(const RenderOptions& options, const RenderProgress& progress)
{
    FileRef package;
    if (RenderResult found = findPackage(options.packagePath, &package); found.failure != RenderResult::Failure::None)
        return found;

    if (QFileInfo(options.outputPath).isDir())
        return failed(RenderResult::Failure::OutputIsFolder, options.outputPath);
    OutputFile wav(options);
    if (const Status err = wav.open(); err != status::kOK)
        return failed(RenderResult::Failure::CannotWrite, options.outputPath, err);
    std::unique_ptr<QSaveFile> eventFile;
    if (!options.eventsPath.isEmpty()) {
        if (QFileInfo(options.eventsPath).isDir())
            return failed(RenderResult::Failure::OutputIsFolder, options.eventsPath);
        eventFile = std::make_unique<QSaveFile>(options.eventsPath);
        if (!eventFile->open(QIODevice::WriteOnly))
            return failed(RenderResult::Failure::CannotWriteFile, options.eventsPath, 0, eventFile->errorString());
    }

    ManualClock clock(kClockStart);
    setEventClockSource(&clock);
    if (const Status err = AudioEngine::useOfflineOutput(options.sampleRate); err != status::kOK) {
        setEventClockSource(nullptr);
        return failed(RenderResult::Failure::CannotRender, QString(), err);
    }
    RenderResult result;
    {
        World world;
        // The constructor seeded from the clock; the render's own seed decides from here.
        world.seedRandom(options.seed);
        if (const Status err = world.loadFromPackage(package); err != status::kOK)
            result = failed(RenderResult::Failure::CannotOpenWorld, package.path(), err);
        else
            result = play(world, options, clock, wav, eventFile.get(), progress);
        result.refusedSounds = refusedSoundLines(world.getRefusedSounds());
    }
    setEventClockSource(nullptr);
    if (result.failure != RenderResult::Failure::None)
        return result;

    if (const Status err = wav.commit(); err != status::kOK)
        return failed(RenderResult::Failure::CannotWrite, options.outputPath, err);
    if (eventFile && !eventFile->commit())
        return failed(RenderResult::Failure::CannotWriteFile, options.eventsPath, 0, eventFile->errorString());
    RenderResult done;
    done.refusedSounds = result.refusedSounds;
    return done;
}
