#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// What a command-line launch asks of the running Vellisca (--pause, --status, ...) and what it
// is told back, as they travel over the single-instance socket beside the older request that
// only hands over paths (SingleInstance::request). Each side frames its message as a 32-bit
// length and a body; a body starts with its own magic number, so that the two kinds never pass
// for one another.
//
// Versions: every verb names the protocol version that brought it in, and a request carries
// that version. An instance takes the requests of its own version and the ones before; a newer
// request, or a verb it does not know, is answered as unknown. An instance from before this
// protocol drops the connection without a word, which the asking side tells apart from an
// answer.
namespace remote {

// The protocol this build speaks.
inline constexpr quint32 PROTOCOL_VERSION = 1;

// The verbs, all of version 1.
inline constexpr char kPause[] = "pause";
inline constexpr char kPlay[] = "play";
inline constexpr char kToggle[] = "toggle";
inline constexpr char kVolume[] = "volume";           // argument "percent": 0 to 100
inline constexpr char kVolumeUp[] = "volume-up";
inline constexpr char kVolumeDown[] = "volume-down";
inline constexpr char kSleep[] = "sleep";             // argument "minutes": 0 (off) to MAX_SLEEP_MINUTES
inline constexpr char kStatus[] = "status";
inline constexpr char kQuit[] = "quit";

inline constexpr int MAX_SLEEP_MINUTES = 24 * 60;

struct Request {
    quint32 version = PROTOCOL_VERSION;
    QString verb;
    QVariantMap arguments;
};

struct Answer {
    enum class Outcome : qint32 {
        Done = 0,
        // The instance does not know the request: it is older than the asking launch.
        Unknown = 1,
        // Known, but not possible now; `message` says why.
        Refused = 2,
    };
    Outcome outcome = Outcome::Done;
    QString message;
    // What --status reports: "world" (its name, or its package's; absent without a world),
    // "package" (the package's path), "state" ("playing", "paused" or "stopped"), "volume"
    // (percent), "sleepSeconds" (the time left; absent while the timer is off).
    QVariantMap values;
};

// The framed messages.
QByteArray encodeRequest(const Request& request);
QByteArray encodeAnswer(const Answer& answer);
// Reads a body (the bytes after the length); false when it is not one of ours or is damaged.
bool decodeRequest(const QByteArray& body, Request* request);
bool decodeAnswer(const QByteArray& body, Answer* answer);
// Whether a body, of whatever kind, is a request of this protocol.
bool isRemoteRequest(const QByteArray& body);

// The largest body either side accepts.
inline constexpr qint64 MAX_MESSAGE_BYTES = 1 << 16;

}  // namespace remote
