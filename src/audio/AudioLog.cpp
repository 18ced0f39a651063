#include "audio/AudioLog.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(lcAudio, "vellisca.audio", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFfmpeg, "vellisca.audio.ffmpeg", QtWarningMsg)

namespace {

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

}  // namespace

void initFfmpegOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback(logFromFfmpeg);
        av_log_set_level(AV_LOG_WARNING);
        // No single allocation inside FFmpeg may exceed this, whatever a file declares (a
        // sample table claiming a billion entries is refused instead of allocated).
        av_max_alloc(std::size_t(128) << 20);
    });
}
