#pragma once

// The editor's sound preview, as a save sees it: a save stops the preview before it lets go of
// the package's files. The editor window implements this and the application sets
// gSoundPreviewControl; while it is null, nothing is previewed. Main thread only.
class SoundPreviewControl {
public:
    virtual ~SoundPreviewControl() = default;
    // Stops the sound being previewed, if any, and releases its movie.
    virtual void killSound() = 0;
};

extern SoundPreviewControl* gSoundPreviewControl;
