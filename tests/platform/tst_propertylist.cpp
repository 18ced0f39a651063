/*
 * Tests a property list value type together with its XML writer and its reader for XML and binary
 * lists. Values go through the writer and back through the reader, while small helpers encode
 * binary lists by hand, so that both well-formed files and precisely damaged ones can be fed to
 * the reader. Other tests set the limits on size, depth and object count just at and just past
 * their edge, compare results with Python's plistlib, and deliver a file in pieces that break at
 * chosen bytes. Each test builds its own input, so no order between them is needed.
 */
#include "platform/PropertyList.h"
#include "TestTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// Test columns keep their cells as QVariant, so both types are made known to the meta-type system
// before addColumn and QFETCH use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PlistValue)
Q_DECLARE_METATYPE(PlistLimits)

namespace {

// ---- Helpers -------------------------------------------------------------------------------

// True when every string and key in the value goes into XML unchanged.
bool allTextCarried(const PlistValue& v)
{
    if (v.isString())
        return xmlCanCarry(v.toString());
    // An empty array passes, since all_of is true for an empty range; nested values are reached by
    // passing this same function as the predicate.
    if (v.isArray())
        return std::all_of(v.toArray().cbegin(), v.toArray().cend(), allTextCarried);
    if (v.isDictionary()) {
        const PlistDictionary& d = v.toDictionary();
        for (auto it = d.cbegin(); it != d.cend(); ++it) {
            // Keys are checked as well as values, because the writer replaces characters in both,
            // and a changed key would make the value read back differ from the original.
            if (!xmlCanCarry(it.key()) || !allTextCarried(it.value()))
                return false;
        }
    }
    // Numbers, booleans, dates, data and the empty value hold no text, so nothing in them could be
    // replaced.
    return true;
}

// Renders a value for a failure message. The none value is caught first because the writer refuses
// it too, and a refused value gives empty XML; the type number then stands in, so the message is
// never blank.
QString describe(const PlistValue& v)
{
    if (v.isNone())
        return QStringLiteral("<none>");
    const QByteArray xml = writeXmlPropertyList(v);
    if (xml.isEmpty())
        return QStringLiteral("<value of type %1 the writer refuses>").arg(int(v.type()));
    return QString::fromUtf8(xml);
}

// Both texts go in through one arg call with two arguments. Chained calls would search the first
// inserted text for the second placeholder, so a %2 inside a value would garble the message.
QString mismatch(const PlistValue& actual, const PlistValue& expected)
{
    return QStringLiteral("actual:\n%1\nexpected:\n%2").arg(describe(actual), describe(expected));
}

PlistValue str(const QString& s) { return PlistValue::fromString(s); }
PlistValue integer(qint64 i) { return PlistValue::fromInteger(i); }
PlistValue real(double d) { return PlistValue::fromReal(d); }
PlistValue boolean(bool b) { return PlistValue::fromBoolean(b); }
PlistValue data(const QByteArray& d) { return PlistValue::fromData(d); }
PlistValue array(const PlistArray& a) { return PlistValue::fromArray(a); }
// A dictionary is walked in key order, not in the order the entries are listed here, which is why
// the expected text in writerText has its keys sorted.
PlistValue dict(const PlistDictionary& d) { return PlistValue::fromDictionary(d); }

PlistValue date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return PlistValue::fromDate(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()));
}

// Wraps leaf from the inside out in depth arrays. nestedArrays(2, integer(1)) gives [[1]], and a
// depth of 0 gives the leaf itself. The leaf is not counted in depth, so comparisons with
// nestedXml pass an empty array as leaf and one less as depth.
PlistValue nestedArrays(int depth, const PlistValue& leaf)
{
    PlistValue v = leaf;
    for (int i = 0; i < depth; ++i)
        v = array({v});
    return v;
}

