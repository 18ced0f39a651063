#pragma once

// Where the info window's text is: in place, scrolling out (up and away), out of view, or
// scrolling back in. A toggle starts a scroll, or reverses one that runs; each step moves the
// text one frame of thirty. The owner runs a timer while scrolling() and steps on each tick.
class ScrollTextState final {
public:
    static constexpr double SCROLL_TEXT_NUM_FRAMES = 30.0;
    static constexpr double SCROLL_TEXT_DURATION = 1.0 / 3.0;  // seconds
    // Time between two steps: thirty of them take SCROLL_TEXT_DURATION.
    static constexpr double STEP_INTERVAL = SCROLL_TEXT_DURATION / SCROLL_TEXT_NUM_FRAMES;

    bool textVisible() const { return visible; }
    // 0.0 in place, 1.0 a whole view height above its place.
    double position() const { return scrollTextPosition; }
    // +1 scrolling out, -1 scrolling in, 0 still.
    int direction() const { return scrollTextDirection; }
    bool scrolling() const { return scrollTextDirection != 0; }

    // The info button: start scrolling out or in, or reverse a running scroll where it is.
    void toggle();
    // One frame of a running scroll; ends it at either end. Does nothing while still.
    void step();
    // Back in place at once.
    void reset();

private:
    bool visible = true;
    double scrollTextPosition = 0.0;
    int scrollTextDirection = 0;
};
