/*
 * Turns a deadline on the event clock into single-shot wake-ups: arm() sleeps for the time left,
 * and recheck() either arms again or runs the callback.
 */
#include "platform/DeadlineTimer.h"

#include "platform/EventClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

DeadlineTimer::DeadlineTimer(std::function<void()> due, QObject* parent)
    : QObject(parent), m_due(std::move(due))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DeadlineTimer::recheck);
}

DeadlineTimer::~DeadlineTimer() = default;

void DeadlineTimer::start(double deadline)
{
    m_deadline = deadline;
    m_active = true;
    arm();
}

void DeadlineTimer::startIn(double seconds)
{
    start(currentEventTime() + seconds);
}

void DeadlineTimer::stop()
{
    m_timer.stop();
    m_active = false;
}

double DeadlineTimer::remaining() const
{
    return m_active ? std::max(0.0, m_deadline - currentEventTime()) : 0.0;
}

void DeadlineTimer::recheck()
{
    if (!m_active)
        return;
    if (m_deadline - currentEventTime() > kSlack) {
        arm();
        return;
    }
    // Switched off first, so that a start() made inside the callback stays in force.
    stop();
    m_due();
}

void DeadlineTimer::arm()
{
    const double left = m_deadline - currentEventTime();
    // Rounded up so as not to aim early: 12.3 ms left sleeps 13 ms, and a deadline already past
    // sleeps 1 ms.
    m_timer.start(std::max(1, int(std::ceil(left * 1000.0))));
}
