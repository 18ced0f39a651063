#pragma once

#include "platform/DeadlineTimer.h"

#include <QObject>
#include <QString>

// The sleep timer: after a chosen time the world fades to silence and the application pauses.
// Time is read from the event clock, which is monotonic and stands still while the machine
// sleeps: after a suspend the timer goes on with what was left, and a wake-up fires nothing
// that is not due (every firing re-checks the clock, and so does recheck()).
//
// It only says when: fadeStarted() when the fade to silence must begin so that it ends at the
// chosen time, expired() at that time. What fades and what pauses is the caller's.
class SleepTimer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPresetMinutes[] = {15, 30, 45, 60, 90};
    static constexpr double kDefaultFadeSeconds = 30.0;
    static constexpr double kMaxSeconds = 24.0 * 3600.0;  // the longest custom time

    explicit SleepTimer(QObject* parent = nullptr);
    ~SleepTimer() override;
    SleepTimer(const SleepTimer&) = delete;
    SleepTimer& operator=(const SleepTimer&) = delete;

    // Starts the timer to run out `seconds` from now (up to kMaxSeconds); a running timer
    // starts again. 0 or less is cancel().
    void start(double seconds);
    // Stops it; a fade under way is called off by fadeCancelled().
    void cancel();

    bool isRunning() const { return m_running; }
    bool isFading() const { return m_fading; }
    double chosenSeconds() const { return m_chosen; }  // 0 when off
    double remainingSeconds() const;                    // 0 when off
    // The time left as the menus and the tray's tooltip show it: "25 min", "40 s"; empty when
    // off.
    QString remainingText() const;

    // The fade's length; a timer shorter than this fades from its start.
    void setFadeSeconds(double seconds);
    double fadeSeconds() const { return m_fadeSeconds; }

public slots:
    // Looks at the clock again: after a resume, or whenever the caller has reason to.
    void recheck();

signals:
    void fadeStarted(double seconds);  // fade to silence over `seconds`, ending when the time is up
    void fadeCancelled();              // the timer was restarted or cancelled mid-fade
    void expired();                    // time is up; the timer is off again
    void remainingTextChanged(const QString& text);
    void runningChanged(bool running);

private:
    void arm();
    void setRunning(bool running);
    void publishText();

    DeadlineTimer m_wake{[this] { recheck(); }};  // the next moment anything changes
    bool m_running = false;
    bool m_fading = false;
    double m_chosen = 0.0;
    double m_deadline = 0.0;  // on the event clock
    double m_fadeSeconds = kDefaultFadeSeconds;
    QString m_text;
};