// The body goes in as it stands, without escaping, so callers can pass broken markup as well as
// good. There is no doctype, so no entity can have been declared in such a document.
QByteArray xmlDocument(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The innermost array is empty: nestedXml(2) holds [[]], which equals nestedArrays(1, array({})).
QByteArray nestedXml(int depth)
{
    QByteArray open("<array>");
    QByteArray close("</array>");
    return "<plist>" + open.repeated(depth) + close.repeated(depth) + "</plist>";
}

// Writes the lowest size bytes of v with the most significant first, filling from the end.
// bigEndian(300, 2) gives 0x01 0x2C. Bytes that do not fit are dropped, so bigEndian(300, 1) gives
// only 0x2C, and the caller has to pick a size wide enough.
QByteArray bigEndian(quint64 v, int size)
{
    QByteArray b(size, '\0');
    for (int i = size - 1; i >= 0; --i) {
        b[i] = char(v & 0xFF);
        v >>= 8;
    }
    return b;
}

// Objects of the binary form, encoded by hand.
QByteArray marker(int kind, quint64 count)
{
    // The kind sits in the upper four bits and the count in the lower four. A data object of 3
    // bytes, kind 4, starts with 0x43. The value 15 is kept free as the sign that the count
    // follows separately, so only counts up to 14 fit here.
    if (count < 15)
        return QByteArray(1, char((kind << 4) | int(count)));
    // The count follows as an integer object of its own: 0x10 to 0x13 stand for one, two, four and
    // eight bytes. A string of 40 ASCII characters therefore starts with 0x5F 0x10 0x28, and one
    // of 300 with 0x5F 0x11 0x01 0x2C.
    QByteArray m(1, char((kind << 4) | 0xF));
    if (count <= 0xFF)
        return m + char(0x10) + bigEndian(count, 1);
    if (count <= 0xFFFF)
        return m + char(0x11) + bigEndian(count, 2);
    if (count <= 0xFFFFFFFF)
        return m + char(0x12) + bigEndian(count, 4);
    return m + char(0x13) + bigEndian(count, 8);
}
// Encodes an integer in the smallest size that holds it: 200 becomes 0x10 0xC8 and 300 becomes
// 0x11 0x01 0x2C. The forms of one, two and four bytes are read as unsigned, so a negative number
// needs the form of eight bytes, where the top bit is the sign.
QByteArray bInt(qint64 v)
{
    if (v >= 0 && v <= 0xFF)
        return char(0x10) + bigEndian(quint64(v), 1);
    if (v >= 0 && v <= 0xFFFF)
        return char(0x11) + bigEndian(quint64(v), 2);
    if (v >= 0 && v <= 0xFFFFFFFFLL)
        return char(0x12) + bigEndian(quint64(v), 4);
    return char(0x13) + bigEndian(quint64(v), 8);
}
QByteArray bAscii(const QByteArray& s) { return marker(0x5, quint64(s.size())) + s; }
// A reference is the index of another object, written in refSize bytes. The size is not stored
// with the object but once in the trailer, so it must match the refSize of the BinaryList the
// object is added to. With one byte, indices above 255 would lose their upper part.
QByteArray bRefs(const QList<int>& refs, int refSize)
{
    QByteArray b;
    for (int r : refs)
        b += bigEndian(quint64(r), refSize);
    return b;
}
// bArray({1, 2}) gives 0xA2 0x01 0x02. The referenced objects need not have been added yet, so a
// root can come first and point forward.
QByteArray bArray(const QList<int>& refs, int refSize = 1)
{
    return marker(0xA, quint64(refs.size())) + bRefs(refs, refSize);
}
// The count is the number of pairs, and the key references come before the value references:
// bDict({1, 2}, {3, 4}) gives 0xD2 0x01 0x02 0x03 0x04. Only the number of keys is written, so
// both lists must be equally long, or the reader takes bytes of the next object for references.
QByteArray bDict(const QList<int>& keys, const QList<int>& values, int refSize = 1)
{
    return marker(0xD, quint64(keys.size())) + bRefs(keys, refSize) + bRefs(values, refSize);
}

// A binary list put together from encoded objects; the trailer's fields can be overridden.
struct BinaryList {
    // The position in this list is the index that references use. Object 0 is the root unless top
    // says otherwise.
    QList<QByteArray> objects;
    // Goes only into the trailer. Objects are encoded before they are added, so raising it means
    // passing the same size to bArray and bDict as well.
    int refSize = 1;
    // Two bytes reach offsets up to 65535, enough for objects within the first 64 KiB; a longer
    // list needs a larger size here.
    int offsetSize = 2;
    // Left unset, each of these gets its true value in build: the number of objects, 0 for the
    // root, and the place where the table really starts.
    std::optional<quint64> numObjects, top, tableOffset;
    // These change only the byte in the trailer. The offset table is still laid out with
    // offsetSize, so the trailer can be made to disagree with the bytes it describes.
    std::optional<int> offsetSizeField, refSizeField;
    QList<std::pair<int, quint64>> offsetOverrides;  // object index, offset written instead

    // Returns the index of the new object. Most callers ignore it and write the indices out as
    // numbers, so inserting an object before others shifts the targets of existing references.
    int add(const QByteArray& object)
    {
        objects.append(object);
        return int(objects.size()) - 1;
    }
    // Lays out the header, the objects, the offset table and a trailer of 32 bytes. With bInt(1)
    // as the only object, the object takes bytes 8 and 9, the table at byte 10 holds 0x00 0x08,
    // and the trailer runs from byte 12 to 43.
    QByteArray build() const
    {
        QByteArray b("bplist00");
        QList<quint64> offsets;
        for (const QByteArray& o : objects) {
            // The offset is taken before the object is appended, so it is the place of the
            // object's marker byte, counted from the start of the file.
            offsets.append(quint64(b.size()));
            b += o;
        }
        // Overriding happens after the objects are placed: the object stays where it is and only
        // its table entry points elsewhere. The index must belong to an added object.
        for (const auto& [index, offset] : offsetOverrides)
            offsets[index] = offset;
        const quint64 table = quint64(b.size());
        for (quint64 o : offsets)
            b += bigEndian(o, offsetSize);
        // Six zero bytes, two size bytes and three numbers of eight bytes make up the 32 bytes of
        // the trailer. Its place is fixed relative to the end of the file, so nothing may be
        // appended after it.
        b += QByteArray(6, '\0');
        b += char(offsetSizeField.value_or(offsetSize));
        b += char(refSizeField.value_or(refSize));
        b += bigEndian(numObjects.value_or(quint64(objects.size())), 8);
        b += bigEndian(top.value_or(0), 8);
        b += bigEndian(tableOffset.value_or(table), 8);
        return b;
    }
};

// Object i is an array holding object i + 1 twice; the last is an integer. Expanded naively,
// the root stands for 2^levels - 1 values.
QByteArray doublingList(int levels)
{
    BinaryList list;
    // doublingList(3) holds [1, 1], [2, 2] and the integer 7, with the numbers in brackets being
    // references. Expanded, that is 1 + 2 + 4 = 7 values. The references take one byte, so levels
    // can go up to 256.
    for (int i = 0; i < levels - 1; ++i)
        list.add(bArray({i + 1, i + 1}));
    list.add(bInt(7));
    return list.build();
}

// Counts the value itself and, recursively, what it contains, but not dictionary keys. Both loops
// can run without asking for the type, because toArray and toDictionary give an empty container
// for a value of another type. Shared parts are counted once for each place they appear in.
qsizetype countValues(const PlistValue& v)
{
    qsizetype n = 1;
    for (const PlistValue& item : v.toArray())
        n += countValues(item);
    for (const PlistValue& item : v.toDictionary())
        n += countValues(item);
    return n;
}

// Holds at least one value of each kind that has a builder above, at several depths. Other tests
// rely on its contents: accessors looks up "Name", the volume 0.8 and "Flags" by name. The blob
// starts with a zero byte, so its length is given explicitly; otherwise it would come out empty.
PlistValue sampleTree()
{
    return dict({
        {QStringLiteral("Name"), str(QStringLiteral("Forest at dusk"))},
        {QStringLiteral("Loop Sounds Crossfade Duration"), integer(5)},
        {QStringLiteral("Loop Sounds"),
         array({dict({{QStringLiteral("File Name"), str(QStringLiteral("wind.ogg"))},
                      {QStringLiteral("Volume"), real(0.8)}})})},
        {QStringLiteral("Blob"), data(QByteArray("\x00\x01\x02\xff", 4))},
        {QStringLiteral("When"), date(2026, 12, 18, 10)},
        {QStringLiteral("Flags"), array({boolean(true), boolean(false)})},
    });
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is called first to fill the rows
// for the slot it is named after, which then runs once for each row, so a new pair needs matching
// names. The class has no members, and nothing is carried from one row to the next.
class TestPropertyList final : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void unicodeText_data();
    void unicodeText();
    void writerText();
    void writerDataLines();
    void writerRefuses_data();
    void writerRefuses();
    void writerReplacesWhatXmlCannotCarry_data();
    void writerReplacesWhatXmlCannotCarry();
    void writerKeepsReplacedKeysApart_data();
    void writerKeepsReplacedKeysApart();
    void accessors();
    void numberConversion_data();
    void numberConversion();
    void readsValid_data();
    void readsValid();
    void readsBinary_data();
    void readsBinary();
    void unsignedIntegers_data();
    void unsignedIntegers();
    void unsignedIntegerConversions();
    void binaryDateAtTheEdgeOfTheRange_data();
    void binaryDateAtTheEdgeOfTheRange();
    void hostileInput_data();
    void hostileInput();
    void tooLarge_data();
    void tooLarge();
    void depthLimit_data();
    void depthLimit();
    void sharedReferencesAreBounded();
    void truncatedXml();
    void truncatedBinary();
    void corruptedBinary();
    void otherToolsFiles();
    void longTextsReadInPieces_data();
    void longTextsReadInPieces();
    void piecesMeetAnywhere_data();
    void piecesMeetAnywhere();
    void readsFromPieces();
};

// ---- Writing and reading back --------------------------------------------------------------

void TestPropertyList::roundTrip_data()
{
    QTest::addColumn<PlistValue>("value");

    QTest::newRow("empty dictionary") << dict({});
    QTest::newRow("empty array") << array({});
    QTest::newRow("string") << str(QStringLiteral("hello"));
    QTest::newRow("empty string") << str(QString());
    // The text holds "]]>", which XML does not allow unescaped in character data, and a literal
    // "&amp;" that has to come back as five characters. Without escaping of the ampersand it would
    // come back as a single one.
    QTest::newRow("markup characters")
        << str(QStringLiteral("a < b && c > d ]]> \"quoted\" 'single' &amp;"));
    // An XML reader turns a raw carriage return into a line feed, so this comes back whole only if
    // the writer puts the return in as a character reference. The spaces at the end check that
    // nothing is trimmed.
    QTest::newRow("line ends and tabs") << str(QStringLiteral("one\r\ntwo\rthree\n\tfour  "));
    QTest::newRow("only spaces") << str(QStringLiteral("   "));
    // The smallest value has a magnitude of 2^63, one more than the largest. Reading its digits as
    // a positive qint64 and then changing the sign would overflow.
    QTest::newRow("integers") << array({integer(0), integer(-1), integer(42),
                                        integer(std::numeric_limits<qint64>::max()),
                                        integer(std::numeric_limits<qint64>::min())});
    // Equality of values tells 0.0 from -0.0, so the sign of zero has to survive. The largest,
    // smallest and denormal values need enough digits to come back as the same double and must not
    // be rounded past the range.
    QTest::newRow("reals") << array({real(0.0), real(-0.0), real(0.1), real(-2.5), real(1e300),
                                     real(1e-300), real(std::numeric_limits<double>::max()),
                                     real(std::numeric_limits<double>::lowest()),
                                     real(std::numeric_limits<double>::denorm_min()),
                                     real(std::numeric_limits<double>::min()), real(1.0),
                                     real(123456789012345680.0)});
    // NaN is not equal to itself in C++, but two NaN reals count as equal values here, and the
    // comparison in roundTrip depends on that.
    QTest::newRow("non-finite reals")
        << array({real(std::numeric_limits<double>::quiet_NaN()),
                  real(std::numeric_limits<double>::infinity()),
                  real(-std::numeric_limits<double>::infinity())});
    QTest::newRow("booleans") << array({boolean(true), boolean(false)});
    QTest::newRow("empty data") << data(QByteArray());
    QByteArray bytes;
    // The factor is odd, so each run of 256 steps visits each byte value once, in scattered order:
    // 0, 239, 222 and so on. The data thus holds zero bytes and bytes above 127.
    for (int i = 0; i < 1000; ++i)
        bytes.append(char((i * 7919) & 0xFF));
    QTest::newRow("data over many lines") << data(bytes);
    // One byte ends in two padding characters, two bytes in one, and three bytes in none. Four
    // bytes cover padding that follows a full group.
    QTest::newRow("data of each padding") << array({data("a"), data("ab"), data("abc"), data("abcd")});
    // These are whole seconds, since the written form has no room for milliseconds. The range runs
    // from the first to the last year the writer accepts, with a date before 1970 and a leap day
    // between.
    QTest::newRow("dates") << array({date(2026, 12, 18, 10), date(1, 1, 1), date(9999, 12, 31, 23, 59, 59),
                                     date(1969, 7, 20, 20, 17, 40), date(2000, 2, 29, 12, 30, 1)});
    QTest::newRow("nested") << sampleTree();
    QTest::newRow("arrays of dictionaries of arrays")
        << array({dict({{QStringLiteral("a"), array({array({}), dict({})})}}), array({dict({})})});
    // An empty key and a key of one space must stay two entries, so keys may be neither trimmed
    // nor dropped.
    QTest::newRow("empty key") << dict({{QString(), integer(1)}, {QStringLiteral(" "), integer(2)}});
    // That is maxDepth - 1 arrays around an integer, so maxDepth levels when the integer is
    // counted as one.
    QTest::newRow("nested to the limit") << nestedArrays(PlistLimits().maxDepth - 1, integer(1));
}

void TestPropertyList::roundTrip()
{
    QFETCH(PlistValue, value);
    const QByteArray xml = writeXmlPropertyList(value);
    QVERIFY(!xml.isEmpty());
    PlistValue back;
    QString error;
    // Success has to leave the error text empty as well, so a caller never finds a message beside
    // a good value.
    QCOMPARE(readPropertyList(xml, &back, &error), status::kOK);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(back == value, qPrintable(mismatch(back, value)));
    // Writing is deterministic: the value read back writes the same text.
    QCOMPARE(writeXmlPropertyList(back), xml);
}

void TestPropertyList::unicodeText_data()
{
    QTest::addColumn<QString>("text");

    // Both symbols lie above U+FFFF: they take two units each in a QString and four bytes in
    // UTF-8. Writing unit by unit would yield two broken sequences instead of one character.
    QTest::newRow("outside the BMP") << QString::fromUtf8("emoji \xF0\x9F\x98\x80 clef \xF0\x9D\x84\x9E");
    QTest::newRow("Hebrew") << QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    QTest::newRow("Arabic with a mark") << QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE2\x80\x8F!");
    // A base letter followed by its accents has to stay decomposed. The strings are compared unit
    // by unit, so turning "e" and U+0301 into the single character U+00E9 would count as a
    // difference.
    QTest::newRow("combining") << QString::fromUtf8("e\xCC\x81 a\xCC\x8A\xCC\x81");
    QTest::newRow("mixed") << QString::fromUtf8("Wald \xE2\x80\x93 \xE6\xA3\xAE \xD0\xBB\xD0\xB5\xD1\x81 \xF0\x9F\x8C\xB2");
    // XML permits U+FDD0 although Unicode makes it a noncharacter. U+FFFE and U+FFFF are
    // different: writerReplacesWhatXmlCannotCarry expects those to be replaced.
    QTest::newRow("noncharacter allowed in XML") << QString(QChar(0xFDD0));
}

void TestPropertyList::unicodeText()
{
    QFETCH(QString, text);
    // The same text is used as a key, as a value and inside an array, so the escaping of keys and
    // of strings is checked by one comparison.
    const PlistValue value = dict({{text, str(text)}, {QStringLiteral("list"), array({str(text)})}});
    const QByteArray xml = writeXmlPropertyList(value);
    QVERIFY(!xml.isEmpty());
    // Written as UTF-8 text, not as character references.
    QVERIFY(xml.contains(text.toUtf8()));
    QVERIFY(!xml.contains("&#"));
    PlistValue back;
    QString error;
    QCOMPARE(readPropertyList(xml, &back, &error), status::kOK);
    QVERIFY2(back == value, qPrintable(mismatch(back, value)));
    QCOMPARE(back.value(text).toString(), text);
}

void TestPropertyList::writerText()
{
    // Pins the exact text of the writer. Entries come out sorted by key, each level adds one tab,
    // and empty containers shrink to a single tag. The 999 milliseconds are cut off, not rounded
    // up, so the time stays 10:00:00. The three bytes 0, 1 and 2 are "AAEC" in base64.
    const PlistValue value = dict({
        {QStringLiteral("Name"), str(QStringLiteral("Rain & Thunder"))},
        {QStringLiteral("Volume"), real(0.75)},
        {QStringLiteral("Count"), integer(3)},
        {QStringLiteral("Loop"), boolean(true)},
        {QStringLiteral("Off"), boolean(false)},
        {QStringLiteral("Blob"), data(QByteArray("\x00\x01\x02", 3))},
        {QStringLiteral("When"), date(2026, 12, 18, 10, 0, 0, 999)},
        {QStringLiteral("Items"), array({str(QStringLiteral("a")), dict({})})},
        {QStringLiteral("Empty"), array({})},
    });
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>Blob</key>\n"
        "\t<data>\n"
        "\tAAEC\n"
        "\t</data>\n"
        "\t<key>Count</key>\n"
        "\t<integer>3</integer>\n"
        "\t<key>Empty</key>\n"
        "\t<array/>\n"
        "\t<key>Items</key>\n"
        "\t<array>\n"
        "\t\t<string>a</string>\n"
        "\t\t<dict/>\n"
        "\t</array>\n"
        "\t<key>Loop</key>\n"
        "\t<true/>\n"
        "\t<key>Name</key>\n"
        "\t<string>Rain &amp; Thunder</string>\n"
        "\t<key>Off</key>\n"
        "\t<false/>\n"
        "\t<key>Volume</key>\n"
        "\t<real>0.75</real>\n"
        "\t<key>When</key>\n"
        "\t<date>2026-12-18T10:00:00Z</date>\n"
        "</dict>\n"
        "</plist>\n";
    QCOMPARE(writeXmlPropertyList(value), expected);
}

void TestPropertyList::writerDataLines()
{
    // 200 bytes give 268 base64 characters, which need at least four lines of up to 76.
    QByteArray bytes(200, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    const PlistValue value = dict({{QStringLiteral("d"), data(bytes)}});
    const QByteArray xml = writeXmlPropertyList(value);
    const QList<QByteArray> lines = xml.split('\n');
    // The opening and closing tags are looked up as whole lines with their one tab. If a line is
    // missing, indexOf gives -1 and the check below fails before the loop starts.
    const qsizetype open = lines.indexOf("\t<data>");
    const qsizetype close = lines.indexOf("\t</data>");
    QVERIFY(open > 0 && close > open + 1);
    QByteArray joined;
    for (qsizetype i = open + 1; i < close; ++i) {
        QVERIFY2(lines[i].startsWith('\t') && !lines[i].startsWith("\t\t"), lines[i].constData());
        // The leading tab is not part of the 76 characters, hence the subtraction.
        QVERIFY2(lines[i].size() - 1 <= 76, lines[i].constData());
        joined += lines[i].mid(1);
    }
    // Joining the lines without tabs must give the plain base64 text, so the breaks add and lose
    // nothing, and the padding stays at the very end.
    QCOMPARE(joined, bytes.toBase64());
}

void TestPropertyList::writerRefuses_data()
{
    QTest::addColumn<PlistValue>("value");

    // There is no XML element for the none value, so it is refused at the root, in an array and in
    // a dictionary. Leaving it out silently would shift array items or drop a key.
    QTest::newRow("none") << PlistValue();
    QTest::newRow("none in an array") << array({integer(1), PlistValue()});
    QTest::newRow("none in a dictionary") << dict({{QStringLiteral("k"), PlistValue()}});
    // The date format has four digits for the year, so 9999 is the last one that can be written.
    QTest::newRow("year 10000") << date(10000, 1, 1);
    // QDate has no year 0: year -1 directly precedes year 1, which makes this the last day before
    // the accepted range.
    QTest::newRow("year before 1") << PlistValue::fromDate(QDateTime(QDate(-1, 12, 31), QTime(0, 0), QTimeZone::utc()));
    // This value is deeper than the reader would accept, so refusing to write it keeps the writer
    // from producing a file that cannot be read back.
    QTest::newRow("nested past the limit") << nestedArrays(PlistLimits().maxDepth + 1, integer(1));
}

void TestPropertyList::writerRefuses()
{
    QFETCH(PlistValue, value);
    // An empty result is how the writer reports a refusal. It has no partial output, even when
    // only one value deep inside is at fault.
    QVERIFY(writeXmlPropertyList(value).isEmpty());
}

void TestPropertyList::writerReplacesWhatXmlCannotCarry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    const QChar r = QChar::ReplacementCharacter;
    // The literal is split after \x01 because a hexadecimal escape takes as many digits as follow;
    // "\x01b" would be the single character 0x1B.
    QTest::newRow("control character") << QStringLiteral("a\x01" "b") << QStringLiteral("a") + r + u'b';
    QTest::newRow("form feed pasted into a text") << QStringLiteral("page one\fpage two")
                                                  << QStringLiteral("page one") + r + QStringLiteral("page two");
    QTest::newRow("NUL") << QString(QChar(0)) << QString(r);
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) << QString(r);
    QTest::newRow("lone high surrogate at the end") << QStringLiteral("x") + QChar(0xD800) << QStringLiteral("x") + r;
    QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) + u'x' << QString(r) + u'x';
    // The first high surrogate has no partner, since another high one follows, and is replaced
    // alone. The second forms a pair with the low surrogate after it and stays, so the replacement
    // must look one unit ahead and then go on right after the lone one.
    QTest::newRow("two high surrogates, then a pair") << QString(QChar(0xD800)) + QChar(0xD83D) + QChar(0xDE00)
                                                      << QString(r) + QChar(0xD83D) + QChar(0xDE00);
    QTest::newRow("U+FFFE") << QString(QChar(0xFFFE)) << QString(r);
    QTest::newRow("U+FFFF") << QString(QChar(0xFFFF)) << QString(r);
    // These are the only control characters below U+0020 that XML allows. They are therefore
    // written and reported as carried unchanged.
    QTest::newRow("tab, LF and CR stay") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    // The replacement character in the original text is ordinary text. xmlCanCarry must return
    // true for it, so finding it in the output does not prove that something was replaced.
    QTest::newRow("U+FFFD itself stays") << QString(r) << QString(r);
}

void TestPropertyList::writerReplacesWhatXmlCannotCarry()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    // A text counts as carried exactly when the expected written form is identical to it, so one
    // comparison covers both kinds of rows.
    QCOMPARE(xmlCanCarry(text), text == written);
    // In a string and in a key alike.
    const QByteArray xml = writeXmlPropertyList(dict({{QStringLiteral("s"), str(text)}, {text, integer(7)}}));
    QVERIFY(!xml.isEmpty());
    PlistValue back;
    QString error;
    QVERIFY2(readPropertyList(xml, &back, &error) == status::kOK, qPrintable(error));
    QCOMPARE(back.value(QStringLiteral("s")).toString(), written);
    // The key has to be looked up under its replaced name. Only the characters in it changed; its
    // value 7 must still be attached.
    QCOMPARE(back.value(written).toInteger(), qint64(7));
}

