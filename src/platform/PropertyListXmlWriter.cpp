// The XML form's writer: by hand, so that the text is exactly the conventional layout.

#include "platform/PropertyList.h"
#include "platform/PropertyListFormats.h"

#include <cmath>

namespace {

// ---- Writer --------------------------------------------------------------------------------

constexpr int kBase64LineLength = 68;

// A UTF-16 unit XML 1.0 can carry on its own: not a C0 control other than tab, LF and CR, not
// U+FFFE or U+FFFF, not a surrogate (a paired one is taken with its partner before this).
bool isXmlCharacter(char16_t c)
{
    // Tab, LF and CR are the only units below 0x20 that pass; 0x1B, for one, is refused.
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF;
}

// Builds the document in m_out by recursion: write() puts the fixed head and tail around value(),
// which calls itself for each item of a container. A false from a nested call ends the whole write
// and leaves partial text in m_out, so result() is of use only after write() returned true. Use a
// new writer for each document, since a failed one can leave m_depth above zero.
class XmlWriter final {
public:
    bool write(const PlistValue& root)
    {
        m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                "<plist version=\"1.0\">\n";
        // The root starts at level 0, so it stands at the left margin just as the plist tag does.
        if (!value(root, 0))
            return false;
        m_out += "</plist>\n";
        return true;
    }
    QByteArray result() const { return m_out; }

private:
    void indent(int level) { m_out.append(level, '\t'); }
    bool text(const QString& s);
    bool element(const char* name, int level, const QByteArray& content);
    bool value(const PlistValue& v, int level);

    QByteArray m_out;
    // Containers open at the moment. It bounds the recursion, while the level arguments only set
    // the tabs.
    int m_depth = 0;
};

// The text with each character XML 1.0 cannot carry replaced by U+FFFD.
QString carried(const QString& s)
{
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out.append(s[i]);
            out.append(s[++i]);
            continue;
        }
        out.append(isXmlCharacter(c) ? QChar(c) : QChar(QChar::ReplacementCharacter));
    }
    return out;
}

// A dictionary under the keys it is written with. A key written unchanged keeps its name; one
// whose characters are replaced takes the first of its replaced form, then that form with " 2",
// " 3" and so on, that no other key has, in key order: two keys never merge into one.
PlistDictionary withCarriedKeys(const PlistDictionary& dict)
{
    QList<PlistDictionary::const_iterator> replaced;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        if (!xmlCanCarry(it.key()))
            replaced.append(it);
    }
    if (replaced.isEmpty())
        return dict;
    PlistDictionary written = dict;
    for (const auto& it : replaced)
        written.remove(it.key());
    for (const auto& it : replaced) {
        const QString base = carried(it.key());
        QString key = base;
        for (int counter = 2; written.contains(key); ++counter)
            key = base + u' ' + QString::number(counter);
        written.insert(key, it.value());
    }
    return written;
}

// Escapes the three markup characters, and CR (a reader would turn a raw one into LF). A
// character XML 1.0 cannot carry becomes U+FFFD.
bool XmlWriter::text(const QString& s)
{
    const QString replaced = carried(s);
    QString escaped;
    escaped.reserve(replaced.size());
    for (const QChar c : replaced) {
        switch (c.unicode()) {
        case u'&': escaped.append(u"&amp;"); break;
        case u'<': escaped.append(u"&lt;"); break;
        case u'>': escaped.append(u"&gt;"); break;
        case u'\r': escaped.append(u"&#13;"); break;
        default: escaped.append(c);
        }
    }
    m_out += escaped.toUtf8();
    return true;
}

// The content goes in as it is, without escaping, so pass only text free of markup, as the numbers
// and dates below are. Strings go through text() instead.
bool XmlWriter::element(const char* name, int level, const QByteArray& content)
{
    indent(level);
    m_out += '<';
    m_out += name;
    m_out += '>';
    m_out += content;
    m_out += "</";
    m_out += name;
    m_out += ">\n";
    return true;
}

