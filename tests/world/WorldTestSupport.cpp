/*
 * Writes small mono WAV files and a minimal world package, and plays Worlds against a simulated
 * clock, so that tests don't wait for real time. VirtualPlayback renders audio and advances the
 * clock by the same amount, calling the World's timer between stretches. DevicePlayback instead
 * treats device pulls and timer firings as separate events with their own timing, and handles them
 * in time order. The playback classes, BeepCounter and StderrCapture replace process-wide state
 * while they live, so two of a kind should not overlap.
 */
#include "WorldTestSupport.h"

#include "audio/AudioEngine.h"
#include "platform/EventClock.h"
#include "audio/WavWriter.h"
#include "world/World.h"

#include "platform/SystemBeep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace worldtest {

namespace {

// Calls sample once for each frame, in ascending order; writeNoiseWav relies on this, as its
// generator carries state from one call to the next.
bool writeWav(const QString& path, int sampleRate, qint64 frames, const std::function<qint16(qint64)>& sample)
{
    QVector<qint16> samples(frames);
    for (qint64 i = 0; i < frames; ++i)
        samples[i] = sample(i);
    return WavWriter::writeFile(path, sampleRate, 1, samples.constData(), frames) == status::kOK;
}

}  // namespace

// An amplitude of 1.0 peaks at 32767; anything above it would leave the 16-bit range.
bool writeToneWav(const QString& path, int sampleRate, qint64 frames, double frequency, double amplitude)
{
    return writeWav(path, sampleRate, frames, [&](qint64 i) {
        return qint16(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / sampleRate)));
    });
}

// The samples depend on nothing but the seed and the amplitude, so a test can write the same noise
// again.
bool writeNoiseWav(const QString& path, int sampleRate, qint64 frames, quint32 seed, double amplitude)
{
    quint32 state = seed * 747796405u + 2891336453u;
    return writeWav(path, sampleRate, frames, [&](qint64) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to the range from -1 up to, but not including, 1: a shifted
        // value of 8388608 is half of 2^24 and gives 0. The low bits are dropped because they are
        // the least random ones in a generator of this kind.
        const double unit = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
        return qint16(std::lround(amplitude * 32767.0 * unit));
    });
}

bool writeConstantWav(const QString& path, int sampleRate, qint64 frames, qint16 value)
{
    return writeWav(path, sampleRate, frames, [&](qint64) { return value; });
}

// QFile::copy doesn't overwrite, so the call fails if the package already holds sounds of these
// names.
bool writeSimplePackage(const QString& packagePath, const QString& loopSound, const QString& environmentSound)
{
    QDir dir;
    if (!dir.mkpath(packagePath + QStringLiteral("/Loop Sounds")) ||
        !dir.mkpath(packagePath + QStringLiteral("/Environment Sounds")))
        return false;
    const QString loopName = QFileInfo(loopSound).fileName();
    const QString envName = QFileInfo(environmentSound).fileName();
    if (!QFile::copy(loopSound, packagePath + QStringLiteral("/Loop Sounds/") + loopName) ||
        !QFile::copy(environmentSound, packagePath + QStringLiteral("/Environment Sounds/") + envName))
        return false;
    // File names are escaped, since a name like "Wind & Rain.wav" would otherwise make the XML
    // invalid. Both names go into one arg call, so a "%2" inside the first is not taken for a
    // placeholder.
    const QString plist = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "<key>Name</key><string>Rain</string>\n"
        "<key>Environment Sound Groups</key><array><dict>"
        "<key>Group Name</key><string>Birds</string>"
        "<key>Minimum Interval</key><integer>20</integer><key>Maximum Interval</key><integer>40</integer>"
        "</dict></array>\n"
        "<key>Loop Sounds Crossfade Duration</key><integer>5</integer>\n"
        "<key>Loop Sounds</key><array><dict><key>File Name</key><string>%1</string>"
        "<key>Volume</key><real>1</real></dict></array>\n"
        "<key>Environment Sounds</key><array><dict><key>File Name</key><string>%2</string>"
        "<key>Minimum Volume</key><real>1</real><key>Maximum Volume</key><real>1</real>"
        "<key>Minimum Interval</key><integer>20</integer><key>Maximum Interval</key><integer>40</integer>"
        "<key>Group Index</key><integer>-1</integer></dict></array>\n"
        "</dict></plist>\n").arg(loopName.toHtmlEscaped(), envName.toHtmlEscaped());
    QFile file(packagePath + QStringLiteral("/data.plist"));
    return file.open(QIODevice::WriteOnly) && file.write(plist.toUtf8()) > 0;
}

