// A world as one file: shared and opened again whole and bit for bit, and archives built to
// do harm refused or bounded, with nothing written where they point and nothing left behind.

#include "WorldTestSupport.h"

#include "audio/AudioEngine.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "world/World.h"
#include "world/WorldArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <sys/stat.h>

#include <functional>
#include <thread>

using namespace worldarchive;

namespace {

// One entry of an archive made for a test.
struct Item {
    // Raw bytes rather than a QString, so a test can put in names such as "../escaped.wav" exactly
    // as written. A folder's path ends in "/" and goes with type AE_IFDIR.
    QByteArray path;
    mode_t type = AE_IFREG;
    QByteArray data;
    QByteArray link;  // a symbolic link's target, or a hard link's
    // A hard link keeps the type AE_IFREG and is told apart only by this flag; a symbolic link is
    // told by type AE_IFLNK and leaves the flag false. Both take their target from link.
    bool hardlink = false;
};

// Writes the items as a zip (or another libarchive format) at path.
bool writeItems(const QString& path, const QList<Item>& items, int format = ARCHIVE_FORMAT_ZIP)
{
    struct archive* a = archive_write_new();
    archive_write_set_format(a, format);
    // Zero turns off libarchive's own blocking, so the bytes go to the file as they come, without
    // being gathered into blocks of a fixed size.
    archive_write_set_bytes_per_block(a, 0);
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const Item& item : items) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, item.path.constData());
        archive_entry_set_filetype(e, item.type);
        // Only the permission bits are set here. The kind of item comes from the file type above,
        // so a folder and a link get 0644 too.
        archive_entry_set_perm(e, 0644);
        if (item.type == AE_IFLNK)
            archive_entry_set_symlink(e, item.link.constData());
        if (item.hardlink)
            archive_entry_set_hardlink(e, item.link.constData());
        archive_entry_set_size(e, item.data.size());
        // Once a step has failed, ok keeps the later headers and data from being written, but the
        // loop goes on so that the entry made in each turn is still freed.
        ok = ok && archive_write_header(e ? a : nullptr, e) == ARCHIVE_OK;
        if (ok && !item.data.isEmpty())
            ok = archive_write_data(a, item.data.constData(), size_t(item.data.size())) == item.data.size();
        archive_entry_free(e);
    }
    // The close stands left of && so that it runs even after a failure. For a zip it also writes
    // the central directory, so an archive whose close failed is not complete and must count as a
    // failure.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// The smallest data.plist these tests need: a dictionary with the Name key alone. The name goes
// into the XML as it is, so callers must pass one without markup characters such as & or <.
QByteArray plistNamed(const QString& name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Name</key><string>" +
           name.toUtf8() + "</string></dict></plist>\n";
}

// Appends the low `bytes` bytes of value, lowest first, as zip stores its numbers. putLE(&zip, 45,
// 2) appends 2D 00. Higher bytes are dropped without a word, so the caller picks a width that
// holds the value.
void putLE(QByteArray* out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->append(char((value >> (8 * i)) & 0xFF));
}

