#include "app/playback/WorldFader.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "platform/EventClock.h"
#include "ui/Globals.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double validSeconds(double seconds)
{
    return std::isfinite(seconds) ? std::clamp(seconds, 0.0, WorldFader::kMaxSeconds) : 0.0;
}

void restoreFullGain()
{
    AudioEngine::setWorldFadeGain(1.0f, 0.0);
}

}  // namespace

WorldFader::WorldFader(QObject* parent)
    : QObject(parent), m_restore(&restoreFullGain)
{
}

WorldFader::~WorldFader()
{
    // The engine outlives the fader: what plays next must not stay ducked.
    if (m_ducked)
        AudioEngine::setWorldDuckGain(1.0f, 0.0);
}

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
    // From silence the fade rises over the first loop's beginning: the world is heard at once.
    const bool underFadeIn = !wasFadingOut && m_fadeIn > 0.0 && gCurrentWorld != nullptr;
    if (underFadeIn)
        gCurrentWorld->setStartsUnderFadeIn(true);
    if (start)
        start();
    if (underFadeIn)
        gCurrentWorld->setStartsUnderFadeIn(false);
    AudioEngine::setWorldFadeGain(1.0f, m_fadeIn);
}

void WorldFader::fadeOutThen(std::function<void()> then, double maxSeconds)
{
    fadeOut(std::min(m_fadeOut, validSeconds(maxSeconds)), std::move(then));
}

void WorldFader::fadeOutOverThen(double seconds, std::function<void()> then)
{
    fadeOut(validSeconds(seconds), std::move(then));
}

void WorldFader::fadeOut(double seconds, std::function<void()> then)
{
    m_restore.stop();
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

void WorldFader::fadeOutOver(double seconds)
{
    // As long as the caller's fade is, which may be longer than a world's.
    seconds = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (!m_then.empty()) {
        const double deadline = currentEventTime() + seconds;
        if (deadline < m_fadeEnd.deadline()) {
            m_fadeEnd.start(deadline);
            AudioEngine::setWorldFadeGain(0.0f, seconds);
            recheck();
        }
        return;
    }
    m_restore.stop();
    AudioEngine::setWorldFadeGain(0.0f, seconds);
}

void WorldFader::fadeBackIn()
{
    if (!m_then.empty())
        return;
    m_restore.stop();
    AudioEngine::setWorldFadeGain(1.0f, m_fadeIn);
}

void WorldFader::restoreGain()
{
    if (!m_then.empty() || m_restore.isActive())
        return;
    restoreFullGain();
}

void WorldFader::setDucked(bool ducked)
{
    if (ducked == m_ducked)
        return;
    m_ducked = ducked;
    const float gain = ducked ? float(std::pow(10.0, kDuckDecibels / 20.0)) : 1.0f;
    AudioEngine::setWorldDuckGain(gain, kDuckSeconds);
}

void WorldFader::recheck()
{
    m_fadeEnd.recheck();
    m_restore.recheck();
}

void WorldFader::fadeEnded()
{
    const std::vector<std::function<void()>> then = std::move(m_then);
    m_then.clear();
    // Before the steps: one that starts a world with its own fade-in, or fades out again,
    // calls the restore off.
    m_restore.startIn(kRestoreDelaySeconds);
    for (const auto& step : then) {
        if (step)
            step();
    }
}
