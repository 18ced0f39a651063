/*
 * Builds and reads back property list values, and turns bytes into a tree of them. A value is a
 * type tag with either a scalar held in place or a shared constant payload; the factories set tag
 * and storage together, and the accessors test the tag before touching the storage, so a wrong
 * type gives a default instead of a bad read. Both readPropertyList overloads choose the binary or
 * the XML parser by the leading bytes, and settle *out and *error in finishRead. Pieces feeds the
 * XML parser, counts bytes against the size cap and keeps the status of a failed read.
 */
#include "platform/PropertyList.h"

#include "platform/PropertyListFormats.h"


#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

struct PlistValue::Payload {
    // type_identity_t keeps value out of template deduction, so T comes from the tag alone and the
    // argument converts to it.
    template <typename T>
    Payload(std::in_place_type_t<T> kind, std::type_identity_t<T> value) : content(kind, std::move(value)) {}

    // The alternative held must match the owner's m_type: the accessors call std::get after
    // testing only the tag, and it throws on a mismatch.
    std::variant<QString, QByteArray, PlistArray, PlistDictionary> content;
};

namespace {

// Truncates toward zero and saturates at [lo, hi]; NaN gives 0.
template <typename Int>
Int saturatingFromDouble(double d)
{
    constexpr Int lo = std::numeric_limits<Int>::min();
    constexpr Int hi = std::numeric_limits<Int>::max();
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d))
        return 0;
    // -2^(n-1) is exact as a double; 2^(n-1) is the first value above the range.
    const double loD = static_cast<double>(lo);
    if (d <= loD)
        return lo;
    // For qint32, -loD is 2147483648.0: 2147483647.9 goes on to the cast and gives 2147483647,
    // while 2147483648.0 and infinity stop here. Comparing with hi as a double would not work for
    // qint64, whose maximum rounds up to 2^63.
    if (d >= -loD)
        return hi;
    return static_cast<Int>(d);
}

}  // namespace

PlistValue PlistValue::fromString(const QString& string)
{
    PlistValue v;
    v.m_type = Type::String;
    // A string value always holds text, possibly empty, never "none".
    v.m_payload = std::make_shared<const Payload>(std::in_place_type<QString>,
                                                  string.isNull() ? QStringLiteral("") : string);
    return v;
}

PlistValue PlistValue::fromInteger(qint64 integer)
{
    PlistValue v;
    v.m_type = Type::Integer;
    v.m_scalar.integer = integer;
    return v;
}

PlistValue PlistValue::fromUnsignedInteger(quint64 integer)
{
    // Values that fit qint64 take the signed form, so each integer has one representation.
    // operator== relies on this, since it compares m_unsigned too.
    if (integer <= quint64(std::numeric_limits<qint64>::max()))
        return fromInteger(qint64(integer));
    PlistValue v;
    v.m_type = Type::Integer;
    v.m_unsigned = true;
    v.m_scalar.unsignedInteger = integer;
    return v;
}

PlistValue PlistValue::fromReal(double real)
{
    PlistValue v;
    v.m_type = Type::Real;
    v.m_scalar.real = real;
    return v;
}

PlistValue PlistValue::fromBoolean(bool boolean)
{
    PlistValue v;
    v.m_type = Type::Boolean;
    v.m_scalar.boolean = boolean;
    return v;
}

PlistValue PlistValue::fromData(const QByteArray& data)
{
    PlistValue v;
    v.m_type = Type::Data;
    v.m_payload = std::make_shared<const Payload>(std::in_place_type<QByteArray>, data);
    return v;
}

PlistValue PlistValue::fromDate(const QDateTime& date)
{
    if (!date.isValid())
        return PlistValue();
    PlistValue v;
    v.m_type = Type::Date;
    // Only the instant is kept; the time zone of the QDateTime is dropped, and toDate gives the
    // same instant in UTC.
    v.m_scalar.integer = date.toMSecsSinceEpoch();
    return v;
}

PlistValue PlistValue::fromArray(PlistArray array)
{
    PlistValue v;
    v.m_type = Type::Array;
    v.m_payload = std::make_shared<const Payload>(std::in_place_type<PlistArray>, std::move(array));
    return v;
}

PlistValue PlistValue::fromDictionary(PlistDictionary dictionary)
{
    PlistValue v;
    v.m_type = Type::Dictionary;
    v.m_payload = std::make_shared<const Payload>(std::in_place_type<PlistDictionary>,
                                                  std::move(dictionary));
    return v;
}

QString PlistValue::toString() const
{
    if (m_type != Type::String)
        return QString();
    return std::get<QString>(m_payload->content);
}

QByteArray PlistValue::toData() const
{
    if (m_type != Type::Data)
        return QByteArray();
    return std::get<QByteArray>(m_payload->content);
}

bool PlistValue::toBoolean() const
{
    return m_type == Type::Boolean && m_scalar.boolean;
}

QDateTime PlistValue::toDate() const
{
    if (m_type != Type::Date)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(m_scalar.integer, Qt::UTC);
}

