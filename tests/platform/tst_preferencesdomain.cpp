/*
 * Tests PreferencesDomain, a key-value store kept in one property list file, against real files in
 * temporary folders. A typical test builds a domain on a path, changes values in memory, calls
 * synchronize() to write them and then opens another domain on the same path to see what a restart
 * would find. The failure tests compare the file's bytes and the folder listing with what was
 * there before, so a refused write may neither change the old file nor leave another beside it.
 * The file size limit and the folder permissions they alter are put back before the result of
 * synchronize() is checked.
 */
#include "platform/PreferencesDomain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// WriteOnly truncates, so an older file of the same name is replaced. A short write counts as a
// failure, and the file is closed when the QFile goes out of scope, before a caller reads it back.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

PlistDictionary everyType()
{
    QByteArray bytes;
    // 31 is odd, so i * 31 modulo 256 runs through every byte value in the first 256 steps. Zero
    // bytes and bytes above 127 are therefore both in the data.
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i * 31));
    return {
        {QStringLiteral("Master Volume"), PlistValue::fromReal(0.35)},
        {QStringLiteral("Count"), PlistValue::fromInteger(-42)},
        {QStringLiteral("Big"), PlistValue::fromInteger(std::numeric_limits<qint64>::max())},
        {QStringLiteral("Name"), PlistValue::fromString(QString::fromUtf8("Wald \xF0\x9F\x8C\xB2 & <Regen>"))},
        {QStringLiteral("Empty"), PlistValue::fromString(QString())},
        {QStringLiteral("On"), PlistValue::fromBoolean(true)},
        {QStringLiteral("Off"), PlistValue::fromBoolean(false)},
        {QStringLiteral("Last Played"), PlistValue::fromData(bytes)},
        {QStringLiteral("When"), PlistValue::fromDate(QDateTime(QDate(2026, 12, 18), QTime(10, 0), QTimeZone::utc()))},
        {QStringLiteral("Known Worlds"),
         PlistValue::fromArray({PlistValue::fromDictionary(
                                    {{QStringLiteral("Known World Name"), PlistValue::fromString(QStringLiteral("Rain"))},
                                     {QStringLiteral("Known World Alias"), PlistValue::fromData("alias bytes")}}),
                                PlistValue::fromDictionary({})})},
    };
}

// Hidden and System entries are listed too, because a temporary file left by a failed write may be
// a dot file that a plain listing omits. Comparing the full list with one expected name catches a
// leftover whatever it is called.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

// Qt Test runs initTestCase() first and then the other slots in the order declared. The slot
// ending in _data fills a table, and its namesake runs once per row. Tests that write files make
// their own temporary folder and so do not depend on one another.
class TestPreferencesDomain final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultFilePath();
    void missingFileReadsEmpty();
    void everyTypeSurvivesARestart();
    void settingNoneAndRemoving();
    void damagedFileReadsEmptyAndIsKept_data();
    void damagedFileReadsEmptyAndIsKept();
    void createsTheFolder();
    void folderUnderARegularFileFails();
    void unwritableFolderFails();
    void failedWriteLeavesTheOldFileWhole();
    void unwritableValueFails();
};

void TestPreferencesDomain::initTestCase()
{
    // Must come before a default path is asked for: test mode moves QStandardPaths to separate
    // locations, which keeps the tests away from the real settings of whoever runs them.
    QStandardPaths::setTestModeEnabled(true);
}

void TestPreferencesDomain::defaultFilePath()
{
    const QString path = PreferencesDomain::defaultFilePath();
    QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.plist"));
    QVERIFY(path.contains(QCoreApplication::applicationName()));
    QCOMPARE(PreferencesDomain().filePath(), path);
}

void TestPreferencesDomain::missingFileReadsEmpty()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.plist"));
    PreferencesDomain domain(path);
    QCOMPARE(domain.filePath(), path);
    QVERIFY(domain.value(QStringLiteral("Master Volume")).isNone());
    QVERIFY(!QFile::exists(path));  // reading makes no file

    // Synchronising no values writes an empty dictionary.
    QVERIFY(domain.synchronize());
    // Parsed directly and not through a second domain, because a domain reads a missing or broken
    // file as empty too and would hide a failed write.
    PlistValue root;
    QString error;
    QVERIFY2(readPropertyList(readFile(path), &root, &error) == status::kOK, qPrintable(error));
    QVERIFY(root.isDictionary());
    QVERIFY(root.toDictionary().isEmpty());
}

