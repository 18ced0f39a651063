/*
 * Defines the global pointer to the sound preview, null at startup.
 */
#include "world/SoundPreviewControl.h"

SoundPreviewControl* gSoundPreviewControl = nullptr;
