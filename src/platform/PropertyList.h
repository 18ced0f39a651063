#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// Property lists: dictionaries, arrays, strings, integers, reals, booleans, data and dates.
// Values are immutable and cheap to copy (containers and byte payloads are shared). Numbers
// keep whether they were written as integers or as reals. Integers run from -2^63 to 2^64-1:
// those from 2^63 up are held as unsigned and written back unchanged.

class PlistValue;
using PlistArray = QList<PlistValue>;
using PlistDictionary = QMap<QString, PlistValue>;  // keys sorted, so the writer's order is fixed

class PlistValue final {
public:
    enum class Type : quint8 { None, Dictionary, Array, String, Integer, Real, Boolean, Data, Date };

    // None: "no value", what a lookup of an absent key gives.
    PlistValue() = default;

    static PlistValue fromString(const QString& string);  // a null QString gives an empty string
    static PlistValue fromInteger(qint64 integer);
    static PlistValue fromUnsignedInteger(quint64 integer);  // below 2^63 the same as fromInteger
    static PlistValue fromReal(double real);
    static PlistValue fromBoolean(bool boolean);
    static PlistValue fromData(const QByteArray& data);
    // Kept to the millisecond, in UTC. An invalid QDateTime gives None.
    static PlistValue fromDate(const QDateTime& date);
    static PlistValue fromArray(PlistArray array);
    static PlistValue fromDictionary(PlistDictionary dictionary);

    Type type() const { return m_type; }
    bool isNone() const { return m_type == Type::None; }
    bool isDictionary() const { return m_type == Type::Dictionary; }
    bool isArray() const { return m_type == Type::Array; }
    bool isString() const { return m_type == Type::String; }
    bool isInteger() const { return m_type == Type::Integer; }
    // An Integer from 2^63 to 2^64-1, beyond what qint64 holds.
    bool isUnsignedInteger() const { return m_type == Type::Integer && m_unsigned; }
    bool isReal() const { return m_type == Type::Real; }
    bool isNumber() const { return m_type == Type::Integer || m_type == Type::Real; }
    bool isBoolean() const { return m_type == Type::Boolean; }
    bool isData() const { return m_type == Type::Data; }
    bool isDate() const { return m_type == Type::Date; }

    QString toString() const;      // a null QString unless String
    QByteArray toData() const;     // empty unless Data
    bool toBoolean() const;        // false unless Boolean
    QDateTime toDate() const;      // invalid unless Date; UTC
    qint64 toInteger() const;      // 0 unless Integer (see getInt64 for conversion); saturated
    quint64 toUnsignedInteger() const;  // 0 unless an Integer of at least 0
    double toReal() const;         // 0.0 unless Real (see getDouble for conversion)
    const PlistArray& toArray() const;            // empty unless Array
    const PlistDictionary& toDictionary() const;  // empty unless Dictionary

    // Dictionary lookup: None when the key is absent or this is not a dictionary.
    PlistValue value(const QString& key) const;

    // Number conversion. Works for Integer and Real and gives false for anything else. A real
    // becomes an integer by truncation toward zero, saturated at the type's range (NaN gives 0);
    // an integer outside the target's range saturates too; an integer becomes the nearest double.
    bool getInt32(qint32* out) const;
    bool getInt64(qint64* out) const;
    bool getDouble(double* out) const;
    // A Real, or an Integer whose value a double holds exactly.
    bool convertsToDoubleExactly() const;

    // Deep equality. Reals compare by value and sign of zero; NaN equals NaN.
    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

private:
    struct Payload;

    Type m_type = Type::None;
    bool m_unsigned = false;  // Integer: m_scalar.unsignedInteger holds it, at least 2^63
    union {
        quint64 unsignedInteger;
        qint64 integer;  // Integer; Date as milliseconds since 1970-01-01 UTC
        double real;
        bool boolean;
    } m_scalar{0};
    std::shared_ptr<const Payload> m_payload;  // String, Data, Array, Dictionary
};

// Caps on what a reader accepts. A hostile file fails on one of these instead of taking
// unbounded time, memory or stack.
struct PlistLimits final {
    qsizetype maxBytes = 64 * 1024 * 1024;  // input size; a binary list's expanded text and data too
    int maxDepth = 256;                     // containers nested in one another
    qsizetype maxElements = 2'000'000;      // XML value elements; objects in a binary list's table
    // Values a binary list expands to, keys included. An object reached through several
    // references counts each time, so shared references cannot multiply the result unseen.
    qsizetype maxObjects = 2'000'000;
};

// Reads an XML or a binary ("bplist00") property list. Returns status::kOK with the root in *out;
// otherwise *out is None and, when error is given, *error holds a reason: status::kFileTooLarge
// for more than limits.maxBytes, status::kNotPropertyList for anything else it refuses.
Status readPropertyList(const QByteArray& bytes, PlistValue* out, QString* error = nullptr,
                        const PlistLimits& limits = PlistLimits());

// The bytes of a property list a piece at a time: up to maxBytes more, fewer only at the end
// (none there). A status other than status::kOK stops the read and is what it returns.
using PlistPieces = std::function<Status(qsizetype maxBytes, QByteArray* piece)>;

// The same from pieces, so that an XML list is never in memory whole. Returns status::kOK,
// status::kFileTooLarge, status::kNotPropertyList, or the status of a failed read.
Status readPropertyList(const PlistPieces& pieces, PlistValue* out, QString* error = nullptr,
                        const PlistLimits& limits = PlistLimits());

// XML property-list text, version 1.0, tab-indented with sorted keys, UTF-8. A character XML 1.0
// cannot carry (a C0 control other than tab, LF and CR; U+FFFE, U+FFFF; a lone surrogate) is
// written as U+FFFD, in strings and keys alike, so no text makes a write fail. Where that makes
// a key of a dictionary alike to another, the later one is kept apart by a counter: " 2" is
// appended to it (" 3" where that is taken too, and so on), so no value is lost. A key written
// unchanged keeps its name; of the replaced ones, the first in key order. Returns an empty array
// when the value cannot be written: a None anywhere, a date outside the years 1 to 9999, or
// nesting deeper than PlistLimits().maxDepth. Dates are written to the second (rounded down).
QByteArray writeXmlPropertyList(const PlistValue& root);

// True when writeXmlPropertyList writes the text unchanged (no character is replaced).
bool xmlCanCarry(const QString& text);
