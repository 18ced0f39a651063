/*
 * Holds two flags, tracking and inside, which together make the pressed look; each method compares
 * that look before and after its change.
 */
#include "ui/about/LinkTracker.h"

bool LinkTracker::press(bool over)
{
    const bool before = looksPressed();
    tracking = true;
    inside = over;
    return looksPressed() != before;
}

bool LinkTracker::move(bool over)
{
    if (!tracking)
        return false;
    const bool before = looksPressed();
    inside = over;
    return looksPressed() != before;
}

bool LinkTracker::release(bool over, bool* open)
{
    const bool before = looksPressed();
    *open = tracking && over;
    // Cleared only after *open has been worked out from it.
    tracking = false;
    inside = false;
    return looksPressed() != before;
}
