#pragma once

// A translation file (.ts) as its messages, for the tests that check what the user reads.

#include <QList>
#include <QString>
#include <QStringList>

namespace i18ntest {

struct Message {
    QString context;
    QString source;
    bool numerus = false;
    bool finished = false;
    QStringList forms;  // the translation, or each plural form
};

// The messages of the file at `path`; empty when it cannot be read.
QList<Message> readTranslationFile(const QString& path);

// The file of `language` ("de") in the source tree.
QString translationFilePath(const QString& language);

// How many of the messages have no finished translation.
int unfinishedCount(const QList<Message>& messages);

// The shipped languages besides English, and whether the test waits for their translation:
// a language still being written skips its checks while entries are untranslated.
struct Language {
    const char* code;
    bool mayBeUnfinished;
};
inline constexpr Language kLanguages[] = {{"de", false}, {"fr", false}, {"es", false}};

}  // namespace i18ntest