bool XmlWriter::value(const PlistValue& v, int level)
{
    switch (v.type()) {
    case PlistValue::Type::None:
        return false;
    case PlistValue::Type::String:
        indent(level);
        m_out += "<string>";
        if (!text(v.toString()))
            return false;
        m_out += "</string>\n";
        return true;
    case PlistValue::Type::Integer:
        return element("integer", level,
                       v.isUnsignedInteger() ? QByteArray::number(v.toUnsignedInteger())
                                             : QByteArray::number(v.toInteger()));
    case PlistValue::Type::Real: {
        const double d = v.toReal();
        QByteArray s;
        if (std::isnan(d))
            s = "nan";
        else if (std::isinf(d))
            s = d > 0 ? "+infinity" : "-infinity";
        else if (d == 0.0 && std::signbit(d))
            s = "-0";  // the shortest form drops the sign of zero
        else
            s = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        return element("real", level, s);
    }
    case PlistValue::Type::Boolean:
        indent(level);
        m_out += v.toBoolean() ? "<true/>\n" : "<false/>\n";
        return true;
    case PlistValue::Type::Data: {
        indent(level);
        m_out += "<data>\n";
        const QByteArray base64 = v.toData().toBase64();
        for (qsizetype at = 0; at < base64.size(); at += kBase64LineLength) {
            indent(level);
            m_out += base64.mid(at, kBase64LineLength);
            m_out += '\n';
        }
        indent(level);
        m_out += "</data>\n";
        return true;
    }
    case PlistValue::Type::Date: {
        const QDateTime date = v.toDate();
        const qint64 ms = date.toMSecsSinceEpoch();
        if (ms < plist_detail::minDateMSecs() || ms > plist_detail::maxDateMSecs())
            return false;
        // Whole seconds only; round down, also before 1970.
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const QDateTime whole = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        const QDate d = whole.date();
        const QTime t = whole.time();
        return element("date", level,
                       QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", d.year(), d.month(),
                                         d.day(), t.hour(), t.minute(), t.second())
                           .toLatin1());
    }
    case PlistValue::Type::Array:
    case PlistValue::Type::Dictionary: {
        const bool isDictionary = v.isDictionary();
        const char* name = isDictionary ? "dict" : "array";
        if (++m_depth > PlistLimits().maxDepth)
            return false;
        const bool empty = isDictionary ? v.toDictionary().isEmpty() : v.toArray().isEmpty();
        indent(level);
        m_out += '<';
        m_out += name;
        if (empty) {
            m_out += "/>\n";
        } else {
            m_out += ">\n";
            if (isDictionary) {
                const PlistDictionary dict = withCarriedKeys(v.toDictionary());
                for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
                    indent(level + 1);
                    m_out += "<key>";
                    if (!text(it.key()))
                        return false;
                    m_out += "</key>\n";
                    if (!value(it.value(), level + 1))
                        return false;
                }
            } else {
                for (const PlistValue& item : v.toArray()) {
                    if (!value(item, level + 1))
                        return false;
                }
            }
            indent(level);
            m_out += "</";
            m_out += name;
            m_out += ">\n";
        }
        --m_depth;
        return true;
    }
    }
    return false;
}

}  // namespace

// Steps through the text as XmlWriter::text() does, so true means that text() would have nothing
// to replace with U+FFFD. The writer itself does not call this: a caller that must not lose
// characters asks first. Empty text passes.
bool xmlCanCarry(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        else if (!isXmlCharacter(c))
            return false;
    }
    return true;
}

// An empty result means failure and nothing else, because a successful write holds at least the
// header. Partial text is dropped.
QByteArray writeXmlPropertyList(const PlistValue& root)
{
    XmlWriter writer;
    if (!writer.write(root))
        return QByteArray();
    return writer.result();
}
