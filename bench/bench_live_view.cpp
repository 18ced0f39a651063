// live_view_cpu_pct: the main thread's CPU time, in percent of one core, that the live view adds
// while it shows the demo world playing, in its own window of 1280 x 800: 10 s shown against
// 10 s hidden, the world playing in real time to SDL's dummy device, on the offscreen platform;
// target < 1. Also (on standard error) the frames it took and the pictures it painted a second.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "platform/FileRef.h"
#include "ui/liveview/LiveTimelineView.h"
#include "ui/liveview/LiveViewWindow.h"
#include "world/LiveWorld.h"
#include "world/World.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    AudioEngine::useRealtimeOutput();

    World world;
    FileRef package;
    if (FileRef::fromPath(QStringLiteral(VELLISCA_DEMO), &package) != status::kOK ||
        world.loadFromPackage(package) != status::kOK) {
        std::fprintf(stderr, "bench_live_view: cannot open %s\n", VELLISCA_DEMO);
        return 1;
    }
    LiveWorld live(world);
    world.setTickListener([&live] { live.observe(); });
    world.start();
    LiveViewWindow window(live);
    window.widget()->resize(1280, 800);
    runFor(2000);  // the first plays under way

    constexpr int kSeconds = 10;
    const auto measure = [] {
        const double wall = bench::wallSeconds();
        const double cpu = bench::threadCpuSeconds();
        runFor(kSeconds * 1000);
        return 100.0 * (bench::threadCpuSeconds() - cpu) / (bench::wallSeconds() - wall);
    };
    const double hidden = measure();
    window.show();
    runFor(500);
    const quint64 frames = window.view()->framesTaken();
    const quint64 paints = window.view()->picturesPainted();
    const double shown = measure();
    const double framesPerSecond = double(window.view()->framesTaken() - frames) / kSeconds;
    const double paintsPerSecond = double(window.view()->picturesPainted() - paints) / kSeconds;
    window.hide();
    std::fprintf(stderr, "bench_live_view: main thread %.3f %% hidden, %.3f %% shown; %.1f frames, %.1f pictures a second; %zu lanes\n",
                 hidden, shown, framesPerSecond, paintsPerSecond, window.view()->shownSnapshot().lanes.size());
    if (framesPerSecond < 1.0 || !world.isPlaying()) {
        std::fprintf(stderr, "bench_live_view: the view did not follow the playback\n");
        return 1;
    }
    bench::figure("live_view_cpu_pct", std::max(0.0, shown - hidden), "%");
    world.setTickListener({});
    world.stop();
    return 0;
}