// A zip whose one sound unpacks to `total` bytes of zeros from about a thousandth of that. The
// deflate stream is one block of a mebibyte of zeros, compressed once and repeated: each ends
// in a full flush, so every copy stands alone. Building 10 GB this way takes milliseconds.
QByteArray zipBomb(qint64 total)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    // Negative window bits give a raw deflate stream, without zlib's header and trailer, which is
    // what a zip entry holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Far more room than needed: a mebibyte of zeros deflates to about a kibibyte. One deflate
    // call can therefore take the whole input and finish the flush, and no loop is needed around
    // it.
    QByteArray block(64 * 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = uInt(block.size());
    // The full flush ends on a byte boundary and forgets the window, so the block refers to
    // nothing before it and can be joined to a copy of itself. It does not mark the stream as
    // ended.
    deflate(&z, Z_FULL_FLUSH);
    block.truncate(block.size() - qsizetype(z.avail_out));
    QByteArray end(64, '\0');
    z.next_out = reinterpret_cast<Bytef*>(end.data());
    z.avail_out = uInt(end.size());
    // No input is left, so this gives only the closing piece of the stream. It is kept apart from
    // block because it may come just once, after the last copy.
    deflate(&z, Z_FINISH);
    end.truncate(end.size() - qsizetype(z.avail_out));
    deflateEnd(&z);

    // Whole mebibytes only: a remainder of total is dropped. For the 10 GB row, 10 * 1024 * 1024 *
    // 1024 / 1048576 gives 10240 copies.
    const qint64 copies = total / zeros.size();
    const uLong zerosCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    // Zero is the CRC of no data. Each turn works out the CRC of what came before joined to one
    // more mebibyte of zeros from the two checksums alone, so the full 10 GB is neither held nor
    // read.
    uLong crc = 0;
    for (qint64 i = 0; i < copies; ++i)
        crc = crc32_combine(crc, zerosCrc, z_off_t(zeros.size()));
    const qint64 compressed = copies * block.size() + end.size();
    const QByteArray name = "Bomb.vellisca/Loop Sounds/rain.wav";

    QByteArray zip;
    // The local header. Its fields have fixed widths and a fixed order, so a missing or misplaced
    // putLE would shift everything behind it.
    putLE(&zip, 0x04034b50, 4);
    putLE(&zip, 45, 2);
    putLE(&zip, 0, 2);
    putLE(&zip, 8, 2);
    putLE(&zip, 0, 4);  // time and date
    putLE(&zip, crc, 4);
    // All ones in both 32-bit size fields sends the reader to the zip64 extra field behind the
    // name, as 10 GB does not fit in 32 bits.
    putLE(&zip, 0xFFFFFFFF, 4);
    putLE(&zip, 0xFFFFFFFF, 4);
    putLE(&zip, quint64(name.size()), 2);
    // The length of the extra field: 2 bytes of ID, 2 of length, then two sizes of 8 bytes, 20 in
    // all. The unpacked size comes first there, the compressed one second.
    putLE(&zip, 20, 2);
    zip += name;
    putLE(&zip, 1, 2);  // zip64: both sizes
    putLE(&zip, 16, 2);
    putLE(&zip, quint64(copies * zeros.size()), 8);
    putLE(&zip, quint64(compressed), 8);
    // Room for the stream and the records after it, which are short, so the 10240 appends do not
    // make the array grow and copy itself again and again.
    zip.reserve(zip.size() + compressed + 200);
    for (qint64 i = 0; i < copies; ++i)
        zip += block;
    zip += end;

    // Taken before the central directory begins, as the end record has to give this offset.
    const qint64 centralAt = zip.size();
    putLE(&zip, 0x02014b50, 4);
    // The high byte, 3, says the entry was made on Unix. That makes the upper half of the external
    // attributes, written further down, a Unix file mode.
    putLE(&zip, 45 | (3 << 8), 2);
    putLE(&zip, 45, 2);
    putLE(&zip, 0, 2);
    putLE(&zip, 8, 2);
    putLE(&zip, 0, 4);
    putLE(&zip, crc, 4);
    putLE(&zip, 0xFFFFFFFF, 4);
    putLE(&zip, 0xFFFFFFFF, 4);
    putLE(&zip, quint64(name.size()), 2);
    putLE(&zip, 28, 2);
    putLE(&zip, 0, 2);  // comment
    putLE(&zip, 0, 2);  // disk
    putLE(&zip, 0, 2);  // internal attributes
    // An ordinary file with permissions 0644, in the upper 16 bits. This is the field that
    // patchZipMode changes in other archives.
    putLE(&zip, quint64(0100644) << 16, 4);
    putLE(&zip, 0, 4);  // the local header's offset
    zip += name;
    putLE(&zip, 1, 2);
    putLE(&zip, 24, 2);
    putLE(&zip, quint64(copies * zeros.size()), 8);
    putLE(&zip, quint64(compressed), 8);
    putLE(&zip, 0, 8);
    // Measured before the end record is added, as that record does not count as part of the
    // directory.
    const qint64 centralSize = zip.size() - centralAt;
    putLE(&zip, 0x06054b50, 4);
    putLE(&zip, 0, 2);
    putLE(&zip, 0, 2);
    putLE(&zip, 1, 2);
    putLE(&zip, 1, 2);
    putLE(&zip, quint64(centralSize), 4);
    // 32 bits are enough here although the sound is 10 GB: the offset counts compressed bytes,
    // about 10 MB, so the end record needs no zip64 form.
    putLE(&zip, quint64(centralAt), 4);
    putLE(&zip, 0, 2);
    return zip;
}

// A zip's central directory entry for `name` given the file type `mode` (a device, a pipe):
// libarchive writes only files, folders and links into a zip, a hand can write anything.
bool patchZipMode(const QString& path, const QByteArray& name, quint32 mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray zip = file.readAll();
    // Looks at the first central entry only and fails when that is not `name`. The caller must
    // therefore write the item to be patched first in the archive. The name starts 46 bytes in,
    // after the fixed part of the entry.
    const qsizetype at = zip.indexOf(QByteArray("PK\x01\x02", 4));
    if (at < 0 || zip.mid(at + 46, name.size()) != name)
        return false;
    // The four bytes at offset 38 are the external attributes, with the Unix mode in the upper
    // two. S_IFCHR | 0644 is 0x21A4, so the bytes become 00 00 A4 21.
    for (int i = 0; i < 4; ++i)
        zip[at + 38 + i] = char(((quint64(mode) << 16) >> (8 * i)) & 0xFF);
    // Reading left the position at the end. The patched bytes are as many as before, so writing
    // from the start replaces the file exactly, with nothing to cut off.
    file.seek(0);
    return file.write(zip) == zip.size();
}

// Every item below a folder, relative, folders marked with a trailing "/".
QStringList treeOf(const QString& folder)
{
    QStringList items;
    // Hidden and System are needed to see leftovers: working files that start with a dot, and
    // pipes, devices or broken links, which a plain listing leaves out. Links to folders are
    // listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // isDir() follows links, so the second test keeps a link to a folder from being listed
        // like a real folder: it gets no "/" and the comparison shows the difference.
        items << QDir(folder).relativeFilePath(path) + (info.isDir() && !info.isSymLink() ? QStringLiteral("/") : QString());
    }
    // A folder is read in no fixed order. Sorting lets two trees be compared as lists, and with
    // lists written out in the tests.
    items.sort();
    return items;
}