void TestPropertyList::writerKeepsReplacedKeysApart_data()
{
    QTest::addColumn<PlistValue>("value");
    QTest::addColumn<PlistValue>("readBack");
    const QString r(QChar::ReplacementCharacter);
    // Both keys turn into the same text after replacement. When a key is repeated the reader keeps
    // only the last entry, so the first value would be lost; the writer therefore adds " 2" to the
    // later one in key order.
    QTest::newRow("two control characters")
        << dict({{QStringLiteral("a\x01"), integer(1)}, {QStringLiteral("a\x02"), integer(2)}})
        << dict({{u'a' + r, integer(1)}, {u'a' + r + QStringLiteral(" 2"), integer(2)}});
    QTest::newRow("three alike")
        << dict({{QStringLiteral("\x01"), integer(1)}, {QStringLiteral("\x02"), integer(2)}, {QStringLiteral("\x03"), integer(3)}})
        << dict({{r, integer(1)}, {r + QStringLiteral(" 2"), integer(2)}, {r + QStringLiteral(" 3"), integer(3)}});
    // The key XML carries as it is keeps its name, though it comes later in key order.
    QTest::newRow("alike to a key written unchanged")
        << dict({{QStringLiteral("a\x01"), integer(1)}, {u'a' + r, integer(2)}})
        << dict({{u'a' + r, integer(2)}, {u'a' + r + QStringLiteral(" 2"), integer(1)}});
    // The key from \x01 gets the plain replaced name. The one from \x02 finds that name taken, and
    // the name with " 2" belongs to a key that is written unchanged, so it moves on to " 3".
    QTest::newRow("the counted name taken too")
        << dict({{QStringLiteral("a\x01"), integer(1)}, {QStringLiteral("a\x02"), integer(2)}, {u'a' + r + QStringLiteral(" 2"), integer(3)}})
        << dict({{u'a' + r, integer(1)}, {u'a' + r + QStringLiteral(" 2"), integer(3)}, {u'a' + r + QStringLiteral(" 3"), integer(2)}});
    // U+D800 sorts before U+DC00, so the entry "high" keeps the uncounted name. The number is
    // added at the end of the whole key, after the "k", not next to the replaced character.
    QTest::newRow("lone surrogates")
        << dict({{QChar(0xD800) + QStringLiteral("k"), str(QStringLiteral("high"))},
                 {QChar(0xDC00) + QStringLiteral("k"), str(QStringLiteral("low"))}})
        << dict({{r + u'k', str(QStringLiteral("high"))}, {r + QStringLiteral("k 2"), str(QStringLiteral("low"))}});
    QTest::newRow("in a nested dictionary")
        << array({dict({{QStringLiteral("outer"), dict({{QStringLiteral("\x01"), integer(1)}, {QStringLiteral("\x02"), integer(2)}})}})})
        << array({dict({{QStringLiteral("outer"), dict({{r, integer(1)}, {r + QStringLiteral(" 2"), integer(2)}})}})});
    // Names only have to be unique within one dictionary, so the counting starts afresh in each
    // and neither key gets a number here.
    QTest::newRow("alike only in different dictionaries")
        << array({dict({{QStringLiteral("\x01"), integer(1)}}), dict({{QStringLiteral("\x02"), integer(2)}})})
        << array({dict({{r, integer(1)}}), dict({{r, integer(2)}})});
}

void TestPropertyList::writerKeepsReplacedKeysApart()
{
    QFETCH(PlistValue, value);
    QFETCH(PlistValue, readBack);
    const QByteArray xml = writeXmlPropertyList(value);
    QVERIFY(!xml.isEmpty());
    PlistValue back;
    QString error;
    QVERIFY2(readPropertyList(xml, &back, &error) == status::kOK, qPrintable(error));
    QVERIFY2(back == readBack, qPrintable(mismatch(back, readBack)));
    // What was read back is written unchanged.
    QCOMPARE(writeXmlPropertyList(back), xml);
}

// ---- Values --------------------------------------------------------------------------------

void TestPropertyList::accessors()
{
    // An empty value answers each question with another empty answer instead of failing: a null
    // string, and again a none value for a lookup.
    const PlistValue none;
    QVERIFY(none.isNone());
    QCOMPARE(none.type(), PlistValue::Type::None);
    QVERIFY(none.toString().isNull());
    QVERIFY(none.value(QStringLiteral("x")).isNone());

    // A string made from a null QString is stored as empty but not null. A null result from
    // toString therefore means "not a string", while an empty one means a string without
    // characters, as the integer below shows.
    const PlistValue empty = str(QString());
    QVERIFY(empty.isString());
    QVERIFY(!empty.toString().isNull());
    QVERIFY(empty.toString().isEmpty());
    QVERIFY(integer(3).toString().isNull());
    // The accessors never convert between types. Text that happens to be base64 is not decoded
    // into data, and the text "true" is not a true boolean.
    QVERIFY(str(QStringLiteral("AQI=")).toData().isEmpty());
    QCOMPARE(data("ab").toData(), QByteArray("ab"));
    QVERIFY(!str(QStringLiteral("true")).toBoolean());
    QVERIFY(boolean(true).toBoolean());
    QVERIFY(!boolean(false).toBoolean());
    QVERIFY(integer(1).toArray().isEmpty());
    QVERIFY(array({integer(1)}).toDictionary().isEmpty());
    QCOMPARE(array({integer(1), integer(2)}).toArray().size(), 2);

    QVERIFY(integer(1).isNumber() && real(1.0).isNumber() && !str(QStringLiteral("1")).isNumber());
    QVERIFY(integer(1).isInteger() && !integer(1).isReal());
    QVERIFY(real(1.0).isReal() && !real(1.0).isInteger());
    QVERIFY(!(integer(1) == real(1.0)));  // integer and real stay apart

    const PlistValue d = sampleTree();
    QVERIFY(d.isDictionary());
    QCOMPARE(d.value(QStringLiteral("Name")).toString(), QStringLiteral("Forest at dusk"));
    QVERIFY(d.value(QStringLiteral("Missing")).isNone());
    // value asked of an array gives none rather than an error, so lookups can be chained without
    // checking the type at each step.
    QVERIFY(d.value(QStringLiteral("Loop Sounds")).value(QStringLiteral("Volume")).isNone());
    QCOMPARE(d.value(QStringLiteral("Loop Sounds")).toArray().at(0).value(QStringLiteral("Volume")).toReal(), 0.8);

    // Dates keep milliseconds and come back in UTC.
    const QDateTime local(QDate(2026, 6, 1), QTime(12, 0, 0, 250), QTimeZone(3600 * 5));
    // Noon in a zone five hours ahead of UTC is 07:00 UTC. QDateTime compares moments in time, so
    // the original still equals the converted date, and the specification and the clock time are
    // checked separately.
    const PlistValue when = PlistValue::fromDate(local);
    QVERIFY(when.isDate());
    QCOMPARE(when.toDate(), local);
    QCOMPARE(when.toDate().timeSpec(), Qt::UTC);
    QCOMPARE(when.toDate().time(), QTime(7, 0, 0, 250));
    // An invalid QDateTime becomes none, so a date value always holds a real moment.
    QVERIFY(PlistValue::fromDate(QDateTime()).isNone());

    // Equality is deep and notices any difference.
    QVERIFY(sampleTree() == sampleTree());
    // Only the second flag changes, from false to true, one level down inside an array. The
    // comparison therefore has to go into nested containers.
    PlistDictionary changed = sampleTree().toDictionary();
    changed.insert(QStringLiteral("Flags"), array({boolean(true), boolean(true)}));
    QVERIFY(sampleTree() != dict(changed));
    // This is stricter than the == of doubles for zeros, which ignores the sign, and looser for
    // NaN, which never equals itself. Round trips depend on both: a lost sign must show, and a
    // kept NaN must not.
    QVERIFY(real(0.0) != real(-0.0));
    QVERIFY(real(std::nan("")) == real(std::nan("")));
    QVERIFY(date(2026, 1, 1, 0, 0, 0, 1) != date(2026, 1, 1));
}

void TestPropertyList::numberConversion_data()
{
    // Each row gives one value and what every getter should make of it: whether it converts at
    // all, the results as 32-bit integer, 64-bit integer and double, and whether the double is
    // exact.
    QTest::addColumn<PlistValue>("value");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint32>("int32");
    QTest::addColumn<qint64>("int64");
    QTest::addColumn<double>("real");
    QTest::addColumn<bool>("exact");

    constexpr qint32 i32max = std::numeric_limits<qint32>::max();
    constexpr qint32 i32min = std::numeric_limits<qint32>::min();
    constexpr qint64 i64max = std::numeric_limits<qint64>::max();
    constexpr qint64 i64min = std::numeric_limits<qint64>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // Up to 2^53 each integer has its own double. Beyond that only even ones do at first, so the
    // neighbours of this number show when a conversion loses something.
    const qint64 two53 = qint64(1) << 53;

    // The fraction is dropped toward zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
    QTest::newRow("real truncates up") << real(2.9) << true << 2 << qint64(2) << 2.9 << true;
    QTest::newRow("real truncates down") << real(-2.9) << true << -2 << qint64(-2) << -2.9 << true;
    QTest::newRow("real below one") << real(0.999) << true << 0 << qint64(0) << 0.999 << true;
    // 2147483647.9 truncates to the largest qint32 and fits. 2147483648.0 in the next row is out
    // of range and is held at that same maximum, while the 64-bit result keeps the true number. A
    // range check made before truncating would treat the first wrongly.
    QTest::newRow("real at int32 top") << real(2147483647.9) << true << i32max << qint64(2147483647) << 2147483647.9 << true;
    QTest::newRow("real just past int32") << real(2147483648.0) << true << i32max << qint64(2147483648LL) << 2147483648.0 << true;
    QTest::newRow("real at int32 bottom") << real(-2147483648.9) << true << i32min << qint64(-2147483648LL) << -2147483648.9 << true;
    QTest::newRow("real past int32 bottom") << real(-1e10) << true << i32min << qint64(-10000000000LL) << -1e10 << true;
    // 2^63 is one more than the largest qint64 and is held at the maximum, whereas -2^63 is
    // exactly the minimum and fits. Converting an out-of-range double directly is undefined in
    // C++, so the limit has to be applied first.
    QTest::newRow("real 2^63") << real(9223372036854775808.0) << true << i32max << i64max << 9223372036854775808.0 << true;
    QTest::newRow("real -2^63") << real(-9223372036854775808.0) << true << i32min << i64min << -9223372036854775808.0 << true;
    QTest::newRow("real huge") << real(1e300) << true << i32max << i64max << 1e300 << true;
    QTest::newRow("real -huge") << real(-1e300) << true << i32min << i64min << -1e300 << true;
    QTest::newRow("real inf") << real(inf) << true << i32max << i64max << inf << true;
    QTest::newRow("real -inf") << real(-inf) << true << i32min << i64min << -inf << true;
    QTest::newRow("real -0") << real(-0.0) << true << 0 << qint64(0) << -0.0 << true;
    QTest::newRow("integer") << integer(5) << true << 5 << qint64(5) << 5.0 << true;
    QTest::newRow("integer past int32") << integer(qint64(1) << 40) << true << i32max << (qint64(1) << 40) << 1099511627776.0 << true;
    QTest::newRow("integer below int32") << integer(-(qint64(1) << 40)) << true << i32min << -(qint64(1) << 40) << -1099511627776.0 << true;
    QTest::newRow("integer 2^53") << integer(two53) << true << i32max << two53 << 9007199254740992.0 << true;
    // 2^53 + 1 lies midway between two doubles and rounds to the even one, 2^53, so it is not
    // exact. 2^53 + 2 in the next row has a double of its own.
    QTest::newRow("integer 2^53+1") << integer(two53 + 1) << true << i32max << two53 + 1 << 9007199254740992.0 << false;
    QTest::newRow("integer 2^53+2") << integer(two53 + 2) << true << i32max << two53 + 2 << 9007199254740994.0 << true;
    QTest::newRow("integer -(2^53+1)") << integer(-two53 - 1) << true << i32min << -two53 - 1 << -9007199254740992.0 << false;
    // The largest qint64 rounds up to 2^63, which no longer fits into a qint64, so exactness
    // cannot be found by simply converting back. The smallest is a power of two and exact.
    QTest::newRow("integer max") << integer(i64max) << true << i32max << i64max << 9223372036854775808.0 << false;
    QTest::newRow("integer min") << integer(i64min) << true << i32min << i64min << -9223372036854775808.0 << true;
    // Text that reads as a number is not parsed, and a boolean does not count as 0 or 1. Only
    // integers and reals convert.
    QTest::newRow("string") << str(QStringLiteral("5")) << false << 0 << qint64(0) << 0.0 << false;
    QTest::newRow("boolean") << boolean(true) << false << 0 << qint64(0) << 0.0 << false;
    QTest::newRow("none") << PlistValue() << false << 0 << qint64(0) << 0.0 << false;
    QTest::newRow("data") << data("5") << false << 0 << qint64(0) << 0.0 << false;
}

void TestPropertyList::numberConversion()
{
    QFETCH(PlistValue, value);
    QFETCH(bool, converts);
    QFETCH(qint32, int32);
    QFETCH(qint64, int64);
    // QFETCH declares a local variable with the name of the column, so in this function real is
    // the expected double and hides the helper of that name.
    QFETCH(double, real);
    QFETCH(bool, exact);

    // No row expects -77, so the start value shows whether a getter wrote to its output.
    qint32 i32 = -77;
    qint64 i64 = -77;
    double d = -77.0;
    QCOMPARE(value.getInt32(&i32), converts);
    QCOMPARE(value.getInt64(&i64), converts);
    QCOMPARE(value.getDouble(&d), converts);
    QCOMPARE(value.convertsToDoubleExactly(), exact);
    if (converts) {
        QCOMPARE(i32, int32);
        QCOMPARE(i64, int64);
        QCOMPARE(d, real);
    } else {
        // A failed conversion leaves the output alone.
        QCOMPARE(i32, -77);
        QCOMPARE(i64, qint64(-77));
        QCOMPARE(d, -77.0);
    }
}

