// Feeds bytes to the property-list reader. The first byte picks the form: odd puts "bplist00" in
// front of the rest, even leaves the rest as it is (XML, or binary when it says so itself).
// Whatever reads must write as XML and read back as the same value (text XML cannot carry aside).

#include "platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>

namespace {

// XML keeps dates to the second; the binary form keeps fractions of one.
PlistValue wholeSeconds(const PlistValue& v)
{
    switch (v.type()) {
    case PlistValue::Type::Date: {
        const qint64 ms = v.toDate().toMSecsSinceEpoch();
        const qint64 floored = ms >= 0 ? ms - ms % 1000 : ms - (1000 + ms % 1000) % 1000;
        return PlistValue::fromDate(QDateTime::fromMSecsSinceEpoch(floored, Qt::UTC));
    }
    case PlistValue::Type::Array: {
        PlistArray items;
        for (const PlistValue& item : v.toArray())
            items.append(wholeSeconds(item));
        return PlistValue::fromArray(items);
    }
    case PlistValue::Type::Dictionary: {
        PlistDictionary items;
        const PlistDictionary& d = v.toDictionary();
        for (auto it = d.cbegin(); it != d.cend(); ++it)
            items.insert(it.key(), wholeSeconds(it.value()));
        return PlistValue::fromDictionary(items);
    }
    default:
        return v;
    }
}

// Text that XML 1.0 cannot carry: the binary form can hold it, the writer replaces it.
bool hasUnwritableText(const PlistValue& v)
{
    if (v.isString())
        return !xmlCanCarry(v.toString());
    for (const PlistValue& item : v.toArray()) {
        if (hasUnwritableText(item))
            return true;
    }
    const PlistDictionary& d = v.toDictionary();
    for (auto it = d.cbegin(); it != d.cend(); ++it) {
        if (!xmlCanCarry(it.key()) || hasUnwritableText(it.value()))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes = (data[0] & 1) ? QByteArray("bplist00") : QByteArray();
    bytes.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const bool binary = bytes.startsWith("bplist");

    // Small caps keep each run quick; the defaults are exercised by the tests.
    PlistLimits limits;
    limits.maxBytes = 1 << 20;
    limits.maxElements = 100000;
    limits.maxObjects = 100000;

    PlistValue value;
    QString error;
    if (readPropertyList(bytes, &value, &error, limits) != status::kOK) {
        if (!value.isNone() || error.isEmpty())
            std::abort();
        return 0;
    }
    if (value.isNone() || !error.isEmpty())
        std::abort();

    // Whatever was read can be written: no character, date or depth the readers take is refused.
    const QByteArray xml = writeXmlPropertyList(value);
    if (xml.isEmpty())
        std::abort();
    PlistValue back;
    if (readPropertyList(xml, &back, &error) != status::kOK)
        std::abort();
    // Replaced text reads back changed (and a replaced key with a counter): then only the second
    // writing is the first's.
    if (hasUnwritableText(value)) {
        const QByteArray again = writeXmlPropertyList(back);
        PlistValue third;
        if (readPropertyList(again, &third, &error) != status::kOK || writeXmlPropertyList(third) != again)
            std::abort();
        return 0;
    }
    if (!(back == (binary ? wholeSeconds(value) : value)))
        std::abort();
    if (writeXmlPropertyList(back) != xml)
        std::abort();
    return 0;
}
