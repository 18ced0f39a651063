#pragma once

#include "audio/Nonblocking.h"

#include <QtGlobal>

#include <atomic>
#include <thread>

// When VELLISCA_TRACE_LAUNCH is set, tells on standard error when the first block that is not
// silence was handed to the sound device: "vellisca-trace: first-sound <ns>", nanoseconds of
// CLOCK_MONOTONIC, so that a benchmark can measure from the launch to the first sound; before
// it, "vellisca-trace: first-block <ns> <blocks until the sound>" for the first block asked. The
// audio thread only notes the time; a helper thread of the trace writes the line.
class FirstSoundTrace final {
public:
    // Null unless the trace is asked for.
    static FirstSoundTrace* createIfAsked();
    ~FirstSoundTrace();
    FirstSoundTrace(const FirstSoundTrace&) = delete;
    FirstSoundTrace& operator=(const FirstSoundTrace&) = delete;

    // A block of interleaved samples as handed to the device.
    VELLISCA_NONBLOCKING void see(const float* samples, qint64 count);

private:
    FirstSoundTrace();
    void report();

    std::atomic<qint64> m_firstBlockNs{0};
    std::atomic<qint64> m_blocks{0};
    std::atomic<qint64> m_firstSoundNs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_reporter;
};
