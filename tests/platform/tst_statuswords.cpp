/*
 * Checks the wording that status codes get, both as bare words and as a description that keeps the
 * number. Data-driven slots take their rows from the matching _data slot, while the others loop
 * over or compare fixed codes directly. One fallback text, "unexpected error", links the tests:
 * unlisted codes must produce it and known codes must not. A small in-memory translator, installed
 * for a single test, shows that the words pass through Qt's translation lookup.
 */
#include "platform/StatusWords.h"

#include <QtTest>

#include <QSet>
#include <QTranslator>

namespace {

// A translation table built in memory: the "Status" context with one entry.
class OneWordTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "Status") == 0 && qstrcmp(sourceText, "not found") == 0)
            return QStringLiteral("introuvable");
        // A null string tells Qt that this translator has no entry, so the lookup falls back to
        // the source text.
        return QString();
    }
    // The base class would report empty because no .qm data is loaded, and installTranslator()
    // returns false for an empty translator.
    bool isEmpty() const override { return false; }
};

}  // namespace

class TestStatusWords final : public QObject {
    Q_OBJECT

private slots:
    void plainWords_data();
    void plainWords();
    void everyKnownCodeHasWordsOfItsOwn();
    void otherCodesAreUnexpected_data();
    void otherCodesAreUnexpected();
    void describeKeepsTheNumber();
    void wordsAreTranslated();
};

void TestStatusWords::plainWords_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");
    QTest::newRow("missing") << int(status::kNotFound) << "not found";
    QTest::newRow("not a regular file") << int(status::kNotAFile) << "not a regular file";
    QTest::newRow("damaged property list") << int(status::kNotPropertyList) << "damaged property list";
    QTest::newRow("not a sound") << int(status::kBadSoundFile) << "not a sound";
    QTest::newRow("permission denied") << int(status::kPermissionDenied) << "permission denied";
}

void TestStatusWords::plainWords()
{
    QFETCH(int, code);
    QFETCH(QString, words);
    QCOMPARE(status::plainWords(Status(code)), words);
}

void TestStatusWords::everyKnownCodeHasWordsOfItsOwn()
{
    // This list is kept by hand, so a new status code is covered only once it is added here.
    const Status codes[] = {
        status::kOK,           status::kNotPropertyList, status::kIOError,       status::kDiskFull,
        status::kNotFound,     status::kBadName,         status::kFileBusy,      status::kDuplicateName,
        status::kParamError,   status::kPermissionDenied, status::kWritePermission, status::kOutOfMemory,
        status::kNotADirectory, status::kNotAFile,       status::kFileTooLarge,  status::kBadSoundFile,
        status::kSoundTimeout, status::kMovieTableFull,  status::kCancelled,     status::kBadArchive,
        status::kUnsafeArchive, status::kArchiveTooLarge,
    };
    // Holds the fallback text, so a known code that lacks its own words is caught by comparing
    // equal to it.
    const QString unexpected = status::plainWords(-12345);
    QSet<QString> seen;
    for (const Status code : codes) {
        const QString words = status::plainWords(code);
        QVERIFY2(!words.isEmpty() && words != unexpected, qPrintable(QString::number(code)));
        QVERIFY2(!seen.contains(words), qPrintable(words));
        seen.insert(words);
    }
}

void TestStatusWords::otherCodesAreUnexpected_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("an FFmpeg-sized code") << -12345;
    // The sign alone does not decide: 1 is unexpected, yet kMovieTableFull is 32767 and has words.
    QTest::newRow("positive") << 1;
    QTest::newRow("lowest") << int(std::numeric_limits<Status>::min());
}

void TestStatusWords::otherCodesAreUnexpected()
{
    QFETCH(int, code);
    QCOMPARE(status::plainWords(Status(code)), QStringLiteral("unexpected error"));
}

void TestStatusWords::describeKeepsTheNumber()
{
    // The numbers are spelled out as literals, so changing a constant's value fails here even if
    // its words stay the same.
    QCOMPARE(status::describe(status::kNotFound), QStringLiteral("not found (status -43)"));
    QCOMPARE(status::describe(status::kMovieTableFull), QStringLiteral("too many sounds playing (status 32767)"));
    QCOMPARE(status::describe(-12345), QStringLiteral("unexpected error (status -12345)"));
}

void TestStatusWords::wordsAreTranslated()
{
    OneWordTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString translated = status::plainWords(status::kNotFound);
    const QString untranslated = status::plainWords(status::kNotAFile);
    const QString described = status::describe(status::kNotFound);
    // All results are collected before this point because a failing QCOMPARE returns at once and
    // would skip the removal.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated, QStringLiteral("introuvable"));
    QCOMPARE(untranslated, QStringLiteral("not a regular file"));
    // Only the words change with the language; the "(status -43)" part stays as it is.
    QCOMPARE(described, QStringLiteral("introuvable (status -43)"));
}

// Provides a QCoreApplication, which installing translators relies on, without needing a display.
QTEST_GUILESS_MAIN(TestStatusWords)
#include "tst_statuswords.moc"
