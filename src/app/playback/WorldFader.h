#pragma once

#include "app/playback/DeadlineTimer.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

// The gentle start and end of a world: its sound fades in when playback starts and out before
// it stops, another world opens or the application quits. It works through the engine's world
// fade, a gain over the whole mix, so no volume the World, the menus or the preferences know
// of ever changes. Times are on the event clock.
class WorldFader final : public QObject {
    Q_OBJECT
public:
    explicit WorldFader(QObject* parent = nullptr);
    ~WorldFader() override;
    WorldFader(const WorldFader&) = delete;
    WorldFader& operator=(const WorldFader&) = delete;

    void setFadeInSeconds(double seconds);
    void setFadeOutSeconds(double seconds);
    double fadeInSeconds() const { return m_fadeIn; }
    double fadeOutSeconds() const { return m_fadeOut; }

    // Silences the mix, calls `start` (which starts the world) and fades in. Calls off a fade
    // out under way, and what was to follow it.
    void startWithFadeIn(const std::function<void()>& start);
    // Fades out over the fade-out time (at most `maxSeconds`), then calls `then` (which stops
    // the world, opens another, quits). A second call while fading joins the first: the fade
    // goes on from where it is, and both follow, in order, when it ends.
    void fadeOutThen(std::function<void()> then, double maxSeconds = 60.0);
    bool isFadingOut() const { return !m_then.empty(); }
    // Cuts a fade out short: silent within a stop's ramp, and what was to follow it follows now.
    void finishNow();

public slots:
    // Looks at the clock: runs what follows a fade that has ended.
    void recheck();

private:
    void fadeEnded();

    DeadlineTimer m_fadeEnd{[this] { fadeEnded(); }};
    QTimer m_restore;
    double m_fadeIn = 2.0;
    double m_fadeOut = 1.0;
    std::vector<std::function<void()>> m_then;
};
