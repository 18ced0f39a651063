#pragma once

// A link followed the way a button is pressed: the press makes it look pressed, dragging out
// and back in takes the look away and gives it back, and only a release over the link opens it.
class LinkTracker final {
public:
    // Whether the link is drawn in its pressed look (red) rather than its normal one (blue).
    bool looksPressed() const { return tracking && inside; }
    bool isTracking() const { return tracking; }

    // Each returns whether the look changed, so that the link is redrawn only then.
    bool press(bool over);
    bool move(bool over);
    // Ends the tracking; *open says whether the release came over the link.
    bool release(bool over, bool* open);

private:
    bool tracking = false;
    bool inside = false;
};