// ---- Reading -------------------------------------------------------------------------------

void TestPropertyList::readsValid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PlistValue>("expected");

    const PlistValue one = integer(1);
    QTest::newRow("no declaration, no doctype") << QByteArray("<plist><integer>1</integer></plist>") << one;
    QTest::newRow("doctype without subset")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><integer>1</integer></plist>")
        << one;
    // The bracket stands inside a quoted literal and does not open an internal subset. A search
    // for "[" that ignored quotes would refuse this document, as it must refuse those with a real
    // subset in hostileInput_data.
    QTest::newRow("bracket inside a doctype literal")
        << QByteArray("<!DOCTYPE plist SYSTEM \"http://example.org/[x].dtd\"><plist><integer>1</integer></plist>") << one;
    // Comments and processing instructions may stand before and after the root, between elements
    // and even inside the text of a number, and must leave the value unchanged.
    QTest::newRow("comments and processing instructions")
        << QByteArray("<!-- a --><plist><!-- b --><?pi x?><array><!-- c --><integer>1<!-- d --></integer></array></plist><!-- e -->")
        << array({one});
    QTest::newRow("root scalar") << xmlDocument("<string>x</string>") << str(QStringLiteral("x"));
    QTest::newRow("CDATA") << xmlDocument("<string><![CDATA[<a & b>]]></string>") << str(QStringLiteral("<a & b>"));
    // The last reference names a character above U+FFFF, which becomes two units in the resulting
    // string.
    QTest::newRow("predefined and numeric references")
        << xmlDocument("<string>&lt;&gt;&amp;&quot;&apos;&#65;&#x1F600;</string>")
        << str(QStringLiteral("<>&\"'A") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    // The number of references is not limited as such: 100000 predefined ones give as many
    // characters. The row with as many undeclared ones in hostileInput_data fails because the
    // entity is unknown.
    QTest::newRow("100000 entity references")
        << xmlDocument("<string>" + QByteArray("&amp;").repeated(100000) + "</string>")
        << str(QString(100000, u'&'));
    QTest::newRow("empty elements") << xmlDocument("<array><string/><data/><dict/><array/><true></true></array>")
                                    << array({str(QString()), data(QByteArray()), dict({}), array({}), boolean(true)});
    // Leading zeros do not mean octal, so 007 is 7. Hexadecimal takes a sign before the 0x and
    // either case: -0x10 is -16 and 0XfF is 255. The last one has the magnitude 2^63, which only
    // fits once the sign is taken into account.
    QTest::newRow("integers") << xmlDocument("<array><integer>+5</integer><integer>-0</integer><integer>007</integer>"
                                             "<integer>0x1F</integer><integer>-0x10</integer><integer>0XfF</integer>"
                                             "<integer>9223372036854775807</integer><integer>-9223372036854775808</integer>"
                                             "<integer>0x7FFFFFFFFFFFFFFF</integer><integer>-0x8000000000000000</integer></array>")
                              << array({integer(5), integer(0), integer(7), integer(31), integer(-16), integer(255),
                                        integer(std::numeric_limits<qint64>::max()), integer(std::numeric_limits<qint64>::min()),
                                        integer(std::numeric_limits<qint64>::max()), integer(std::numeric_limits<qint64>::min())});
    // A digit may be missing on one side of the point, but not on both; the lone "." is refused
    // further down. 5e-324 is the smallest denormal double and is kept, while 1e-400 is refused.
    QTest::newRow("reals") << xmlDocument("<array><real>1</real><real>.5</real><real>5.</real><real>1e5</real>"
                                          "<real>-1.5E-3</real><real>+2.25</real><real>5e-324</real></array>")
                           << array({real(1.0), real(0.5), real(5.0), real(1e5), real(-1.5e-3), real(2.25),
                                     real(std::numeric_limits<double>::denorm_min())});
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("non-finite words") << xmlDocument("<array><real>nan</real><real>inf</real><real>+infinity</real>"
                                                     "<real>-infinity</real><real>-inf</real><real>NaN</real><real>Infinity</real></array>")
                                      << array({real(std::nan("")), real(inf), real(inf), real(-inf), real(-inf),
                                                real(std::nan("")), real(inf)});
    // White space may stand anywhere between the characters, even before the padding. Without it
    // the text is "YWJjZA==", which is "abcd".
    QTest::newRow("base64 with whitespace") << xmlDocument("<data>\n\tYW Jj\r\n\tZA\n==\n</data>") << data("abcd");
    QTest::newRow("base64 paddings") << xmlDocument("<array><data>YQ==</data><data>YWI=</data><data>YWJj</data></array>")
                                     << array({data("a"), data("ab"), data("abc")});
    QTest::newRow("dates") << xmlDocument("<array><date>2026-12-18T10:00:00Z</date><date>0001-01-01T00:00:00Z</date>"
                                          "<date>9999-12-31T23:59:59Z</date><date>2024-02-29T00:00:00Z</date></array>")
                           << array({date(2026, 12, 18, 10), date(1, 1, 1), date(9999, 12, 31, 23, 59, 59), date(2024, 2, 29)});
    // The repeated key is no error. The later value replaces the earlier one even though the type
    // changes, and the result has two entries, not three.
    QTest::newRow("duplicate keys: the last wins")
        << xmlDocument("<dict><key>a</key><integer>1</integer><key>b</key><true/><key>a</key><string>2</string></dict>")
        << dict({{QStringLiteral("a"), str(QStringLiteral("2"))}, {QStringLiteral("b"), boolean(true)}});
    {
        // This is the largest number of attributes accepted on one tag; hostileInput_data has 33.
        // Each value is itself an equals sign, so counting those signs would give 64 and refuse
        // the tag.
        QByteArray tag = "<string";
        for (int i = 0; i < 32; ++i)
            tag += " a" + QByteArray::number(i) + "=\"=\"";
        QTest::newRow("32 attributes") << QByteArray("<plist>" + tag + ">x</string></plist>") << str(QStringLiteral("x"));
    }
    // Brackets, equals signs and tags inside comments, processing instructions, quoted values and
    // CDATA are plain characters. The reader's checks for a subset and for too many attributes
    // must not be triggered by them.
    QTest::newRow("markup inside comments, CDATA and attribute values")
        << QByteArray("<!-- [ = = <x a=1 b=2> --><!DOCTYPE plist><?pi [ = ?><plist a=\"[ = ]\" b='>'>"
                      "<string><![CDATA[<!-- [ = = = ]]></string></plist>")
        << str(QStringLiteral("<!-- [ = = = "));
    {
        // With neither a mark nor a declaration, the only hint at the encoding is the first
        // character: "<" appears as the bytes 0x00 0x3C, which shows two-byte units with the high
        // byte first.
        const QString text = QStringLiteral("<plist><string>\u00e9</string></plist>");
        QByteArray utf16be;
        for (const QChar c : text) {
            utf16be.append(char(c.unicode() >> 8));
            utf16be.append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("UTF-16 without byte-order mark") << utf16be << str(QStringLiteral("\u00e9"));
    }
    QTest::newRow("UTF-8 with byte-order mark and declaration")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><plist><string>\xC3\xA9</string></plist>")
        << str(QStringLiteral("\u00e9"));
    // A single byte 0xE9 followed by "<" is not valid UTF-8, so the text comes out only if the
    // declared encoding is used.
    QTest::newRow("declared ISO-8859-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>")
        << str(QStringLiteral("caf\u00e9"));
    // The two bytes would form one character in UTF-8, but the declaration decides, and each byte
    // becomes a character of its own. The reader does not guess from the content.
    QTest::newRow("declared ISO-8859-1 over UTF-8 bytes: read as declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><plist><string>caf\xC3\xA9</string></plist>")
        << str(QStringLiteral("caf\u00c3\u00a9"));
    // The bytes 0x80, 0x93 and 0x94 are the euro sign and curly quotes in windows-1252, but
    // control characters in ISO-8859-1, so the two encodings must not be treated as one.
    QTest::newRow("declared windows-1252, single quotes")
        << QByteArray("<?xml version='1.0' encoding='windows-1252'?><plist><dict><key>\x80</key><string>\x93x\x94</string></dict></plist>")
        << dict({{QStringLiteral("\u20ac"), str(QStringLiteral("\u201cx\u201d"))}});
    QTest::newRow("attributes are ignored") << QByteArray("<plist version=\"9\"><string id=\"x\">s</string></plist>")
                                            << str(QStringLiteral("s"));
    QTest::newRow("whitespace kept in strings") << xmlDocument("<string>  a\n\tb  </string>")
                                                << str(QStringLiteral("  a\n\tb  "));
    // Line ends are normalized before references are resolved, so the raw pair becomes one line
    // feed and the carriage return given as a reference stays.
    QTest::newRow("CRLF becomes LF, a reference keeps CR") << xmlDocument("<string>a\r\nb&#13;</string>")
                                                           << str(QStringLiteral("a\nb\r"));
    {
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>\u00e9</string></plist>");
        // The declaration says only UTF-16; the mark 0xFF 0xFE tells that the low byte comes
        // first.
        QByteArray utf16le("\xFF\xFE", 2);
        for (const QChar c : text) {
            utf16le.append(char(c.unicode() & 0xFF));
            utf16le.append(char(c.unicode() >> 8));
        }
        QTest::newRow("UTF-16 with byte-order mark") << utf16le << str(QStringLiteral("\u00e9"));
    }
}

void TestPropertyList::readsValid()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PlistValue, expected);
    // The value starts out as something else, so a read that reports success without storing its
    // result would be noticed.
    PlistValue value = integer(-1);
    QString error;
    QCOMPARE(readPropertyList(bytes, &value, &error), status::kOK);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(value == expected, qPrintable(mismatch(value, expected)));
}

void TestPropertyList::readsBinary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PlistValue>("expected");

    {
        BinaryList b;
        // Object 0 is the dictionary, objects 1 to 7 are its keys and 8 to 14 its values, so the
        // order of the add calls below decides which key gets which number.
        b.add(bDict({1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}));
        for (const char* key : {"a", "b", "c", "d", "e", "f", "g"})
            b.add(bAscii(key));
        b.add(bInt(200));
        b.add(char(0x11) + bigEndian(0xFFFF, 2));            // unsigned 2 bytes
        b.add(char(0x12) + bigEndian(0xFFFFFFFF, 4));        // unsigned 4 bytes
        b.add(char(0x13) + bigEndian(quint64(-5), 8));       // signed 8 bytes
        // The sign of a 16-byte integer covers both halves: with the upper half all ones, the
        // lower half holds -2 as a signed number. Reading the lower half without looking at the
        // upper could not tell this from 2^64 - 2.
        b.add(char(0x14) + bigEndian(~quint64(0), 8) + bigEndian(quint64(-2), 8));  // 16 bytes, negative
        b.add(char(0x14) + bigEndian(0, 8) + bigEndian(12345, 8));                  // 16 bytes, positive
        // The low digit of the marker is the exponent of the size, so 2 means 2^2 = 4 bytes.
        // Widening 1.5 to a double is exact, which allows a direct comparison.
        b.add(QByteArray(1, char(0x22)) + bigEndian(0x3FC00000, 4));                // float 1.5
        QTest::newRow("integer sizes and a float")
            << b.build()
            << dict({{QStringLiteral("a"), integer(200)}, {QStringLiteral("b"), integer(0xFFFF)},
                     {QStringLiteral("c"), integer(0xFFFFFFFFLL)}, {QStringLiteral("d"), integer(-5)},
                     {QStringLiteral("e"), integer(-2)}, {QStringLiteral("f"), integer(12345)},
                     {QStringLiteral("g"), real(1.5)}});
    }
    {
        BinaryList b;
        b.add(bArray({1, 2, 3, 4, 5, 6}));
        // 0x09 is true and 0x08 is false, a single byte each with no content after it.
        b.add(QByteArray(1, char(0x09)));
        b.add(QByteArray(1, char(0x08)));
        double seconds = 820058400.0;  // 2026-12-27T10:00:00Z after 2001-01-01
        quint64 bits;
        // Copies the bit pattern of the double into an integer, so that bigEndian can write its
        // eight bytes in file order. A cast would convert the number instead.
        std::memcpy(&bits, &seconds, 8);
        b.add(char(0x33) + bigEndian(bits, 8));
        b.add(marker(0x4, 3) + QByteArray("xyz"));
        QString s = QString::fromUtf8("\xD7\xA9\xF0\x9F\x98\x80");
        QByteArray utf16;
        for (QChar c : s)
            utf16 += bigEndian(c.unicode(), 2);
        // The count is in UTF-16 units, not characters or bytes. The Hebrew letter and the emoji
        // make three units, so the marker is 0x63 and six bytes follow.
        b.add(marker(0x6, quint64(s.size())) + utf16);
        b.add(bAscii(QByteArray(40, 'q')));  // a length after the marker
        QTest::newRow("booleans, date, data, strings")
            << b.build()
            << array({boolean(true), boolean(false), date(2026, 12, 27, 10), data("xyz"), str(s),
                      str(QString(40, u'q'))});
    }
    {
        // Two-byte references and four-byte offsets.
        BinaryList b;
        // The references run up to 300 and do not fit one byte. The size is therefore set here for
        // the trailer and passed to bArray for the object; the two have to agree.
        b.refSize = 2;
        b.offsetSize = 4;
        QList<int> refs;
        for (int i = 1; i <= 300; ++i)
            refs.append(i);
        b.add(bArray(refs, 2));
        PlistArray expected;
        for (int i = 1; i <= 300; ++i) {
            b.add(bInt(i));
            expected.append(integer(i));
        }
        QTest::newRow("wide references") << b.build() << array(expected);
    }
    {
        BinaryList b;
        // Both key references name the same object, so one dictionary has the key "k" twice, first
        // with 1 and then with 2.
        b.add(bDict({1, 1}, {2, 3}));
        b.add(bAscii("k"));
        b.add(bInt(1));
        b.add(bInt(2));
        QTest::newRow("duplicate keys: the last wins") << b.build() << dict({{QStringLiteral("k"), integer(2)}});
    }
    {
        BinaryList b;
        // One object may be referenced many times, and each reference yields an equal copy in the
        // result. Only a reference back into an object still being read is a cycle and refused.
        b.add(bArray({1, 1, 1}));
        b.add(bArray({2, 2}));
        b.add(bAscii("shared"));
        const PlistValue inner = array({str(QStringLiteral("shared")), str(QStringLiteral("shared"))});
        QTest::newRow("shared references") << b.build() << array({inner, inner, inner});
    }
    {
        BinaryList b;
        b.add(bInt(9));
        b.add(bAscii("unused"));
        b.top = 0;
        QTest::newRow("objects nobody references") << b.build() << integer(9);
    }
}

