#pragma once

// Told when the editor's sound preview begins and when it ends (by itself, stopped, or not
// replaced by another), so that the world can step back while one sound is heard on its own.
// A preview replaced by another is one run: begun once, ended once. The application implements
// it and hands it to the preview through SoundPreviewControl. Main thread only.
class SoundPreviewListener {
public:
    virtual ~SoundPreviewListener() = default;
    virtual void previewBegan() = 0;
    virtual void previewEnded() = 0;
};
