#include "platform/EventLoopTimer.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

EventLoopTimer::EventLoopTimer(double firstDelaySeconds, double intervalSeconds, Callback callback)
    : m_timer(std::make_unique<QTimer>())
    , m_callback(std::move(callback))
    , m_interval(intervalSeconds > 0.0 ? intervalSeconds : 0.001)
    , m_nextDue(steadySeconds() + qMax(0.0, firstDelaySeconds))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { fire(); });
    scheduleNext();
}

EventLoopTimer::~EventLoopTimer()
{
    if (!m_destroyedWhileFiring)
        return;
    // Called from the callback, inside the QTimer's own timeout signal: the QTimer must outlive
    // that emission, and fire() must not touch this object again.
    *m_destroyedWhileFiring = true;
    m_timer->stop();
    QObject::disconnect(m_timer.get(), nullptr, nullptr, nullptr);
    m_timer.release()->deleteLater();
}

void EventLoopTimer::fire()
{
    // Aim the next firing before calling back, so the time the callback takes does not count.
    const double now = steadySeconds();
    m_nextDue += m_interval;
    if (m_nextDue < now)
        m_nextDue = now + m_interval - std::fmod(now - m_nextDue, m_interval);
    scheduleNext();

    // The callback runs from a local copy of itself, so destroying the timer from inside it
    // leaves the running function and its captures alone. A callback that spins a nested event
    // loop can be fired again inside itself; each level hears of the destruction.
    bool destroyed = false;
    bool* const outer = m_destroyedWhileFiring;
    m_destroyedWhileFiring = &destroyed;
    const Callback running = m_callback;
    running();
    if (destroyed) {
        if (outer)
            *outer = true;
        return;
    }
    m_destroyedWhileFiring = outer;
}

void EventLoopTimer::skipFor(double seconds)
{
    const double until = steadySeconds() + std::max(0.0, seconds);
    if (until > m_nextDue)
        m_nextDue += std::ceil((until - m_nextDue) / m_interval) * m_interval;
    scheduleNext();
}

void EventLoopTimer::resume()
{
    // Back onto the schedule, keeping its phase: its first firing from now.
    const double now = steadySeconds();
    if (m_nextDue - now > m_interval)
        m_nextDue -= std::floor((m_nextDue - now) / m_interval) * m_interval;
    scheduleNext();
}

void EventLoopTimer::scheduleNext()
{
    const double delay = m_nextDue - steadySeconds();
    m_timer->start(delay > 0.0 ? int(std::ceil(delay * 1000.0)) : 0);
}