void TestPropertyList::readsBinary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PlistValue, expected);
    PlistValue value;
    QString error;
    QCOMPARE(readPropertyList(bytes, &value, &error), status::kOK);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(value == expected, qPrintable(mismatch(value, expected)));
}

void TestPropertyList::unsignedIntegers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("written");
    // The XML row also states the text expected from the writer, which is decimal even when the
    // input was hexadecimal.
    const auto xmlRow = [](const char* name, const char* text, quint64 value, const char* written) {
        QTest::newRow(name) << xmlDocument(QByteArray("<integer>") + text + "</integer>") << value
                            << (QByteArray("<integer>") + written + "</integer>");
    };
    xmlRow("XML 2^63", "9223372036854775808", quint64(1) << 63, "9223372036854775808");
    xmlRow("XML 2^64-1", "18446744073709551615", ~quint64(0), "18446744073709551615");
    xmlRow("XML hex 2^63", "0x8000000000000000", quint64(1) << 63, "9223372036854775808");
    xmlRow("XML hex 2^64-1", "0xFFFFFFFFFFFFFFFF", ~quint64(0), "18446744073709551615");
    xmlRow("XML plus sign", "+18446744073709551615", ~quint64(0), "18446744073709551615");
    const auto binaryRow = [](const char* name, quint64 low, const char* written) {
        BinaryList b;
        // The eight-byte form is signed, so numbers from 2^63 up need 16 bytes, with the upper
        // half zero and the number in the lower half.
        b.add(char(0x14) + bigEndian(0, 8) + bigEndian(low, 8));
        QTest::newRow(name) << b.build() << low << (QByteArray("<integer>") + written + "</integer>");
    };
    binaryRow("binary 2^63", quint64(1) << 63, "9223372036854775808");
    binaryRow("binary 2^64-1", ~quint64(0), "18446744073709551615");
}

void TestPropertyList::unsignedIntegers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, value);
    QFETCH(QByteArray, written);
    PlistValue read;
    QString error;
    QVERIFY2(readPropertyList(bytes, &read, &error) == status::kOK, qPrintable(error));
    // A number this large answers to both questions: it is an integer, and of the unsigned sort.
    // Below 2^63 only the first holds, as unsignedIntegerConversions checks.
    QVERIFY(read.isInteger() && read.isUnsignedInteger());
    QCOMPARE(read.toUnsignedInteger(), value);
    QCOMPARE(read, PlistValue::fromUnsignedInteger(value));
    const QByteArray xml = writeXmlPropertyList(read);
    QVERIFY2(xml.contains(written), xml.constData());
    PlistValue back;
    QVERIFY(readPropertyList(xml, &back) == status::kOK);
    QCOMPARE(back, read);
}

void TestPropertyList::unsignedIntegerConversions()
{
    const PlistValue top = PlistValue::fromUnsignedInteger(~quint64(0));
    const PlistValue half = PlistValue::fromUnsignedInteger(quint64(1) << 63);
    qint64 i64 = 0;
    qint32 i32 = 0;
    double d = 0.0;
    // The signed getters succeed but hold the result at their maximum, just as they do for reals
    // that are too large.
    QVERIFY(top.getInt64(&i64) && i64 == std::numeric_limits<qint64>::max());
    QVERIFY(top.getInt32(&i32) && i32 == std::numeric_limits<qint32>::max());
    QVERIFY(top.getDouble(&d) && d == 18446744073709551616.0);
    QVERIFY(!top.convertsToDoubleExactly());  // 2^64-1 rounds up to 2^64
    QVERIFY(half.convertsToDoubleExactly());
    QCOMPARE(top.toInteger(), std::numeric_limits<qint64>::max());
    // Below 2^63 an unsigned value is an ordinary integer.
    QCOMPARE(PlistValue::fromUnsignedInteger(5), integer(5));
    QVERIFY(!PlistValue::fromUnsignedInteger(5).isUnsignedInteger());
    // A negative number has no unsigned counterpart and gives 0 instead of wrapping round to a
    // huge one.
    QCOMPARE(integer(-1).toUnsignedInteger(), quint64(0));
    QVERIFY(half != integer(std::numeric_limits<qint64>::min()));  // same bits, other value
}

void TestPropertyList::binaryDateAtTheEdgeOfTheRange_data()
{
    QTest::addColumn<double>("seconds");  // since 2001-01-01
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Going through whole milliseconds gives the seconds as a file would hold them. Near the year
    // 9999 neighbouring doubles are about 0.00003 seconds apart, fine enough for the offsets of
    // 0.0006 and 0.002 below.
    const double lastSeconds = double(epoch.msecsTo(last)) / 1000.0;
    const double firstSeconds = double(epoch.msecsTo(first)) / 1000.0;
    QTest::newRow("the last millisecond") << lastSeconds << true << last;
    // 0.6 milliseconds past the last one rounds to the first instant of year 10000. The reader
    // holds such a date at the last millisecond instead of refusing it, while the next row, two
    // milliseconds past, is really outside.
    QTest::newRow("rounds into year 10000") << lastSeconds + 0.0006 << true << last;
    QTest::newRow("year 10000") << lastSeconds + 0.002 << false << QDateTime();
    QTest::newRow("the first instant") << firstSeconds << true << first;
    // The lower end mirrors this: 0.6 milliseconds too early rounds to before year 1 and is held
    // at the first instant, and a whole second too early is refused.
    QTest::newRow("rounds below year 1") << firstSeconds - 0.0006 << true << first;
    QTest::newRow("before year 1") << firstSeconds - 1.0 << false << QDateTime();
}

void TestPropertyList::binaryDateAtTheEdgeOfTheRange()
{
    QFETCH(double, seconds);
    QFETCH(bool, accepted);
    QFETCH(QDateTime, expected);
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, 8);
    BinaryList b;
    b.add(char(0x33) + bigEndian(bits, 8));
    PlistValue value;
    QCOMPARE(readPropertyList(b.build(), &value) == status::kOK, accepted);
    if (accepted) {
        QCOMPARE(value.toDate(), expected);
        // An accepted date must also be one the writer can write. This is why a date that rounds
        // into year 10000 cannot simply be passed through.
        QVERIFY(!writeXmlPropertyList(value).isEmpty());
    }
}

