/*
 * Tracks the text's scroll as a position and a direction, which toggle sets going and step
 * advances until an end is reached.
 */
#include "ui/info/ScrollTextState.h"

void ScrollTextState::toggle()
{
    // The position stays, so a scroll reversed after 12 steps needs about 12 to return.
    if (scrolling()) {
        scrollTextDirection = scrollTextDirection > 0 ? -1 : +1;
        return;
    }
    if (visible) {
        scrollTextDirection = +1;
        scrollTextPosition = 0.0;
    } else {
        // Visible from the start, so that the text shows while it scrolls in.
        visible = true;
        scrollTextDirection = -1;
        scrollTextPosition = 1.0;
    }
}

void ScrollTextState::step()
{
    constexpr double kStep = 1.0 / SCROLL_TEXT_NUM_FRAMES;
    if (scrollTextDirection > 0) {
        scrollTextPosition += kStep;
        if (scrollTextPosition >= 1.0) {
            scrollTextPosition = 1.0;
            scrollTextDirection = 0;
            visible = false;
        }
    } else if (scrollTextDirection < 0) {
        scrollTextPosition -= kStep;
        if (scrollTextPosition <= 0.0) {
            scrollTextPosition = 0.0;
            scrollTextDirection = 0;
        }
    }
}

void ScrollTextState::reset()
{
    visible = true;
    scrollTextPosition = 0.0;
    scrollTextDirection = 0;
}
