// device_choice_ms: under a PulseAudio server of its own, a tone plays on the default sink; a
// second sink is chosen by name, and the figure is the time from the choice to the first sound
// recorded from its monitor. device_fallback_ms: the chosen sink is unloaded; the time from the
// unload request to the first sound on the default sink. Prints nothing (and says why) when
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
    std::fprintf(stderr, "bench_device_choice: %s\n", what);
    return 1;
}

void tick()
{
    moviesTask();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString missing = PulseServer::missingTools();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_device_choice: skipped, not installed: %s\n", qPrintable(missing));
        return 0;
    }
    PulseServer server;
    QString error;
    if (!server.start(&error))
        return fail(qPrintable(error));
    qputenv("PULSE_SERVER", server.address().toUtf8());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    const QString first = QStringLiteral("first");
    const QString second = QStringLiteral("second");
    // The first sink loaded is the server's default.
    const int firstModule = server.loadNullSink(first);
    const int secondModule = server.loadNullSink(second);
    if (firstModule < 0 || secondModule < 0)
        return fail("cannot load the sinks");
    AudioEngine::useRealtimeOutput();
    if (AudioEngine::output() != AudioEngine::Output::Device)
        return fail("no device on the server");
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    if (!bench::writeSawtoothWav(tone, 48000, 2, 48000 * 60, 300, 12000))
        return fail("cannot write the tone");
    std::unique_ptr<SoundMovie> movie;
    if (SoundMovie::createFromPath(tone, &movie) != status::kOK)
        return fail("cannot load the tone");
    movie->start();
    {
        PulseServer::Recording heard(server, first);
        if (heard.waitForSound(0.05f, 5000, tick) < 0)
            return fail("no sound on the default sink");
    }
    {
        PulseServer::Recording onSecond(server, second);
        if (!onSecond.waitUntilRunning(5000, tick))
            return fail("the second sink does not run");
        QElapsedTimer choosing;
        choosing.start();
        AudioEngine::setOutputDevice(second);
        if (onSecond.waitForSound(0.05f, 10000, tick) < 0)
            return fail("no sound on the chosen sink");
        bench::figure("device_choice_ms", double(choosing.elapsed()), "ms");
    }
    {
        PulseServer::Recording onFirst(server, first);
        if (!onFirst.waitUntilRunning(5000, tick))
            return fail("the default sink does not run");
        QElapsedTimer unloading;  // from the request, pactl's own time included
        unloading.start();
        if (!server.unloadModule(secondModule))
            return fail("cannot unload the chosen sink");
        if (onFirst.waitForSound(0.05f, 10000, tick) < 0)
            return fail("no sound on the default sink after the loss");
        bench::figure("device_fallback_ms", double(unloading.elapsed()), "ms");
    }
    movie.reset();
    AudioEngine::setOutputDevice(QString());
    AudioEngine::shutdown();
    return 0;
}