// A file that cannot be opened reads as empty, just like an empty one. Callers have to check that
// the file is there, or expect content that is not empty.
QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FileRef refOf(const QString& path)
{
    FileRef ref;
    FileRef::fromPath(path, &ref);
    return ref;
}

}  // namespace

// Each test gets its own temporary folder from init and loses it in cleanup. The tests share no
// files, only the offline output chosen once in initTestCase. Most pack a world from makeWorld or
// build an archive by hand, unpack it into m_worlds, and compare the folder trees with what they
// should be.
class TestWorldArchive final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTripKeepsTheWorldBitForBit();
    void unpackingNeverReplacesAWorld();
    void aCancelledUnpackLeavesNothing();
    void onlyThePackagesLayoutIsTaken();
    void hostileArchivesAreRefused_data();
    void hostileArchivesAreRefused();
    void aWorldTooLargeToUnpackIsNotShared();
    void aFailedOrCancelledShareLeavesNoFile_data();
    void aFailedOrCancelledShareLeavesNoFile();
    void safeNames_data();
    void safeNames();

private:
    // A world with a picture, a loop sound and an environment sound whose names are not ASCII.
    QString makeWorld(const QString& name);
    // Made anew from m_worlds at each call, so it is of use only once init has set the path and
    // made the folder.
    FileRef worlds() const { return refOf(m_worlds); }

    // Held by pointer so that init can replace it for the next test. Destroying it deletes the
    // folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_worlds;   // where archives unpack
    QString m_outside;  // beside it: where hostile archives point
};

// Runs once, ahead of the first init, so the output is chosen before a test makes a World. A
// failure here stops the whole run.
void TestWorldArchive::initTestCase()
{
    QCOMPARE(AudioEngine::useOfflineOutput(12000), status::kOK);
}

void TestWorldArchive::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The worlds folder lies two levels below share on purpose: a path that climbs one or two
    // levels out of it still lands inside share, where hostileArchivesAreRefused compares the
    // whole tree before and after.
    m_worlds = m_dir->filePath(QStringLiteral("share/vellisca/worlds"));
    m_outside = m_dir->filePath(QStringLiteral("share/outside"));
    QVERIFY(QDir().mkpath(m_worlds));
    QVERIFY(QDir().mkpath(m_outside));
    // Something to hit: an unpack that followed a link or an absolute path could change this file,
    // and its content would no longer read "untouched". The QFile closes it on leaving init.
    QFile sentinel(m_outside + QStringLiteral("/sentinel.txt"));
    QVERIFY(sentinel.open(QIODevice::WriteOnly));
    sentinel.write("untouched");
}

// Also runs after a test that failed. A failed check returns at once, before the test takes its
// own fault hook away, and the hook is global and may hold references to that test's locals. It
// must be gone before the next test writes files.
void TestWorldArchive::cleanup()
{
    fileio::setFaultHook({});
    m_dir.reset();
}

// Makes the sources beside the package in m_dir, saves a world that uses them, and returns the
// package's path, or an empty string when a step failed; callers check for that first. The sources
// stay in m_dir afterwards, so a test that lists that folder must take its listing after this
// call.
QString TestWorldArchive::makeWorld(const QString& name)
{
    const QString package = m_dir->filePath(name + QStringLiteral(".vellisca"));
    const QString loop = m_dir->filePath(QStringLiteral("Pluie d’été.wav"));
    const QString env = m_dir->filePath(QStringLiteral("bird.wav"));
    if (!worldtest::writeNoiseWav(loop, 12000, 24000, 7) || !worldtest::writeToneWav(env, 12000, 6000, 880.0))
        return QString();
    World world;
    world.setName(name);
    world.setAuthor(QStringLiteral("Ana Ñ"));
    world.setDescription(QStringLiteral("Rain on leaves, and a bird."));
    const quint32 loopID = world.addLoopSound(worldtest::aliasOf(loop));
    const quint32 envID = world.addEnvironmentSound(worldtest::aliasOf(env));
    // An ID of 0 means the sound was not added. Stopping here keeps a test from passing with a
    // world that lacks one of its sounds.
    if (loopID == 0 || envID == 0)
        return QString();
    world.setLoopSoundVolume(loopID, 0.75);
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString picturePath = m_dir->filePath(QStringLiteral("Évening.png"));
    if (!picture.save(picturePath))
        return QString();
    // Set before the save, which puts a copy into the package: the round trip expects Évening.png
    // beside data.plist.
    world.setPictureFileAlias(worldtest::aliasOf(picturePath));
    const SaveResult saved = world.doSaveAs(refOf(m_dir->path()), name + QStringLiteral(".vellisca"));
    return saved.succeeded() ? package : QString();
}

