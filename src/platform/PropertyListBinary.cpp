// The binary form, "bplist00": a header, the objects, a table of object offsets and a 32-byte
// trailer. Objects name their children by index into the offset table, so one object can be
// reached many times (shared) or from itself (a cycle). Each object is decoded once and shared;
// what a reference costs is counted as if it were copied, so a small file cannot stand for an
// enormous tree.

#include "platform/PropertyList.h"
#include "platform/PropertyListFormats.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;
// Seconds from 1970-01-01 to 2001-01-01, the binary form's epoch.
constexpr qint64 kEpochOffsetSeconds = 978307200;

quint64 bigEndian(const uchar* p, int size)
{
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

class BinaryReader final {
public:
    BinaryReader(const QByteArray& bytes, const PlistLimits& limits)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(bytes.size()), m_limits(limits)
    {
    }

    bool read(PlistValue* out, QString* error);

private:
    enum class State : quint8 { Unread, OnPath, Done };

    // What decoding an object gave, and what it costs each time it is referenced.
    struct Entry {
        State state = State::Unread;
        PlistValue value;
        qint64 objects = 0;  // values in its tree, itself included
        qint64 payload = 0;  // string units and data bytes in its tree
    };

    bool fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("binary property list: %1").arg(reason);
        return false;
    }
    bool object(quint64 index, int depth);
    bool objectOffset(quint64 index, qsizetype* offset);
    bool length(qsizetype* pos, int info, quint64 unitSize, quint64* count);
    bool references(qsizetype pos, quint64 count, std::vector<quint64>* refs);
    bool addCost(Entry* entry, const Entry& child);

    const uchar* m_data;
    qsizetype m_size;
    const PlistLimits& m_limits;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_numObjects = 0;
    qsizetype m_tableOffset = 0;  // objects lie in [kHeaderSize, m_tableOffset)
    std::vector<Entry> m_entries;
    QString m_error;
};

bool BinaryReader::read(PlistValue* out, QString* error)
{
    if (m_size < kHeaderSize + 1 + kTrailerSize) {
        *error = QStringLiteral("binary property list: too short");
        return false;
    }
    const uchar* trailer = m_data + m_size - kTrailerSize;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_numObjects = bigEndian(trailer + 8, 8);
    const quint64 top = bigEndian(trailer + 16, 8);
    const quint64 tableOffset = bigEndian(trailer + 24, 8);

    bool ok = true;
    const quint64 tableEnd = quint64(m_size - kTrailerSize);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        ok = fail(QStringLiteral("offset or reference size outside 1 to 8"));
    else if (m_numObjects == 0 || top >= m_numObjects)
        ok = fail(QStringLiteral("no objects, or the top object outside them"));
    else if (tableOffset <= quint64(kHeaderSize) || tableOffset > tableEnd
             || m_numObjects > (tableEnd - tableOffset) / quint64(m_offsetSize))
        ok = fail(QStringLiteral("the offset table lies outside the file"));
    else if (m_numObjects > quint64(m_limits.maxElements))
        ok = fail(QStringLiteral("more than %1 objects").arg(m_limits.maxElements));
    if (ok) {
        m_tableOffset = qsizetype(tableOffset);
        m_entries.resize(m_numObjects);
        ok = object(top, 0);
    }
    if (!ok) {
        *error = m_error;
        return false;
    }
    *out = m_entries[top].value;
    return true;
}

bool BinaryReader::objectOffset(quint64 index, qsizetype* offset)
{
    const quint64 at = bigEndian(m_data + m_tableOffset + qsizetype(index) * m_offsetSize, m_offsetSize);
    if (at < quint64(kHeaderSize) || at >= quint64(m_tableOffset))
        return fail(QStringLiteral("object %1 lies outside the object area").arg(index));
    *offset = qsizetype(at);
    return true;
}

