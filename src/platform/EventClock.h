#pragma once

#include <QtGlobal>

// The event clock: seconds since the system started, as a 64-bit float, monotonic. Every
// scheduled time of the playback is a time on this clock. Tests and offline renders replace it
// with a ManualClock so that a playback runs in virtual time.
class EventClockSource {
public:
    virtual ~EventClockSource() = default;
    virtual double now() const = 0;
};

// A clock that moves only when told to. Starts well above 0, since a scheduled time of 0 or
// less means "not scheduled".
class ManualClock final : public EventClockSource {
public:
    explicit ManualClock(double start = 1000.0) : m_now(start) {}
    double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now;
};

// Seconds on the event clock: the installed source, else the system's monotonic clock.
double currentEventTime();

// Installs a replacement clock (not owned); nullptr goes back to the system clock.
// Main thread only.
void setEventClockSource(const EventClockSource* source);

// Sixtieths of a second since the system started; seeds the random generator.
quint32 tickCount();