qint64 PlistValue::toInteger() const
{
    if (m_type != Type::Integer)
        return 0;
    // The unsigned flag means at least 2^63, so the nearest qint64 is its maximum.
    return m_unsigned ? std::numeric_limits<qint64>::max() : m_scalar.integer;
}

quint64 PlistValue::toUnsignedInteger() const
{
    if (m_type != Type::Integer)
        return 0;
    if (m_unsigned)
        return m_scalar.unsignedInteger;
    // Without the test -1 would wrap round to 2^64-1.
    return m_scalar.integer < 0 ? 0 : quint64(m_scalar.integer);
}

double PlistValue::toReal() const
{
    return m_type == Type::Real ? m_scalar.real : 0.0;
}

const PlistArray& PlistValue::toArray() const
{
    // Static, so that the reference returned for a value of another type stays valid.
    static const PlistArray empty;
    if (m_type != Type::Array)
        return empty;
    // The reference points into the shared payload and lasts only while some PlistValue holds it;
    // don't keep one taken from a temporary.
    return std::get<PlistArray>(m_payload->content);
}

const PlistDictionary& PlistValue::toDictionary() const
{
    static const PlistDictionary empty;
    if (m_type != Type::Dictionary)
        return empty;
    return std::get<PlistDictionary>(m_payload->content);
}

PlistValue PlistValue::value(const QString& key) const
{
    if (m_type != Type::Dictionary)
        return PlistValue();
    return toDictionary().value(key);
}

bool PlistValue::getInt32(qint32* out) const
{
    qint32 result = 0;
    if (m_type == Type::Integer) {
        const qint64 i = toInteger();
        // Compared in 64 bits before narrowing: 3000000000 gives 2147483647 instead of wrapping to
        // a negative number. An unsigned value has already been cut to the qint64 maximum by
        // toInteger.
        result = i < std::numeric_limits<qint32>::min() ? std::numeric_limits<qint32>::min()
               : i > std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max()
                                                        : static_cast<qint32>(i);
    } else if (m_type == Type::Real) {
        result = saturatingFromDouble<qint32>(m_scalar.real);
    } else {
        return false;
    }
    // A null out is allowed and makes the call a plain test for a number. When the result is
    // false, *out is left untouched.
    if (out)
        *out = result;
    return true;
}

bool PlistValue::getInt64(qint64* out) const
{
    qint64 result = 0;
    if (m_type == Type::Integer)
        result = toInteger();
    else if (m_type == Type::Real)
        result = saturatingFromDouble<qint64>(m_scalar.real);
    else
        return false;
    if (out)
        *out = result;
    return true;
}

bool PlistValue::getDouble(double* out) const
{
    double result = 0.0;
    if (m_type == Type::Integer)  // round to nearest
        result = m_unsigned ? static_cast<double>(m_scalar.unsignedInteger) : static_cast<double>(m_scalar.integer);
    else if (m_type == Type::Real)
        result = m_scalar.real;
    else
        return false;
    if (out)
        *out = result;
    return true;
}

// Converts to double and back and compares: 2^53 survives, but 2^53+1 rounds to 2^53 and gives
// false.
bool PlistValue::convertsToDoubleExactly() const
{
    if (m_type == Type::Real)
        return true;
    if (m_type != Type::Integer)
        return false;
    if (m_unsigned) {
        const quint64 u = m_scalar.unsignedInteger;
        const double d = static_cast<double>(u);
        // Near the top d can round up to 2^64, which no quint64 holds.
        return d < 18446744073709551616.0 && static_cast<quint64>(d) == u;
    }
    // 2^63-1 rounds up to 2^63 and is refused before the cast back, which would be undefined. The
    // lower end needs no such test, as -2^63 is exact.
    const qint64 i = m_scalar.integer;
    const double d = static_cast<double>(i);
    // Near the top of the range d can round up to 2^63, which no qint64 holds.
    if (d >= 9223372036854775808.0)
        return false;
    return static_cast<qint64>(d) == i;
}

bool PlistValue::operator==(const PlistValue& other) const
{
    // Numbers are not converted for comparison: Integer 1 and Real 1.0 differ.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::None:
        return true;
    case Type::Integer:
        // The flag must agree as well, because 2^64-1 and -1 have the same 64 bits.
        return m_unsigned == other.m_unsigned && m_scalar.integer == other.m_scalar.integer;
    case Type::Date:
        return m_scalar.integer == other.m_scalar.integer;
    case Type::Real: {
        const double a = m_scalar.real;
        const double b = other.m_scalar.real;
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        // 0.0 == -0.0 holds, so the sign bit is what tells them apart.
        return a == b && std::signbit(a) == std::signbit(b);
    }
    case Type::Boolean:
        return m_scalar.boolean == other.m_scalar.boolean;
    case Type::String:
    case Type::Data:
    case Type::Array:
    case Type::Dictionary:
        // Shared payloads (a binary list's repeated references) are equal without a walk.
        if (m_payload == other.m_payload)
            return true;
        // For containers this compares element by element and comes back to this operator for
        // nested values.
        return m_payload->content == other.m_payload->content;
    }
    return false;
}

