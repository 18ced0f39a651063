/*
 * Keeps a command ID in a dynamic property of a QAction, read back as 0 for a null action.
 */
#include "ui/CommandID.h"

#include <QAction>
#include <QString>

namespace {
constexpr char kCommandIDProperty[] = "commandID";
}

CommandID commandIDOf(const QAction* action)
{
    return action ? action->property(kCommandIDProperty).value<CommandID>() : 0;
}

void setCommandID(QAction* action, CommandID id)
{
    action->setProperty(kCommandIDProperty, QVariant::fromValue<CommandID>(id));
}

QString commandIDText(CommandID id)
{
    QString text;
    // The highest byte comes first: 0x6F70656E gives "open".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += QChar(char((id >> shift) & 0xFF));
    return text;
}