void TestPropertyList::hostileInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PlistLimits>("limits");

    const PlistLimits defaults;
    // A plain string literal turns into a QByteArray that ends at its first zero byte. Rows with
    // zero bytes in them therefore build the array with an explicit length or from parts.
    const auto row = [&](const char* name, const QByteArray& bytes, const PlistLimits& limits = PlistLimits()) {
        QTest::newRow(name) << bytes << limits;
    };

    // Not a property list at all.
    row("empty", QByteArray());
    row("text", "hello");
    row("binary header only", "bplist00");
    row("unknown binary version", "bplist01" + QByteArray(40, '\0'));
    row("HTML", "<html><body>x</body></html>");

    // Size, depth and count caps.
    row("1,000,000-deep nesting", nestedXml(1000000));
    // The dictionaries are never closed, so the document is both too deep and cut off. The depth
    // has to be checked while going down; a function calling itself a million times would run out
    // of stack before reaching the end.
    row("1,000,000-deep nesting of dictionaries",
        "<plist>" + QByteArray("<dict><key>k</key>").repeated(1000000) + "</plist>");
    {
        PlistLimits small = defaults;
        small.maxElements = 10;
        // Ten integers and the array around them make eleven values, one more than allowed. The
        // binary list below likewise has eleven objects.
        row("more values than maxElements",
            xmlDocument("<array>" + QByteArray("<integer>1</integer>").repeated(10) + "</array>"), small);
        BinaryList b;
        QList<int> refs;
        for (int i = 1; i <= 10; ++i) {
            refs.append(i);
        }
        b.add(bArray(refs));
        for (int i = 1; i <= 10; ++i)
            b.add(bInt(i));
        row("more binary objects than maxElements", b.build(), small);
    }

    // DTDs and entities.
    row("entity declaration",
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><plist><string>&c;&c;&c;&c;&c;&c;&c;&c;</string></plist>");
    row("external entity", "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><plist><string>&e;</string></plist>");
    // A doctype with an internal subset is refused even when the subset is empty, whereas one with
    // only identifiers is read, as readsValid_data shows. No entity can therefore be defined by a
    // document.
    row("empty internal subset", "<!DOCTYPE plist []><plist><string>x</string></plist>");
    row("internal subset after the public id",
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\" "
        "[<!ATTLIST string a CDATA \"x\">]><plist><string>x</string></plist>");
    row("100,000 undeclared entity references",
        xmlDocument("<string>" + QByteArray("&e;").repeated(100000) + "</string>"));
    {
        // The names are numbered because XML forbids repeating an attribute on a tag. The tag is
        // otherwise well formed, which leaves the number of attributes as the reason for refusal.
        QByteArray many = "<plist";
        for (int i = 0; i < 20000; ++i)
            many += " a" + QByteArray::number(i) + "=\"\"";
        row("20,000 attributes on one tag", many + "><true/></plist>");
        QByteArray some = "<plist><string";
        for (int i = 0; i < 33; ++i)
            some += " a" + QByteArray::number(i) + "='='";
        row("33 attributes on one tag", some + ">x</string></plist>");
    }
    row("an encoding nobody knows", "<?xml version=\"1.0\" encoding=\"x-nobody\"?><plist><string>x</string></plist>");
    // The mark settles the encoding as UTF-8, and a declaration that contradicts it makes the
    // document invalid, although these bytes would read the same either way.
    row("ISO-8859-1 declared after a UTF-8 byte-order mark",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>x</string></plist>");
    // The declaration itself can be read one byte per character, so the text cannot be in an
    // encoding with units of two or four bytes.
    row("UTF-32 declared over one-byte text",
        "<?xml version=\"1.0\" encoding=\"UTF-32\"?><plist><string>x</string></plist>");
    row("UTF-16 declared over UTF-8 bytes",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>x</string></plist>");
    // After the mark come five bytes: two full units and half of a third.
    row("UTF-16 of odd length", QByteArray("\xFF\xFE<\0p\0l\0", 7));
    // The unit 0xD800 is followed by "<" instead of a low surrogate. It has no meaning alone, and
    // the reader refuses it, while the writer replaces such a unit.
    row("UTF-16 with a lone surrogate",
        QByteArray("\xFE\xFF\0<\0p\0l\0i\0s\0t\0>\0<\0s\0t\0r\0i\0n\0g\0>\xD8\x00\0<\0/\0s\0t\0r\0i\0n\0g\0>\0<\0/\0p\0l\0i\0s\0t\0>", 56));
    // A reference does not make a forbidden character legal; U+0001 is refused in this form and as
    // the raw byte in the next row.
    row("invalid character reference", xmlDocument("<string>&#1;</string>"));
    row("raw control character", xmlDocument("<string>a\x01" "b</string>"));
    // 0xC3 announces a character of two bytes, but 0x28 is not a continuation byte.
    row("invalid UTF-8", xmlDocument("<string>a\xC3\x28</string>"));

    // Structure.
    row("root is not plist", "<dict><key>a</key><integer>1</integer></dict>");
    row("empty plist", "<plist></plist>");
    row("two values in plist", xmlDocument("<string>a</string><string>b</string>"));
    row("two plist elements", "<plist><true/></plist><plist><true/></plist>");
    row("unknown element", xmlDocument("<set><integer>1</integer></set>"));
    row("unknown element in array", xmlDocument("<array><uid>1</uid></array>"));
    row("prefixed element", xmlDocument("<x:dict xmlns:x=\"urn:x\"/>"));
    row("text in a dictionary", xmlDocument("<dict>stray<key>a</key><true/></dict>"));
    row("text in an array", xmlDocument("<array><true/>stray</array>"));
    row("text beside the root", xmlDocument("stray<true/>"));
    // A key is allowed only directly inside a dictionary, where keys and values must alternate.
    // The rows from here on break that in both directions: a key in the wrong place, one without a
    // value, two in a row and a value alone.
    row("key in an array", xmlDocument("<array><key>a</key></array>"));
    row("key at the root", xmlDocument("<key>a</key>"));
    row("key without a value", xmlDocument("<dict><key>a</key></dict>"));
    row("two keys in a row", xmlDocument("<dict><key>a</key><key>b</key><true/></dict>"));
    row("value without a key", xmlDocument("<dict><true/></dict>"));
    row("element in a key", xmlDocument("<dict><key><string>a</string></key><true/></dict>"));
    row("element in a string", xmlDocument("<string>a<true/></string>"));
    row("text in true", xmlDocument("<true>yes</true>"));
    // Even a space is content in a boolean element. The empty pair of tags in readsValid_data is
    // accepted because there is nothing at all between them.
    row("whitespace in false", xmlDocument("<false> </false>"));
    row("mismatched tags", xmlDocument("<array></dict>"));
    row("content after plist", "<plist><true/></plist><true/>");

    // Integers.
    for (const char* bad : {"12abc", "", "1e5", "1.0", "0x", "-", "+", "--1", "+-1", " 1", "1 ", "0x-1", "0xg",
                            "-9223372036854775809", "-0x8000000000000001", "18446744073709551616",
                            "0x10000000000000000", "99999999999999999999999"}) {
        // Limits are tested one step outside: -9223372036854775809 is one below the smallest
        // qint64, and 18446744073709551616 is 2^64. The number must fill the whole element, so
        // spaces around it and forms like "1.0" are errors, not rounded or trimmed. The text
        // becomes part of the row name, which must differ from row to row to be of use.
        QTest::newRow(qPrintable(QStringLiteral("integer '%1'").arg(QLatin1String(bad))))
            << xmlDocument(QByteArray("<integer>") + bad + "</integer>") << defaults;
    }
    // These are the Arabic digits one and two in UTF-8. Unicode-aware conversion would read them
    // as 12, but only ASCII digits count.
    row("integer in Arabic digits", xmlDocument("<integer>\xD9\xA1\xD9\xA2</integer>"));

    // Reals.
    for (const char* bad : {"", "abc", "1e", "1e+", ".", "+", "-", "1.2.3", "0x10", "1,5", "e5", "nanx", "infinit",
                            "- 1", " 1", "1e400", "-1e400", "1e-400", "1 e5"}) {
        // 1e400 would become infinity and 1e-400 zero; both are refused because the number in the
        // file would be silently changed. Infinity has to be written as a word. Hexadecimal is
        // accepted for integers but not here.
        QTest::newRow(qPrintable(QStringLiteral("real '%1'").arg(QLatin1String(bad))))
            << xmlDocument(QByteArray("<real>") + bad + "</real>") << defaults;
    }

    // Base64.
    for (const char* bad : {"YWJ", "YW=", "Y===", "YWJjZ", "YQ==YQ==", "YQ=", "YQ==x", "=YQ=", "YW*j", "YWJj!",
                            "====", "YQ=\t=x", "YWJj\x0B"}) {
        // The characters must form full groups of four, with padding only at the very end and at
        // most two of it. "YQ==YQ==" is two valid texts but not one. The vertical tab in the last
        // entry is not among the white space that may be skipped.
        QTest::newRow(qPrintable(QStringLiteral("base64 '%1'").arg(QLatin1String(bad))))
            << xmlDocument(QByteArray("<data>") + bad + "</data>") << defaults;
    }

    // Dates.
    for (const char* bad : {"2026-12-18T10:00:00", "2026-12-18 10:00:00Z", "2026-12-18T10:00Z", "2026-02-30T10:00:00Z",
                            "2026-13-01T10:00:00Z", "2026-12-18T24:00:00Z", "2026-12-18T10:60:00Z",
                            "2026-12-18T10:00:60Z", "0000-01-01T00:00:00Z", "26-12-18T10:00:00Z",
                            "2026-12-18T10:00:00.5Z", "2026-12-18T10:00:00+01:00", "+2026-12-18T10:00:00Z",
                            "2026-12-18t10:00:00z", "", " 2026-12-18T10:00:00Z", "2026-1a-18T10:00:00Z"}) {
        // Only the one form with fixed digits, a capital T and a final Z is accepted, without
        // fractions or other zones. The fields are checked against the calendar too: there is no
        // 30 February, no hour 24, no second 60 and no year 0.
        QTest::newRow(qPrintable(QStringLiteral("date '%1'").arg(QLatin1String(bad))))
            << xmlDocument(QByteArray("<date>") + bad + "</date>") << defaults;
    }

    // Binary: the trailer and the offset table.
    {
        // The sound list is 44 bytes long: the object at byte 8, the table at byte 10 and the
        // trailer from byte 12. Each row takes a fresh copy and changes one field, so a refusal
        // can be traced to that field.
        BinaryList b;
        b.add(bInt(1));
        BinaryList t = b;
        t.offsetSizeField = 0;
        row("offset size 0", t.build());
        t = b;
        // Sizes beyond eight bytes do not fit into a 64-bit number, and a size of 0 would make
        // each offset read as nothing.
        t.offsetSizeField = 9;
        row("offset size 9", t.build());
        t = b;
        t.refSizeField = 0;
        row("reference size 0", t.build());
        t = b;
        t.refSizeField = 9;
        row("reference size 9", t.build());
        t = b;
        // 2^63 entries of two bytes come to 2^64, which wraps to 0 in 64 bits. A size check that
        // multiplies first would find that the table fits, so the count has to be compared without
        // overflowing.
        t.numObjects = quint64(1) << 63;
        row("trailer claiming 2^63 objects", t.build());
        PlistLimits huge = defaults;
        // With the cap on elements lifted, the count has to be caught by the size of the file
        // itself.
        huge.maxElements = std::numeric_limits<qsizetype>::max();
        row("trailer claiming 2^63 objects without an element cap", t.build(), huge);
        t = b;
        t.numObjects = ~quint64(0);
        row("trailer claiming 2^64-1 objects without an element cap", t.build(), huge);
        t = b;
        t.numObjects = 0;
        row("trailer claiming no objects", t.build());
        t = b;
        // One object means that 0 is the only valid index.
        t.top = 1;
        row("top object past the objects", t.build());
        t = b;
        t.top = ~quint64(0);
        row("top object 2^64-1", t.build());
        t = b;
        t.tableOffset = 1000000;
        row("offset table past the end", t.build());
        t = b;
        // Adding more than a few bytes to this offset wraps round to a small number, so a check of
        // the form start plus length against the end would be misled.
        t.tableOffset = ~quint64(0) - 4;
        row("offset table at 2^64-5", t.build());
        t = b;
        t.tableOffset = 3;
        row("offset table inside the header", t.build());
        t = b;
        // 5000 fits the two-byte entry but lies far behind the 44 bytes of the file.
        t.offsetOverrides = {{0, 5000}};
        row("object offset past the objects", t.build());
        t = b;
        t.offsetOverrides = {{0, 2}};
        row("object offset inside the header", t.build());
        t = b;
        t.offsetOverrides = {{0, 10}};  // the offset table itself
        row("object offset into the offset table", t.build());
    }
    {
        BinaryList b;
        b.add(char(0x5F) + QByteArray(1, char(0x13)) + bigEndian(quint64(1) << 60, 8));
        row("string length 2^60", b.build());
        BinaryList u;
        // The count is in units of two bytes, so 2^60 units mean 2^61 bytes; the doubling belongs
        // into the check against what is left of the file.
        u.add(char(0x6F) + QByteArray(1, char(0x13)) + bigEndian(quint64(1) << 60, 8));
        row("UTF-16 string length 2^60", u.build());
        BinaryList a;
        a.add(char(0xAF) + QByteArray(1, char(0x13)) + bigEndian(quint64(1) << 60, 8) + QByteArray(8, '\0'));
        row("array length 2^60", a.build());
        BinaryList d;
        // Each pair needs two references, so 2^62 pairs come to 2^63 bytes, just past the largest
        // signed 64-bit number.
        d.add(char(0xDF) + QByteArray(1, char(0x13)) + bigEndian(quint64(1) << 62, 8) + QByteArray(8, '\0'));
        row("dictionary length 2^62", d.build());
        BinaryList n;
        // Taken as a signed number this length is -1, which would pass a check that only looks for
        // lengths that are too large.
        n.add(char(0x4F) + QByteArray(1, char(0x13)) + bigEndian(~quint64(0), 8));
        row("data length 2^64-1", n.build());
        BinaryList m;
        // The length itself would be 0 and harmless; it is the 16-byte width that is not accepted
        // for a length.
        m.add(char(0x4F) + QByteArray(1, char(0x14)) + QByteArray(16, '\0'));
        row("length given as a 16-byte integer", m.build());
        BinaryList k;
        k.add(char(0x4F) + QByteArray(1, char(0x50)));
        row("length given as a string", k.build());
        BinaryList s;
        // Ten bytes are announced and five are there. The file goes on with the offset table, so
        // the check has to stop at the end of the objects and not at the end of the file.
        s.add(marker(0x5, 10) + "short");
        row("string shorter than its length", s.build());
    }
    {
        BinaryList b;
        b.add(bArray({0}));
        row("array containing itself", b.build());
        BinaryList c;
        c.add(bArray({1}));
        c.add(bDict({2}, {0}));
        c.add(bAscii("k"));
        row("cycle through a dictionary", c.build());
        // The root is not part of this cycle: object 2 leads to 3 and 3 back to 2. Looking only
        // for references to the root would miss it and never finish.
        BinaryList d;
        d.add(bArray({1, 2}));
        d.add(bInt(1));
        d.add(bArray({3}));
        d.add(bArray({2}));
        row("cycle below a sibling", d.build());
        BinaryList r;
        r.add(bArray({5}));
        r.add(bInt(1));
        row("reference past the objects", r.build());
    }
    {
        const auto single = [](const QByteArray& object) {
            BinaryList b;
            b.add(object);
            return b.build();
        };
        row("null object", single(QByteArray(1, char(0x00))));
        row("fill object", single(QByteArray(1, char(0x0F))));
        row("unknown marker 0x07", single(QByteArray(1, char(0x07))));
        row("uid object", single(char(0x80) + QByteArray(1, char(1))));
        row("set object", single(QByteArray(1, char(0xC0))));
        row("unknown kind 0x7", single(QByteArray(1, char(0x70))));
        // The low digit 5 means 2^5 = 32 bytes, wider than any integer that is supported.
        row("integer of 32 bytes", single(char(0x15) + QByteArray(32, '\0')));
        // An upper half of 1 makes this 2^64, the first number too large for the unsigned range.
        row("16-byte integer 2^64", single(char(0x14) + bigEndian(1, 8) + bigEndian(0, 8)));
        // With the upper half all ones, the lower half 0x7FFFFFFFFFFFFFFF gives -2^63 - 1, one
        // below the smallest qint64. The upper half alone looks like a proper negative number, so
        // the top bit of the lower half has to be checked as well.
        row("16-byte integer below -2^63", single(char(0x14) + bigEndian(~quint64(0), 8) + bigEndian(0x7FFFFFFFFFFFFFFF, 8)));
        row("truncated integer", single(char(0x13) + QByteArray(4, '\0')));
        row("real of one byte", single(char(0x20) + QByteArray(1, '\0')));
        row("real of 16 bytes", single(char(0x24) + QByteArray(16, '\0')));
        // A date is a double of eight bytes, so 0x33 is its only valid marker.
        row("date of 4 bytes", single(char(0x32) + QByteArray(4, '\0')));
        row("date NaN", single(char(0x33) + bigEndian(0x7FF8000000000000ULL, 8)));
        row("date infinite", single(char(0x33) + bigEndian(0x7FF0000000000000ULL, 8)));
        row("date in year 20000", single(char(0x33) + bigEndian(0x4281E8B1B5A00000ULL, 8)));  // ~5.6e11 s
        // Kind 5 is for ASCII only. Characters above 127 belong into a UTF-16 string of kind 6.
        row("ASCII string with a byte above 127", single(bAscii("caf\xE9")));
        BinaryList k;
        // The key and the value reference the same integer. It would do as a value, but keys have
        // to be strings.
        k.add(bDict({1}, {1}));
        k.add(bInt(1));
        row("dictionary key that is an integer", k.build());
        BinaryList a;
        a.add(bDict({1}, {2}));
        a.add(bArray({}));
        a.add(bInt(1));
        row("dictionary key that is an array", a.build());
    }
    {
        // Shared references that expand past the budget, and past the text budget.
        row("doubling list of ~400 bytes", doublingList(90));
        BinaryList b;
        // The list holds the index 1 four thousand times, so the file has only two objects and
        // 4151 bytes. Expanded it stands for 400000 characters, past a maxBytes of 200000 that the
        // file itself easily meets; the failure is therefore one of content, not of file size.
        QList<int> refs(4000, 1);
        b.refSize = 1;
        b.add(bArray(refs));
        b.add(bAscii(QByteArray(100, 's')));
        PlistLimits small = defaults;
        small.maxBytes = 200000;
        row("one string referenced 4000 times past maxBytes", b.build(), small);
        small = defaults;
        // The array and its items count as 4001 values against a budget of 3000. The cap on
        // elements would not help, since the file has just two objects.
        small.maxObjects = 3000;
        row("one string referenced 4000 times past maxObjects", b.build(), small);
    }
}

void TestPropertyList::hostileInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PlistLimits, limits);
    // The caller's old value must be cleared on failure, so it starts out as something that is not
    // none.
    PlistValue value = integer(1);
    QString error;
    QCOMPARE(readPropertyList(bytes, &value, &error, limits), status::kNotPropertyList);
    QVERIFY(value.isNone());
    QVERIFY(!error.isEmpty());
    // Without an error argument the result is the same.
    QCOMPARE(readPropertyList(bytes, nullptr, nullptr, limits), status::kNotPropertyList);
}

