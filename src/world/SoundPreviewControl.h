#pragma once

class SoundPreviewListener;

// The editor's sound preview, as a save and the application see it: a save stops the preview
// before it lets go of the package's files, and the application listens for previews to lower
// the world under them. The editor window implements this and the application sets
// gSoundPreviewControl; while it is null, nothing is previewed. Main thread only.
class SoundPreviewControl {
public:
    virtual ~SoundPreviewControl() = default;
    // Stops the sound being previewed, if any, and releases its movie.
    virtual void killSound() = 0;
    // Told of every preview from here on (not owned; null: nobody is told).
    virtual void setPreviewListener(SoundPreviewListener* listener) = 0;
};

extern SoundPreviewControl* gSoundPreviewControl;
