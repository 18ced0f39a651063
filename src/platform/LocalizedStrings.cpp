#include "platform/LocalizedStrings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Keys looked up at run time are invisible to lupdate; listing each once here keeps them in
// the translation files.
[[maybe_unused]] const char* const kKnownKeys[] = {
    QT_TRANSLATE_NOOP("Misc", "Environment Sound Group Name"),
    QT_TRANSLATE_NOOP("Misc", "No Picture File Selected"),
    QT_TRANSLATE_NOOP("Misc", "Untitled SaveAs Filename"),
    QT_TRANSLATE_NOOP("Misc", "World Info"),
    QT_TRANSLATE_NOOP("Misc", "Untitled World Info"),
    QT_TRANSLATE_NOOP("Misc", "Select a picture file to represent this world"),
    QT_TRANSLATE_NOOP("Misc", "Select Looping Sound Files"),
    QT_TRANSLATE_NOOP("Misc", "Select Environment Sound Files"),
    QT_TRANSLATE_NOOP("Misc", "CreatingAWorld.html"),
    QT_TRANSLATE_NOOP("Errors", "Error Opening World"),
    QT_TRANSLATE_NOOP("Errors", "Error Saving World"),
};

const QString kEnglishFile = QStringLiteral(":/i18n/vellisca_en.qm");

// The translators, asked in this order: the user's language, the compiled-in English (the
// tables' texts and the English plurals), Qt's own texts in the user's language.
struct Translators {
    QTranslator local;
    QTranslator english;
    QTranslator qt;
    bool hasEnglish = false;
    bool hasLocal = false;
    bool hasQt = false;

    Translators()
    {
        const QLocale locale;
        hasEnglish = english.load(kEnglishFile);
        hasLocal = local.load(locale, QStringLiteral("vellisca"), QStringLiteral("_"), QStringLiteral(":/i18n")) &&
                   local.filePath() != kEnglishFile;
        hasQt = qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
};

Translators& translators()
{
    static Translators loaded;
    return loaded;
}

}  // namespace

void installTranslations()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // The last installed is asked first.
    Translators& all = translators();
    if (all.hasQt)
        QCoreApplication::installTranslator(&all.qt);
    if (all.hasEnglish)
        QCoreApplication::installTranslator(&all.english);
    if (all.hasLocal)
        QCoreApplication::installTranslator(&all.local);
}

QString localizedString(const char* table, const char* key)
{
    installTranslations();
    return QCoreApplication::translate(table, key);
}

namespace localized {

QString translate(const char* context, const char* sourceText, const char* disambiguation, int n)
{
    if (QCoreApplication::instance()) {
        installTranslations();
        return QCoreApplication::translate(context, sourceText, disambiguation, n);
    }
    Translators& all = translators();
    QString text;
    if (all.hasLocal)
        text = all.local.translate(context, sourceText, disambiguation, n);
    if (text.isNull() && all.hasEnglish)
        text = all.english.translate(context, sourceText, disambiguation, n);
    // Without an application object Qt fills in the count only in the source text.
    if (text.isNull())
        return QCoreApplication::translate(context, sourceText, disambiguation, n);
    if (n >= 0) {
        text.replace(QLatin1String("%Ln"), QLocale().toString(n));
        text.replace(QLatin1String("%n"), QString::number(n));
    }
    return text;
}

}  // namespace localized