void TestWorldArchive::roundTripKeepsTheWorldBitForBit()
{
    const QString package = makeWorld(QStringLiteral("Evening Rain"));
    QVERIFY(!package.isEmpty());
    Progress progress;
    QCOMPARE(writeArchive(refOf(package), QStringLiteral("Evening Rain"), refOf(m_dir->path()),
                          QStringLiteral("Evening Rain.vellisca-world"), &progress),
             status::kOK);
    QVERIFY(progress.bytesTotal > 0);
    // The count must end exactly at the total, so that a progress display reaches its end and does
    // not pass it.
    QCOMPARE(progress.bytesDone.load(), progress.bytesTotal.load());
    // Nothing but the archive beside the package: no working file.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.vellisca-world*"), QStringLiteral(".*partial")},
                                           QDir::Files | QDir::Hidden),
             QStringList(QStringLiteral("Evening Rain.vellisca-world")));

    FileRef unpacked;
    QCOMPARE(unpackArchive(refOf(m_dir->filePath(QStringLiteral("Evening Rain.vellisca-world"))), worlds(), &unpacked),
             status::kOK);
    QCOMPARE(unpacked.path(), m_worlds + QStringLiteral("/Evening Rain.vellisca"));
    // The same files, bit for bit, and only them.
    QCOMPARE(treeOf(unpacked.path()), treeOf(package));
    // Meaningful only after the trees were found equal: contentsOf gives an empty array for a
    // missing file, which would match an empty one.
    for (const QString& item : treeOf(package)) {
        if (!item.endsWith(QLatin1Char('/')))
            QVERIFY2(contentsOf(package + QLatin1Char('/') + item) == contentsOf(unpacked.path() + QLatin1Char('/') + item),
                     qPrintable(item));
    }
    // Written out by hand, because comparing the two trees with each other would not notice a file
    // missing from both. The accented name comes last since the sort goes by character code, and É
    // lies beyond the plain letters.
    QCOMPARE(treeOf(m_worlds), QStringList({QStringLiteral("Evening Rain.vellisca/"),
                                           QStringLiteral("Evening Rain.vellisca/Environment Sounds/"),
                                           QStringLiteral("Evening Rain.vellisca/Environment Sounds/bird.wav"),
                                           QStringLiteral("Evening Rain.vellisca/Loop Sounds/"),
                                           QStringLiteral("Evening Rain.vellisca/Loop Sounds/Pluie d’été.wav"),
                                           QStringLiteral("Evening Rain.vellisca/data.plist"),
                                           QStringLiteral("Evening Rain.vellisca/Évening.png")}));

    // And the same world.
    World original, opened;
    QCOMPARE(original.loadFromPackage(refOf(package)), status::kOK);
    QCOMPARE(opened.loadFromPackage(unpacked), status::kOK);
    QCOMPARE(opened.getName(), original.getName());
    // Compared with what makeWorld set, not with the original: a value lost in the save would be
    // missing from both worlds and still compare equal. The volume 0.75 below is checked the same
    // way.
    QCOMPARE(opened.getAuthor(), QStringLiteral("Ana Ñ"));
    QCOMPARE(opened.getDescription(), original.getDescription());
    QCOMPARE(opened.getNumLoopSounds(), 1);
    QCOMPARE(opened.getNumEnvironmentSounds(), 1);
    QCOMPARE(opened.getLoopSoundVolume(opened.getIndLoopSoundID(0)), 0.75);
    QVERIFY(!opened.getPictureFileAlias().isNull());
}