namespace plist_detail {

// Computed on the first call and then kept. With maxDateMSecs it bounds the dates the binary
// reader accepts.
qint64 minDateMSecs()
{
    static const qint64 ms =
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return ms;
}

qint64 maxDateMSecs()
{
    static const qint64 ms =
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
    return ms;
}

}  // namespace plist_detail

// Fetches the next piece and adds it to the running total. At the end of the input it returns true
// with an empty piece; false means a failed read or a list over the cap. With a cap of 100 and 96
// bytes read, it asks for at most 5: a list of 100 bytes gives 4 and passes, a longer one gives 5
// and fails.
bool plist_detail::Pieces::next(qsizetype maxBytes, QByteArray* piece, QString* error)
{
    piece->clear();
    // Once past the cap the request below would come to zero or less; the fault and its reason
    // were set by the call that passed it.
    if (m_total > m_maxBytes)
        return false;
    // One byte beyond the cap tells a list at the cap from a larger one.
    if (const Status err = m_read(qMin(maxBytes, m_maxBytes + 1 - m_total), piece); err != status::kOK) {
        // Kept so that the caller can return the read's own status instead of
        // status::kNotPropertyList.
        m_fault = err;
        *error = QStringLiteral("the list cannot be read (status %1)").arg(err);
        return false;
    }
    m_total += piece->size();
    if (m_total > m_maxBytes) {
        m_fault = status::kFileTooLarge;
        *error = QStringLiteral("the file is larger than %1 bytes").arg(m_maxBytes);
        return false;
    }
    return true;
}

namespace {

// Either pointer may be null. A failure replaces the result with None, so no partly read tree gets
// out, and success clears *error. Callers with a more exact status, such as status::kFileTooLarge,
// ignore the one returned here.
Status finishRead(bool ok, PlistValue result, const QString& reason, PlistValue* out, QString* error)
{
    if (!ok)
        result = PlistValue();
    if (out)
        *out = std::move(result);
    if (error)
        *error = ok ? QString() : reason;
    return ok ? status::kOK : status::kNotPropertyList;
}

// The callers have matched only "bplist"; the version is checked here, so "bplist01" is refused
// with its own reason instead of being tried as XML.
bool readBinaryBytes(const QByteArray& bytes, const PlistLimits& limits, PlistValue* out, QString* reason)
{
    if (!bytes.startsWith("bplist00")) {
        *reason = QStringLiteral("binary property list of an unknown version");
        return false;
    }
    return plist_detail::readBinary(bytes, limits, out, reason);
}

}  // namespace

Status readPropertyList(const QByteArray& bytes, PlistValue* out, QString* error,
                        const PlistLimits& limits)
{
    PlistValue result;
    QString reason;
    bool ok = false;
    if (bytes.size() > limits.maxBytes) {
        finishRead(false, PlistValue(), QStringLiteral("the file is larger than %1 bytes").arg(limits.maxBytes), out,
                   error);
        return status::kFileTooLarge;
    }
    if (bytes.startsWith("bplist")) {
        ok = readBinaryBytes(bytes, limits, &result, &reason);
    } else {
        qsizetype at = 0;
        // Serves the array through the same interface as a stream. At its end mid gives an empty
        // piece, which marks the end of the input.
        const PlistPieces read = [&bytes, &at](qsizetype maxBytes, QByteArray* piece) {
            *piece = bytes.mid(at, maxBytes);
            at += piece->size();
            return status::kOK;
        };
        plist_detail::Pieces pieces(read, limits.maxBytes);
        QByteArray head;
        // pieces.fault() needs no look here: the size was checked above and the lambda reports no
        // failure.
        ok = pieces.next(plist_detail::kPieceBytes, &head, &reason)
             && plist_detail::readXml(std::move(head), pieces, limits, &result, &reason);
    }
    return finishRead(ok, std::move(result), reason, out, error);
}

Status readPropertyList(const PlistPieces& read, PlistValue* out, QString* error, const PlistLimits& limits)
{
    PlistValue result;
    QString reason;
    plist_detail::Pieces pieces(read, limits.maxBytes);
    QByteArray head;
    bool ok = pieces.next(plist_detail::kPieceBytes, &head, &reason);
    // Needs the source to fill each request except at the end: a first piece of just "bpl" would
    // send a binary list to the XML parser.
    if (ok && head.startsWith("bplist")) {
        // The binary form is read from all of its bytes at once.
        QByteArray piece;
        // The loop ends on a failed read with ok false, or on the empty last piece with ok true,
        // so ok tells the two apart afterwards.
        while ((ok = pieces.next(plist_detail::kPieceBytes, &piece, &reason)) && !piece.isEmpty())
            head += piece;
        ok = ok && readBinaryBytes(head, limits, &result, &reason);
    } else if (ok) {
        ok = plist_detail::readXml(std::move(head), pieces, limits, &result, &reason);
    }
    // A read fault outranks whatever the parser made of the bytes it got: the result is dropped
    // and the fault's status returned.
    if (pieces.fault() != status::kOK) {
        finishRead(false, PlistValue(), reason, out, error);
        return pieces.fault();
    }
    return finishRead(ok, std::move(result), reason, out, error);
}
