#pragma once

#include "audio/LoopSeamChecker.h"

#include <QMultiHash>
#include <QObject>
#include <QString>

class QModelIndex;
class SoundListModel;

// Warning marks on the loop-sound list for sounds that would click or gap where they loop.
// Every sound that enters the list (added, or listed when a world opens in the editor) is
// checked off the UI thread; a sound whose join is not smooth gets a mark whose tooltip says
// what was found.
class LoopSeamMarks final : public QObject {
    Q_OBJECT
public:
    explicit LoopSeamMarks(SoundListModel* loopSounds, QObject* parent = nullptr);
    ~LoopSeamMarks() override;
    LoopSeamMarks(const LoopSeamMarks&) = delete;
    LoopSeamMarks& operator=(const LoopSeamMarks&) = delete;

    int pending() const { return m_checker.pending(); }

signals:
    void marked(quint32 id, bool warns);  // a check's result reached the list

private:
    void itemsInserted(const QModelIndex& parent, int first, int last);
    void seamChecked(const QString& path, const LoopSeam& seam);

    SoundListModel* m_model;
    LoopSeamChecker m_checker;
    QMultiHash<QString, quint32> m_waiting;  // path -> the items waiting for its result
};
