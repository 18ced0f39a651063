// Stored alias records come back from the preferences file, which anyone can edit: every
// sequence of bytes must either resolve to an existing item or fail with a status.
#include "platform/FileAlias.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kSizeAt = 4;
constexpr qsizetype kPathLengthAt = 12;
constexpr qsizetype kHeaderSize = 48;

// Records of real items, so that mutations reach the path checks and the rename search and
// not only the header checks.
QList<QByteArray> gRecords;

void makeFixture()
{
    const QString root = QDir::tempPath() + QStringLiteral("/vellisca-fuzz-alias");
    QDir().mkpath(root + QStringLiteral("/World.vellisca/Loop Sounds"));
    QDir().mkpath(root + QStringLiteral("/World.vellisca/Environment Sounds"));
    QFile data(root + QStringLiteral("/World.vellisca/data.plist"));
    if (data.open(QIODevice::WriteOnly))
        data.write("<plist/>");
    data.close();
    QFile sound(root + QStringLiteral(u"/World.vellisca/Loop Sounds/R\u00e9gen.wav"));
    if (sound.open(QIODevice::WriteOnly))
        sound.write("RIFF");
    sound.close();
    for (const QString& item : {QStringLiteral("/World.vellisca"), QStringLiteral("/World.vellisca/data.plist"),
                                QStringLiteral(u"/World.vellisca/Loop Sounds/R\u00e9gen.wav"),
                                QStringLiteral("/World.vellisca/Environment Sounds")}) {
        FileRef ref;
        FileAlias alias;
        if (FileRef::fromPath(root + item, &ref) == status::kOK && FileAlias::make(ref, &alias) == status::kOK)
            gRecords.append(alias.bytes());
    }
    if (gRecords.isEmpty())
        std::abort();
}

void put32(QByteArray* bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = char((value >> (8 * i)) & 0xFF);
}

void exercise(const FileAlias& alias)
{
    const quint32 stated = alias.statedSize();
    const qsizetype size = alias.bytes().size();
    if (size < 8 && stated != 0)
        std::abort();
    FileRef out;
    const Status err = alias.resolve(&out);
    if ((err == status::kOK) != out.isValid())
        std::abort();
    if (err > 0)
        std::abort();
    if (err == status::kOK && (qsizetype(stated) != size || !out.path().startsWith(QLatin1Char('/'))))
        std::abort();
    FileRef again;
    if (alias.resolve(&again) != err || compareFileRefs(again, out) != (err == status::kOK ? 0 : -1))
        std::abort();
    const FileAlias copy = alias;
    if (!(copy == alias))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    // The bytes as they are.
    exercise(FileAlias::fromBytes(input));

    // The bytes written over a real record from some offset on; with the low bit of the first
    // byte set, the size fields are made to agree with the result.
    if (size >= 2) {
        const quint8 control = data[0];
        QByteArray record = gRecords.at((control >> 1) % gRecords.size());
        const qsizetype at = qsizetype(data[1]) % (record.size() + 1);
        record = record.left(at) + input.mid(2);
        if ((control & 1) && record.size() >= kHeaderSize) {
            put32(&record, kSizeAt, quint32(record.size()));
            put32(&record, kPathLengthAt, quint32(record.size() - kHeaderSize));
        }
        exercise(FileAlias::fromBytes(record));
    }
    return 0;
}
