/*
 * Holds the world before and after one edit and has the history restore one or the other. When
 * steps of one run merge, the first step's before stays and the newest step's after replaces the
 * old one.
 */
#include "ui/editor/WorldEditCommand.h"

#include "ui/editor/WorldUndoStack.h"

#include <utility>

WorldEditCommand::WorldEditCommand(WorldUndoStack& history, WorldSnapshot before, WorldSnapshot after,
                                   const QString& text, quint32 run)
    : QUndoCommand(text), m_history(history), m_before(std::move(before)), m_after(std::move(after)), m_run(run)
{
}

void WorldEditCommand::undo()
{
    m_history.restore(m_before, m_after);
}

void WorldEditCommand::redo()
{
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    m_history.restore(m_after, m_before);
}

int WorldEditCommand::id() const
{
    // QUndoStack does not try to merge commands whose ID is -1, so an edit of run 0 stays a step
    // of its own.
    return m_run != 0 ? RUN_COMMAND_ID : -1;
}

bool WorldEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const WorldEditCommand*>(other);
    if (next->m_run != m_run)
        return false;
    m_after = next->m_after;
    // A drag back to where it started leaves no step.
    setObsolete(m_after == m_before);
    return true;
}
