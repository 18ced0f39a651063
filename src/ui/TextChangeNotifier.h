#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

// Posted to a field's window after every edit of the field, so that the window hears of each
// change while the user types, not only when the field loses the focus. Being posted, it
// arrives after the edit has reached the field: the window reads the field's new text.
class TextChangedEvent final : public QEvent {
public:
    explicit TextChangedEvent(QWidget* field);
    static QEvent::Type eventType();

    // The field whose text changed; null when it was destroyed before the notice arrived.
    QWidget* field() const { return m_field.data(); }

private:
    QPointer<QWidget> m_field;
};

// Gives an edit field (QLineEdit, QPlainTextEdit or QTextEdit) the notifier. Every key the
// field receives posts a notice, also keys that change no text, and so does every change that
// does not come from a key (paste, drop, undo from the context menu): one edit may give more
// than one notice, and the window must give the same result for each. A line edit notifies
// only of the user's edits; a text document of every change, also one the program makes. A
// field that is not inside a window posts nothing. Main thread only.
class TextChangeNotifier final {
public:
    static void installTextChangeNotifier(QWidget* field);
};
