// seam_check_ms, seam_check_mp3_ms, seam_check_flac_ms: milliseconds to check the loop seam of
// one five-minute sound (the median over ten different files, each already in the system's
// cache), as WAV, as MP3 and as FLAC.

#include "BenchSupport.h"

#include "audio/LoopSeamCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianMilliseconds(const QStringList& files)
{
    std::vector<double> runs;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& file : files) {
            const double start = bench::wallSeconds();
            const LoopSeam seam = loopseam::check(QFile::encodeName(file));
            const double ms = (bench::wallSeconds() - start) * 1000.0;
            if (seam.status != status::kOK) {
                std::fprintf(stderr, "bench_loop_seam: %s: status %d\n", qPrintable(file), seam.status);
                std::exit(1);
            }
            if (pass == 1)  // the first pass brings the files into the cache
                runs.push_back(ms);
        }
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// One file of each of the ten sounds (the inputs hold ten copies of each).
QStringList distinct(const QStringList& files)
{
    QStringList out;
    for (const QString& file : files) {
        if (QFileInfo(file).fileName().startsWith(QLatin1Char('0')))
            out << file;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList wavs = distinct(bench::inputs(QStringLiteral("wav"), 100));
    const QStringList mp3s = distinct(bench::inputs(QStringLiteral("mp3"), 100));
    QTemporaryDir dir;
    QStringList flacs;
    for (const QString& wav : wavs) {
        const QString flac = dir.filePath(QFileInfo(wav).completeBaseName() + QStringLiteral(".flac"));
        if (!bench::runProgram(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                QStringLiteral("-y"), QStringLiteral("-i"), wav, flac}))
            return 1;
        flacs << flac;
    }
    bench::figure("seam_check_ms", medianMilliseconds(wavs), "ms");
    bench::figure("seam_check_mp3_ms", medianMilliseconds(mp3s), "ms");
    bench::figure("seam_check_flac_ms", medianMilliseconds(flacs), "ms");
    return 0;
}
