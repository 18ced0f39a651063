#include "audio/LoopSeamChecker.h"

#include <QFile>
#include <QMetaObject>

LoopSeamChecker::LoopSeamChecker(QObject* parent)
    : QObject(parent)
{
    // Two at a time: enough to keep up with a world being opened, without crowding the
    // decoders that feed the playing sounds.
    m_pool.setMaxThreadCount(2);
}

LoopSeamChecker::~LoopSeamChecker()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void LoopSeamChecker::check(const QString& path)
{
    ++m_pending;
    m_pool.start([this, path] {
        const LoopSeam seam = loopseam::check(QFile::encodeName(path));
        // The destructor waits for this task, so the checker is alive while it posts; should
        // the checker be gone before the posted call runs, Qt drops the call.
        QMetaObject::invokeMethod(this, [this, path, seam] { deliver(path, seam); }, Qt::QueuedConnection);
    });
}

void LoopSeamChecker::deliver(const QString& path, const LoopSeam& seam)
{
    --m_pending;
    emit checked(path, seam);
}
