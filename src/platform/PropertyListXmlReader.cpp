// The XML form's reader: QXmlStreamReader (iterative, so nesting costs heap, not stack) over text
// we decode and check first, and the syntax of the scalar values.

#include "platform/PropertyList.h"
#include "platform/PropertyListFormats.h"

#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>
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

// How the bytes of the document become its text: the encoding, and how many bytes of a
// byte-order mark come before the text.
struct TextEncoding {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QByteArray name;  // an encoding named by the declaration, used instead of `encoding`
    qsizetype skip = 0;
    bool isUtf16 = false;
    QString decodedAs;  // the declared name that was used, or empty

    QStringDecoder decoder(QStringConverter::Flags flags) const
    {
        return name.isEmpty() ? QStringDecoder(encoding, flags) : QStringDecoder(name.constData(), flags);
    }
};

// How the text of the document is read. UTF-8 (the usual form, with or without a byte-order mark)
// and UTF-16 (marked, or recognised by its first "<") are read by their bytes; unmarked bytes
// whose declaration names another ASCII-compatible encoding (ISO-8859-1, windows-1252, ...) are
// read in it. The reader gets the decoded text, so a declaration cannot make it read the bytes
// otherwise.
bool chooseEncoding(const QByteArray& bytes, TextEncoding* how, QString* error)
{
    bool marked = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        how->skip = 3;
        marked = true;
    } else if (bytes.startsWith("\xFF\xFE")) {
        how->encoding = QStringConverter::Utf16LE;
        how->skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        how->encoding = QStringConverter::Utf16BE;
        how->skip = 2;
    } else if (bytes.startsWith(QByteArrayView("<\0", 2))) {
        how->encoding = QStringConverter::Utf16LE;
    } else if (bytes.startsWith(QByteArrayView("\0<", 2))) {
        how->encoding = QStringConverter::Utf16BE;
    }
    how->isUtf16 = how->encoding != QStringConverter::Utf8;
    if (!how->isUtf16 && !marked) {
        const QByteArray declared = declaredEncoding(bytes);
        const QByteArray name = declared.toLower();
        if (!declared.isEmpty() && name != "utf-8" && name != "us-ascii") {
            // UTF-16 and UTF-32 would have shown in the first bytes; these bytes are not them.
            if (name.startsWith("utf-16") || name.startsWith("utf-32") || name.startsWith("ucs") ||
                !QStringDecoder(declared.constData()).isValid()) {
                *error = QStringLiteral("the declared encoding %1 cannot be read").arg(QString::fromLatin1(declared));
                return false;
            }
            how->name = declared;
            how->decodedAs = QString::fromLatin1(declared);
        }
    }
    return true;
}

// The XML reader hands over a run of text as one token, held whole in a buffer of its own, which
// the value then copies: a long string would be in memory twice. An empty comment every
// kCutEvery characters of a run makes it hand the run over in pieces; the places chosen change
// nothing the document means: not inside a reference, not between the characters of a pair or
// of a line end, not after a "]" (where it would hide a "]]>"), not before the first markup
// (where an XML declaration may have to come first).
constexpr qsizetype kCutEvery = 8192;
constexpr QStringView kCut = u"<!---->";

// One linear pass over the text, a piece at a time, before the XML reader sees it: every
// surrogate is paired, no tag has more than kMaxAttributes attributes, and no document type has
// an internal subset. Comments, processing instructions and CDATA sections are skipped as the XML
// reader skips them. It also finds the places for the cuts (see kCutEvery).
class MarkupCheck final {
public:
    // The next piece of the text; false with *error set when the text is refused. *cuts gets the
    // offsets in the piece where an empty comment goes, in order.
    bool take(QStringView piece, std::vector<qsizetype>* cuts, QString* error);
    // After the last piece.
    bool finish(QString* error);

private:
    enum class State { Text, Open, Comment, CData, Instruction, Tag };

    bool markup(char16_t c, QString* error);
    void enterText();

