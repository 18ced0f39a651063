/*
 * Takes the monotonic time of the first block and of the first non-zero sample handed over, and
 * prints both from a helper thread. see() fills the atomics on the audio thread; report() polls
 * the sound's time and reads the rest once it is set. Zero in a time means "not yet".
 */
#include "audio/FirstSoundTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

FirstSoundTrace* FirstSoundTrace::createIfAsked()
{
    const char* asked = std::getenv("VELLISCA_TRACE_LAUNCH");
    if (asked == nullptr || *asked == '\0')
        return nullptr;
    return new FirstSoundTrace();
}

// The thread starts here, so m_reporter has to stay the last member declared: the atomics that
// report() reads are then initialised before it runs.
FirstSoundTrace::FirstSoundTrace() : m_reporter(&FirstSoundTrace::report, this) {}

FirstSoundTrace::~FirstSoundTrace()
{
    m_stop.store(true);
    m_reporter.join();
}

void FirstSoundTrace::see(const float* samples, qint64 count)
{
    if (m_firstSoundNs.load(std::memory_order_relaxed) != 0)
        return;
    if (m_firstBlockNs.load(std::memory_order_relaxed) == 0)
        m_firstBlockNs.store(monotonicNs(), std::memory_order_relaxed);
    // Counted before the scan, so the sounding block is included: three silent blocks and then a
    // sound give 4.
    m_blocks.fetch_add(1, std::memory_order_relaxed);
    for (qint64 i = 0; i < count; ++i) {
        if (samples[i] != 0.0f) {
            m_firstSoundNs.store(monotonicNs(), std::memory_order_relaxed);
            return;
        }
    }
}

void FirstSoundTrace::report()
{
    // Polled: the audio thread must not wake anyone. The time written is the callback's own.
    while (!m_stop.load()) {
        const qint64 ns = m_firstSoundNs.load(std::memory_order_relaxed);
        if (ns != 0) {
            std::fprintf(stderr, "vellisca-trace: first-block %lld %lld\nvellisca-trace: first-sound %lld\n",
                         static_cast<long long>(m_firstBlockNs.load()), static_cast<long long>(m_blocks.load()),
                         static_cast<long long>(ns));
            std::fflush(stderr);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