void TestPreferencesDomain::everyTypeSurvivesARestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.plist"));
    const PlistDictionary values = everyType();
    {
        PreferencesDomain domain(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            domain.setValue(it.key(), it.value());
        // Values read back at once, before any write.
        QVERIFY(domain.value(QStringLiteral("Count")) == PlistValue::fromInteger(-42));
        QVERIFY(domain.synchronize());
    }
    PreferencesDomain again(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY2(again.value(it.key()) == it.value(), qPrintable(it.key()));
    // Integer and real stay apart across the file.
    QVERIFY(again.value(QStringLiteral("Master Volume")).isReal());
    QVERIFY(again.value(QStringLiteral("Count")).isInteger());
    QVERIFY(again.value(QStringLiteral("Absent")).isNone());

    // The file is one XML property list with a dictionary at its root.
    const QByteArray text = readFile(path);
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    PlistValue root;
    QVERIFY(readPropertyList(text, &root) == status::kOK);
    // Comparing whole dictionaries also rules out extra keys, which the key-by-key loop above
    // would not notice.
    QVERIFY(root == PlistValue::fromDictionary(values));
}

// Three domains open the same path in turn: the first writes three keys, the second drops two of
// them, one by storing a none value and one by removeValue(), and the third sees what is left. A
// none value has no form in a property list, so setting it has to act as a removal. Master Volume
// is not touched by the second domain and must survive its write.
void TestPreferencesDomain::settingNoneAndRemoving()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.plist"));
    {
        PreferencesDomain domain(path);
        domain.setValue(QStringLiteral("Last Played"), PlistValue::fromData("x"));
        domain.setValue(QStringLiteral("Master Volume"), PlistValue::fromReal(1.0));
        domain.setValue(QStringLiteral("Gone"), PlistValue::fromInteger(1));
        QVERIFY(domain.synchronize());
    }
    {
        PreferencesDomain domain(path);
        QVERIFY(domain.value(QStringLiteral("Last Played")).isData());
        domain.setValue(QStringLiteral("Last Played"), PlistValue());
        QVERIFY(domain.value(QStringLiteral("Last Played")).isNone());
        domain.removeValue(QStringLiteral("Gone"));
        domain.removeValue(QStringLiteral("Never There"));
        QVERIFY(domain.value(QStringLiteral("Gone")).isNone());
        QVERIFY(domain.synchronize());
    }
    PreferencesDomain domain(path);
    QVERIFY(domain.value(QStringLiteral("Last Played")).isNone());
    QVERIFY(domain.value(QStringLiteral("Gone")).isNone());
    QVERIFY(domain.value(QStringLiteral("Master Volume")) == PlistValue::fromReal(1.0));
    QVERIFY(!readFile(path).contains("Last Played"));
}

void TestPreferencesDomain::damagedFileReadsEmptyAndIsKept_data()
{
    QTest::addColumn<QByteArray>("content");

    // The length is given because the first byte is zero; without it the constructor would stop
    // there and this row would become the empty file.
    QTest::newRow("garbage") << QByteArray("\x00\x01garbage\xFF", 11);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("truncated XML")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Master Volume</key>\n\t<real>0.");
    QTest::newRow("root is an array") << QByteArray("<plist><array><real>0.5</real></array></plist>");
    QTest::newRow("root is a string") << QByteArray("<plist><string>Master Volume</string></plist>");
    QTest::newRow("binary header only") << QByteArray("bplist00");
}

void TestPreferencesDomain::damagedFileReadsEmptyAndIsKept()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.plist"));
    QVERIFY(writeFile(path, content));

    PreferencesDomain domain(path);
    QVERIFY(domain.value(QStringLiteral("Master Volume")).isNone());
    domain.setValue(QStringLiteral("Master Volume"), PlistValue::fromReal(0.5));
    domain.removeValue(QStringLiteral("Other"));
    // Reading and changing values in memory leave the file exactly as it was.
    QCOMPARE(readFile(path), content);
    {
        // This domain is destroyed without a synchronize(), so the check after the block shows
        // that opening, reading and destroying a domain writes nothing.
        PreferencesDomain second(path);
        QVERIFY(second.value(QStringLiteral("Master Volume")).isNone());
    }
    QCOMPARE(readFile(path), content);

    QVERIFY(domain.synchronize());
    PreferencesDomain after(path);
    QVERIFY(after.value(QStringLiteral("Master Volume")) == PlistValue::fromReal(0.5));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("preferences.plist")});
}

