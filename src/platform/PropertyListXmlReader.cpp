// The XML form's reader: QXmlStreamReader (iterative, so nesting costs heap, not stack) over text
// we decode and check first, and the syntax of the scalar values.

#include "platform/PropertyList.h"
#include "platform/PropertyListFormats.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// ---- Scalar syntax -------------------------------------------------------------------------

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (base == 16) {
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
    }
    return -1;
}

// [+-]? digits, or [+-]? 0x hexdigits, from -2^63 to 2^64-1.
bool parseInteger(QStringView text, PlistValue* out)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (n - i >= 2 && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return false;
    const quint64 limit = negative ? quint64(1) << 63 : std::numeric_limits<quint64>::max();
    quint64 value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0)
            return false;
        if (value > (limit - quint64(d)) / quint64(base))
            return false;
        value = value * quint64(base) + quint64(d);
    }
    if (!negative)
        *out = PlistValue::fromUnsignedInteger(value);
    else if (value == (quint64(1) << 63))
        *out = PlistValue::fromInteger(std::numeric_limits<qint64>::min());
    else
        *out = PlistValue::fromInteger(-qint64(value));
    return true;
}

// Decimal with optional fraction and exponent, or the words the format uses for the
// non-finite values. A finite text that overflows or underflows to zero is refused.
bool parseReal(QStringView text, double* out)
{
    if (text.size() <= 9) {
        const QString word = text.toString().toLower();
        if (word == u"nan") {
            *out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (word == u"inf" || word == u"+inf" || word == u"infinity" || word == u"+infinity") {
            *out = std::numeric_limits<double>::infinity();
            return true;
        }
        if (word == u"-inf" || word == u"-infinity") {
            *out = -std::numeric_limits<double>::infinity();
            return true;
        }
    }

    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype j = from;
        while (j < n && text[j] >= u'0' && text[j] <= u'9')
            ++j;
        return j - from;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype intDigits = digitsFrom(i);
    i += intDigits;
    qsizetype fracDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        fracDigits = digitsFrom(i);
        i += fracDigits;
    }
    if (intDigits == 0 && fracDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype expDigits = digitsFrom(i);
        if (expDigits == 0)
            return false;
        i += expDigits;
    }
    if (i != n)
        return false;

    // Only ASCII is left; from_chars is locale-independent but takes no leading '+'.
    QByteArray ascii = text.toLatin1();
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end)
        return false;
    *out = value;
    return true;
}

// Exactly YYYY-MM-DDTHH:MM:SSZ, in UTC.
bool parseDate(QStringView text, qint64* msecs)
{
    if (text.size() != 20)
        return false;
    const auto number = [&](int from, int count, int* out) {
        int v = 0;
        for (int k = from; k < from + count; ++k) {
            const int d = digitValue(text[k], 10);
            if (d < 0)
                return false;
            v = v * 10 + d;
        }
        *out = v;
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(0, 4, &year) || text[4] != u'-' || !number(5, 2, &month) || text[7] != u'-'
        || !number(8, 2, &day) || text[10] != u'T' || !number(11, 2, &hour) || text[13] != u':'
        || !number(14, 2, &minute) || text[16] != u':' || !number(17, 2, &second)
        || text[19] != u'Z')
        return false;
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid() || hour > 23 || minute > 59 || second > 59)
        return false;
    *msecs = QDateTime(date, QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
    return true;
}

bool isXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

int base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

// Standard base64 with padding; whitespace anywhere is skipped, anything else fails.
bool parseBase64(QStringView text, QByteArray* out)
{
    QByteArray result;
    result.reserve(text.size() / 4 * 3);
    quint32 group = 0;
    int inGroup = 0;
    int padding = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (isXmlSpace(c))
            continue;
        if (c == u'=') {
            // At most two, only in the last two places of a group.
            if (inGroup < 2 || ++padding > 2)
                return false;
            group <<= 6;
            if (++inGroup == 4) {
                result.append(char(group >> 16));
                if (padding == 1)
                    result.append(char(group >> 8));
                inGroup = 0;
            }
            continue;
        }
        if (padding > 0)
            return false;  // data after the padding
        const int v = base64Value(c);
        if (v < 0)
            return false;
        group = (group << 6) | quint32(v);
        if (++inGroup == 4) {
            result.append(char(group >> 16));
            result.append(char(group >> 8));
            result.append(char(group));
            group = 0;
            inGroup = 0;
        }
    }
    if (inGroup != 0)
        return false;  // a group left incomplete: missing padding
    *out = result;
    return true;
}

