// open_100_mp3_s, open_100_wav_s: seconds to make movies of 100 five-minute files, each with its
// exact duration, in a fresh engine (nothing shared or cached by us; the files themselves are
// in the system's cache after a first pass). Also open_100_mp3_without_header_s: the same MP3s
// stripped of their info frame, whose length has to be found by walking their frames. And
// create_max_ms: the longest one create of a five-minute file keeps the controlling thread, in
// milliseconds, over all of those runs.

#include "BenchSupport.h"

#include "audio/AudioEngine.h"
#include "audio/SoundMovie.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 48000;

double longestCreate = 0.0;

// Seconds to open every file; exits when one fails or their durations disagree.
double openAll(const QStringList& files)
{
    AudioEngine::shutdown();
    AudioEngine::useOfflineOutput(kRate);
    std::vector<std::unique_ptr<SoundMovie>> movies;
    movies.reserve(size_t(files.size()));
    const double start = bench::wallSeconds();
    for (const QString& file : files) {
        std::unique_ptr<SoundMovie> movie;
        const double before = bench::wallSeconds();
        const Status err = SoundMovie::createFromPath(file, &movie);
        longestCreate = std::max(longestCreate, bench::wallSeconds() - before);
        if (err != status::kOK) {
            std::fprintf(stderr, "bench_audio_open: %s: status %d\n", qPrintable(file), err);
            std::exit(1);
        }
        movies.push_back(std::move(movie));
    }
    const double seconds = bench::wallSeconds() - start;
    for (const auto& movie : movies) {
        if (movie->duration() != movies.front()->duration()) {
            std::fprintf(stderr, "bench_audio_open: copies of one sound with different durations\n");
            std::exit(1);
        }
    }
    return seconds;
}

double median(const QStringList& files)
{
    openAll(files);  // the files into the system's cache
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(openAll(files));
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// A copy of an MP3 without the info frame that follows its tags.
bool stripInfoFrame(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    qsizetype at = 0;
    if (bytes.startsWith("ID3") && bytes.size() > 10)
        at = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
    const qsizetype info = std::max(bytes.indexOf("Info", at), qsizetype(-1));
    const qsizetype next = bytes.indexOf(QByteArray("\xff\xfb", 2), at + 4);
    if (info < 0 || next < 0 || info > next)
        return false;
    bytes.remove(at, next - at);
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList mp3 = bench::inputs(QStringLiteral("mp3"), 100);
    const QStringList wav = bench::inputs(QStringLiteral("wav"), 100);
    bench::figure("open_100_mp3_s", median(mp3), "s");
    bench::figure("open_100_wav_s", median(wav), "s");

    QTemporaryDir dir(bench::inputsFolder() + QStringLiteral("/tmp-XXXXXX"));
    QStringList stripped;
    for (const QString& file : mp3) {
        const QString copy = dir.filePath(QFileInfo(file).fileName());
        if (!stripInfoFrame(file, copy)) {
            std::fprintf(stderr, "bench_audio_open: cannot strip %s\n", qPrintable(file));
            return 1;
        }
        stripped << copy;
    }
    bench::figure("open_100_mp3_without_header_s", median(stripped), "s");
    bench::figure("create_max_ms", longestCreate * 1000.0, "ms");
    AudioEngine::shutdown();
    return 0;
}
