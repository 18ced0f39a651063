/*
 * Reads CLOCK_MONOTONIC as seconds unless a replacement source is installed; tickCount goes
 * straight to the system clock, so a replacement does not change it.
 */
#include "platform/EventClock.h"

#include <ctime>

namespace {

const EventClockSource* gClockSource = nullptr;

double systemSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

double currentEventTime()
{
    return gClockSource ? gClockSource->now() : systemSeconds();
}

void setEventClockSource(const EventClockSource* source)
{
    gClockSource = source;
}

quint32 tickCount()
{
    return quint32(quint64(systemSeconds() * 60.0));
}
