#pragma once

// When the sound device should take a change soon (AudioEngine::setResponsive): while the
// world editor is shown, and from a volume change until a few seconds after the last one. A
// change made while the device holds its long buffer is heard once what it holds has played
// (within its quarter of a second); from then on, as soon as with the short one. Main thread
// only.
namespace soundresponsiveness {

// How long after the last volume change the device stays responsive.
inline constexpr int kAfterVolumeMs = 3000;

void setEditorShown(bool shown);
// Call before the change is made, so that the short buffer applies to it.
void volumeChanging();
// Whether the shell wants the device responsive now.
bool wanted();

}  // namespace soundresponsiveness