// True when a DOCTYPE declaration carries an internal subset ("[" outside its quoted literals).
bool hasInternalSubset(QStringView dtd)
{
    char16_t quote = 0;
    for (const QChar qc : dtd) {
        const char16_t c = qc.unicode();
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'[') {
            return true;
        }
    }
    return false;
}

// ---- Text and markup checks before parsing -------------------------------------------------

// QXmlStreamReader checks attribute names for duplicates pairwise, so a tag with many attributes
// costs quadratic time: a few hundred kilobytes of them take seconds. Property lists use one.
constexpr int kMaxAttributes = 32;

// The encoding an XML declaration at the start of ASCII-compatible bytes names, or an empty
// array when there is none.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return QByteArray();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return QByteArray();
    const QByteArray declaration = bytes.left(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    at += 8;
    while (at < declaration.size() && isXmlSpace(char16_t(declaration[at])))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return QByteArray();
    ++at;
    while (at < declaration.size() && isXmlSpace(char16_t(declaration[at])))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return QByteArray();
    const char quote = declaration[at];
    const qsizetype close = declaration.indexOf(quote, at + 1);
    return close < 0 ? QByteArray() : declaration.mid(at + 1, close - at - 1);
}

// The text of the document. UTF-8 (the usual form, with or without a byte-order mark) and UTF-16
// (marked, or recognised by its first "<") are read by their bytes; unmarked bytes whose
// declaration names another ASCII-compatible encoding (ISO-8859-1, windows-1252, ...) are read in
// it. The reader gets the decoded text, so a declaration cannot make it read the bytes otherwise;
// *decodedAs is the declared name that was used, or empty.
bool decode(const QByteArray& bytes, QString* text, bool* isUtf16, QString* decodedAs, QString* error)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    bool marked = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
        marked = true;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (bytes.startsWith(QByteArrayView("<\0", 2))) {
        encoding = QStringConverter::Utf16LE;
    } else if (bytes.startsWith(QByteArrayView("\0<", 2))) {
        encoding = QStringConverter::Utf16BE;
    }
    *isUtf16 = encoding != QStringConverter::Utf8;
    decodedAs->clear();
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    if (!*isUtf16 && !marked) {
        const QByteArray declared = declaredEncoding(bytes);
        const QByteArray name = declared.toLower();
        if (!declared.isEmpty() && name != "utf-8" && name != "us-ascii") {
            // UTF-16 and UTF-32 would have shown in the first bytes; these bytes are not them.
            QStringDecoder named(declared.constData(), QStringConverter::Flag::Stateless);
            if (name.startsWith("utf-16") || name.startsWith("utf-32") || name.startsWith("ucs") ||
                !named.isValid()) {
                *error = QStringLiteral("the declared encoding %1 cannot be read").arg(QString::fromLatin1(declared));
                return false;
            }
            decoder = std::move(named);
            *decodedAs = QString::fromLatin1(declared);
        }
    }
    *text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    if (decoder.hasError() || (*isUtf16 && (bytes.size() - skip) % 2 != 0)) {
        *error = QStringLiteral("the text is not correctly encoded");
        return false;
    }
    return true;
}

// One linear pass over the text before the XML reader sees it: every surrogate is paired, no
// tag has more than kMaxAttributes attributes, and no document type has an internal subset.
// Comments, processing instructions and CDATA sections are skipped as the XML reader skips them.
bool checkMarkup(QStringView text, QString* error)
{
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const auto startsWith = [&](const char16_t* p, std::u16string_view s) {
        return qsizetype(end - p) >= qsizetype(s.size()) && std::u16string_view(p, s.size()) == s;
    };
    // Just past the first occurrence of s at or after p, or the end.
    const auto skipPast = [&](const char16_t* p, std::u16string_view s) {
        const std::u16string_view rest(p, size_t(end - p));
        const size_t at = rest.find(s);
        return at == std::u16string_view::npos ? end : p + at + s.size();
    };

    for (const char16_t* p = begin; p < end; ++p) {
        if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            ++p;
        } else if (QChar::isSurrogate(*p)) {
            *error = QStringLiteral("the text is not correctly encoded");
            return false;
        }
    }

    const char16_t* p = begin;
    while (p < end) {
        p = std::find(p, end, u'<');
        if (p == end)
            break;
        if (startsWith(p, u"<!--")) {
            p = skipPast(p + 4, u"-->");
        } else if (startsWith(p, u"<![CDATA[")) {
            p = skipPast(p + 9, u"]]>");
        } else if (startsWith(p, u"<?")) {
            p = skipPast(p + 2, u"?>");
        } else {
            // A tag or a declaration, up to the first '>' outside quotes.
            const bool declaration = startsWith(p, u"<!");
            char16_t quote = 0;
            int attributes = 0;
            for (++p; p < end; ++p) {
                const char16_t u = *p;
                if (quote) {
                    if (u == quote)
                        quote = 0;
                } else if (u == u'"' || u == u'\'') {
                    quote = u;
                } else if (u == u'>') {
                    break;
                } else if (u == u'[' && declaration) {
                    *error = QStringLiteral("a document type with declarations of its own is not accepted");
                    return false;
                } else if (u == u'=' && ++attributes > kMaxAttributes) {
                    *error = QStringLiteral("a tag with more than %1 attributes").arg(kMaxAttributes);
                    return false;
                }
            }
        }
    }
    return true;
}

