#pragma once

#include <QLoggingCategory>

// The sound engine's log. Warnings show by default; FFmpeg's own messages go to the "ffmpeg"
// category at debug level, which is off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
Q_DECLARE_LOGGING_CATEGORY(lcFfmpeg)

// Routes FFmpeg's log to lcFfmpeg instead of the terminal and sets FFmpeg's process-wide limits.
// Safe to call from any thread, any number of times; the work is done once.
void initFfmpegOnce();
