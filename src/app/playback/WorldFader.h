#pragma once

#include "platform/DeadlineTimer.h"

#include <QObject>

#include <functional>
#include <vector>

// The world fade, and its one owner: the gain over the whole mix with which a world fades in
// when it starts and out before it stops, another world opens, the application pauses or
// quits, and with which the sleep timer's fade takes the sound to silence. Nothing else sets
// the engine's world fade, so no volume the World, the menus or the preferences know of ever
// changes. It holds the fade times, the end of a fade out with what follows it, and the
// return to full gain once a fade out has ended. It also owns the world's duck, which lowers
// the world alone while a sound is heard apart from it (the editor's preview): the engine
// multiplies the two, so the duck never brings back what a fade has taken away. Times are on
// the event clock; main thread only.
class WorldFader final : public QObject {
    Q_OBJECT
public:
    static constexpr double kMaxSeconds = 60.0;
    // After a fade out, the stops' own short ramps are left to finish in silence this long
    // before the gain goes back to full for whatever plays next (a preview, a new world).
    static constexpr double kRestoreDelaySeconds = 0.1;
    // The world under a preview: 12 dB down, reached and left on the fade's curve in this time.
    static constexpr double kDuckDecibels = -12.0;
    static constexpr double kDuckSeconds = 0.3;

    explicit WorldFader(QObject* parent = nullptr);
    ~WorldFader() override;
    WorldFader(const WorldFader&) = delete;
    WorldFader& operator=(const WorldFader&) = delete;

    // 0 to kMaxSeconds; anything else is taken as 0.
    void setFadeInSeconds(double seconds);
    void setFadeOutSeconds(double seconds);
    double fadeInSeconds() const { return m_fadeIn; }
    double fadeOutSeconds() const { return m_fadeOut; }

    // Silences the mix, calls `start` (which starts the world) and fades in over the fade-in
    // time. A fade out under way is called off with what was to follow it, and the gain glides
    // back up from where it is.
    void startWithFadeIn(const std::function<void()>& start);
    // Fades out over the fade-out time (at most `maxSeconds`), then calls `then` (which stops
    // the world, opens another, quits). A second call while fading joins the first: the fade
    // goes on from where it is, never to end later than it would have, and both follow, in
    // order, when it ends.
    void fadeOutThen(std::function<void()> then, double maxSeconds = kMaxSeconds);
    // The same over exactly `seconds`, whatever the fade-out time (the pause's own fade).
    void fadeOutOverThen(double seconds, std::function<void()> then);
    bool isFadingOut() const { return !m_then.empty(); }
    // Cuts a fade out short: silent within a stop's ramp, and what was to follow it follows now.
    void finishNow();

    // The sleep timer's fade: toward silence over `seconds`, with nothing to follow; a fade out
    // under way may only end sooner by it.
    void fadeOutOver(double seconds);
    // That fade called off: back up to full over the fade-in time. A fade out with something
    // to follow goes on.
    void fadeBackIn();
    // Nothing of the world is to play for now: full gain at once for what plays next, unless a
    // fade out under way, or one just ended, brings it back itself.
    void restoreGain();

    // The world steps back (ducked) or comes back to what the fades have it at.
    void setDucked(bool ducked);
    bool isDucked() const { return m_ducked; }

public slots:
    // Looks at the clock: runs what follows a fade that has ended, and restores the gain when
    // that is due.
    void recheck();

private:
    void fadeOut(double seconds, std::function<void()> then);
    void fadeEnded();

    DeadlineTimer m_fadeEnd{[this] { fadeEnded(); }};
    DeadlineTimer m_restore;
    double m_fadeIn = 2.0;
    double m_fadeOut = 1.0;
    std::vector<std::function<void()>> m_then;
    bool m_ducked = false;
};
