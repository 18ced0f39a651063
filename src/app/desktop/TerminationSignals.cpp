/*
 * Lets the event loop learn of a signal without doing Qt work in the handler. The handler writes
 * to a non-blocking pipe, and the notifier on its read end calls readSignal. The pipe is shared by
 * the process, so the handlers are installed once it exists and removed before it closes.
 */
#include "app/desktop/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

void installHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals()
{
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    installHandler(SIGINT, onTerminationSignal);
    installHandler(SIGTERM, onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    installHandler(SIGINT, SIG_DFL);
    installHandler(SIGTERM, SIG_DFL);
    m_notifier.reset();
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    char buffer[16];
    // Signals that arrived together are drained in one go and emit once; the empty pipe ends the
    // loop instead of blocking.
    while (::read(gPipe[0], buffer, sizeof buffer) > 0) {
    }
    emit terminationRequested();
}
