// Peak memory while a world package's data.plist is read: a file just under the reader's size
// cap, in two shapes (one long text; many sound entries), read by World::loadFromPackage. The
// figure is the peak resident size above the process before the read, and that peak as a
// multiple of the file's size.

#include "BenchSupport.h"

#include "platform/FileRef.h"
#include "platform/PropertyList.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Makes the peak resident size start again from the current size.
void resetPeak()
{
    // Linux takes "5" written to clear_refs as the request to reset the process's peak resident
    // size. QFile buffers the write, so it reaches the kernel when `clear` is closed on leaving
    // the function.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Repeats a 45-byte sentence while the closing tags still fit, so the result never exceeds `bytes`
// (given room for head and tail) and falls at most 44 bytes short of it.
QByteArray longText(qsizetype bytes)
{
    QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "\t<key>Description</key>\n\t<string>";
    const QByteArray tail = "</string>\n</dict>\n</plist>\n";
    const QByteArray line = "A quiet shore at dusk, gulls and a far bell. ";
    QByteArray out = head;
    out.reserve(bytes);
    while (out.size() + line.size() + tail.size() <= bytes)
        out += line;
    out += tail;
    return out;
}

QByteArray manyEntries(qsizetype bytes)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "\t<key>Environment Sounds</key>\n\t<array>\n";
    const QByteArray tail = "\t</array>\n</dict>\n</plist>\n";
    out.reserve(bytes);
    for (int i = 0;; ++i) {
        const QByteArray entry = "\t\t<dict>\n\t\t\t<key>File Name</key>\n\t\t\t<string>sound " +
                                 QByteArray::number(i) +
                                 ".wav</string>\n\t\t\t<key>Min Volume</key>\n\t\t\t<real>0.25</real>\n"
                                 "\t\t\t<key>Max Interval</key>\n\t\t\t<integer>60</integer>\n\t\t</dict>\n";
        // Tested before appending, with the tail counted in, so the list ends on a whole entry and
        // the document stays well formed within `bytes`.
        if (out.size() + entry.size() + tail.size() > bytes)
            break;
        out += entry;
    }
    out += tail;
    return out;
}

// The caller's `text` stays in memory throughout, so it counts in the level before the read and
// not in the growth reported.
bool measure(const char* name, const QByteArray& text)
{
    QTemporaryDir dir;
    const QString package = dir.path() + QStringLiteral("/Big.vellisca");
    QDir().mkpath(package + QStringLiteral("/Environment Sounds"));
    QFile file(package + QStringLiteral("/data.plist"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    // Flushes QFile's buffer; the loader goes by the package's path and could otherwise find the
    // file cut short.
    file.close();
    FileRef ref;
    if (FileRef::fromPath(package, &ref) != status::kOK)
        return false;
    const double fileMegabytes = double(text.size()) / (1024.0 * 1024.0);
    World world;
    // Comes after the text and the empty World exist, so that building them, and any higher peak
    // of an earlier measurement, stays out of the figure.
    resetPeak();
    const double before = bench::residentMegabytes();
    const Status err = world.loadFromPackage(ref);
    const double peak = bench::peakResidentMegabytes() - before;
    if (err != status::kOK) {
        std::fprintf(stderr, "bench_plist_memory: %s: status %d\n", name, err);
        return false;
    }
    bench::figure(qPrintable(QStringLiteral("plist_%1_file_mb").arg(QLatin1String(name))), fileMegabytes, "MB");
    bench::figure(qPrintable(QStringLiteral("plist_%1_peak_mb").arg(QLatin1String(name))), peak, "MB");
    // For example, a 40 MB peak over an 8 MB file gives 5 x.
    bench::figure(qPrintable(QStringLiteral("plist_%1_peak_per_file").arg(QLatin1String(name))), peak / fileMegabytes,
                  "x");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype cap = World::MAX_DATA_FILE_BYTES - 1;
    bool ok = measure("long_text", longText(cap));
    // measure() stands left of && so that the second shape runs even when the first failed.
    ok = measure("many_entries", manyEntries(cap)) && ok;
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