    State m_state = State::Text;
    bool m_highSurrogate = false;  // the last character was the first of a pair
    char16_t m_open[9] = {};       // markup begun, while it is not yet known which kind
    qsizetype m_openLength = 0;
    int m_closing = 0;             // characters of a comment's, section's or instruction's end seen
    bool m_declaration = false;    // a tag that is a declaration ("<!")
    char16_t m_quote = 0;
    int m_attributes = 0;
    bool m_seenMarkup = false;
    qsizetype m_sinceCut = 0;  // characters of the current run of text since it began or was cut
    bool m_inReference = false;
    char16_t m_previous = 0;
};

bool MarkupCheck::take(QStringView piece, std::vector<qsizetype>* cuts, QString* error)
{
    const char16_t* const text = piece.utf16();
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = text[i];
        if (m_highSurrogate != QChar::isLowSurrogate(c)) {
            *error = QStringLiteral("the text is not correctly encoded");
            return false;
        }
        m_highSurrogate = QChar::isHighSurrogate(c);
        if (m_state != State::Text) {
            if (!markup(c, error))
                return false;
            continue;
        }
        if (c == u'<') {
            m_state = State::Open;
            m_open[0] = c;
            m_openLength = 1;
            m_seenMarkup = true;
            continue;
        }
        if (m_seenMarkup && m_sinceCut >= kCutEvery && !m_inReference && m_previous != u'\r'
            && m_previous != u']' && !QChar::isLowSurrogate(c)) {
            cuts->push_back(i);
            m_sinceCut = 0;
        }
        ++m_sinceCut;
        m_previous = c;
        if (c == u'&')
            m_inReference = true;
        else if (c == u';')
            m_inReference = false;
    }
    return true;
}

bool MarkupCheck::finish(QString* error)
{
    if (m_highSurrogate) {
        *error = QStringLiteral("the text is not correctly encoded");
        return false;
    }
    return true;
}

void MarkupCheck::enterText()
{
    m_state = State::Text;
    m_sinceCut = 0;
    m_inReference = false;
}

// One character inside markup.
bool MarkupCheck::markup(char16_t c, QString* error)
{
    switch (m_state) {
    case State::Open: {
        // Never longer than kCData: a text that is no longer the start of either is a tag.
        m_open[m_openLength++] = c;
        const QStringView open(m_open, m_openLength);
        static constexpr QStringView kComment = u"<!--";
        static constexpr QStringView kCData = u"<![CDATA[";
        m_closing = 0;
        if (open == kComment) {
            m_state = State::Comment;
        } else if (open == kCData) {
            m_state = State::CData;
        } else if (open == u"<?") {
            m_state = State::Instruction;
        } else if (!kComment.startsWith(open) && !kCData.startsWith(open)) {
            // A tag or a declaration, up to the first '>' outside quotes.
            m_state = State::Tag;
            m_declaration = open.startsWith(u"<!");
            m_quote = 0;
            m_attributes = 0;
            for (const QChar b : open.sliced(1)) {
                if (m_state == State::Tag && !markup(b.unicode(), error))
                    return false;
            }
        }
        return true;
    }
    case State::Comment:
    case State::CData:
        // Ends at "-->" or "]]>".
        if (c == u'>' && m_closing >= 2)
            enterText();
        else
            m_closing = c == (m_state == State::Comment ? u'-' : u']') ? m_closing + 1 : 0;
        return true;
    case State::Instruction:
        if (c == u'>' && m_closing == 1)
            enterText();
        else
            m_closing = c == u'?' ? 1 : 0;
        return true;
    case State::Tag:
        if (m_quote) {
            if (c == m_quote)
                m_quote = 0;
        } else if (c == u'"' || c == u'\'') {
            m_quote = c;
        } else if (c == u'>') {
            enterText();
        } else if (c == u'[' && m_declaration) {
            *error = QStringLiteral("a document type with declarations of its own is not accepted");
            return false;
        } else if (c == u'=' && ++m_attributes > kMaxAttributes) {
            *error = QStringLiteral("a tag with more than %1 attributes").arg(kMaxAttributes);
            return false;
        }
        return true;
    case State::Text:
        break;
    }
    return true;
}

// ---- Reader --------------------------------------------------------------------------------

