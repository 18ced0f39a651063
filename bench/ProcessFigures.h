#pragma once

// Figures of another running process, read from /proc: the CPU time of its threads as the
// scheduler counts it, and the memory it holds.

#include <QHash>
#include <QtGlobal>

namespace bench {

// The CPU time of every thread of a process from /proc/PID/task/*/schedstat: nanoseconds on a
// CPU as the scheduler counts them, where utime and stime are sampled at the timer tick and
// miss the short runs of a thread that wakes often. A thread that ends between two samples
// counts with what it had run at the last one: sample often enough for the threads to be seen.
class ProcessCpu final {
public:
    explicit ProcessCpu(qint64 pid);  // the first sample
    void sample();
    // From the first sample to the last: the threads seen then, and all of those born since.
    double seconds() const;
    int mostThreads() const { return m_mostThreads; }

private:
    struct Thread {
        qint64 firstNs = 0;
        qint64 lastNs = 0;
    };
    qint64 m_pid;
    QHash<qint64, Thread> m_threads;
    int m_mostThreads = 0;
    bool m_first = true;
};

// A process's memory from /proc/PID/smaps_rollup, in megabytes (MiB). `privateDirty` is its
// Private_Dirty plus its Swap: what only this process holds and the system cannot drop and
// read back from a file.
struct ProcessMemory {
    double rss = -1;
    double pss = -1;
    double privateDirty = -1;
};
bool readProcessMemory(qint64 pid, ProcessMemory* out);

}  // namespace bench