void TestPreferencesDomain::createsTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config/vellisca/preferences.plist"));
    PreferencesDomain domain(path);
    domain.setValue(QStringLiteral("k"), PlistValue::fromBoolean(true));
    QVERIFY(domain.synchronize());
    QVERIFY(PreferencesDomain(path).value(QStringLiteral("k")).toBoolean());
}

void TestPreferencesDomain::folderUnderARegularFileFails()
{
    // A folder that cannot be made, whoever runs the test: its parent is a regular file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QVERIFY(writeFile(blocker, "not a folder"));
    const QString path = blocker + QStringLiteral("/vellisca/preferences.plist");
    PreferencesDomain domain(path);
    domain.setValue(QStringLiteral("k"), PlistValue::fromInteger(1));
    QVERIFY(!domain.synchronize());
    QCOMPARE(readFile(blocker), QByteArray("not a folder"));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("blocker")});
}

void TestPreferencesDomain::unwritableFolderFails()
{
    if (::geteuid() == 0)
        QSKIP("root may write into any folder");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/preferences.plist");
    const QByteArray old = "<plist><dict><key>k</key><integer>1</integer></dict></plist>";
    QVERIFY(writeFile(path, old));
    // Read and execute permission let the domain find and read the file, while the missing write
    // permission forbids creating or renaming entries. The file itself stays writable, so
    // overwriting it in place would work; the expected failure means the new text has to arrive as
    // a separate file that replaces the old one.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    PreferencesDomain domain(path);
    QVERIFY(domain.value(QStringLiteral("k")) == PlistValue::fromInteger(1));
    domain.setValue(QStringLiteral("k"), PlistValue::fromInteger(2));
    const bool synced = domain.synchronize();
    // Restored before the checks below, because a failed QVERIFY returns at once and QTemporaryDir
    // could not then empty the locked folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!synced);
    QCOMPARE(readFile(path), old);
    QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("preferences.plist")});
}

// The write runs out of room half-way (a file size limit stands in for a full disk, and binds
// root too): the old file must stay whole and no partial file may be left beside it.
void TestPreferencesDomain::failedWriteLeavesTheOldFileWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.plist"));
    {
        PreferencesDomain domain(path);
        domain.setValue(QStringLiteral("Master Volume"), PlistValue::fromReal(0.25));
        QVERIFY(domain.synchronize());
    }
    const QByteArray old = readFile(path);
    QVERIFY(old.size() < 4096);

    PreferencesDomain domain(path);
    domain.setValue(QStringLiteral("Master Volume"), PlistValue::fromReal(0.75));
    domain.setValue(QStringLiteral("Padding"), PlistValue::fromData(QByteArray(256 * 1024, 'p')));

    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored the write fails with an error that synchronize() can report.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit is lowered, since a process without privileges can raise it again up to
    // the hard limit but cannot raise a lowered hard limit. The 256 KiB of padding needs about 350
    // KB as base64, far more than 4096 bytes.
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept in a variable so that the limit and the signal handler are back before a check can
    // return early and leave the rest of the run restricted.
    const bool synced = domain.synchronize();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    QVERIFY(!synced);
    QCOMPARE(readFile(path), old);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("preferences.plist")});
    QVERIFY(PreferencesDomain(path).value(QStringLiteral("Master Volume")) == PlistValue::fromReal(0.25));

    // With room again the same values go through.
    QVERIFY(domain.synchronize());
    // The failed attempt must not drop the pending changes: the same domain, with no further
    // setValue(), now replaces 0.25 with 0.75.
    QVERIFY(PreferencesDomain(path).value(QStringLiteral("Master Volume")) == PlistValue::fromReal(0.75));
}

// The failure comes from the value here and not from the disk. One value without an XML form fails
// the whole write, k included, and the old bytes stay.
void TestPreferencesDomain::unwritableValueFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.plist"));
    {
        PreferencesDomain domain(path);
        domain.setValue(QStringLiteral("k"), PlistValue::fromInteger(1));
        QVERIFY(domain.synchronize());
    }
    const QByteArray old = readFile(path);
    PreferencesDomain domain(path);
    // The XML form writes the years 1 to 9999 only, so this value cannot be stored.
    domain.setValue(QStringLiteral("When"), PlistValue::fromDate(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)));
    QVERIFY(!domain.synchronize());
    QCOMPARE(readFile(path), old);
}

QTEST_GUILESS_MAIN(TestPreferencesDomain)
#include "tst_preferencesdomain.moc"
