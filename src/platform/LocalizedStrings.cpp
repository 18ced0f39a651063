#include "platform/LocalizedStrings.h"

#include <QCoreApplication>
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

void installTranslations()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // The compiled-in English texts come last, so a translation for the user's language,
    // when there is one, is asked first.
    auto* english = new QTranslator(QCoreApplication::instance());
    if (english->load(QStringLiteral(":/i18n/vellisca_en.qm")))
        QCoreApplication::installTranslator(english);
    auto* local = new QTranslator(QCoreApplication::instance());
    if (local->load(QLocale(), QStringLiteral("vellisca"), QStringLiteral("_"), QStringLiteral(":/i18n")) &&
        local->filePath() != english->filePath())
        QCoreApplication::installTranslator(local);
    else
        delete local;
}

}  // namespace

QString localizedString(const char* table, const char* key)
{
    installTranslations();
    return QCoreApplication::translate(table, key);
}
