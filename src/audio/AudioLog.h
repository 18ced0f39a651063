#pragma once

#include <QLoggingCategory>

#include <cstdarg>

// The sound engine's log. Warnings show by default; FFmpeg's own messages go to the "ffmpeg"
// category at debug level, which is off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
Q_DECLARE_LOGGING_CATEGORY(lcFfmpeg)

// Loads FFmpeg (FfmpegFunctions.h), which routes its log to lcFfmpeg instead of the terminal and
// sets its process-wide limits. Safe to call from any thread, any number of times; the work is
// done once.
void initFfmpegOnce();

// FFmpeg's log callback: each line to lcFfmpeg.
void logFromFfmpeg(void* avcl, int level, const char* format, va_list args);
