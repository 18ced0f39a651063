#include "platform/EventLoopTimer.h"

#include <QTimer>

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

EventLoopTimer::~EventLoopTimer() = default;

void EventLoopTimer::fire()
{
    // Aim the next firing before calling back: the callback may destroy this timer.
    const double now = steadySeconds();
    m_nextDue += m_interval;
    if (m_nextDue < now)
        m_nextDue = now + m_interval - std::fmod(now - m_nextDue, m_interval);
    scheduleNext();
    m_callback();
}

void EventLoopTimer::scheduleNext()
{
    const double delay = m_nextDue - steadySeconds();
    m_timer->start(delay > 0.0 ? int(std::ceil(delay * 1000.0)) : 0);
}
