/*
 * Reads another process's CPU time and memory from /proc. Each sample updates a per-thread table
 * whose entries are never removed, and the total is summed from it on demand; memory is a separate
 * one-shot read that shares no state with it.
 */
#include "ProcessFigures.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace bench {

ProcessCpu::ProcessCpu(qint64 pid) : m_pid(pid)
{
    sample();
}

void ProcessCpu::sample()
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(m_pid);
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    int alive = 0;
    for (const QString& id : ids) {
        QFile file(tasks + QLatin1Char('/') + id + QStringLiteral("/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;  // ended since the listing
        bool ok = false;
        // "<ns on a CPU> <ns waiting to run> <time slices>"
        const qint64 ns = file.readAll().split(' ').value(0).toLongLong(&ok);
        // A thread that ends between open and read leaves no number to parse; its entry keeps the
        // last good figure.
        if (!ok)
            continue;
        ++alive;
        const qint64 tid = id.toLongLong();
        auto known = m_threads.find(tid);
        // The first sample sets the baseline: a thread at 5 ms then and 8 ms later adds 3 ms,
        // while one first seen later at 2 ms adds all 2.
        if (known == m_threads.end())
            m_threads.insert(tid, Thread{m_first ? ns : 0, ns});
        else
            known->lastNs = ns;
    }
    m_first = false;
    // Counts threads read in this pass, since m_threads also holds ended ones.
    m_mostThreads = std::max(m_mostThreads, alive);
}

double ProcessCpu::seconds() const
{
    qint64 ns = 0;
    for (const Thread& thread : m_threads)
        ns += thread.lastNs - thread.firstNs;
    return double(ns) * 1e-9;
}

bool readProcessMemory(qint64 pid, ProcessMemory* out)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines of "<Key>:   <n> kB" after a first line naming the range.
    QHash<QByteArray, double> kilobytes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !line.endsWith(" kB"))
            continue;
        bool ok = false;
        const double value = line.mid(colon + 1).trimmed().split(' ').value(0).toDouble(&ok);
        if (ok)
            kilobytes.insert(line.left(colon), value);
    }
    // Checked before `out` is written, so a failure leaves it unchanged. Swap may be absent and
    // then adds 0.
    if (!kilobytes.contains("Rss") || !kilobytes.contains("Pss") || !kilobytes.contains("Private_Dirty"))
        return false;
    out->rss = kilobytes.value("Rss") / 1024.0;
    out->pss = kilobytes.value("Pss") / 1024.0;
    out->privateDirty = (kilobytes.value("Private_Dirty") + kilobytes.value("Swap")) / 1024.0;
    return true;
}

}  // namespace bench