VirtualPlayback::VirtualPlayback(int sampleRate, double startTime, bool peakLimiter)
    : m_rate(sampleRate)
    , m_start(startTime)
    , m_clock(startTime)
{
    // A fresh engine: what an earlier test left (movies fading out) does not sound in this one.
    AudioEngine::shutdown();
    AudioLimits limits;
    limits.peakLimiter = peakLimiter;
    AudioEngine::useOfflineOutput(sampleRate, limits);
    // The event clock now points at a member of this object, so the destructor has to take it
    // back.
    setEventClockSource(&m_clock);
}

VirtualPlayback::~VirtualPlayback()
{
    setEventClockSource(nullptr);
}

void VirtualPlayback::renderFrames(qint64 frames)
{
    if (frames <= 0)
        return;
    // Two samples a frame: the output is stereo.
    m_block.resize(qsizetype(frames) * 2);
    AudioEngine::renderOffline(m_block.data(), frames);
    if (m_keep)
        m_output.append(m_block);
    m_framesRendered += frames;
    // The time is worked out from the total frame count instead of adding up steps, so rounding
    // errors don't build up: 66150 frames at 44100 Hz is exactly 1.5 s after the start.
    m_clock.set(m_start + double(m_framesRendered) / double(m_rate));
}

void VirtualPlayback::render(double seconds)
{
    renderFrames(qint64(std::llround(seconds * m_rate)));
}

// The timer is called once, after the whole stretch, however long that is; ticks calls it at the
// regular pace.
void VirtualPlayback::advance(World& world, double seconds)
{
    render(seconds);
    world.moviesTaskTimer();
}

// At 8000 Hz three ticks render 533, 533 and 534 frames, with remainders 5, 10 and 0: 1600 frames,
// or exactly 0.2 s. The remainder is kept between calls, so ticks(1) three times gives the same
// result as ticks(3).
void VirtualPlayback::ticks(World& world, int n)
{
    for (int i = 0; i < n; ++i) {
        // rate / 15 frames a tick, carrying the remainder so that the ticks stay exact on average.
        const qint64 units = m_rate + m_tickRemainder;
        m_tickRemainder = units % 15;
        renderFrames(units / 15);
        world.moviesTaskTimer();
    }
}

DevicePlayback::DevicePlayback(const Settings& settings)
    : m_settings(settings)
    , m_clock(settings.startTime)
    , m_deviceTime(settings.startTime)
{
    AudioEngine::shutdown();
    AudioLimits limits;
    limits.peakLimiter = settings.peakLimiter;
    AudioEngine::useManualDevice(settings.sampleRate, limits);
    setEventClockSource(&m_clock);
}

DevicePlayback::~DevicePlayback()
{
    setEventClockSource(nullptr);
    AudioEngine::shutdown();
}

// Stalls are summed apart from the device's own time, so one late block delays all the later pulls
// too.
double DevicePlayback::nextPullTime() const
{
    return m_deviceTime + m_stalls;
}

// Gives the stream position at which the latest pull up to this time began, or 0 if no recorded
// pull is that early. run trims the list, so ask about recent times.
qint64 DevicePlayback::framesPulledBy(double time) const
{
    qint64 frames = 0;
    for (const auto& pull : m_pulls) {
        if (pull.first <= time)
            frames = pull.second;
    }
    return frames;
}