// The element count of a data, string, array or dictionary object starting at *pos (its marker):
// the marker's low nibble, or 15 and an integer object after it. Moves *pos past both and checks
// that count units of unitSize bytes fit before the offset table.
bool BinaryReader::length(qsizetype* pos, int info, quint64 unitSize, quint64* count)
{
    qsizetype p = *pos + 1;
    quint64 n = quint64(info);
    if (info == 0xF) {
        if (p >= m_tableOffset)
            return fail(QStringLiteral("truncated length"));
        const uchar marker = m_data[p];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return fail(QStringLiteral("bad length"));
        const int size = 1 << (marker & 0x0F);
        if (m_tableOffset - (p + 1) < size)
            return fail(QStringLiteral("truncated length"));
        n = bigEndian(m_data + p + 1, size);
        if (size == 8 && n > quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("negative length"));
        p += 1 + size;
    }
    if (n > quint64(m_tableOffset - p) / unitSize)
        return fail(QStringLiteral("a length of %1 runs past the objects").arg(n));
    *pos = p;
    *count = n;
    return true;
}

bool BinaryReader::references(qsizetype pos, quint64 count, std::vector<quint64>* refs)
{
    refs->resize(count);
    for (quint64 i = 0; i < count; ++i) {
        const quint64 ref = bigEndian(m_data + pos + qsizetype(i) * m_refSize, m_refSize);
        if (ref >= m_numObjects)
            return fail(QStringLiteral("a reference to object %1 of %2").arg(ref).arg(m_numObjects));
        (*refs)[i] = ref;
    }
    return true;
}

// Adds one reference to child into entry's cost, within the limits. The counts never exceed the
// limits, so the sums cannot overflow.
bool BinaryReader::addCost(Entry* entry, const Entry& child)
{
    entry->objects += child.objects;
    entry->payload += child.payload;
    if (entry->objects > m_limits.maxObjects)
        return fail(QStringLiteral("expands to more than %1 values").arg(m_limits.maxObjects));
    if (entry->payload > m_limits.maxBytes)
        return fail(QStringLiteral("expands to more than %1 bytes of text and data").arg(m_limits.maxBytes));
    return true;
}

