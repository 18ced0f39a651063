#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A moment on the event clock, and what runs when it has come. The system's timer only wakes
// it: every firing, and every recheck(), reads the clock again. So nothing runs before its
// time (the event clock stands still while the machine sleeps), a firing a hair early is taken
// as on time instead of arming again for a fraction of a millisecond, and a manual clock drives
// it through recheck(). Main thread only.
class DeadlineTimer final : public QObject {
    Q_OBJECT
public:
    // Time left within which the deadline counts as come: the clock is a float.
    static constexpr double kSlack = 0.0005;

    explicit DeadlineTimer(std::function<void()> due, QObject* parent = nullptr);
    ~DeadlineTimer() override;
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // `due` runs once, at `deadline` (event-clock seconds); it replaces an earlier deadline.
    // One that has passed already runs at the next recheck() or firing, never inside start().
    void start(double deadline);
    void startIn(double seconds);
    void stop();
    bool isActive() const { return m_active; }
    double deadline() const { return m_deadline; }
    // Seconds until the deadline; 0 once it has come, and while the timer is off.
    double remaining() const;

public slots:
    // Runs `due` if the deadline has come; otherwise sleeps until it.
    void recheck();

private:
    void arm();

    std::function<void()> m_due;
    QTimer m_timer;
    double m_deadline = 0.0;
    bool m_active = false;
};
