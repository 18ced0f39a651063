#pragma once

#include "platform/Status.h"
#include "world/WorldArchive.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QThread;
class World;

// Share World as File: the world written as one archive on a thread of its own, so that what
// plays and the windows go on undisturbed. A world with unsaved changes (or never saved) is
// written from a temporary copy of it, which the share removes. A cancelled or failed share
// leaves no file. Main thread only.
class WorldShare final : public QObject {
    Q_OBJECT
public:
    explicit WorldShare(QObject* parent = nullptr);
    ~WorldShare() override;  // a share under way is cancelled and waited for
    WorldShare(const WorldShare&) = delete;
    WorldShare& operator=(const WorldShare&) = delete;

    // Where temporary copies of unsaved worlds go (the cache folder unless set).
    void setTemporaryFolder(const QString& path) { m_tempParent = path; }

    // Starts writing `world` into the archive file `output`. A status other than 0 when it
    // cannot start (a share under way, no such folder, a copy that could not be saved): then
    // finished() does not follow.
    Status start(World& world, const QString& output);
    void cancel();

    bool isRunning() const { return m_thread != nullptr; }
    // 0 to 100.
    int percent() const;
    QString outputPath() const { return m_output; }

signals:
    void progressChanged(int percent);
    // The share is over: 0 with the file in place, else why there is none (-128: cancelled).
    void finished(Status status);

private:
    void threadFinished();
    void removeTemporaryCopy();

    QString m_tempParent;
    QString m_output;
    QString m_copyPath;
    QThread* m_thread = nullptr;
    std::unique_ptr<worldarchive::Progress> m_progress;
    Status m_result = status::kOK;
    QTimer m_poll;
    int m_lastPercent = -1;
};
