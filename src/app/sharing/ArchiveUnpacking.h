#pragma once

#include "platform/FileRef.h"
#include "platform/Status.h"

#include <QObject>

#include <atomic>
#include <functional>

class QThread;

// Opening a world archive: it is unpacked into the worlds folder on a thread of its own, so
// that the world that plays and the windows go on while a large one unpacks. One at a time.
// Main thread only.
class ArchiveUnpacking final : public QObject {
    Q_OBJECT
public:
    // Runs on the main thread: the unpacked package, or why there is none.
    using Done = std::function<void(Status status, const FileRef& package)>;

    ArchiveUnpacking() = default;
    ~ArchiveUnpacking() override;  // an unpacking under way is cancelled and waited for
    ArchiveUnpacking(const ArchiveUnpacking&) = delete;
    ArchiveUnpacking& operator=(const ArchiveUnpacking&) = delete;

    bool isRunning() const { return m_thread != nullptr; }
    // Starts unpacking; -47 while another unpacking runs (`done` is then not called).
    Status start(const FileRef& archive, const FileRef& worldsFolder, Done done);

private:
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancelled{false};
    Status m_result = status::kOK;
    FileRef m_package;
};
