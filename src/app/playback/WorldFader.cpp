#include "app/playback/WorldFader.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "platform/EventClock.h"

#include <algorithm>
#include <cmath>

namespace {

// After a fade out, the stops' own short ramps are left to finish in silence before the gain
// goes back to full for whatever plays next.
constexpr int kRestoreDelayMs = 100;

double validSeconds(double seconds)
{
    return std::isfinite(seconds) ? std::clamp(seconds, 0.0, 60.0) : 0.0;
}

}  // namespace

WorldFader::WorldFader(QObject* parent)
    : QObject(parent)
{
    m_restore.setSingleShot(true);
    m_restore.setInterval(kRestoreDelayMs);
    connect(&m_restore, &QTimer::timeout, this, [] { AudioEngine::setWorldFadeGain(1.0f, 0.0); });
}

WorldFader::~WorldFader() = default;

void WorldFader::setFadeInSeconds(double seconds)
{
    m_fadeIn = validSeconds(seconds);
}

void WorldFader::setFadeOutSeconds(double seconds)
{
    m_fadeOut = validSeconds(seconds);
}

void WorldFader::startWithFadeIn(const std::function<void()>& start)
{
    m_fadeEnd.stop();
    m_restore.stop();
    const bool wasFadingOut = !m_then.empty();
    m_then.clear();
    // Still playing (a stop called off): the gain glides back up from where it is.
    if (!wasFadingOut)
        AudioEngine::setWorldFadeGain(0.0f, 0.0);
    if (start)
        start();
    AudioEngine::setWorldFadeGain(1.0f, m_fadeIn);
}

void WorldFader::fadeOutThen(std::function<void()> then, double maxSeconds)
{
    m_restore.stop();
    const double seconds = std::min(m_fadeOut, validSeconds(maxSeconds));
    const double deadline = currentEventTime() + seconds;
    // Joining a fade under way never makes it end later than it would have.
    m_fadeEnd.start(m_then.empty() ? deadline : std::min(m_fadeEnd.deadline(), deadline));
    m_then.push_back(std::move(then));
    AudioEngine::setWorldFadeGain(0.0f, m_fadeEnd.remaining());
    recheck();
}

void WorldFader::finishNow()
{
    if (m_then.empty())
        return;
    // As quickly as a stop does: a jump to silence would be a click.
    AudioEngine::setWorldFadeGain(0.0f, Mixer::kStopRampSeconds);
    m_fadeEnd.start(currentEventTime());
    recheck();
}

void WorldFader::recheck()
{
    m_fadeEnd.recheck();
}

void WorldFader::fadeEnded()
{
    const std::vector<std::function<void()>> then = std::move(m_then);
    m_then.clear();
    // Before the steps: one that starts a world with its own fade-in, or fades out again,
    // calls the restore off.
    m_restore.start();
    for (const auto& step : then) {
        if (step)
            step();
    }
}