// Keys that repeat (every entry of a table has the same ones) share one string; a file of
// distinct keys stops adding to the set here.
constexpr qsizetype kMaxSharedKeys = 4096;

struct Frame {
    bool isDictionary = false;
    PlistArray array;
    PlistDictionary dictionary;
    QString key;
    bool haveKey = false;
};

class XmlReader final {
public:
    // The XML reader is given the text a piece at a time, so the whole text never exists at once
    // in either form (the reader keeps its input as UTF-8).
    XmlReader(QByteArray head, plist_detail::Pieces& pieces, const TextEncoding& how, const PlistLimits& limits)
        : m_head(std::move(head)),
          m_pieces(pieces),
          m_skip(how.skip),
          m_decoder(how.decoder(QStringConverter::Flag::Default)),
          m_limits(limits),
          m_isUtf16(how.isUtf16),
          m_decodedAs(how.decodedAs)
    {
        // Namespace lookups walk every declaration in scope for every element; a property list
        // has no namespaces, and a prefixed name is simply an unknown element.
        m_xml.setNamespaceProcessing(false);
    }

    bool read(PlistValue* out, QString* error);

private:
    // What the text being collected belongs to.
    enum class Collecting { Nothing, Key, Scalar };
    enum class Fed { Piece, End, Refused };

    bool fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(reason);
        return false;
    }
    Fed feed();
    bool encodingMatches(QStringView declared);
    bool startElement();
    bool endElement();
    bool endText();
    bool deliver(PlistValue value);
    bool scalar(QStringView name, QStringView text, PlistValue* value);

    QByteArray m_head;  // the first piece, not yet given
    plist_detail::Pieces& m_pieces;
    qsizetype m_skip;        // bytes of a byte-order mark at the start
    qsizetype m_total = 0;   // bytes decoded
    bool m_ended = false;    // the end of the text has been given
    QStringDecoder m_decoder;
    QString m_heldSurrogate;  // a pair's first half, at the end of a piece
    MarkupCheck m_check;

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
    Collecting m_collecting = Collecting::Nothing;
    QString m_scalarName;
    QString m_text;
    QSet<QString> m_keys;
    QString m_error;
};

// Decodes and checks the next piece of the text and gives it to the XML reader with its cuts.
XmlReader::Fed XmlReader::feed()
{
    if (m_ended)
        return Fed::End;
    QByteArray bytes;
    if (!m_head.isNull()) {
        bytes = std::exchange(m_head, QByteArray()).mid(m_skip);
    } else if (!m_pieces.next(plist_detail::kPieceBytes, &bytes, &m_error)) {
        return Fed::Refused;
    }
    const bool last = bytes.isEmpty();
    m_total += bytes.size();
    QString piece = std::exchange(m_heldSurrogate, QString());
    if (last) {
        m_ended = true;
        // The decoder keeps a sequence cut short at the end for the next bytes; one more
        // character makes it an error.
        if (!m_isUtf16) {
            const QString end = m_decoder.decode(QByteArrayView("\n"));
            Q_UNUSED(end)
        }
    } else {
        piece += m_decoder.decode(bytes);
        bytes = QByteArray();
    }
    if (!last && !piece.isEmpty() && piece.back().isHighSurrogate()) {
        // The XML reader converts each piece to UTF-8 on its own: a pair must not be split.
        m_heldSurrogate = piece.back();
        piece.chop(1);
    }
    if (m_decoder.hasError() || (last && m_isUtf16 && m_total % 2 != 0)) {
        m_error = QStringLiteral("the text is not correctly encoded");
        return Fed::Refused;
    }
    std::vector<qsizetype> cuts;
    if (!m_check.take(piece, &cuts, &m_error) || (last && !m_check.finish(&m_error)))
        return Fed::Refused;
    if (cuts.empty()) {
        m_xml.addData(piece);
        return Fed::Piece;
    }
    qsizetype from = 0;
    for (const qsizetype at : cuts) {
        m_xml.addData(QStringView(piece).sliced(from, at - from).toString());
        m_xml.addData(kCut.toString());
        from = at;
    }
    m_xml.addData(QStringView(piece).sliced(from).toString());
    return Fed::Piece;
}