// Decodes one object, once; depth counts the containers above it. Recursion is bounded by
// maxDepth, and the path marks stop cycles before that.
bool BinaryReader::object(quint64 index, int depth)
{
    Entry& self = m_entries[index];
    if (self.state == State::Done)
        return true;
    if (self.state == State::OnPath)
        return fail(QStringLiteral("object %1 contains itself").arg(index));

    qsizetype pos = 0;
    if (!objectOffset(index, &pos))
        return false;
    const uchar marker = m_data[pos];
    const int kind = marker >> 4;
    const int info = marker & 0x0F;
    const qsizetype avail = m_tableOffset - pos - 1;  // bytes after the marker
    PlistValue value;
    qint64 payload = 0;

    switch (kind) {
    case 0x0:
        if (info == 0x8 || info == 0x9) {
            value = PlistValue::fromBoolean(info == 0x9);
            break;
        }
        return fail(QStringLiteral("null or fill object, or an unknown marker"));
    case 0x1: {
        if (info > 4)
            return fail(QStringLiteral("bad integer size"));
        const int size = 1 << info;
        if (avail < size)
            return fail(QStringLiteral("truncated integer"));
        const uchar* p = m_data + pos + 1;
        if (size == 16) {
            // 128-bit two's complement, from -2^63 to 2^64-1: the high half is zero (an unsigned
            // 64-bit value, the form 2^63 and above are written in) or only extends the sign.
            const quint64 high = bigEndian(p, 8);
            const quint64 low = bigEndian(p + 8, 8);
            if (high == 0)
                value = PlistValue::fromUnsignedInteger(low);
            else if (high == ~quint64(0) && (low >> 63) != 0)
                value = PlistValue::fromInteger(qint64(low));
            else
                return fail(QStringLiteral("integer outside 64 bits"));
        } else if (size == 8) {
            value = PlistValue::fromInteger(qint64(bigEndian(p, 8)));  // signed
        } else {
            value = PlistValue::fromInteger(qint64(bigEndian(p, size)));  // 1, 2 and 4 bytes are unsigned
        }
        break;
    }
    case 0x2: {
        if (info != 2 && info != 3)
            return fail(QStringLiteral("bad real size"));
        const int size = 1 << info;
        if (avail < size)
            return fail(QStringLiteral("truncated real"));
        const quint64 bits = bigEndian(m_data + pos + 1, size);
        double d = 0.0;
        if (size == 4) {
            const quint32 bits32 = quint32(bits);
            float f = 0.0f;
            std::memcpy(&f, &bits32, 4);
            d = f;
        } else {
            std::memcpy(&d, &bits, 8);
        }
        value = PlistValue::fromReal(d);
        break;
    }
    case 0x3: {
        if (info != 3)
            return fail(QStringLiteral("bad date"));
        if (avail < 8)
            return fail(QStringLiteral("truncated date"));
        const quint64 bits = bigEndian(m_data + pos + 1, 8);
        double seconds = 0.0;
        std::memcpy(&seconds, &bits, 8);
        const double exact = (seconds + double(kEpochOffsetSeconds)) * 1000.0;
        const double lo = double(plist_detail::minDateMSecs());
        const double hi = double(plist_detail::maxDateMSecs());
        // An instant in the last (or first) millisecond of the range can round out of it: it is
        // kept at the edge, not refused.
        const double ms = std::clamp(std::round(exact), lo, hi);
        if (!std::isfinite(exact) || exact <= lo - 1.0 || exact >= hi + 1.0)
            return fail(QStringLiteral("date outside the years 1 to 9999"));
        value = PlistValue::fromDate(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC));
        break;
    }
    case 0x4: {
        quint64 n = 0;
        if (!length(&pos, info, 1, &n))
            return false;
        value = PlistValue::fromData(QByteArray(reinterpret_cast<const char*>(m_data + pos), qsizetype(n)));
        payload = qint64(n);
        break;
    }
    case 0x5: {
        quint64 n = 0;
        if (!length(&pos, info, 1, &n))
            return false;
        const char* p = reinterpret_cast<const char*>(m_data + pos);
        for (quint64 k = 0; k < n; ++k) {
            if (uchar(p[k]) >= 0x80)
                return fail(QStringLiteral("non-ASCII byte in an ASCII string"));
        }
        value = PlistValue::fromString(QString::fromLatin1(p, qsizetype(n)));
        payload = qint64(n);
        break;
    }
    case 0x6: {
        quint64 n = 0;
        if (!length(&pos, info, 2, &n))
            return false;
        QString s(qsizetype(n), Qt::Uninitialized);
        char16_t* units = reinterpret_cast<char16_t*>(s.data());
        for (quint64 k = 0; k < n; ++k)
            units[k] = char16_t(bigEndian(m_data + pos + qsizetype(2 * k), 2));
        value = PlistValue::fromString(s);
        payload = qint64(n);
        break;
    }
    case 0xA:
    case 0xD: {
        if (depth >= m_limits.maxDepth)
            return fail(QStringLiteral("nested deeper than %1").arg(m_limits.maxDepth));
        const bool isDictionary = kind == 0xD;
        quint64 n = 0;
        if (!length(&pos, info, quint64(m_refSize) * (isDictionary ? 2 : 1), &n))
            return false;
        std::vector<quint64> refs;
        if (!references(pos, isDictionary ? 2 * n : n, &refs))
            return false;

        // m_entries does not grow, so the references into it stay valid through the recursion.
        self.state = State::OnPath;
        self.objects = 1;
        for (const quint64 ref : refs) {
            if (!object(ref, depth + 1) || !addCost(&self, m_entries[ref]))
                return false;
        }
        if (isDictionary) {
            PlistDictionary dict;
            for (quint64 k = 0; k < n; ++k) {
                const PlistValue& key = m_entries[refs[k]].value;
                if (!key.isString())
                    return fail(QStringLiteral("a dictionary key that is not a string"));
                dict.insert(key.toString(), m_entries[refs[n + k]].value);  // the last one wins
            }
            value = PlistValue::fromDictionary(std::move(dict));
        } else {
            PlistArray array;
            array.reserve(qsizetype(n));
            for (const quint64 ref : refs)
                array.append(m_entries[ref].value);
            value = PlistValue::fromArray(std::move(array));
        }
        self.value = value;
        self.state = State::Done;
        return true;
    }
    default:
        return fail(QStringLiteral("object of an unsupported kind (0x%1)").arg(kind, 0, 16));
    }

    self.value = value;
    self.objects = 1;
    self.payload = payload;
    self.state = State::Done;
    if (self.payload > m_limits.maxBytes)
        return fail(QStringLiteral("more than %1 bytes of text and data").arg(m_limits.maxBytes));
    return true;
}

}  // namespace

namespace plist_detail {

bool readBinary(const QByteArray& bytes, const PlistLimits& limits, PlistValue* out, QString* error)
{
    BinaryReader reader(bytes, limits);
    return reader.read(out, error);
}

}  // namespace plist_detail
