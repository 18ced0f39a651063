#pragma once

#include "audio/LoopSeamCheck.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

// Runs loop-seam checks off the calling thread and hands each result back on it, by checked().
// A checker destroyed early waits for the checks under way (each well under a second) and drops
// the ones not yet begun.
class LoopSeamChecker final : public QObject {
    Q_OBJECT
public:
    explicit LoopSeamChecker(QObject* parent = nullptr);
    ~LoopSeamChecker() override;
    LoopSeamChecker(const LoopSeamChecker&) = delete;
    LoopSeamChecker& operator=(const LoopSeamChecker&) = delete;

    // Queues a check of the sound file at path; checked(path, ...) follows.
    void check(const QString& path);
    // Checks queued or under way whose results have not been delivered yet.
    int pending() const { return m_pending; }

signals:
    void checked(const QString& path, const LoopSeam& seam);

private:
    void deliver(const QString& path, const LoopSeam& seam);

    QThreadPool m_pool;
    int m_pending = 0;
};