// ---- Reader --------------------------------------------------------------------------------

struct Frame {
    bool isDictionary = false;
    PlistArray array;
    PlistDictionary dictionary;
    QString key;
    bool haveKey = false;
};

class XmlReader final {
public:
    XmlReader(const QString& text, bool isUtf16, const QString& decodedAs, const PlistLimits& limits)
        : m_xml(text), m_limits(limits), m_isUtf16(isUtf16), m_decodedAs(decodedAs)
    {
        // Namespace lookups walk every declaration in scope for every element; a property list
        // has no namespaces, and a prefixed name is simply an unknown element.
        m_xml.setNamespaceProcessing(false);
    }

    bool read(PlistValue* out, QString* error);

private:
    bool fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(reason);
        return false;
    }
    bool encodingMatches(QStringView declared);
    bool startElement();
    bool endElement();
    bool deliver(const PlistValue& value);
    bool scalar(QStringView name, PlistValue* value);

    QXmlStreamReader m_xml;
    const PlistLimits& m_limits;
    bool m_isUtf16;
    QString m_decodedAs;
    std::vector<Frame> m_stack;
    PlistValue m_root;
    bool m_haveRoot = false;
    bool m_inPlist = false;
    bool m_plistDone = false;
    qsizetype m_elements = 0;
    QString m_error;
};

bool XmlReader::read(PlistValue* out, QString* error)
{
    bool ok = true;
    while (ok && !m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            ok = encodingMatches(m_xml.documentEncoding());
            break;
        case QXmlStreamReader::DTD:
            if (hasInternalSubset(m_xml.text()) || !m_xml.entityDeclarations().isEmpty()
                || !m_xml.notationDeclarations().isEmpty())
                ok = fail(QStringLiteral("a document type with declarations of its own is not accepted"));
            break;
        case QXmlStreamReader::StartElement:
            ok = startElement();
            break;
        case QXmlStreamReader::EndElement:
            ok = endElement();
            break;
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                ok = fail(QStringLiteral("text outside a value"));
            break;
        case QXmlStreamReader::EntityReference:
            ok = fail(QStringLiteral("entity reference '%1'").arg(m_xml.name()));
            break;
        case QXmlStreamReader::Invalid:
            ok = false;
            break;
        default:  // document start and end, comments, processing instructions
            break;
        }
    }
    if (ok && m_xml.hasError())
        ok = false;
    if (!ok && m_error.isEmpty())
        fail(m_xml.errorString());
    if (ok && !m_plistDone)
        ok = fail(QStringLiteral("no plist element"));
    if (!ok) {
        *error = m_error;
        return false;
    }
    *out = m_root;
    return true;
}

