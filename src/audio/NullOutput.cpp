/*
 * Plays to no device: one thread renders ten-millisecond blocks into a scratch buffer that is
 * overwritten each time, sleeping in between to keep real-time pace. The destructor raises the
 * stop flag and joins that thread, so the mixer given to start() must outlive this object.
 */
#include "audio/NullOutput.h"

#include "audio/Mixer.h"

#include <chrono>

NullOutput::NullOutput(int rate)
    : m_rate(rate)
    , m_blockFrames(rate / 100)  // 10 ms
{
    m_block = std::make_unique<float[]>(size_t(m_blockFrames) * 2);
}

NullOutput::~NullOutput()
{
    m_stopping.store(true, std::memory_order_release);
    if (m_thread.joinable())
        m_thread.join();
}

QString NullOutput::description() const
{
    return QStringLiteral("no output, %1 Hz").arg(m_rate);
}

void NullOutput::start(Mixer* mixer)
{
    m_thread = std::thread([this, mixer] { run(mixer); });
}

void NullOutput::run(Mixer* mixer)
{
    using Clock = std::chrono::steady_clock;
    const auto blockTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(m_blockFrames) / double(m_rate)));
    auto origin = Clock::now();
    auto next = origin;
    long long blocks = 0;
    while (!m_stopping.load(std::memory_order_acquire)) {
        mixer->render(m_block.get(), m_blockFrames);
        ++blocks;
        // Deadlines count from the origin, not from the last wake-up, so small delays do not add
        // up: block 3 is due 30 ms after it.
        next = origin + blocks * blockTime;
        const auto now = Clock::now();
        if (now - next > std::chrono::milliseconds(500)) {
            // Far behind (the machine was suspended, or this thread starved): go on from now
            // rather than race through the missed time.
            blocks = 0;
            origin = now;
            next = now;
        }
        // Returns at once when the deadline has passed, so shorter lags are caught up.
        std::this_thread::sleep_until(next);
    }
}
