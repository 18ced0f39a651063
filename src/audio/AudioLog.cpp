#include "audio/AudioLog.h"

#include "audio/FfmpegLibraries.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcAudio, "vellisca.audio", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFfmpeg, "vellisca.audio.ffmpeg", QtWarningMsg)

// FFmpeg calls this on whichever thread logs: the controlling thread while opening a file, a
// decoder thread while streaming. Never the audio thread, which does not call FFmpeg.
void logFromFfmpeg(void* avcl, int level, const char* format, va_list args)
{
    if (level > av_log_get_level() || !lcFfmpeg().isDebugEnabled())
        return;
    char line[1024];
    int prefix = 1;
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(avcl, level, format, copy, line, int(sizeof line), &prefix);
    va_end(copy);
    QByteArray text(line);
    while (text.endsWith('\n'))
        text.chop(1);
    qCDebug(lcFfmpeg, "%s", text.constData());
}

void initFfmpegOnce()
{
    ffmpeg::functions();
}
