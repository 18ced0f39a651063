/*
 * Writes timestamped lines about the launch to standard error, if an environment variable asks for
 * it. An event filter on the whole application reports the first paint of each window name, and
 * traceLaunchStep() reports a named step; both read the same clock, so their times can be
 * compared.
 */
#include "app/LaunchTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

long long monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool traced()
{
    // Static, so the environment is read once and the answer holds for the whole run.
    static const bool asked = !qEnvironmentVariableIsEmpty("VELLISCA_TRACE_LAUNCH");
    return asked;
}

class FirstPaintTrace final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        // A child's paint counts for its top-level window, and windows that share an object name
        // are reported once.
        const QString name = static_cast<QWidget*>(watched)->window()->objectName();
        if (m_painted.contains(name))
            return false;
        m_painted.insert(name);
        // Painting and the flush to the screen end before the event loop turns again.
        QTimer::singleShot(0, this, [name] {
            std::fprintf(stderr, "vellisca-trace: first-paint %lld %s\n", monotonicNs(), qPrintable(name));
            std::fflush(stderr);
        });
        return false;
    }

private:
    QSet<QString> m_painted;
};

}  // namespace

void installLaunchTrace(QCoreApplication* app)
{
    if (!traced())
        return;
    app->installEventFilter(new FirstPaintTrace(app));
}

void traceLaunchStep(const char* what)
{
    if (!traced())
        return;
    std::fprintf(stderr, "vellisca-trace: step %lld %s\n", monotonicNs(), what);
    std::fflush(stderr);
}
