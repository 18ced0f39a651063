#include "ui/TextChangeNotifier.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

void postTextChanged(QWidget* field)
{
    if (!field || field->isWindow())
        return;
    QCoreApplication::postEvent(field->window(), new TextChangedEvent(field));
}

// Sees every key a field receives; the notice it posts is handled after the key is applied.
class KeyNotifier final : public QObject {
public:
    explicit KeyNotifier(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            postTextChanged(qobject_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

TextChangedEvent::TextChangedEvent(QWidget* field) : QEvent(eventType()), m_field(field) {}

QEvent::Type TextChangedEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TextChangeNotifier::installTextChangeNotifier(QWidget* field)
{
    if (!field)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        QObject::connect(line, &QLineEdit::textEdited, line, [line] { postTextChanged(line); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        // A document has no signal for the user's edits alone, so a text set by the program
        // posts a notice too; the window then reads back what it has just set.
        QObject::connect(plain->document(), &QTextDocument::contentsChange, plain, [plain] { postTextChanged(plain); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        QObject::connect(rich->document(), &QTextDocument::contentsChange, rich, [rich] { postTextChanged(rich); });
    }
    field->installEventFilter(new KeyNotifier(field));
}
