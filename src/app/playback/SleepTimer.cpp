/*
 * Counts down to a deadline on the event clock, so a late wake-up does not lengthen the time.
 * start sets the deadline; recheck does whatever is due and has arm set the next wake-up. Flags
 * change before their signals go out, so a receiver sees the new state.
 */
#include "app/playback/SleepTimer.h"

#include "platform/EventClock.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSlack = DeadlineTimer::kSlack;

}  // namespace

SleepTimer::SleepTimer(QObject* parent)
    : QObject(parent)
{
}

SleepTimer::~SleepTimer() = default;

void SleepTimer::start(double seconds)
{
    // Written as a negation so that NaN cancels too, like zero and negative times.
    if (!(seconds > 0.0)) {
        cancel();
        return;
    }
    seconds = std::min(seconds, kMaxSeconds);
    const bool wasFading = m_fading;
    m_fading = false;
    m_chosen = seconds;
    m_deadline = currentEventTime() + seconds;
    setRunning(true);
    // Comes before recheck, which starts a new fade at once if the new time lies within the fade
    // time. The other way round, this signal would undo it.
    if (wasFading)
        emit fadeCancelled();
    recheck();
}

void SleepTimer::cancel()
{
    m_wake.stop();
    const bool wasFading = m_fading;
    m_fading = false;
    m_chosen = 0.0;
    setRunning(false);
    if (wasFading)
        emit fadeCancelled();
    publishText();
}

double SleepTimer::remainingSeconds() const
{
    return m_running ? std::max(0.0, m_deadline - currentEventTime()) : 0.0;
}

void SleepTimer::setFadeSeconds(double seconds)
{
    m_fadeSeconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kMaxSeconds) : kDefaultFadeSeconds;
}

void SleepTimer::recheck()
{
    if (!m_running)
        return;
    const double left = remainingSeconds();
    if (left <= kSlack) {
        m_wake.stop();
        // Fired late (the machine slept past the fade's start): the fade is skipped, not
        // squeezed into a moment.
        if (!m_fading) {
            m_fading = true;
            emit fadeStarted(0.0);
        }
        // Everything is cleared before expired, and nothing follows it, so a receiver can start
        // the timer again.
        m_fading = false;
        m_chosen = 0.0;
        setRunning(false);
        publishText();
        emit expired();
        return;
    }
    if (!m_fading && left <= m_fadeSeconds + kSlack) {
        m_fading = true;
        emit fadeStarted(left);
    }
    publishText();
    arm();
}

void SleepTimer::arm()
{
    const double left = remainingSeconds();
    // The next moment anything changes: the fade's start, the shown text, or the end.
    double next = left;
    if (!m_fading && left > m_fadeSeconds)
        next = std::min(next, left - m_fadeSeconds);
    // The text rounds up, so it changes when a whole unit is used up. With 150 s left it shows 3
    // min, and 150 - 60 * (3 - 1) = 30 s remain until 2 min. With a 20 s fade the choices are 150,
    // 130 and 30, and 30 wins.
    const double unit = left > 60.0 ? 60.0 : 1.0;
    const double toNextText = left - unit * (std::ceil(left / unit) - 1.0);
    if (toNextText > kSlack)
        next = std::min(next, toNextText);
    m_wake.startIn(next);
}

QString SleepTimer::remainingText() const
{
    if (!m_running)
        return QString();
    const double left = remainingSeconds();
    if (left > 60.0)
        return QCoreApplication::translate("SleepTimer", "%1 min").arg(qint64(std::ceil(left / 60.0)));
    return QCoreApplication::translate("SleepTimer", "%1 s").arg(qint64(std::ceil(left)));
}

void SleepTimer::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged(running);
}

void SleepTimer::publishText()
{
    const QString text = remainingText();
    // Rechecks within the same minute or second give the same text and emit nothing.
    if (text == m_text)
        return;
    m_text = text;
    emit remainingTextChanged(text);
}
