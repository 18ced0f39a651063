#include "audio/FfmpegFunctions.h"

#include "audio/AudioLog.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace ffmpeg {

namespace {

[[noreturn]] void cannotLoad(const char* what)
{
    std::fprintf(stderr, "vellisca: FFmpeg cannot be loaded: %s\n", what);
    std::fflush(stderr);
    std::_Exit(127);
}

void* openLibrary(const char* name)
{
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        cannotLoad(dlerror());
    return handle;
}

Functions load()
{
    // The versions the program was built against. libavformat brings libavcodec and libavutil
    // with it; their symbols are found through its handle.
    void* const libraries[] = {
        openLibrary("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)),
        openLibrary("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)),
        openLibrary("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)),
        openLibrary("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)),
    };
    auto find = [&libraries](const char* name) {
        for (void* library : libraries) {
            if (void* symbol = dlsym(library, name))
                return symbol;
        }
        cannotLoad(name);
    };
    Functions functions;
#define VELLISCA_FFMPEG_FIND(name) functions.name = reinterpret_cast<decltype(functions.name)>(find(#name));
    VELLISCA_FFMPEG_FUNCTIONS(VELLISCA_FFMPEG_FIND)
#undef VELLISCA_FFMPEG_FIND

    functions.av_log_set_callback(logFromFfmpeg);
    functions.av_log_set_level(AV_LOG_WARNING);
    // No single allocation inside FFmpeg may exceed this, whatever a file declares (a sample
    // table claiming a billion entries is refused instead of allocated).
    functions.av_max_alloc(std::size_t(128) << 20);
    return functions;
}

// The thread that loads ahead, joined at exit.
struct AheadLoader {
    std::once_flag started;
    std::thread thread;
    ~AheadLoader()
    {
        if (thread.joinable())
            thread.join();
    }
};

AheadLoader& aheadLoader()
{
    static AheadLoader loader;
    return loader;
}

}  // namespace

const Functions& functions()
{
    static const Functions loaded = load();
    return loaded;
}

}  // namespace ffmpeg

void loadFfmpegAhead()
{
    ffmpeg::AheadLoader& loader = ffmpeg::aheadLoader();
    std::call_once(loader.started, [&loader] { loader.thread = std::thread([] { ffmpeg::functions(); }); });
}