bool XmlReader::read(PlistValue* out, QString* error)
{
    bool ok = true;
    bool done = false;
    while (ok && !done) {
        // Given no more text once the root element has ended, the reader takes the document for
        // complete: what follows must reach it before it looks.
        if (m_plistDone) {
            Fed fed = Fed::Piece;
            while (fed == Fed::Piece)
                fed = feed();
            if (fed == Fed::Refused) {
                ok = false;
                continue;
            }
        }
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            const Fed fed = feed();
            if (fed == Fed::Refused)
                ok = false;
            if (fed != Fed::End)
                continue;
        }
        if (m_collecting != Collecting::Nothing) {
            // The text of a key or a scalar, which holds no elements.
            switch (token) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (m_text.isEmpty())
                    m_text = m_xml.text().toString();
                else
                    m_text.append(m_xml.text());
                continue;
            case QXmlStreamReader::StartElement:
                m_xml.raiseError(QStringLiteral("Expected character data."));
                ok = false;
                continue;
            case QXmlStreamReader::EndElement:
                ok = endText();
                continue;
            case QXmlStreamReader::Invalid:
                ok = false;
                continue;
            default:  // comments, processing instructions
                continue;
            }
        }
        switch (token) {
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
        case QXmlStreamReader::EndDocument:
            done = true;
            break;
        default:  // comments, processing instructions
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
    *out = std::move(m_root);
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
    static const QStringList kScalars = {QStringLiteral("string"), QStringLiteral("integer"),
                                         QStringLiteral("real"), QStringLiteral("true"),
                                         QStringLiteral("false"), QStringLiteral("data"),
                                         QStringLiteral("date")};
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
        m_collecting = Collecting::Key;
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

    const auto known = std::find(kScalars.cbegin(), kScalars.cend(), name);
    if (known == kScalars.cend())
        return fail(QStringLiteral("unknown element '%1'").arg(name));
    m_scalarName = *known;
    m_collecting = Collecting::Scalar;
    return true;
}

// The end of a key's or a scalar's text.
bool XmlReader::endText()
{
    const Collecting collecting = m_collecting;
    m_collecting = Collecting::Nothing;
    QString text = std::move(m_text);
    m_text = QString();
    if (collecting == Collecting::Key) {
        Frame& top = m_stack.back();
        if (const auto shared = m_keys.constFind(text); shared != m_keys.cend()) {
            top.key = *shared;
        } else {
            if (m_keys.size() < kMaxSharedKeys)
                m_keys.insert(text);
            top.key = std::move(text);
        }
        top.haveKey = true;
        return true;
    }
    if (m_scalarName == u"string")
        return deliver(PlistValue::fromString(text));  // shares the text
    PlistValue value;
    if (!scalar(m_scalarName, text, &value))
        return false;
    return deliver(std::move(value));
}

// The value of a scalar other than a string, from its element's name and text.
bool XmlReader::scalar(QStringView name, QStringView text, PlistValue* value)
{
    if (name == u"integer") {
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
        // Only plist can end here: the stream reader matches tags, and scalars end in endText.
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

bool XmlReader::deliver(PlistValue value)
{
    if (m_stack.empty()) {
        m_root = std::move(value);
        m_haveRoot = true;
        return true;
    }
    Frame& top = m_stack.back();
    if (top.isDictionary) {
        top.dictionary.insert(std::move(top.key), std::move(value));  // a repeated key: the last one wins
        top.key = QString();
        top.haveKey = false;
    } else {
        top.array.append(std::move(value));
    }
    return true;
}

}  // namespace

namespace plist_detail {

bool readXml(QByteArray head, Pieces& pieces, const PlistLimits& limits, PlistValue* out, QString* error)
{
    // The byte-order mark and the declaration are at the start.
    TextEncoding how;
    if (!chooseEncoding(head, &how, error))
        return false;
    XmlReader reader(std::move(head), pieces, how, limits);
    return reader.read(out, error);
}

}  // namespace plist_detail