// Steps from event to event up to and including the end time. Schedule, stalls and counters live
// in members, so a further call carries on where this one stopped.
void DevicePlayback::run(World& world, double seconds, const BlockHandler& onBlock, const std::function<void()>& onTick)
{
    const double end = m_clock.now() + seconds;
    const double interval = World::MOVIES_TASK_INTERVAL;
    for (;;) {
        // The timer's next firing: on its schedule, or late by the set amount now and then.
        // Firings the playback timer sleeps through are skipped, as the real timer skips them.
        const double sleepsUntil = world.getMoviesTaskSleepTime();
        qint64 tick = m_ticks;
        // Rounds the wake-up time up to the next tick: 6.3 intervals after the start gives tick 7.
        // The small subtraction keeps a time meant to be on tick 6, but a hair above it from
        // rounding, from being pushed to 7.
        if (!m_settings.fixedTick && sleepsUntil > m_settings.startTime + double(tick) * interval)
            tick = qint64(std::ceil((sleepsUntil - m_settings.startTime) / interval - 1e-9));
        double tickTime = m_settings.startTime + double(tick) * interval;
        // The first firing is never late. With lateTickEvery at 4, the fifth and ninth firings
        // are.
        if (m_settings.lateTickEvery > 0 && m_firings > 0 && m_firings % m_settings.lateTickEvery == 0)
            tickTime += m_settings.lateTickSeconds;
        const double pullTime = nextPullTime();
        const double next = std::min(tickTime, pullTime);
        if (next > end)
            break;
        // The maximum keeps the clock from stepping back when an event was due before the present
        // time.
        m_clock.set(std::max(m_clock.now(), next));
        // A pull and a firing at the same moment: the pull first (the clocks' sums may differ in
        // their last bits).
        if (pullTime <= tickTime + 1e-9) {
            // Block sizes are used in turn, so {256, 512} gives 256, 512, 256 and so on. The list
            // must not be empty, as its size is the divisor.
            const QVector<qint64>& sizes = m_settings.blocks;
            const qint64 frames = sizes[qsizetype(m_blocksPulled % sizes.size())];
            m_block.resize(qsizetype(frames) * 2);
            AudioEngine::pullManualDevice(m_block.data(), frames);
            // Recorded before the total is raised, so the entry holds the position of the block's
            // first frame, the same one that onBlock receives.
            m_pulls.append({m_clock.now(), m_framesPulled});
            if (m_pulls.size() > 4096)
                m_pulls.remove(0, 2048);
            if (onBlock)
                onBlock(m_framesPulled, m_block.constData(), frames);
            m_framesPulled += frames;
            ++m_blocksPulled;
            // A positive drift makes the device run fast: 480 frames at 48000 Hz with a drift of
            // 0.01 last about 9.9 ms instead of 10.
            m_deviceTime += double(frames) / (double(m_settings.sampleRate) * (1.0 + m_settings.drift));
            if (m_settings.lateBlockEvery > 0 && m_blocksPulled % m_settings.lateBlockEvery == 0)
                m_stalls += m_settings.lateBlockSeconds;
        } else {
            if (m_settings.fixedTick)
                world.moviesTaskTimer();
            else
                world.moviesTaskTimerFired();
            ++m_firings;
            if (onTick)
                onTick();
            // A late firing is not repeated: the schedule goes on from the first firing after it.
            m_ticks = std::max(tick + 1, qint64(std::floor((m_clock.now() - m_settings.startTime) / interval)) + 1);
        }
    }
    // Moves on to the end even if the last event came earlier, so that two runs of one second
    // cover the same time as one of two.
    m_clock.set(end);
}

// The handler captures this, so the destructor must remove it before the object is gone.
BeepCounter::BeepCounter()
{
    setSystemBeepHandler([this] { ++m_count; });
}

BeepCounter::~BeepCounter()
{
    setSystemBeepHandler(nullptr);
}

StderrCapture::StderrCapture()
{
    m_path = m_dir.filePath(QStringLiteral("stderr.txt"));
    // Text still buffered belongs to the old stderr and has to leave before the descriptor is
    // swapped.
    std::fflush(stderr);
    m_savedFd = ::dup(STDERR_FILENO);
    // The extra descriptor closes on exec, but the copy that dup2 makes as stderr doesn't inherit
    // that flag, so programs started meanwhile write to the capture file too.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
}

StderrCapture::~StderrCapture()
{
    // Flushed while stderr still points at the file, so that captured text doesn't spill into the
    // restored stream.
    std::fflush(stderr);
    if (m_savedFd >= 0) {
        ::dup2(m_savedFd, STDERR_FILENO);
        ::close(m_savedFd);
    }
}

// Can be called repeatedly during the capture; each call returns everything written since the
// start.
QString StderrCapture::text() const
{
    std::fflush(stderr);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace worldtest
