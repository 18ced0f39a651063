#pragma once

#include "ui/editor/WorldSnapshot.h"

#include <QUndoCommand>

class WorldUndoStack;

// One step of the editor's undo history: the world before and after an edit. Undo and redo
// bring the world to one or the other through World operations (WorldUndoStack::restore).
// Steps of the same nonzero run merge into one: a slider drag, a run of typing in one field.
class WorldEditCommand final : public QUndoCommand {
public:
    static constexpr int RUN_COMMAND_ID = 1;

    // The edit is done already: the first redo, which QUndoStack::push makes, does nothing.
    WorldEditCommand(WorldUndoStack& history, WorldSnapshot before, WorldSnapshot after, const QString& text,
                     quint32 run);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    const WorldSnapshot& before() const { return m_before; }
    const WorldSnapshot& after() const { return m_after; }

private:
    WorldUndoStack& m_history;
    WorldSnapshot m_before;
    WorldSnapshot m_after;
    quint32 m_run;
    bool m_pushed = false;
};
