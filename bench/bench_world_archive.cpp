// A world as one file: sharing a world of 100 MB of sounds and opening it again, and what a
// 10 GB archive bomb costs before it is refused.
//
//   share_mb_per_s        MB of the world written into its archive per second (synced, in place)
//   share_vs_cp_ratio     the share's time over that of `cp -r` of the package (synced alike)
//   unpack_mb_per_s       MB unpacked per second (checked, synced, named)
//   bomb_ratio            how many times its size a 10 GB bomb unpacks to (libarchive's deflate)
//   bomb_refused_s        seconds until it is refused
//
// The median of five runs each; the world is ten WAV files of 10 MB, which the zip stores.

#include "BenchSupport.h"

#include "platform/FileRef.h"
#include "world/World.h"
#include "world/WorldArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kSounds = 10;
constexpr int kFramesPerSound = 2'621'440;  // 10 MiB of 16-bit stereo

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int fail(const char* message)
{
    std::fprintf(stderr, "bench_world_archive: %s\n", message);
    return 1;
}

// A zip whose one sound is `total` bytes of zeros, deflated through libarchive a mebibyte at a
// time: a real bomb, made once.
bool writeBomb(const QString& path, qint64 total)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "Bomb.vellisca/Loop Sounds/rain.wav");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, total);
    ok = ok && archive_write_header(a, e) == ARCHIVE_OK;
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 done = 0; ok && done < total; done += zeros.size())
        ok = archive_write_data(a, zeros.constData(), size_t(zeros.size())) == zeros.size();
    archive_entry_free(e);
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail("no temporary folder");
    const QString package = dir.filePath(QStringLiteral("Evening Rain.vellisca"));
    QDir().mkpath(package + QStringLiteral("/Loop Sounds"));
    qint64 worldBytes = 0;
    for (int i = 0; i < kSounds; ++i) {
        const QString sound = package + QStringLiteral("/Loop Sounds/rain %1.wav").arg(i);
        if (!bench::writeSawtoothWav(sound, 48000, 2, kFramesPerSound, 37 + i, 12000))
            return fail("no sound");
        worldBytes += QFileInfo(sound).size();
    }
    QFile data(package + QStringLiteral("/data.plist"));
    if (!data.open(QIODevice::WriteOnly))
        return fail("no data.plist");
    QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>Name</key><string>Evening Rain</string><key>Loop Sounds</key><array>";
    for (int i = 0; i < kSounds; ++i)
        plist += "<dict><key>File Name</key><string>rain " + QByteArray::number(i) + ".wav</string></dict>";
    plist += "</array></dict></plist>\n";
    data.write(plist);
    data.close();
    worldBytes += plist.size();
    const double mb = double(worldBytes) / 1e6;

    const FileRef packageRef = bench::refOf(package);
    const FileRef folder = bench::refOf(dir.path());
    const QString worlds = dir.filePath(QStringLiteral("worlds"));
    QDir().mkpath(worlds);
    std::vector<double> share, copy, unpack;
    for (int run = 0; run < kRuns; ++run) {
        double t = bench::wallSeconds();
        if (worldarchive::writeArchive(packageRef, QStringLiteral("Evening Rain"), folder,
                                       QStringLiteral("shared.vellisca-world")) != status::kOK)
            return fail("share failed");
        share.push_back(bench::wallSeconds() - t);

        t = bench::wallSeconds();
        const QString copied = dir.filePath(QStringLiteral("copy.vellisca"));
        if (!bench::runProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cp -r \"$0\" \"$1\" && sync -f \"$1\""),
                                                      package, copied}))
            return fail("cp failed");
        copy.push_back(bench::wallSeconds() - t);
        QDir(copied).removeRecursively();

        FileRef unpacked;
        t = bench::wallSeconds();
        if (worldarchive::unpackArchive(bench::refOf(dir.filePath(QStringLiteral("shared.vellisca-world"))),
                                        bench::refOf(worlds), &unpacked) != status::kOK)
            return fail("unpack failed");
        unpack.push_back(bench::wallSeconds() - t);
        QDir(unpacked.path()).removeRecursively();
    }
    QFile::remove(dir.filePath(QStringLiteral("shared.vellisca-world")));
    bench::figure("share_mb_per_s", mb / median(share), "MB/s");
    bench::figure("share_vs_cp_ratio", median(share) / median(copy), "");
    bench::figure("unpack_mb_per_s", mb / median(unpack), "MB/s");

    const QString bomb = dir.filePath(QStringLiteral("bomb.vellisca-world"));
    if (!writeBomb(bomb, qint64(10) * 1024 * 1024 * 1024))
        return fail("no bomb");
    std::vector<double> refused;
    for (int run = 0; run < kRuns; ++run) {
        FileRef unpacked;
        const double t = bench::wallSeconds();
        if (worldarchive::unpackArchive(bench::refOf(bomb), bench::refOf(worlds), &unpacked) != status::kArchiveTooLarge)
            return fail("the bomb was not refused");
        refused.push_back(bench::wallSeconds() - t);
    }
    bench::figure("bomb_ratio", double(qint64(10) * 1024 * 1024 * 1024) / double(QFileInfo(bomb).size()), "");
    bench::figure("bomb_refused_s", median(refused), "s");
    return 0;
}
