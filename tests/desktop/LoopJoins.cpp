/*
 * Writes a world with a single loop sound, and judges a recording of that world being played. The
 * loop is noise with one loud marker near its end. measure() finds the markers in the recording,
 * works back from each to the start of its cycle, and from these checks the spacing, the silence
 * and the likeness of the cycles. Faults are collected as text, so one recording can show several.
 */
#include "LoopJoins.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace loopjoins {

QByteArray loopWav(int rate)
{
    // Three seconds, with the marker a tenth of a second before the end: at a rate of 48000 that
    // is 144000 frames with the marker at frame 139200.
    const qint64 frames = 3 * qint64(rate);
    const qint64 marker = frames - rate / 10;
    QByteArray data(int(frames * 2), Qt::Uninitialized);
    // The fixed seed gives the same noise on each call, so a recording can be repeated.
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> magnitude(kNoiseLow, kNoiseHigh);
    std::bernoulli_distribution negative(0.5);
    for (qint64 i = 0; i < frames; ++i) {
        // Size and sign are drawn apart, so the noise does not pass through values smaller than
        // kNoiseLow, and a silent stretch in a recording is not the loop's own.
        float v = magnitude(random);
        if (negative(random))
            v = -v;
        if (i == marker)
            v = kMarker;
        // Samples are 16-bit little-endian, two bytes to a frame: 0.5 becomes 16384.
        qToLittleEndian(qint16(std::lround(v * 32767.0f)), data.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    // A format chunk of 16 bytes: PCM, one channel, the rate, bytes per second, bytes per frame,
    // bits per sample. The last four must agree with the samples written above.
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    return wav + data;
}

bool writeWorld(const QString& package, int rate)
{
    if (!QDir().mkpath(package + QStringLiteral("/Loop Sounds")) || !QDir().mkpath(package + QStringLiteral("/Environment Sounds")))
        return false;
    QFile wav(package + QStringLiteral("/Loop Sounds/loop.wav"));
    // QFile buffers its writes, so a full disk may show only at the flush; success is reported
    // after it.
    if (!wav.open(QIODevice::WriteOnly) || wav.write(loopWav(rate)) < 0 || !wav.flush())
        return false;
    QFile data(package + QStringLiteral("/data.plist"));
    return data.open(QIODevice::WriteOnly) &&
           data.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\"><dict>\n"
                      "<key>Name</key><string>Joins</string>\n"
                      "<key>Environment Sound Groups</key><array/>\n"
                      "<key>Loop Sounds Crossfade Duration</key><integer>0</integer>\n"
                      "<key>Loop Sounds</key><array><dict><key>File Name</key><string>loop.wav</string>"
                      "<key>Volume</key><real>1</real></dict></array>\n"
                      "<key>Environment Sounds</key><array/>\n"
                      "</dict></plist>\n") > 0 &&
           data.flush();
}

// `from` is the frame of the launch: the search begins there, and the times in the faults count
// from it.
Measured measure(const std::vector<float>& heard, qint64 from)
{
    Measured m;
    const qint64 n = qint64(heard.size());
    // Times from the launch.
    auto at = [from](qint64 frame) { return QString::number(double(frame - from) / kOutputRate, 'f', 3) + QStringLiteral(" s"); };
    auto fault = [&m](const QString& text) {
        // Only the first 12 faults are kept, so the length of the list is not a count of all that
        // went wrong.
        if (m.faults.size() < 12)
            m.faults << text;
    };

    // Markers: groups of loud samples; more than one run of them in a group is a second copy.
    for (qint64 i = from; i < n; ++i) {
        if (std::fabs(heard[size_t(i)]) <= kMarkerThreshold)
            continue;
        std::vector<qint64> peaks;
        qint64 last = i;
        // The group stays open until kMarkerSpan frames have passed since its last loud sample, so
        // each loud sample extends it.
        for (qint64 j = i; j < n && j <= last + kMarkerSpan; ++j) {
            if (std::fabs(heard[size_t(j)]) <= kMarkerThreshold)
                continue;
            // A gap of even one quieter frame starts a new run; within a run the loudest sample is
            // kept. Loud frames 100, 101 and 104 give two peaks, the louder of the first two and
            // 104.
            if (peaks.empty() || j > last + 1)
                peaks.push_back(j);
            else if (std::fabs(heard[size_t(j)]) > std::fabs(heard[size_t(peaks.back())]))
                peaks.back() = j;
            last = j;
        }
        const qint64 peak = peaks.front();
        m.markers.push_back(peak);
        if (peaks.size() > 1)
            fault(QStringLiteral("cycle %1 (marker at %2): a second copy %3 frames from it")
                      .arg(m.markers.size() - 1).arg(at(peak)).arg(peaks[1] - peak));
        // At the loop's own level: an empty configuration plays at full volume, and the limiter
        // leaves the sound alone below its ceiling.
        const double db = 20.0 * std::log10(std::fabs(heard[size_t(peak)]) / kMarker);
        // One decibel either way allows a marker between about 0.89 and 1.12 times its written
        // level.
        if (std::fabs(db) > 1.0)
            fault(QStringLiteral("cycle %1 (marker at %2): marker at %3 dB").arg(m.markers.size() - 1).arg(at(peak)).arg(db, 0, 'f', 1));
        // The search goes on behind the group, so none of its samples is counted as another
        // marker.
        i = last + kMarkerSpan;
    }
    // Everything below needs at least one spacing, and so two markers.
    if (m.markers.size() < 2) {
        fault(QStringLiteral("%1 markers heard").arg(m.markers.size()));
        return m;
    }

    // The joins.
    m.minSpacing = m.maxSpacing = m.markers[1] - m.markers[0];
    for (size_t k = 1; k < m.markers.size(); ++k) {
        const qint64 spacing = m.markers[k] - m.markers[k - 1];
        m.minSpacing = std::min(m.minSpacing, spacing);
        m.maxSpacing = std::max(m.maxSpacing, spacing);
        if (std::abs(spacing - kCycleFrames) > kJoinTolerance)
            fault(QStringLiteral("join %1 (at %2): cycles %3 frames apart").arg(k).arg(at(m.markers[k] - kMarkerOffset)).arg(spacing));
    }
    // Still playing at the end: no cycle missing after the last one heard.
    if (n - m.markers.back() > kCycleFrames + kJoinTolerance)
        fault(QStringLiteral("no cycle after the one of the marker at %1: %2 frames to the end")
                  .arg(at(m.markers.back())).arg(n - m.markers.back()));

    // Silence once the world's fade-in is over, up to the end of the last cycle heard.
    const qint64 quietFrom = std::max<qint64>(from, m.markers.front() - kMarkerOffset + qint64(kWorldFadeInSeconds * kOutputRate));
    // A recording may stop within the last cycle; the check then ends with the recording.
    const qint64 quietTo = std::min(n, m.markers.back() - kMarkerOffset + kCycleFrames);
    qint64 silentSince = -1;
    qint64 silentUntil = -1;
    // Windows overlap by half, so a silence of one and a half windows fills at least one of them
    // wherever it starts.
    for (qint64 w = quietFrom; w + kSilenceWindow <= quietTo; w += kSilenceWindow / 2) {
        double sum = 0.0;
        for (qint64 t = w; t < w + kSilenceWindow; ++t)
            sum += double(heard[size_t(t)]) * heard[size_t(t)];
        if (std::sqrt(sum / kSilenceWindow) < kSilenceRms) {
            if (silentSince < 0)
                silentSince = w;
            // Silent windows in a row are joined into one stretch and reported once: two of them,
            // half a window apart, make one and a half windows.
            silentUntil = w + kSilenceWindow;
        } else if (silentSince >= 0) {
            fault(QStringLiteral("silent from %1 for at least %2 frames").arg(at(silentSince)).arg(silentUntil - silentSince));
            silentSince = -1;
        }
    }
    // A stretch still open here had no louder window after it to report it.
    if (silentSince >= 0)
        fault(QStringLiteral("silent from %1 to the end").arg(at(silentSince)));

    // Every cycle after the fade-in as the first of them, frame for frame.
    size_t first = 0;
    // A cycle that starts during the fade-in is quieter in part and cannot serve as the reference.
    while (first < m.markers.size() && m.markers[first] - kMarkerOffset < quietFrom)
        ++first;
    // Without one whole cycle after the fade-in there is nothing to compare, and the faults found
    // so far stand.
    if (first >= m.markers.size() || m.markers[first] - kMarkerOffset + kCycleFrames > n)
        return m;
    const qint64 reference = m.markers[first] - kMarkerOffset;
    double level = 0.0;
    for (qint64 t = 0; t < kCycleFrames; ++t)
        level += double(heard[size_t(reference + t)]) * heard[size_t(reference + t)];
    for (size_t k = first + 1; k < m.markers.size(); ++k) {
        const qint64 start = m.markers[k] - kMarkerOffset;
        // Markers are in rising order, so once one cycle is cut off by the end of the recording,
        // no later one is whole.
        if (start + kCycleFrames > n)
            break;
        double diff = 0.0;
        for (qint64 t = 0; t < kCycleFrames; ++t) {
            const double d = double(heard[size_t(start + t)]) - heard[size_t(reference + t)];
            diff += d * d;
        }
        // The difference relative to the reference's level: a cycle played at 0.9 of the reference
        // is off by 0.1, or 10 %. The floor prevents a division by zero when the reference is
        // silent.
        const double off = std::sqrt(diff / std::max(level, 1e-12));
        if (off > kCycleTolerance)
            fault(QStringLiteral("cycle %1 (from %2) differs from cycle %3 by %4 % of its level")
                      .arg(k).arg(at(start)).arg(first).arg(100.0 * off, 0, 'f', 1));
    }
    return m;
}

}  // namespace loopjoins
