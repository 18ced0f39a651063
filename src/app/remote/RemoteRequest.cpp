/*
 * Turns requests and answers into bytes and back with QDataStream. The encoders return a length
 * followed by a body, while the decoders take the body alone, so whoever reads the socket strips
 * the length first. Fields carry no names in the stream: encoder and decoder must list them in the
 * same order and with the same types.
 */
#include "app/remote/RemoteRequest.h"

#include <QDataStream>
#include <QIODevice>

namespace remote {

namespace {

constexpr quint32 kRequestMagic = 0x564C5352;  // "VLSR"
constexpr quint32 kAnswerMagic = 0x564C5341;   // "VLSA"
// Fixed, so that builds of another Qt still read each other.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

QByteArray framed(const QByteArray& body)
{
    QByteArray out;
    QDataStream frame(&out, QIODevice::WriteOnly);
    // A status request without arguments has a body of 28 bytes (magic 4, version 4, verb 4 + 12,
    // empty map 4), so 32 bytes go out.
    frame << quint32(body.size());
    return out + body;
}

}  // namespace

QByteArray encodeRequest(const Request& request)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kRequestMagic << request.version << request.verb << request.arguments;
    return framed(body);
}

QByteArray encodeAnswer(const Answer& answer)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kAnswerMagic << PROTOCOL_VERSION << qint32(answer.outcome) << answer.message << answer.values;
    return framed(body);
}

bool isRemoteRequest(const QByteArray& body)
{
    QDataStream in(body);
    quint32 magic = 0;
    in >> magic;
    return in.status() == QDataStream::Ok && magic == kRequestMagic;
}

bool decodeRequest(const QByteArray& body, Request* request)
{
    QDataStream in(body);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    Request read;
    in >> magic >> read.version >> read.verb >> read.arguments;
    // One check after the whole chain is enough, since a QDataStream keeps its first error.
    // Reading into a local leaves `*request` untouched on failure.
    if (in.status() != QDataStream::Ok || magic != kRequestMagic)
        return false;
    *request = read;
    return true;
}

bool decodeAnswer(const QByteArray& body, Answer* answer)
{
    QDataStream in(body);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint32 version = 0;
    qint32 outcome = 0;
    Answer read;
    in >> magic >> version >> outcome >> read.message >> read.values;
    if (in.status() != QDataStream::Ok || magic != kAnswerMagic)
        return false;
    // The enum's underlying type is fixed as qint32, so the cast is valid for any number read: 7
    // lands in default.
    switch (Answer::Outcome(outcome)) {
    case Answer::Outcome::Done:
    case Answer::Outcome::Unknown:
    case Answer::Outcome::Refused:
        read.outcome = Answer::Outcome(outcome);
        break;
    default:
        // An outcome of a later version: whatever it is, the request was not carried out.
        read.outcome = Answer::Outcome::Unknown;
        break;
    }
    *answer = read;
    return true;
}

}  // namespace remote
