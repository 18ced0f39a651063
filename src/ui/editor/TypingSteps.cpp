/*
 * Filters the events of the watched fields, to keep a run number for each and to take the undo and
 * redo keys before the field does. A run is made when first asked for and dropped when the field
 * loses the focus or endRuns is called, so the next typing starts a new step.
 */
#include "ui/editor/TypingSteps.h"

#include "ui/MyCarbonWindow.h"
#include "ui/editor/WorldUndoStack.h"

#include <QKeyEvent>
#include <QWidget>

TypingSteps::TypingSteps(WorldUndoStack& history, MyCarbonWindow& window, QObject* parent)
    : QObject(parent), m_history(history), m_window(window)
{
}

void TypingSteps::watch(QWidget* field)
{
    if (field)
        field->installEventFilter(this);
}

quint32 TypingSteps::runOf(const QWidget* field)
{
    // The lookup adds an entry of 0 for a field not yet in the table, and 0 means that it has no
    // run.
    quint32& run = m_runs[field];
    if (run == 0)
        run = m_history.newRun();
    return run;
}

void TypingSteps::endRuns()
{
    m_runs.clear();
}

bool TypingSteps::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        m_runs.remove(watched);
        break;
    case QEvent::KeyPress:
        if (takeUndoKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TypingSteps::takeUndoKey(const QKeyEvent* key)
{
    const QKeyCombination combination = key->keyCombination();
    const bool redoKey = key->matches(QKeySequence::Redo) ||
                         combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
    const bool undoKey = !redoKey && key->matches(QKeySequence::Undo);
    if (undoKey && m_window.undoAllowed()) {
        m_window.doUndo();
        return true;
    }
    if (redoKey && m_window.redoAllowed()) {
        m_window.doRedo();
        return true;
    }
    // With nothing to undo or redo in the window, the key goes on to the field.
    return false;
}
