#pragma once

#include <QHash>
#include <QObject>

class MyCarbonWindow;
class QKeyEvent;
class QWidget;
class WorldUndoStack;

// How typing in the editor's fields meets the world's history. A run of typing in one field is
// one step: it lasts until the field loses the keyboard focus, to another widget or to another
// window. A field takes Ctrl+Z for its own undo before the menu sees it; in the editor the
// world's history goes first, since the field's typing is a step of it. Main thread only.
class TypingSteps final : public QObject {
    Q_OBJECT
public:
    // Undo and redo go to the window's own (the editor's history).
    TypingSteps(WorldUndoStack& history, MyCarbonWindow& window, QObject* parent = nullptr);
    TypingSteps(const TypingSteps&) = delete;
    TypingSteps& operator=(const TypingSteps&) = delete;

    // Gives a field both rules: its own fields, and a group's name while it is edited in place.
    void watch(QWidget* field);
    // The field's run of typing, a new one when it has none.
    quint32 runOf(const QWidget* field);
    // Every run ends: the world was brought to another state (an undo or a redo).
    void endRuns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takeUndoKey(const QKeyEvent* key);

    WorldUndoStack& m_history;
    MyCarbonWindow& m_window;
    QHash<const QObject*, quint32> m_runs;
};