// The text was decoded by its bytes; a declaration that names another encoding contradicts them.
bool XmlReader::encodingMatches(QStringView declared)
{
    if (declared.isEmpty())
        return true;
    const auto is = [&](const char* name) { return declared.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    bool ok = false;
    if (m_isUtf16)
        ok = is("UTF-16") || is("UTF-16LE") || is("UTF-16BE");
    else if (!m_decodedAs.isEmpty())
        ok = declared.compare(m_decodedAs, Qt::CaseInsensitive) == 0;
    else
        ok = is("UTF-8") || is("US-ASCII");
    if (!ok)
        return fail(QStringLiteral("the declared encoding %1 is not the text's").arg(declared));
    return true;
}

bool XmlReader::startElement()
{
    const QStringView name = m_xml.qualifiedName();
    if (!m_inPlist) {
        if (m_plistDone || name != u"plist")
            return fail(QStringLiteral("the root element is not plist"));
        m_inPlist = true;
        return true;
    }

    Frame* top = m_stack.empty() ? nullptr : &m_stack.back();
    if (name == u"key") {
        if (!top || !top->isDictionary || top->haveKey)
            return fail(QStringLiteral("a key where a value belongs"));
        top->key = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return false;
        top->haveKey = true;
        return true;
    }
    if (top && top->isDictionary && !top->haveKey)
        return fail(QStringLiteral("a value without a key"));
    if (!top && m_haveRoot)
        return fail(QStringLiteral("more than one value in plist"));
    if (++m_elements > m_limits.maxElements)
        return fail(QStringLiteral("more than %1 values").arg(m_limits.maxElements));

    if (name == u"dict" || name == u"array") {
        if (qsizetype(m_stack.size()) >= m_limits.maxDepth)
            return fail(QStringLiteral("nested deeper than %1").arg(m_limits.maxDepth));
        Frame frame;
        frame.isDictionary = name == u"dict";
        m_stack.push_back(std::move(frame));
        return true;
    }

    PlistValue value;
    if (!scalar(name, &value))
        return false;
    return deliver(value);
}

bool XmlReader::scalar(QStringView elementName, PlistValue* value)
{
    static const QStringList kScalars = {QStringLiteral("string"), QStringLiteral("integer"),
                                         QStringLiteral("real"), QStringLiteral("true"),
                                         QStringLiteral("false"), QStringLiteral("data"),
                                         QStringLiteral("date")};
    const QString name = elementName.toString();  // the reader moves on below
    if (!kScalars.contains(name))
        return fail(QStringLiteral("unknown element '%1'").arg(name));
    const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        return false;
    if (name == u"string") {
        *value = PlistValue::fromString(text);
    } else if (name == u"integer") {
        if (!parseInteger(text, value))
            return fail(QStringLiteral("bad integer"));
    } else if (name == u"real") {
        double d = 0.0;
        if (!parseReal(text, &d))
            return fail(QStringLiteral("bad real"));
        *value = PlistValue::fromReal(d);
    } else if (name == u"true" || name == u"false") {
        if (!text.isEmpty())
            return fail(QStringLiteral("text in a boolean"));
        *value = PlistValue::fromBoolean(name == u"true");
    } else if (name == u"data") {
        QByteArray data;
        if (!parseBase64(text, &data))
            return fail(QStringLiteral("bad base64 data"));
        *value = PlistValue::fromData(data);
    } else {
        qint64 ms = 0;
        if (!parseDate(text, &ms))
            return fail(QStringLiteral("bad date"));
        *value = PlistValue::fromDate(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    return true;
}

bool XmlReader::endElement()
{
    if (m_stack.empty()) {
        // Only plist can end here: the stream reader matches tags, and scalars end inside
        // readElementText.
        if (!m_haveRoot)
            return fail(QStringLiteral("plist holds no value"));
        m_inPlist = false;
        m_plistDone = true;
        return true;
    }
    Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    if (frame.isDictionary) {
        if (frame.haveKey)
            return fail(QStringLiteral("a key without a value"));
        return deliver(PlistValue::fromDictionary(std::move(frame.dictionary)));
    }
    return deliver(PlistValue::fromArray(std::move(frame.array)));
}

bool XmlReader::deliver(const PlistValue& value)
{
    if (m_stack.empty()) {
        m_root = value;
        m_haveRoot = true;
        return true;
    }
    Frame& top = m_stack.back();
    if (top.isDictionary) {
        top.dictionary.insert(top.key, value);  // a repeated key: the last one wins
        top.key.clear();
        top.haveKey = false;
    } else {
        top.array.append(value);
    }
    return true;
}

}  // namespace

namespace plist_detail {

bool readXml(const QByteArray& bytes, const PlistLimits& limits, PlistValue* out, QString* error)
{
    QString text;
    QString decodedAs;
    bool isUtf16 = false;
    if (!decode(bytes, &text, &isUtf16, &decodedAs, error) || !checkMarkup(text, error))
        return false;
    XmlReader reader(text, isUtf16, decodedAs, limits);
    return reader.read(out, error);
}

}  // namespace plist_detail

