/*
 * Sends the file of each row inserted into the loop-sound list to a seam check, and turns the
 * check's answer into a warning on the rows concerned. Requests and answers meet in m_waiting,
 * keyed by path, so one answer serves all the items that use the same file. A model reset empties
 * m_waiting, and an answer with no item waiting marks nothing.
 */
#include "ui/editor/LoopSeamMarks.h"

#include "platform/FileRef.h"
#include "ui/editor/SoundListModel.h"
#include "world/World.h"

LoopSeamMarks::LoopSeamMarks(SoundListModel* loopSounds, QObject* parent)
    : QObject(parent)
    , m_model(loopSounds)
{
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &LoopSeamMarks::itemsInserted);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_waiting.clear(); });
    connect(&m_checker, &LoopSeamChecker::checked, this, &LoopSeamMarks::seamChecked);
}

LoopSeamMarks::~LoopSeamMarks() = default;

void LoopSeamMarks::itemsInserted(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const quint32 id = m_model->itemID(m_model->index(row, 0, parent));
        FileRef file;
        if (id == 0 || m_model->world().getLoopSound(id).resolve(&file) != status::kOK)
            continue;
        const QString path = file.path();
        // Tested before the id is inserted below; the other way round the path would already be
        // there and no check would start.
        if (!m_waiting.contains(path))
            m_checker.check(path);
        m_waiting.insert(path, id);
    }
}

void LoopSeamMarks::seamChecked(const QString& path, const LoopSeam& seam)
{
    const QList<quint32> ids = m_waiting.values(path);
    m_waiting.remove(path);
    for (quint32 id : ids) {
        // Gone from the list meanwhile (removed, another world opened): nothing to mark.
        if (!m_model->contains(id))
            continue;
        m_model->setItemWarning(id, seam.warns() ? seam.reason : QString());
        emit marked(id, seam.warns());
    }
}
