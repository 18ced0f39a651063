// The playback timer sleeps while no tick could change anything: starts are armed ahead on
// their output frames and fades run in the mixer, so most ticks would find nothing to do. It
// wakes for the tick that arms the next start, the one that finds a play finished, while a
// loop waits for the mixer's word on its start, and at once for every edit of what plays. The
// ticks it runs are ticks of its schedule, the same that a timer firing fifteen times a second
// would run; only the ones that would have done nothing are left out.

#include "world/World.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/EventLoopTimer.h"

#include <algorithm>

namespace {

// A second of a device 1 % fast, and then some.
constexpr double kDriftMargin = 0.015;

}  // namespace

void World::moviesTaskTimerFired()
{
    moviesTaskTimer();
    if (!moviesTaskTimerRef)
        return;
    const double now = currentEventTime();
    const double until = nextMoviesTaskTime(now);
    moviesTaskSleepUntil = until > now ? until : 0.0;
    moviesTaskTimerRef->skipFor(until - now);
}

void World::wakeMoviesTask()
{
    moviesTaskSleepUntil = 0.0;
    if (moviesTaskTimerRef)
        moviesTaskTimerRef->resume();
}

double World::nextMoviesTaskTime(double now) const
{
    // The longest sleep: the output's clock is sampled, a lost device is replaced and freed
    // memory goes back at least this often.
    double next = now + MOVIES_TASK_LONGEST_SLEEP;
    const qint32 rate = AudioEngine::sampleRate();
    if (numMovies < 1 || rate <= 0)
        return numMovies < 1 ? next : now;
    const double block = double(outputBlockFrames()) / double(rate);
    // A start is armed by the first tick that finds its frame within the lead and a block of the
    // earliest frame a start can reach; that is this long before the event time of its frame.
    // Both that moment and the one a play is seen to end are read off the output clock as it
    // stands, and a device that runs fast brings them forward meanwhile: a little early, the
    // tick it wakes for is the one that would have found them anyway.
    const double armingLead = ARMING_LEAD_SECONDS + block + kDriftMargin;
    const double endSeen = block - kDriftMargin;

    for (qint32 i = 0; i < numMovies && next > now; ++i) {
        const MovieSlot& slot = movies[size_t(i)];
        if (!(slot.scheduledTime > 0.0))
            continue;
        const SoundMovie& movie = *slot.movie;
        if (movie.isDone()) {
            next = now;
            break;
        }
        if (movie.rate() != 0 || movie.isArmed()) {
            // The loop that follows a loop is armed once the mixer has reported where that one
            // began, and the first loop of a playback gets its volume on the tick after its start.
            if (slot.isLoopSound && !movie.isSettled()) {
                next = now;
                break;
            }
            // Its end is seen once the mixer has rendered the block that holds it.
            const qint64 end = movie.endFrame();
            if (end >= 0)
                next = std::min(next, eventTimeAtFrame(end) + endSeen);
            if (slot.isLoopSound && slot.skipFadeIn && movie.isArmed())
                next = std::min(next, eventTimeAtFrame(movie.startFrame()) + endSeen);
            continue;
        }
        qint64 frame = slot.startFrame;
        if (frame < 0 && slot.isLoopSound) {
            const LoopTail tail = loopTailOf(i);
            if (tail.entry >= 0)
                frame = tail.followingFrame;
        }
        if (frame < 0) {
            if (slot.scheduledTime <= now) {
                next = now;
                break;
            }
            frame = outputFrameAt(slot.scheduledTime);
        }
        next = std::min(next, eventTimeAtFrame(frame) - armingLead);
    }
    return std::max(next, now);
}
