// The translation files against the sources: after lupdate a shipped language has nothing new
// and nothing untranslated, and every translation keeps the placeholders and the mnemonic of
// its source.

#include "TranslationFile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace i18ntest;

namespace {

// Context and source together name a message, in the failure lists and as the key for keys();
// messages alike in both share one name.
QString describe(const Message& message)
{
    return message.context + QLatin1String(": ") + message.source;
}

// The list is sorted, has no duplicates and loses the L of localised numbers, so a translation may
// reorder, repeat or localise its placeholders: "%2 of %L1, %1" gives %1 and %2.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?(\\d+|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.append(match.captured(0).remove(QLatin1Char('L')));
    found.sort();
    found.removeDuplicates();
    return found;
}

// Doubled ampersands stand for a literal one and go first, or their second half could pass for a
// mnemonic: "Save && &Quit" counts 1. An ampersand before a space or at the end counts as none.
int mnemonics(QString text)
{
    text.remove(QLatin1String("&&"));
    static const QRegularExpression mnemonic(QStringLiteral("&[^\\s&]"));
    int count = 0;
    for (QRegularExpressionMatchIterator it = mnemonic.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

QSet<QString> keys(const QList<Message>& messages)
{
    QSet<QString> found;
    for (const Message& message : messages)
        found.insert(describe(message));
    return found;
}

}  // namespace

class TestTranslationFiles final : public QObject {
    Q_OBJECT

private slots:
    void nothingLeftToTranslate_data();
    void nothingLeftToTranslate();
    void placeholdersAndMnemonicsKept_data();
    void placeholdersAndMnemonicsKept();
};

void TestTranslationFiles::nothingLeftToTranslate_data()
{
    // The column names and types must match the QFETCH lines of the test, which runs once for each
    // row.
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("mayBeUnfinished");
    // English is the source language: its file holds only the tables' texts and the plurals.
    QTest::newRow("en") << QStringLiteral("en") << false;
    for (const Language& language : kLanguages)
        QTest::newRow(language.code) << QString::fromLatin1(language.code) << language.mayBeUnfinished;
}

void TestTranslationFiles::nothingLeftToTranslate()
{
    QFETCH(QString, language);
    QFETCH(bool, mayBeUnfinished);
    const QList<Message> committed = readTranslationFile(translationFilePath(language));
    QVERIFY(!committed.isEmpty());
    // The allowance ends by itself: once such a language has no unfinished entry left, it is held
    // to the full check below like the others.
    if (mayBeUnfinished && unfinishedCount(committed) > 0)
        QSKIP(qPrintable(QStringLiteral("vellisca_%1.ts is still being translated: %2 entries to go")
                             .arg(language)
                             .arg(unfinishedCount(committed))));

    // lupdate over the sources, into a copy.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("vellisca_%1.ts").arg(language));
    QVERIFY(QFile::copy(translationFilePath(language), copy));
    QProcess lupdate;
    // lupdate rewrites the file it is given, so it works on the copy and the source tree stays as
    // it was. With -no-obsolete it drops the entries whose text has left the sources, which is
    // what makes them show up as gone below.
    lupdate.start(QStringLiteral(VELLISCA_LUPDATE),
                  {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-source-language"), QStringLiteral("en"),
                   QStringLiteral("-I"), QStringLiteral(VELLISCA_SOURCE_DIR "/src"),
                   QStringLiteral("@" VELLISCA_TRANSLATABLE_SOURCES), QStringLiteral("-ts"), copy});
    QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());
    const QList<Message> updated = readTranslationFile(copy);

    // The same texts as the sources: none added or dropped since the file was last updated.
    const QSet<QString> before = keys(committed);
    // Both differences are needed: a reworded source text appears once as new, under its new
    // wording, and once as gone, under the old one.
    const QSet<QString> after = keys(updated);
    QStringList changed;
    for (const QString& key : after - before)
        changed << QStringLiteral("new: ") + key;
    for (const QString& key : before - after)
        changed << QStringLiteral("gone: ") + key;
    QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("run the update_translations target:\n") +
                                           changed.join(QLatin1Char('\n'))));

    QStringList untranslated;
    for (const Message& message : updated) {
        // In English an ordinary text can stay unfinished, because the source text itself is
        // shown. Plural entries still need their forms, and the sources in Misc and Errors are
        // keys that need a text. In other languages every entry counts.
        const bool needed = language != QLatin1String("en") || message.numerus ||
                            message.context == QLatin1String("Misc") || message.context == QLatin1String("Errors");
        if (needed && !message.finished)
            untranslated << describe(message);
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

void TestTranslationFiles::placeholdersAndMnemonicsKept_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    for (const Language& language : kLanguages)
        QTest::newRow(language.code) << QString::fromLatin1(language.code);
}

void TestTranslationFiles::placeholdersAndMnemonicsKept()
{
    QFETCH(QString, language);
    const QList<Message> messages = readTranslationFile(translationFilePath(language));
    // With no messages the loop below would find nothing wrong and the test would pass without
    // checking anything.
    QVERIFY(!messages.isEmpty());
    QStringList wrong;
    for (const Message& message : messages) {
        if (!message.finished)
            continue;
        // The tables' keys are names, not texts: their placeholders are the English text's.
        const bool tableKey = message.context == QLatin1String("Misc") || message.context == QLatin1String("Errors");
        const QStringList wanted = placeholders(message.source);
        for (const QString& form : message.forms) {
            // Each plural form is compared on its own. For the source "%n sounds in %1", the form
            // "a sound in %1" yields only %1; %n is added back and the list equals the wanted %1,
            // %n.
            QStringList has = placeholders(form);
            // A singular form may say "a sound" for one.
            if (message.numerus && !has.contains(QLatin1String("%n")) && wanted.contains(QLatin1String("%n")))
                has = (has << QStringLiteral("%n")), has.sort();
            // The strings go to one arg() call, which replaces in a single pass. Chained calls
            // would also fill in a %1 or %2 that stands in the quoted form itself.
            if (!tableKey && has != wanted)
                wrong << QStringLiteral("placeholders %1 in “%2” for %3").arg(has.join(QLatin1Char(' ')), form, describe(message));
            // Table entries are not exempt here: a key without an ampersand calls for a text
            // without a mnemonic.
            if (mnemonics(form) != mnemonics(message.source))
                wrong << QStringLiteral("mnemonics of “%1” for %2").arg(form, describe(message));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestTranslationFiles)
#include "tst_translationfiles.moc"
