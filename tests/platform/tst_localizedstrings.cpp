/*
 * Checks that localizedString gives the expected English text for keys of two tables, and that a
 * key it cannot find comes back as its own text. The data function fills rows of table, key and
 * text, and the test function of the same name runs once for each row. The tests share no state
 * and can run in any order.
 */
#include "platform/LocalizedStrings.h"

#include <QtTest>

class TestLocalizedStrings final : public QObject {
    Q_OBJECT

private slots:
    void englishTexts_data();
    void englishTexts();
    void unknownKeyIsItsOwnText();
    void groupNameIsAFormat();
};

void TestLocalizedStrings::englishTexts_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("text");

    auto row = [](const char* table, const char* key, const char* text) {
        // The row is named after table and key, so a wrong text can be traced to its entry from
        // the test output. The cells have to have exactly the column types declared above, because
        // QFETCH checks them.
        QTest::addRow("%s/%s", table, key) << QByteArray(table) << QByteArray(key) << QString::fromUtf8(text);
    };
    row(MISC_STRINGS_FILE, ENVIRONMENT_SOUND_GROUP_NAME_KEY, "Group %1");
    row(MISC_STRINGS_FILE, NO_PICTURE_FILE_SELECTED_KEY, "No picture file selected");
    row(MISC_STRINGS_FILE, UNTITLED_SAVEAS_FILENAME_KEY, "Untitled World");
    row(MISC_STRINGS_FILE, WORLD_INFO_KEY, "%1 Info");
    row(MISC_STRINGS_FILE, UNTITLED_WORLD_INFO_KEY, "World Info");
    row(MISC_STRINGS_FILE, SELECT_PICTURE_FILE_PROMPT_KEY, "Select a Picture File to Represent This World");
    row(MISC_STRINGS_FILE, SELECT_LOOPING_SOUND_FILES_PROMPT_KEY, "Select Looping Sound Files");
    row(MISC_STRINGS_FILE, SELECT_ENVIRONMENT_SOUND_FILES_PROMPT_KEY, "Select Environment Sound Files");
    row(MISC_STRINGS_FILE, HELP_PAGE_CREATING_A_WORLD_KEY, "CreatingAWorld.html");
    row(ERRORS_STRINGS_FILE, UNKNOWN_ERROR_OPENING_WORLD, "The world could not be opened.");
    row(ERRORS_STRINGS_FILE, UNKNOWN_ERROR_SAVING_WORLD, "The world could not be saved.");
}

void TestLocalizedStrings::englishTexts()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, key);
    QFETCH(QString, text);
    QCOMPARE(localizedString(table.constData(), key.constData()), text);
}

void TestLocalizedStrings::unknownKeyIsItsOwnText()
{
    QCOMPARE(localizedString(MISC_STRINGS_FILE, "No Such Key Anywhere"), QStringLiteral("No Such Key Anywhere"));
    // A key of one table is not found in another.
    QCOMPARE(localizedString(ERRORS_STRINGS_FILE, NO_PICTURE_FILE_SELECTED_KEY),
             QString::fromLatin1(NO_PICTURE_FILE_SELECTED_KEY));
}

void TestLocalizedStrings::groupNameIsAFormat()
{
    // The text still holds its placeholder when it is returned; filling it in is the caller's
    // part, so "Group %1" with 3 becomes "Group 3".
    QCOMPARE(localizedString(MISC_STRINGS_FILE, ENVIRONMENT_SOUND_GROUP_NAME_KEY).arg(3), QStringLiteral("Group 3"));
}

QTEST_GUILESS_MAIN(TestLocalizedStrings)
#include "tst_localizedstrings.moc"
