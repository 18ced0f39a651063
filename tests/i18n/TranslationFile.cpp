/*
 * Streams a Qt Linguist .ts file into a flat list of messages, from which the tests take the
 * translated forms and count the entries still unfinished.
 */
#include "TranslationFile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace i18ntest {

QList<Message> readTranslationFile(const QString& path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            // A context's name precedes its messages, so it is kept here and copied into each
            // message that follows.
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = Message();
            message.context = context;
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type"));
            // Only an entry that is not done, or is obsolete, carries a type attribute.
            message.finished = type.isEmpty();
            if (message.numerus) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("numerusform"))
                        message.forms.append(xml.readElementText());
                    else
                        xml.skipCurrentElement();
                }
            } else {
                message.forms.append(xml.readElementText());
            }
            // One empty plural form is enough to make the whole entry unfinished, even when no
            // type says so.
            if (message.forms.isEmpty() || message.forms.contains(QString()))
                message.finished = false;
            messages.append(message);
        }
    }
    // After a syntax error the messages read so far are dropped, so a damaged file gives the same
    // empty list as one that cannot be opened.
    if (xml.hasError())
        return {};
    return messages;
}

QString translationFilePath(const QString& language)
{
    return QStringLiteral(VELLISCA_TRANSLATIONS_DIR "/vellisca_%1.ts").arg(language);
}

int unfinishedCount(const QList<Message>& messages)
{
    return int(std::count_if(messages.begin(), messages.end(), [](const Message& m) { return !m.finished; }));
}

}  // namespace i18ntest
