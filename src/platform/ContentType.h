#pragma once

#include "platform/FileRef.h"

// Whether a file holds sound (resp. a picture). The type comes from the file's content first
// and from its name only when the content says nothing conclusive; the file conforms when that
// type, one of its aliases or one of its ancestors is an audio/* (resp. image/*) type. Folders,
// links and special files conform to neither.
bool conformsToAudio(const FileRef& file);
bool conformsToImage(const FileRef& file);
