#pragma once

#include "RenderOptions.h"

#include "platform/Status.h"

#include <QString>
#include <QStringList>

#include <functional>

// How a render ended: what failed, on which path, with which status or system message.
struct RenderResult final {
    enum class Failure {
        None,
        NoSuchPackage,    // path
        NotAPackage,      // path
        OutputIsFolder,   // path: the WAV file or the event list
        CannotWrite,      // path and status
        CannotWriteFile,  // path and message, for the event list
        CannotRender,     // status, at options.sampleRate
        CannotOpenWorld,  // path and status
        Stopped,          // the progress callback asked to stop
    };
    Failure failure = Failure::None;
    QString path;
    Status status = 0;
    QString message;
    // The world's sounds that were left out (even when it rendered): a line for each reason,
    // "not found: a.wav, b.wav".
    QStringList refusedSounds;
};

// Called now and then while rendering, with the frames done and the frames in all; false stops
// the render (which then leaves no file).
using RenderProgress = std::function<bool(qint64 done, qint64 total)>;

// Plays the world package in virtual time and writes what it sounds like, and the event list
// when asked for. The outputs are opened first, so that an unwritable one fails before any work;
// nothing is left at their paths unless the whole render succeeds.
RenderResult renderWorld(const RenderOptions& options, const RenderProgress& progress);
