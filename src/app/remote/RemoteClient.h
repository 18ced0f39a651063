#pragma once

#include "app/remote/RemoteRequest.h"

#include <QString>
#include <QStringList>

// The asking side of the single-instance socket, for a launch that only passes a request on:
// plain system calls with deadlines, no event loop and no application object, so that it runs
// where there is no display. Like SingleInstance, it talks only to a process of this user.
namespace remote {

enum class Delivery {
    Answered,
    NoInstance,     // nothing listens, and no process holds the lock
    OlderInstance,  // the running one ended the connection without an answer
    NotThisUser,    // the socket is another user's
    NoAnswer,       // it did not answer in time, or the socket cannot be used
};

// The socket and lock of the running Vellisca, in `folder` (SingleInstance::defaultFolder()).
struct Endpoint {
    QString socketPath;
    QString lockPath;
};
Endpoint endpointIn(const QString& folder);

// Sends `request` and reads the answer. `error` says what went wrong for NotThisUser and
// NoAnswer.
Delivery ask(const Endpoint& endpoint, const Request& request, Answer* answer, QString* error);
// Hands `paths` (absolute) to the running Vellisca, as a second launch does.
Delivery handOver(const Endpoint& endpoint, const QStringList& paths, QString* error);

}  // namespace remote