void TestPropertyList::tooLarge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<int>("expected");
    // Padded with white space after the root element, which the reader skips.
    const QByteArray xml = xmlDocument("<string>" + QByteArray(200, 'x') + "</string>") + QByteArray(3000, '\n');
    // The cap falls into the padding, where the root element is already complete. The reader must
    // not accept the list merely because its value could be read.
    QTest::newRow("XML one byte over") << xml << qsizetype(xml.size() - 1) << int(status::kFileTooLarge);
    QTest::newRow("XML at the cap") << xml << qsizetype(xml.size()) << int(status::kOK);
    // Here the cap falls in the middle of the string. Stopping there looks like a document cut
    // short, but the size has to be named as the reason.
    QTest::newRow("XML far over") << xml << qsizetype(100) << int(status::kFileTooLarge);
    BinaryList list;
    list.add(bAscii(QByteArray(3000, 's')));
    const QByteArray binary = list.build();
    QTest::newRow("binary one byte over") << binary << qsizetype(binary.size() - 1) << int(status::kFileTooLarge);
    QTest::newRow("binary at the cap") << binary << qsizetype(binary.size()) << int(status::kOK);
}

// A list larger than the cap is refused as too large, not as damaged: whole and in pieces.
void TestPropertyList::tooLarge()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, maxBytes);
    QFETCH(int, expected);
    PlistLimits limits;
    limits.maxBytes = maxBytes;
    PlistValue value = integer(1);
    QString error;
    QCOMPARE(int(readPropertyList(bytes, &value, &error, limits)), expected);
    QCOMPARE(value.isNone(), expected != status::kOK);
    // The message has to speak of the size for refused lists, and must not do so for an accepted
    // one.
    QCOMPARE(error.contains(QLatin1String("larger than")), expected != status::kOK);

    qsizetype at = 0;
    // Hands out at most 1000 bytes a time, though the reader may ask for more. Past the end, mid
    // gives an empty array, and an empty piece with kOK marks the end of the file.
    const PlistPieces pieces = [&bytes, &at](qsizetype most, QByteArray* piece) {
        *piece = bytes.mid(at, qMin<qsizetype>(most, 1000));
        at += piece->size();
        return status::kOK;
    };
    // The value is set again because the first read may have cleared it.
    value = integer(1);
    QCOMPARE(int(readPropertyList(pieces, &value, &error, limits)), expected);
    QCOMPARE(value.isNone(), expected != status::kOK);
    QCOMPARE(error.contains(QLatin1String("larger than")), expected != status::kOK);
}

void TestPropertyList::depthLimit_data()
{
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("accepted");

    // The depth counts arrays one inside the other, and the limit itself is still allowed: with
    // limit 1 a flat array passes and an array in an array does not.
    QTest::newRow("default, at the limit") << PlistLimits().maxDepth << PlistLimits().maxDepth << true;
    QTest::newRow("default, one past") << PlistLimits().maxDepth << PlistLimits().maxDepth + 1 << false;
    QTest::newRow("limit 1, a flat array") << 1 << 1 << true;
    QTest::newRow("limit 1, nested") << 1 << 2 << false;
    QTest::newRow("limit 10, at the limit") << 10 << 10 << true;
    QTest::newRow("limit 10, one past") << 10 << 11 << false;
}

void TestPropertyList::depthLimit()
{
    QFETCH(int, maxDepth);
    QFETCH(int, depth);
    QFETCH(bool, accepted);
    PlistLimits limits;
    limits.maxDepth = maxDepth;
    const Status expected = accepted ? status::kOK : status::kNotPropertyList;

    PlistValue value;
    QString error;
    QCOMPARE(readPropertyList(nestedXml(depth), &value, &error, limits), expected);
    if (accepted)
        QVERIFY2(value == nestedArrays(depth - 1, array({})), qPrintable(error));

    // The same nesting in binary form: object i is an array holding object i + 1.
    BinaryList b;
    // For a depth of 3 this adds [1], [2] and then the empty array. The references take one byte,
    // so a depth above 256 would need a larger refSize here.
    for (int i = 0; i < depth - 1; ++i)
        b.add(bArray({i + 1}));
    b.add(bArray({}));
    QCOMPARE(readPropertyList(b.build(), &value, &error, limits), expected);
    if (accepted)
        QVERIFY2(value == nestedArrays(depth - 1, array({})), qPrintable(error));
}

// The binary reader decodes each object once and shares it, and counts every reference as the
// copy it stands for. A doubling list therefore fails on the object budget after work linear in
// its size, and one within the budget is read whole.
void TestPropertyList::sharedReferencesAreBounded()
{
    const int levels = 12;
    // Twelve levels stand for 2^12 - 1 = 4095 values. The budget is first set to exactly that
    // number and then to one less, which pins down that each copy is counted once.
    const qsizetype expanded = (qsizetype(1) << levels) - 1;
    const QByteArray bytes = doublingList(levels);

    PlistLimits limits;
    limits.maxObjects = expanded;
    PlistValue value;
    QString error;
    QCOMPARE(readPropertyList(bytes, &value, &error, limits), status::kOK);
    QCOMPARE(countValues(value), expanded);
    QCOMPARE(value.toArray().at(0), value.toArray().at(1));

    limits.maxObjects = expanded - 1;
    QCOMPARE(readPropertyList(bytes, &value, &error, limits), status::kNotPropertyList);
    // The wording tells this failure from others with the same status, such as a cycle or a bad
    // reference.
    QVERIFY2(error.contains(QStringLiteral("expands")), qPrintable(error));

    // About 400 bytes that stand for 2^90 values.
    const QByteArray hostile = doublingList(90);
    // 89 arrays of three bytes, an integer of two, 90 offsets of two bytes, the header and the
    // trailer come to 489 bytes.
    QVERIFY(hostile.size() < 500);
    QCOMPARE(readPropertyList(hostile, &value, &error), status::kNotPropertyList);
    QVERIFY2(error.contains(QStringLiteral("expands")), qPrintable(error));

    // Dictionary keys count too.
    BinaryList d;
    d.add(bArray({1, 1, 1}));
    d.add(bDict({2, 3}, {4, 4}));
    d.add(bAscii("a"));
    d.add(bAscii("b"));
    d.add(bInt(0));
    // Each dictionary counts five: itself, two keys and two values. With three references to it
    // and the array around them, that makes 16.
    limits.maxObjects = 1 + 3 * 5;
    QCOMPARE(readPropertyList(d.build(), &value, &error, limits), status::kOK);
    limits.maxObjects = 1 + 3 * 5 - 1;
    QCOMPARE(readPropertyList(d.build(), &value, &error, limits), status::kNotPropertyList);
}

void TestPropertyList::truncatedXml()
{
    const QByteArray full = writeXmlPropertyList(sampleTree());
    // Everything up to the end of the closing tag is needed. Past it only the final line feed can
    // be missing, and such a document is still complete, so that one cut succeeds.
    const qsizetype end = full.lastIndexOf("</plist>") + qsizetype(strlen("</plist>"));
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        PlistValue value;
        QString error;
        const Status expected = cut < end ? status::kNotPropertyList : status::kOK;
        QVERIFY2(readPropertyList(full.left(cut), &value, &error) == expected,
                 qPrintable(QStringLiteral("cut at %1 of %2: %3").arg(cut).arg(full.size()).arg(error)));
    }
}

void TestPropertyList::truncatedBinary()
{
    BinaryList b;
    b.add(bDict({1, 2, 3}, {4, 5, 6}));
    b.add(bAscii("name"));
    b.add(bAscii("list"));
    b.add(bAscii("blob"));
    b.add(bAscii(QByteArray(30, 'n')));
    b.add(bArray({7, 7, 8}));
    b.add(marker(0x4, 20) + QByteArray(20, 'd'));
    b.add(bInt(123456));
    b.add(QByteArray(1, char(0x09)));
    const QByteArray full = b.build();
    PlistValue value;
    QString error;
    QCOMPARE(readPropertyList(full, &value, &error), status::kOK);
    // Any cut moves the last 32 bytes, in which the trailer is looked for, so even one missing
    // byte at the end leads to wrong numbers. The offsets and counts found there must be checked
    // before use.
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        QVERIFY2(readPropertyList(full.left(cut), &value, &error) == status::kNotPropertyList,
                 qPrintable(QStringLiteral("cut at %1 of %2").arg(cut).arg(full.size())));
    }
}

// Every byte of a valid binary list replaced in turn by a few telling values: each result is a
// clean failure, or a value the writer and reader agree on.
void TestPropertyList::corruptedBinary()
{
    BinaryList b;
    b.add(bDict({1, 2}, {3, 4}));
    b.add(bAscii("k"));
    b.add(bAscii("list"));
    b.add(bArray({5, 5, 6}));
    b.add(marker(0x4, 3) + "abc");
    b.add(bInt(300));
    b.add(QByteArray(1, char(0x09)));
    const QByteArray full = b.build();
    for (qsizetype at = 0; at < full.size(); ++at) {
        // Several of these have a meaning as markers: 0x13 is an eight-byte integer, and 0x5F,
        // 0xAF and 0xDF are a string, an array and a dictionary whose length follows. 0x00 and
        // 0xFF give extreme counts, offsets and references. With 78 bytes in the file, this makes
        // 624 variants.
        for (const char replacement : {'\x00', '\x01', '\x0F', '\x13', '\x5F', '\xAF', '\xDF', '\xFF'}) {
            QByteArray bytes = full;
            bytes[at] = replacement;
            PlistValue value;
            QString error;
            const QString where = QStringLiteral("byte %1 set to %2").arg(at).arg(uchar(replacement));
            // A changed byte may still give a valid list, for instance within the data, so success
            // is allowed here. Failure has to leave no value and name a reason.
            if (readPropertyList(bytes, &value, &error) != status::kOK) {
                QVERIFY2(value.isNone() && !error.isEmpty(), qPrintable(where));
                continue;
            }
            // A control character in a string, say: binary can hold it, XML writes U+FFFD instead.
            if (!allTextCarried(value))
                continue;
            const QByteArray xml = writeXmlPropertyList(value);
            // A value the writer refuses has no XML to compare with, so the check ends here for
            // it.
            if (xml.isEmpty())
                continue;
            PlistValue back;
            QVERIFY2(readPropertyList(xml, &back, &error) == status::kOK, qPrintable(where + u' ' + error));
            QVERIFY2(back == value, qPrintable(where + u'\n' + mismatch(back, value)));
        }
    }
}

// ---- Files written by another tool ----------------------------------------------------------

namespace {

// Run with "write", the script stores its value as value.xml and value.bplist in the given
// directory; in the other mode it loads ours.xml and exits with 0 if that holds the same value.
// Its comparison treats NaN as equal to NaN and compares types too, because in Python True == 1
// and 1 == 1.0. The raw literal passes the backslash escapes on to Python unresolved.
const char kPythonScript[] = R"PY(
import datetime, math, os, plistlib, sys

shared = [1, "two", 3.5]
value = {
    "ascii": "hello",
    "unicode": "snow \u2603 smile \U0001F600 \u05e9\u05dc\u05d5\u05dd e\u0301",
    "\U0001F600 key": "non-BMP key",
    "long ascii": "x" * 100,
    "long unicode": "\u00e9" * 300,
    "int small": 7, "int negative": -1, "int 2^40": 2 ** 40,
    "int max": 2 ** 63 - 1, "int min": -2 ** 63, "uint 2^63": 2 ** 63, "uint max": 2 ** 64 - 1,
    "int byte": 255, "int short": 65535, "int word": 4294967295,
    "real": 0.1, "real tiny": -2.5e-300, "real inf": float("inf"), "real -inf": float("-inf"),
    "real nan": float("nan"),
    "true": True, "false": False,
    "date": datetime.datetime(2026, 12, 18, 10, 0, 0),
    "date old": datetime.datetime(1901, 1, 1, 0, 0, 0),
    "data": bytes(range(256)),
    "empty data": b"",
    "shared a": shared, "shared b": shared,
    "same strings": ["dup"] * 20,
    "many": list(range(1000)),
    "nested": {"deeper": [{"x": [[[]]]}]},
    "empty dict": {}, "empty array": [], "empty": "",
}

def same(a, b):
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a):
        return math.isnan(b)
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return type(a) == type(b) and a == b

out = sys.argv[2]
if sys.argv[1] == "write":
    for fmt, name in ((plistlib.FMT_XML, "value.xml"), (plistlib.FMT_BINARY, "value.bplist")):
        with open(os.path.join(out, name), "wb") as f:
            plistlib.dump(value, f, fmt=fmt)
else:
    with open(os.path.join(out, "ours.xml"), "rb") as f:
        theirs = plistlib.load(f)
    sys.exit(0 if same(theirs, value) else 1)
)PY";

// Builds the same value as the script does, entry for entry. An entry added in one place has to be
// added in the other, or both directions of the comparison fail.
PlistValue pythonValue()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const PlistValue shared = array({integer(1), str(QStringLiteral("two")), real(3.5)});
    PlistArray dups(20, str(QStringLiteral("dup")));
    PlistArray many;
    for (int i = 0; i < 1000; ++i)
        many.append(integer(i));
    const double inf = std::numeric_limits<double>::infinity();
    return dict({
        {QStringLiteral("ascii"), str(QStringLiteral("hello"))},
        {QStringLiteral("unicode"),
         str(QString::fromUtf8("snow \xE2\x98\x83 smile \xF0\x9F\x98\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D e\xCC\x81"))},
        {QString::fromUtf8("\xF0\x9F\x98\x80 key"), str(QStringLiteral("non-BMP key"))},
        {QStringLiteral("long ascii"), str(QString(100, u'x'))},
        {QStringLiteral("long unicode"), str(QString(300, QChar(0xE9)))},
        {QStringLiteral("int small"), integer(7)},
        {QStringLiteral("int negative"), integer(-1)},
        {QStringLiteral("int 2^40"), integer(qint64(1) << 40)},
        {QStringLiteral("int max"), integer(std::numeric_limits<qint64>::max())},
        {QStringLiteral("int min"), integer(std::numeric_limits<qint64>::min())},
        {QStringLiteral("uint 2^63"), PlistValue::fromUnsignedInteger(quint64(1) << 63)},
        {QStringLiteral("uint max"), PlistValue::fromUnsignedInteger(std::numeric_limits<quint64>::max())},
        {QStringLiteral("int byte"), integer(255)},
        {QStringLiteral("int short"), integer(65535)},
        {QStringLiteral("int word"), integer(4294967295LL)},
        {QStringLiteral("real"), real(0.1)},
        {QStringLiteral("real tiny"), real(-2.5e-300)},
        {QStringLiteral("real inf"), real(inf)},
        {QStringLiteral("real -inf"), real(-inf)},
        {QStringLiteral("real nan"), real(std::nan(""))},
        {QStringLiteral("true"), boolean(true)},
        {QStringLiteral("false"), boolean(false)},
        {QStringLiteral("date"), date(2026, 12, 18, 10)},
        {QStringLiteral("date old"), date(1901, 1, 1)},
        {QStringLiteral("data"), data(bytes)},
        {QStringLiteral("empty data"), data(QByteArray())},
        {QStringLiteral("shared a"), shared},
        {QStringLiteral("shared b"), shared},
        {QStringLiteral("same strings"), array(dups)},
        {QStringLiteral("many"), array(many)},
        {QStringLiteral("nested"),
         dict({{QStringLiteral("deeper"), array({dict({{QStringLiteral("x"), array({array({array({})})})}})})}})},
        {QStringLiteral("empty dict"), dict({})},
        {QStringLiteral("empty array"), array({})},
        {QStringLiteral("empty"), str(QString())},
    });
}