void TestWorldArchive::unpackingNeverReplacesAWorld()
{
    const QString package = makeWorld(QStringLiteral("Evening Rain"));
    QVERIFY(!package.isEmpty());
    // The archive's file name differs from the world's on purpose: the names expected below show
    // that the package is named from what the archive holds, not from the archive's own file name.
    QCOMPARE(writeArchive(refOf(package), QStringLiteral("Evening Rain"), refOf(m_dir->path()),
                          QStringLiteral("shared.vellisca-world")),
             status::kOK);
    const FileRef archive = refOf(m_dir->filePath(QStringLiteral("shared.vellisca-world")));
    // A file of that name, and a world of the next, stand in the way.
    QFile blocker(m_worlds + QStringLiteral("/Evening Rain.vellisca"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("mine");
    blocker.close();
    // A folder this time, where the first obstacle is a file. Both kinds must count as taken, so
    // the first free name is the one with 3, and the second unpack of the same archive moves on to
    // 4.
    QVERIFY(QDir().mkpath(m_worlds + QStringLiteral("/Evening Rain 2.vellisca")));
    FileRef unpacked;
    QCOMPARE(unpackArchive(archive, worlds(), &unpacked), status::kOK);
    QCOMPARE(unpacked.name(), QStringLiteral("Evening Rain 3.vellisca"));
    QCOMPARE(unpackArchive(archive, worlds(), &unpacked), status::kOK);
    QCOMPARE(unpacked.name(), QStringLiteral("Evening Rain 4.vellisca"));
    QCOMPARE(contentsOf(blocker.fileName()), QByteArray("mine"));
    // Still empty: the world was not unpacked into the folder that already had the name.
    QVERIFY(QDir(m_worlds + QStringLiteral("/Evening Rain 2.vellisca")).isEmpty());
}

void TestWorldArchive::aCancelledUnpackLeavesNothing()
{
    const QString package = makeWorld(QStringLiteral("Evening Rain"));
    QVERIFY(!package.isEmpty());
    QCOMPARE(writeArchive(refOf(package), QStringLiteral("Evening Rain"), refOf(m_dir->path()),
                          QStringLiteral("shared.vellisca-world")),
             status::kOK);
    // Set before the call, so the unpack finds itself cancelled from the start. It must report
    // that and leave neither a world nor a working folder.
    const std::atomic<bool> cancelled{true};
    FileRef unpacked;
    QCOMPARE(unpackArchive(refOf(m_dir->filePath(QStringLiteral("shared.vellisca-world"))), worlds(), &unpacked,
                           Limits(), &cancelled),
             status::kCancelled);
    QVERIFY(!unpacked.isValid());
    QCOMPARE(treeOf(m_worlds), QStringList());
}

void TestWorldArchive::onlyThePackagesLayoutIsTaken()
{
    const QString path = m_dir->filePath(QStringLiteral("extra.vellisca-world"));
    // Only data.plist and Loop Sounds/a.wav may come out. The stray text file, the deeper folder,
    // the unknown folder, the second world and the inner archive are left out without making the
    // unpack fail, unlike the entries in hostileArchivesAreRefused.
    QVERIFY(writeItems(path, {
        {"Extra.vellisca/", AE_IFDIR, {}, {}, false},
        {"Extra.vellisca/data.plist", AE_IFREG, plistNamed(QStringLiteral("Extra")), {}, false},
        {"Extra.vellisca/Loop Sounds/a.wav", AE_IFREG, "sound", {}, false},
        {"Extra.vellisca/readme.txt", AE_IFREG, "not the picture", {}, false},
        {"Extra.vellisca/Loop Sounds/deeper/b.wav", AE_IFREG, "too deep", {}, false},
        {"Extra.vellisca/Other/c.wav", AE_IFREG, "no such folder", {}, false},
        {"Second.vellisca/data.plist", AE_IFREG, plistNamed(QStringLiteral("Second")), {}, false},
        {"inner.vellisca-world", AE_IFREG, "PK\x03\x04", {}, false},
    }));
    FileRef unpacked;
    QCOMPARE(unpackArchive(refOf(path), worlds(), &unpacked), status::kOK);
    // Loop Sounds has no entry of its own in the archive, so it must be made for the file in it.
    // Environment Sounds is not expected, as nothing asked for it.
    QCOMPARE(treeOf(m_worlds), QStringList({QStringLiteral("Extra.vellisca/"), QStringLiteral("Extra.vellisca/Loop Sounds/"),
                                           QStringLiteral("Extra.vellisca/Loop Sounds/a.wav"),
                                           QStringLiteral("Extra.vellisca/data.plist")}));
}

void TestWorldArchive::hostileArchivesAreRefused_data()
{
    // A row holds a function that builds its archive, not the archive itself. Qt Test calls this
    // data function before init has made the folder for the first row, so the paths are passed in
    // when the test runs.
    QTest::addColumn<std::function<bool(const QString& archive, const QString& outside)>>("build");
    QTest::addColumn<Status>("expected");
    using Build = std::function<bool(const QString&, const QString&)>;
    const QByteArray data = plistNamed(QStringLiteral("Rain"));

    // For rows that need no path outside. The list is captured by value because the function is
    // called after this one has returned.
    auto items = [](QList<Item> list) {
        return Build([list](const QString& archive, const QString&) { return writeItems(archive, list); });
    };
    QTest::newRow("a path up and out")
        << items({{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false}, {"../escaped.wav", AE_IFREG, "x", {}, false}})
        << status::kUnsafeArchive;
    // Starts in the right folder, so looking at the beginning of the path is not enough. From Loop
    // Sounds, three steps up lead out of the worlds folder.
    QTest::newRow("a path up through the sound folder")
        << items({{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                  {"Rain.vellisca/Loop Sounds/../../../outside/escaped.wav", AE_IFREG, "x", {}, false}})
        << status::kUnsafeArchive;
    QTest::newRow("an absolute path") << Build([data](const QString& archive, const QString& outside) {
        return writeItems(archive, {{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                                    {QFile::encodeName(outside) + "/escaped.wav", AE_IFREG, "x", {}, false}});
    }) << status::kUnsafeArchive;
    QTest::newRow("a symbolic link to a file outside") << Build([data](const QString& archive, const QString& outside) {
        return writeItems(archive, {{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                                    {"Rain.vellisca/Loop Sounds/a.wav", AE_IFLNK, {},
                                     QFile::encodeName(outside) + "/sentinel.txt", false}});
    }) << status::kUnsafeArchive;
    // The order matters: the link comes first, so a writer that followed it would put the second
    // file into the outside folder.
    QTest::newRow("a sound folder that links outside, then a file in it")
        << Build([data](const QString& archive, const QString& outside) {
               return writeItems(archive, {{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                                           {"Rain.vellisca/Loop Sounds", AE_IFLNK, {}, QFile::encodeName(outside), false},
                                           {"Rain.vellisca/Loop Sounds/escaped.wav", AE_IFREG, "x", {}, false}});
           })
        << status::kUnsafeArchive;
    // A zip has no hard links: libarchive writes one as an empty file, which is all it becomes.
    // In a tar they are real, and a tar is not a world archive at all.
    QTest::newRow("a hard link") << Build([data](const QString& archive, const QString& outside) {
        return writeItems(archive, {{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                                    {"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, {},
                                     QFile::encodeName(outside) + "/sentinel.txt", true}});
    }) << status::kOK;
    QTest::newRow("a hard link in a tar") << Build([data](const QString& archive, const QString& outside) {
        return writeItems(archive,
                          {{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                           {"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, {}, QFile::encodeName(outside) + "/sentinel.txt", true}},
                          ARCHIVE_FORMAT_TAR_PAX_RESTRICTED);
    }) << status::kBadArchive;
    // The sound comes before data.plist here because patchZipMode changes only the first entry of
    // the central directory.
    QTest::newRow("a device") << Build([data](const QString& archive, const QString&) {
        return writeItems(archive, {{"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, {}, {}, false},
                                    {"Rain.vellisca/data.plist", AE_IFREG, data, {}, false}}) &&
               patchZipMode(archive, "Rain.vellisca/Loop Sounds/a.wav", S_IFCHR | 0644);
    }) << status::kUnsafeArchive;
    // libarchive's zip reader gives a pipe's entry as a plain file: it unpacks as an empty one.
    QTest::newRow("a pipe") << Build([data](const QString& archive, const QString&) {
        return writeItems(archive, {{"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, {}, {}, false},
                                    {"Rain.vellisca/data.plist", AE_IFREG, data, {}, false}}) &&
               patchZipMode(archive, "Rain.vellisca/Loop Sounds/a.wav", S_IFIFO | 0644);
    }) << status::kOK;
    // Exactly 10 GiB unpacked, from about 10 MB on disk. The expected status has to come without
    // unpacking it whole.
    QTest::newRow("a 10 GB bomb") << Build([](const QString& archive, const QString&) {
        QFile file(archive);
        const QByteArray bomb = zipBomb(qint64(10) * 1024 * 1024 * 1024);
        return file.open(QIODevice::WriteOnly) && file.write(bomb) == bomb.size();
    }) << status::kArchiveTooLarge;
    QTest::newRow("50 000 entries") << Build([data](const QString& archive, const QString&) {
        QList<Item> list{{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false}};
        // One byte in each sound: the unpacked size stays tiny, and it is the number of entries,
        // 50001 with data.plist, that goes over a limit.
        for (int i = 0; i < 50000; ++i)
            list.append({"Rain.vellisca/Loop Sounds/" + QByteArray::number(i) + ".wav", AE_IFREG, "x", {}, false});
        return writeItems(archive, list);
    }) << status::kArchiveTooLarge;
    // A sound of noise, which does not compress: the middle of the archive is in its bytes.
    QByteArray noise(200000, '\0');
    // A fixed seed gives the same bytes on each run. The 200000 bytes are filled as 50000 numbers
    // of four bytes.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    auto cut = [data, noise](bool keepEnd) {
        return Build([data, noise, keepEnd](const QString& archive, const QString&) {
            if (!writeItems(archive, {{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                                      {"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, noise, {}, false}}))
                return false;
            QFile file(archive);
            if (!file.open(QIODevice::ReadWrite))
                return false;
            QByteArray bytes = file.readAll();
            if (keepEnd) {
                // The index whole, a sound's stored bytes changed: its checksum no longer agrees.
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
                file.seek(0);
                return file.write(bytes) == bytes.size();
            }
            // Half the file is gone, and with it the central directory, which a zip keeps at its
            // end.
            return file.resize(bytes.size() / 2);
        });
    };
    QTest::newRow("cut short") << cut(false) << status::kBadArchive;
    QTest::newRow("a damaged sound") << cut(true) << status::kBadArchive;
    QTest::newRow("a zip inside a zip") << Build([data](const QString& archive, const QString& outside) {
        const QString inner = outside + QStringLiteral("/../inner.zip");
        QByteArray innerBytes;
        if (!writeItems(inner, {{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false}}))
            return false;
        // The inner archive is read and deleted again while building, before the test lists the
        // share folder, so it cannot be taken for something the unpack left behind.
        innerBytes = contentsOf(inner);
        QFile::remove(inner);
        // The inner archive holds a complete world, but it is not opened: the outer one has no
        // data.plist of its own and counts as bad.
        return writeItems(archive, {{"Rain.vellisca-world", AE_IFREG, innerBytes, {}, false}});
    }) << status::kBadArchive;
    QTest::newRow("no data.plist")
        << items({{"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, "x", {}, false}}) << status::kBadArchive;
    QTest::newRow("a data.plist that is no property list")
        << items({{"Rain.vellisca/data.plist", AE_IFREG, "<plist><dict><key>", {}, false}}) << status::kBadArchive;
    // Refused outright, so which of the two contents would win does not depend on the order of the
    // entries.
    QTest::newRow("one name twice")
        << items({{"Rain.vellisca/data.plist", AE_IFREG, data, {}, false},
                  {"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, "first", {}, false},
                  {"Rain.vellisca/Loop Sounds/a.wav", AE_IFREG, "second", {}, false}})
        << status::kBadArchive;
    QTest::newRow("not an archive") << Build([](const QString& archive, const QString&) {
        QFile file(archive);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'z')) == 4096;
    }) << status::kBadArchive;
}

void TestWorldArchive::hostileArchivesAreRefused()
{
    QFETCH(std::function<bool(const QString&, const QString&)>, build);
    QFETCH(Status, expected);
    const QString archive = m_dir->filePath(QStringLiteral("hostile.vellisca-world"));
    QVERIFY(build(archive, m_outside));
    // Listed after the archive is built and before it is unpacked, so a difference at the end can
    // only come from the unpack.
    const QStringList outsideBefore = treeOf(m_dir->filePath(QStringLiteral("share")));
    FileRef unpacked;
    QCOMPARE(unpackArchive(refOf(archive), worlds(), &unpacked), expected);
    // The result is set on success alone: a caller must not get a reference to a world that was
    // refused.
    QCOMPARE(unpacked.isValid(), expected == status::kOK);
    if (unpacked.isValid()) {
        // Taken, but as plain files and folders only, all inside the world.
        for (const QString& item : treeOf(m_worlds)) {
            struct stat st;
            // lstat looks at the item itself. stat would follow a link and report an ordinary file
            // for one that points to a file.
            QCOMPARE(::lstat(QFile::encodeName(m_worlds + QLatin1Char('/') + item).constData(), &st), 0);
            QVERIFY2(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode), qPrintable(item));
        }
        // Clears away what was rightly unpacked, so the checks below are the same for the rows
        // that succeed and those that are refused.
        QVERIFY(QDir(unpacked.path()).removeRecursively());
    }
    // Nothing left in the worlds folder, nothing written beside it.
    QCOMPARE(treeOf(m_worlds), QStringList());
    QCOMPARE(treeOf(m_dir->filePath(QStringLiteral("share"))), outsideBefore);
    QCOMPARE(contentsOf(m_outside + QStringLiteral("/sentinel.txt")), QByteArray("untouched"));
    // The outermost folder as well: just the archive and share, so no working file was put beside
    // the archive either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("hostile.vellisca-world"), QStringLiteral("share")}));
}

void TestWorldArchive::aWorldTooLargeToUnpackIsNotShared()
{
    const QString package = makeWorld(QStringLiteral("Evening Rain"));
    QVERIFY(!package.isEmpty());
    Limits small;
    // Far less than makeWorld's two sounds take, so the cap is passed on both ways: first by the
    // share, then by the unpack.
    small.maxWorldBytes = 1000;
    QCOMPARE(writeArchive(refOf(package), QStringLiteral("Evening Rain"), refOf(m_dir->path()),
                          QStringLiteral("big.vellisca-world"), nullptr, small),
             status::kArchiveTooLarge);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("big.vellisca-world"))));

    // The same cap when unpacking, counted as the sounds unpack (they are stored: the ratio
    // alone would let them through).
    QCOMPARE(writeArchive(refOf(package), QStringLiteral("Evening Rain"), refOf(m_dir->path()),
                          QStringLiteral("big.vellisca-world")),
             status::kOK);
    FileRef unpacked;
    QCOMPARE(unpackArchive(refOf(m_dir->filePath(QStringLiteral("big.vellisca-world"))), worlds(), &unpacked, small),
             status::kArchiveTooLarge);
    QCOMPARE(treeOf(m_worlds), QStringList());
}

void TestWorldArchive::aFailedOrCancelledShareLeavesNoFile_data()
{
    // Besides the name of a file operation and the empty string, one row uses "last write", which
    // is no operation: the test knows it by its text and sets up its own hook.
    QTest::addColumn<QString>("failing");  // the file operation that fails; empty: cancelled
    QTest::addColumn<Status>("expected");
    // The expected status is also the one the hook returns, so these rows check that the share
    // passes the cause on unchanged.
    QTest::newRow("a write") << QString::fromLatin1(fileio::op::kWrite) << status::kDiskFull;
    QTest::newRow("the sync") << QString::fromLatin1(fileio::op::kSync) << status::kIOError;
    QTest::newRow("putting it in place") << QString::fromLatin1(fileio::op::kReplace) << status::kPermissionDenied;
    QTest::newRow("cancelled") << QString() << status::kCancelled;
    // After the last byte of the last sound, as the archive's index goes out.
    QTest::newRow("cancelled at the last write") << QStringLiteral("last write") << status::kCancelled;
}

void TestWorldArchive::aFailedOrCancelledShareLeavesNoFile()
{
    QFETCH(QString, failing);
    QFETCH(Status, expected);
    const QString package = makeWorld(QStringLiteral("Evening Rain"));
    QVERIFY(!package.isEmpty());
    const QString target = m_dir->filePath(QStringLiteral("Evening Rain.vellisca-world"));
    // An archive already stands under the target's name. A share that fails must leave it as it
    // was, so the new one may take its place only once it is complete.
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the archive shared yesterday");
    earlier.close();
    // Taken after the sources, the package and the earlier archive are there, so the same list
    // afterwards means that no working file stayed behind.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    Progress progress;
    if (failing.isEmpty()) {
        progress.cancelled = true;
    } else if (failing == QLatin1String("last write")) {
        // How many writes a share makes, counted in a share elsewhere; the last one cancels.
        int writes = 0;
        // Adds 1 for each write and lets every operation go through. It refers to the local count,
        // so it has to be replaced before that goes out of scope, as happens below.
        fileio::setFaultHook([&writes](const char* op) {
            writes += qstrcmp(op, fileio::op::kWrite) == 0;
            return status::kOK;
        });
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("count"))));
        QCOMPARE(writeArchive(refOf(package), QStringLiteral("Evening Rain"), refOf(m_dir->filePath(QStringLiteral("count"))),
                              QStringLiteral("count.vellisca-world")),
                 status::kOK);
        // Removed again because the folder is not in the listing taken before, and the final
        // comparison would fail on it.
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("count"))).removeRecursively());
        // Makes sure that the hook saw writes at all and that the last one is not also the first,
        // which would test the same as the plain cancelled row.
        QVERIFY(writes > 2);
        // Counts down from the number just measured: with 5 writes, left reaches 0 at the fifth,
        // which sets the flag and still succeeds. The share must therefore look at the flag once
        // more after its last write. This relies on both shares writing equally often, which is
        // why they pack the same package under the same name.
        fileio::setFaultHook([&progress, left = writes](const char* op) mutable {
            if (qstrcmp(op, fileio::op::kWrite) == 0 && --left == 0)
                progress.cancelled = true;
            return status::kOK;
        });
    } else
        fileio::setFaultHook([failing, expected](const char* op) {
            return failing == QLatin1String(op) ? expected : status::kOK;
        });
    QCOMPARE(writeArchive(refOf(package), QStringLiteral("Evening Rain"), refOf(m_dir->path()),
                          QStringLiteral("Evening Rain.vellisca-world"), &progress),
             expected);
    // Taken away before the checks, and before progress, which the hook may refer to, goes out of
    // scope.
    fileio::setFaultHook({});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(contentsOf(target), QByteArray("the archive shared yesterday"));
}

void TestWorldArchive::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    // Every row gets "fallback" as the second argument in safeNames, so a result of that name
    // means that nothing usable was left.
    QTest::newRow("plain") << QStringLiteral("Evening Rain") << QStringLiteral("Evening Rain");
    QTest::newRow("a slash") << QStringLiteral("Rain/Wind") << QStringLiteral("Rain-Wind");
    // Each slash becomes a hyphen, which gives "..-..-etc". The dots at the start are then
    // dropped, while those in the middle may stay, as they no longer stand alone between slashes.
    QTest::newRow("a path up") << QStringLiteral("../../etc") << QStringLiteral("-..-etc");
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("fallback");
    QTest::newRow("hidden, as saves work") << QStringLiteral(".Rain.save-host-12-1") << QStringLiteral("Rain.save-host-12-1");
    QTest::newRow("unpacking's working name") << QStringLiteral(".vellisca-unpack-1234abcd.partial")
                                               << QStringLiteral("vellisca-unpack-1234abcd.partial");
    // Dropped rather than replaced, so the words run together. A slash, in contrast, leaves a
    // hyphen.
    QTest::newRow("control characters") << QStringLiteral("Rain\nand\tWind\x01") << QStringLiteral("RainandWind");
    // The character would make the rest of the name show backwards, so that its real ending is
    // hidden. It is taken out and the letters after it keep their order.
    QTest::newRow("a right-to-left override") << QStringLiteral("Rain\u202Evaw.exe") << QStringLiteral("Rainvaw.exe");
    QTest::newRow("empty") << QString() << QStringLiteral("fallback");
    QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("fallback");
    // The expected name follows the constant. The two rows below have their lengths, 80 and 49,
    // written as numbers, so they need another look if the limits change.
    QTest::newRow("long") << QString(300, QLatin1Char('r')) << QString(kMaxNameLength, QLatin1Char('r'));
    // Three bytes each: the file name's 255 bytes run out before the characters do.
    QTest::newRow("long in bytes") << QString(150, QChar(0x96E8)) << QString(80, QChar(0x96E8));
    // Two units each, after one: a cut at the cap would fall inside a character.
    QString birds = QStringLiteral("a");
    for (int i = 0; i < 80; ++i)
        birds += QStringLiteral("🐦");
    QString fitting = QStringLiteral("a");
    // The "a" and 49 pairs make 99 units; one pair more would make 101. The name therefore ends
    // one whole character early rather than with half a pair.
    for (int i = 0; i < 49; ++i)
        fitting += QStringLiteral("🐦");
    QTest::newRow("not cut inside a character") << birds << fitting;
}

void TestWorldArchive::safeNames()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeWorldName(name, QStringLiteral("fallback")), safe);
}

// Runs with a core application only, so the tests need no display. Filling and saving a QImage
// works without one.
QTEST_GUILESS_MAIN(TestWorldArchive)
#include "tst_worldarchive.moc"
