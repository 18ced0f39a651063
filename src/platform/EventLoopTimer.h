#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QTimer;

// A repeating callback on the main event loop. The interval is a real number of seconds
// (the playback tick runs every 1/15 s); each firing is aimed at start + n x interval, so the
// rate stays exact on average although Qt's timers count whole milliseconds. A firing that
// comes too late is not repeated to catch up. Destroying the timer removes it, also from
// inside its own callback: the callback then runs to its end with its captures intact, and
// the QTimer goes once its signal has returned.
// Main thread only.
class EventLoopTimer final {
public:
    using Callback = std::function<void()>;

    EventLoopTimer(double firstDelaySeconds, double intervalSeconds, Callback callback);
    ~EventLoopTimer();
    EventLoopTimer(const EventLoopTimer&) = delete;
    EventLoopTimer& operator=(const EventLoopTimer&) = delete;

    // The firings of the next `seconds` are skipped: the next one is the first of the schedule
    // at or after then. Also from inside the callback.
    void skipFor(double seconds);
    // Skipping ends: the next firing is the next of the schedule from now.
    void resume();

private:
    void fire();
    void scheduleNext();

    std::unique_ptr<QTimer> m_timer;
    Callback m_callback;
    double m_interval;
    double m_nextDue;  // seconds on the steady clock
    bool* m_destroyedWhileFiring = nullptr;  // set only while the callback runs
};