// Runs the script in one of its modes and returns true only if it exits normally with code 0.
// Merging the channels puts a Python traceback into output, where the caller's failure message can
// show it. A process that cannot be started also ends up in the timeout branch, because
// waitForFinished returns false for it.
bool runPython(const QString& python, const QString& script, const QString& mode, const QString& dir, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, {script, mode, dir});
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished(5000);
        *output = QStringLiteral("python3 did not finish");
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAll());
    // The exit code means something only after a normal exit, so both are checked.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Gives an empty array if the file cannot be opened. The caller checks for that before reading the
// list, so a missing file is not mistaken for a damaged one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

}  // namespace

void TestPropertyList::otherToolsFiles()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    VELLISCA_REQUIRE_TOOL(!python.isEmpty(), QStringLiteral("python3"), "python3");
    // The directory and the files in it are removed when this object goes out of scope, also when
    // a check returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("make_plists.py"));
    {
        // The inner block closes the file before Python starts; until then part of the script
        // could still be in the buffer.
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPythonScript);
    }
    QString output;
    QVERIFY2(runPython(python, script, QStringLiteral("write"), dir.path(), &output), qPrintable(output));

    const PlistValue expected = pythonValue();
    for (const char* name : {"value.xml", "value.bplist"}) {
        const QByteArray bytes = readFile(dir.filePath(QLatin1String(name)));
        QVERIFY2(!bytes.isEmpty(), name);
        PlistValue value;
        QString error;
        QVERIFY2(readPropertyList(bytes, &value, &error) == status::kOK, qPrintable(name + (": " + error)));
        QVERIFY2(value == expected, qPrintable(name + (":\n" + mismatch(value, expected))));
    }
    // The binary file shares objects: one string for twenty elements, one array for two keys.
    const QByteArray binary = readFile(dir.filePath(QStringLiteral("value.bplist")));
    // If the text were stored again for each item, it would appear twenty times. The count shows
    // that the file really exercises shared references in the reader.
    QCOMPARE(binary.count("dup"), 1);
    QVERIFY(binary.size() < writeXmlPropertyList(expected).size() / 3);

    // And the other way round: what we write, the other tool reads as the same value.
    {
        QFile file(dir.filePath(QStringLiteral("ours.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray xml = writeXmlPropertyList(expected);
        QVERIFY(!xml.isEmpty());
        // A short write would leave a cut-off file, and the failure would then look like a fault
        // of the XML.
        QCOMPARE(file.write(xml), xml.size());
    }
    QVERIFY2(runPython(python, script, QStringLiteral("check"), dir.path(), &output), qPrintable(output));
}

// ---- Reading a piece at a time -----------------------------------------------------------

// Texts far longer than the reader's pieces and cuts, in every encoding it reads, with what a cut
// must not split (references, line ends, pairs, "]") at every offset from the cut places.
void TestPropertyList::longTextsReadInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // 23 characters of text from 29 of markup, so the cut places fall on each in turn.
    const QString unit = QStringLiteral("a]b\r\nc&amp;d&#xE9;e") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("f ]");
    // What unit becomes when read: the CR and LF shrink to one line feed and both references to
    // one character each, so 24 units of text give 14. A cut inside one of them would change the
    // length of the result.
    const QString read = QStringLiteral("a]b\nc&d\u00E9e") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("f ]");
    const QString text = unit.repeated(20000);
    const QString expected = read.repeated(20000);
    // The short entry after the long text shows that the reader is still in step with the markup
    // once all pieces of the text have been put together.
    const QString body = QStringLiteral("<dict><key>Description</key><string>") + text
                         + QStringLiteral("</string><key>k</key><string>v</string></dict>");
    const auto document = [&](const QString& declared) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<plist version=\"1.0\">").arg(declared) + body
               + QStringLiteral("</plist>\n");
    };
    QTest::newRow("UTF-8") << document(QStringLiteral("UTF-8")).toUtf8() << expected;
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF") + document(QStringLiteral("UTF-8")).toUtf8()
                                       << expected;
    // These encoders write no byte-order mark of their own, so the marked row adds it by hand and
    // the other really goes without.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    QTest::newRow("UTF-16LE with a mark") << QByteArray("\xFF\xFE") + QByteArray(le.encode(document(QStringLiteral("UTF-16"))))
                                          << expected;
    QTest::newRow("UTF-16BE unmarked") << QByteArray(be.encode(document(QStringLiteral("UTF-16")))) << expected;

    // A pair across the boundary of the reader's 64 KiB pieces, mark included.
    const QString open = QStringLiteral("<plist><dict><key>Description</key><string>");
    const QString close = QStringLiteral("</string><key>k</key><string>v</string></dict></plist>");
    for (int shift = -1; shift <= 1; ++shift) {
        // With the mark, the pair starts at byte 65534 + 2 * shift. For shift 0 its first half
        // ends exactly at 65536 and the second half opens the next piece; for -1 the whole pair
        // lies before the boundary and for 1 the whole pair after it.
        const QString pairText = QString(32766 - open.size() + shift, QLatin1Char('x')) + QChar(0xD83D) + QChar(0xDE00);
        QTest::newRow(qPrintable(QStringLiteral("UTF-16LE, a pair across pieces, %1").arg(shift)))
            << QByteArray("\xFF\xFE") + QByteArray(le.encode(open + pairText + close)) << pairText;
    }

    // Latin-1 has no pair to carry.
    const QString latinUnit = QStringLiteral("a]b\r\nc&amp;d&#xE9;e\u00E9f ]");
    const QString latinText = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<plist version=\"1.0\">"
                                             "<dict><key>Description</key><string>")
                              + latinUnit.repeated(20000)
                              + QStringLiteral("</string><key>k</key><string>v</string></dict></plist>\n");
    QTest::newRow("ISO-8859-1") << latinText.toLatin1() << QStringLiteral("a]b\nc&d\u00E9e\u00E9f ]").repeated(20000);
}

void TestPropertyList::longTextsReadInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    PlistValue value;
    QString error;
    QVERIFY2(readPropertyList(bytes, &value, &error) == status::kOK, qPrintable(error));
    const QString description = value.value(QStringLiteral("Description")).toString();
    // The sizes are compared first because a lost or doubled character then shows as two plain
    // numbers; the texts run up to 280000 units.
    QCOMPARE(description.size(), expected.size());
    QVERIFY(description == expected);
    QCOMPARE(value.value(QStringLiteral("k")).toString(), QStringLiteral("v"));
}

// What comes at the end of one piece of the file and the start of the next is read as if the
// file were whole, wherever the boundary falls. The reader's pieces are 64 KiB.
void TestPropertyList::piecesMeetAnywhere_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    constexpr qsizetype kPiece = 64 * 1024;
    const QByteArray head = "<plist><string>";
    const QByteArray tail = "</string></plist>";
    for (int shift = -3; shift <= 3; ++shift) {
        // Text up to the boundary, then what follows the root: after the end of the first piece
        // the reader must still see it.
        const QByteArray filler(kPiece - head.size() - tail.size() + shift, 'x');
        // The document is 65536 + shift bytes long. At 0 the root ends exactly with the piece and
        // the text after it opens the next one; at -3 the first three bytes of that text still
        // belong to the first piece, and at 3 the closing tag itself is split.
        const QByteArray document = head + filler + tail;
        QTest::newRow(qPrintable(QStringLiteral("text after the root, %1").arg(shift))) << document + "junk" << false;
        QTest::newRow(qPrintable(QStringLiteral("comment after the root, %1").arg(shift)))
            << document + "<!-- fine -->\n" << true;
        // A second root is refused even though it starts in a new piece, so the reader has to
        // remember across pieces that the root is already closed.
        QTest::newRow(qPrintable(QStringLiteral("second root, %1").arg(shift))) << document + "<plist/>" << false;
        // A character of three bytes across the boundary.
        const QByteArray three = head + QByteArray(kPiece - head.size() - 1 + shift, 'x') + "\xE2\x82\xAC" + tail;
        // The character starts at byte 65535 + shift. Shift 0 leaves one byte before the boundary
        // and two after, and -1 leaves two and one; the incomplete bytes have to be kept until the
        // next piece arrives.
        QTest::newRow(qPrintable(QStringLiteral("three-byte character, %1").arg(shift))) << three << true;
        // "]]>" is refused in text however the cuts fall.
        const QByteArray marker = head + QByteArray(8192 - 2 + shift, 'x') + "]]>" + tail;
        // The mark starts after 8190 + shift characters of text, so the shifts move its three
        // characters step by step past the same place. XML does not allow it in character data,
        // and it must be recognized even if its parts arrive separately.
        QTest::newRow(qPrintable(QStringLiteral("]]> in text, %1").arg(shift))) << marker << false;
    }
    // The two bytes left at the end begin a character of three. Bytes kept back for a next piece
    // have to be reported when none comes, even though the root was complete.
    QTest::newRow("sequence cut short at the end") << head + "x" + tail + "\xE2\x82" << false;
    QTest::newRow("odd UTF-16 byte at the end") << QByteArray("\xFF\xFE") + QByteArray("<\0p\0l\0i\0s\0t\0/\0>\0", 16) + "\n"
                                                << false;
    QTest::newRow("high surrogate at the end") << QByteArray("\xFF\xFE") + QByteArray("<\0p\0l\0i\0s\0t\0/\0>\0\x3D\xD8", 18)
                                               << false;
}

void TestPropertyList::piecesMeetAnywhere()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    PlistValue value;
    QString error;
    QCOMPARE(readPropertyList(bytes, &value, &error) == status::kOK, valid);
    QCOMPARE(value.isNone(), !valid);
}

// Read from pieces, the size cap and a failing read stop it; the read's status is given back.
void TestPropertyList::readsFromPieces()
{
    const QByteArray document = xmlDocument("<dict><key>a</key><string>" + QByteArray(300000, 'y') + "</string></dict>");
    // Makes a source that fails on call number failAt; calls are counted from 1, so 0 never fails.
    // Call n hands out the bytes from (n - 1) * 1000 on, which relies on the reader asking for at
    // least 1000 each time. The counter belongs to the caller and has to outlive the source.
    const auto piecesOf = [&document](int failAt, int* calls) {
        return PlistPieces([&document, failAt, calls](qsizetype maxBytes, QByteArray* piece) {
            piece->clear();
            if (++*calls == failAt)
                return status::kIOError;
            *piece = document.mid((*calls - 1) * 1000, qMin<qsizetype>(maxBytes, 1000));
            return status::kOK;
        });
    };
    int calls = 0;
    PlistValue value;
    QString error;
    // Pieces shorter than asked are fine before the end.
    QVERIFY2(readPropertyList(piecesOf(0, &calls), &value, &error) == status::kOK, qPrintable(error));
    QCOMPARE(value.value(QStringLiteral("a")).toString().size(), 300000);
    calls = 0;
    // This source fills each request completely. Here calls holds the number of bytes already
    // handed out, not the number of calls, so it must be set back to 0 before each new read;
    // otherwise the reader would find the end at once.
    const auto exact = PlistPieces([&document, &calls](qsizetype maxBytes, QByteArray* piece) {
        *piece = document.mid(calls, maxBytes);
        calls += piece->size();
        return status::kOK;
    });
    QVERIFY2(readPropertyList(exact, &value, &error) == status::kOK, qPrintable(error));
    QCOMPARE(value.value(QStringLiteral("a")).toString().size(), 300000);

    for (const int failAt : {1, 2, 5}) {
        int count = 0;
        // The status of the failed read reaches the caller as it is, so trouble with the disk is
        // not reported as a damaged list. The value still holds the good result of the read above
        // and has to be cleared.
        QCOMPARE(readPropertyList(piecesOf(failAt, &count), &value, &error), status::kIOError);
        QVERIFY(value.isNone());
        QVERIFY(!error.isEmpty());
    }

    PlistLimits limits;
    // One byte less than the document is too little, and its exact size below is enough, so the
    // cap is inclusive for pieces just as for a whole array.
    limits.maxBytes = document.size() - 1;
    calls = 0;
    QCOMPARE(readPropertyList(exact, &value, &error, limits), status::kFileTooLarge);
    limits.maxBytes = document.size();
    calls = 0;
    QCOMPARE(readPropertyList(exact, &value, &error, limits), status::kOK);
}

// Runs the tests with a core application only, so no display is needed. The moc file is included
// after it because a class with Q_OBJECT is defined here and not in a header.
QTEST_GUILESS_MAIN(TestPropertyList)
#include "tst_propertylist.moc"
