/*
 * Decides whether an edit command applies to the focused widget, and carries it out. Both
 * functions wrap the focus in a TextField, which finds the line, rich or plain text field behind
 * it and answers questions about its state. performTextEditCommand() first asks
 * textEditCommandEnabled(), so a command is carried out under the same conditions that enable it.
 */
#include "app/TextEditing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The text field behind the focus: a line, a rich or a plain text field, or none.
struct TextField {
    QLineEdit* line = nullptr;
    QTextEdit* text = nullptr;
    QPlainTextEdit* plain = nullptr;

    explicit TextField(const QWidget* focus)
    {
        auto* widget = const_cast<QWidget*>(focus);
        // A spin box keeps its text in a child line edit, so the commands go to that child. If
        // there is none, the casts below all give null and exists() is false.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            widget = spin->findChild<QLineEdit*>();
        line = qobject_cast<QLineEdit*>(widget);
        text = qobject_cast<QTextEdit*>(widget);
        plain = qobject_cast<QPlainTextEdit*>(widget);
    }
    bool exists() const { return line || text || plain; }
    // This and the queries below end at `plain` without testing it, so they may be called only
    // after exists() has returned true.
    bool readOnly() const { return line ? line->isReadOnly() : text ? text->isReadOnly() : plain->isReadOnly(); }
    bool hasSelection() const
    {
        return line ? line->hasSelectedText() : text ? text->textCursor().hasSelection() : plain->textCursor().hasSelection();
    }
    // A line that hides its input, such as a password field, must not hand its text to the
    // clipboard. This blocks cut and copy; clear asks only for a selection and still works there.
    bool copyable() const { return hasSelection() && !(line && line->echoMode() != QLineEdit::Normal); }
    bool undoAvailable() const
    {
        return line ? line->isUndoAvailable() : text ? text->document()->isUndoAvailable() : plain->document()->isUndoAvailable();
    }
    bool redoAvailable() const
    {
        return line ? line->isRedoAvailable() : text ? text->document()->isRedoAvailable() : plain->document()->isRedoAvailable();
    }
    bool empty() const
    {
        return line ? line->text().isEmpty() : text ? text->document()->isEmpty() : plain->document()->isEmpty();
    }
};

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

}  // namespace

bool textEditCommandEnabled(const QWidget* focus, CommandID id)
{
    const TextField field(focus);
    if (!field.exists())
        return false;
    switch (id) {
    case command::kUndo: return field.undoAvailable() && !field.readOnly();
    case command::kRedo: return field.redoAvailable() && !field.readOnly();
    case command::kCut: return field.copyable() && !field.readOnly();
    case command::kCopy: return field.copyable();
    case command::kPaste: return !field.readOnly() && clipboardHasText();
    case command::kClear: return field.hasSelection() && !field.readOnly();
    // Selecting changes nothing, so a read-only field allows it as well.
    case command::kSelectAll: return !field.empty();
    default: return false;
    }
}

bool performTextEditCommand(QWidget* focus, CommandID id)
{
    // Past this check a field exists and `id` is one of the seven commands, so the default
    // branches below are not reached.
    if (!textEditCommandEnabled(focus, id))
        return false;
    const TextField field(focus);
    if (field.line) {
        switch (id) {
        case command::kUndo: field.line->undo(); break;
        case command::kRedo: field.line->redo(); break;
        case command::kCut: field.line->cut(); break;
        case command::kCopy: field.line->copy(); break;
        case command::kPaste: field.line->paste(); break;
        // del() removes the selection if there is one and otherwise the character after the
        // cursor; the check above has made sure of a selection.
        case command::kClear: field.line->del(); break;
        case command::kSelectAll: field.line->selectAll(); break;
        default: break;
        }
        return true;
    }
    // QTextEdit and QPlainTextEdit have these methods by the same names but no common base that
    // declares them, so a generic lambda serves both.
    auto act = [id](auto* edit) {
        switch (id) {
        case command::kUndo: edit->undo(); break;
        case command::kRedo: edit->redo(); break;
        case command::kCut: edit->cut(); break;
        case command::kCopy: edit->copy(); break;
        case command::kPaste: edit->paste(); break;
        // textCursor() returns a copy, but the copy edits the same document, so it need not be set
        // back.
        case command::kClear: edit->textCursor().removeSelectedText(); break;
        case command::kSelectAll: edit->selectAll(); break;
        default: break;
        }
    };
    if (field.text)
        act(field.text);
    else
        act(field.plain);
    return true;
}
