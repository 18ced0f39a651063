// device_switch_ms: under a PulseAudio server of its own, a tone plays on one null sink; a
// second sink is loaded and, once it runs (its monitor delivers samples), the first unloaded;
// the figure is the time from the unload request to the first sound recorded from the second
// sink's monitor. Prints nothing (and says why) when
// PulseAudio is not installed.

#include "BenchSupport.h"
#include "../tests/audio/PulseServer.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "bench_device_switch: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString missing = PulseServer::missingTools();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_device_switch: skipped, not installed: %s\n", qPrintable(missing));
        return 0;
    }
    PulseServer server;
    QString error;
    if (!server.start(&error))
        return fail(qPrintable(error));
    qputenv("PULSE_SERVER", server.address().toUtf8());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    const int first = server.loadNullSink(QStringLiteral("first"));
    AudioEngine::useRealtimeOutput();
    if (first < 0 || AudioEngine::output() != AudioEngine::Output::Device)
        return fail("no device on the server");
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    if (!bench::writeSawtoothWav(tone, 48000, 2, 48000 * 30, 300, 12000))
        return fail("cannot write the tone");
    std::unique_ptr<SoundMovie> movie;
    if (SoundMovie::createFromPath(tone, &movie) != status::kOK)
        return fail("cannot load the tone");
    movie->start();
    {
        PulseServer::Recording heard(server, QStringLiteral("first"));
        if (heard.waitForSound(0.05f, 5000, [] { moviesTask(); }) < 0)
            return fail("no sound on the first sink");
    }
    const int second = server.loadNullSink(QStringLiteral("second"));
    PulseServer::Recording onSecond(server, QStringLiteral("second"));
    if (second < 0 || !onSecond.waitUntilRunning(5000, [] { moviesTask(); }))
        return fail("the second sink does not run");
    QElapsedTimer unloading;  // from the request, pactl's own time included
    unloading.start();
    if (!server.unloadModule(first))
        return fail("cannot unload the first sink");
    if (onSecond.waitForSound(0.05f, 10000, [] { moviesTask(); }) < 0)
        return fail("no sound on the second sink");
    const qint64 ms = unloading.elapsed();
    bench::figure("device_switch_ms", double(ms), "ms");
    movie.reset();
    AudioEngine::shutdown();
    return 0;
}
