/*
 * Checks FileAlias, a byte record of a file's path and identity, against real items in temporary
 * folders. A typical test creates an item, takes a FileRef from its path, makes an alias, then
 * changes the disk or the bytes and compares the status and FileRef that resolving gives. The
 * cases pin down the order of resolving: the stored path comes first, and an entry of the same
 * folder with the stored identity is the fallback. Altered records start from a valid one and are
 * patched by the byte helpers, so the offsets must match the real layout. One table of malformed
 * records serves both resolve and resolveIdentity, which must answer alike.
 */
#include "platform/FileAlias.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Offsets of the record's fields, as FileAlias.h lays them out.
constexpr int kSizeAt = 4;
// Two bytes wide, as is the reserved field after it, so these are patched with put16 and the size
// and path length with put32.
constexpr int kVersionAt = 8;
constexpr int kReserved1At = 10;
constexpr int kPathLengthAt = 12;
constexpr int kInodeAt = 24;
constexpr int kBirthSecondsAt = 32;
constexpr int kReserved2At = 44;
// The path's bytes begin here and run to the end of the record, with no terminator: a 12-byte path
// makes a 60-byte record.
constexpr int kHeaderSize = 48;

bool makeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    // A short write counts as failure. The QFile closes on return, which flushes its buffer, so
    // the content is in the file before the caller looks at it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

void put32(QByteArray* bytes, int at, quint32 value)
{
    // Low byte first, whatever the machine's own order: 0x1234 is stored as 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = char((value >> (8 * i)) & 0xFF);
}

void put16(QByteArray* bytes, int at, quint16 value)
{
    (*bytes)[at] = char(value & 0xFF);
    (*bytes)[at + 1] = char(value >> 8);
}

quint64 get64(const QByteArray& bytes, int at)
{
    quint64 value = 0;
    // Starts at the highest byte and shifts it up, the reverse of how put32 lays bytes down: 01 02
    // followed by six zeros reads as 0x0201. The quint8 cast matters where char is signed, since a
    // byte of 0xFF would otherwise widen to all ones and swamp the bytes above it.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The record with another path, its size fields kept consistent.
QByteArray withPath(const QByteArray& record, const QByteArray& path)
{
    // Keeps the header, and with it the identity, so the result claims the same item under another
    // path. The record must have its full header, or the path would slide into the place of the
    // missing fields.
    QByteArray out = record.left(kHeaderSize) + path;
    // The stated size counts the header and the path length does not: a 5-byte path gives 53 and
    // 5.
    put32(&out, kSizeAt, quint32(out.size()));
    put32(&out, kPathLengthAt, quint32(path.size()));
    return out;
}

// Takes raw bytes the whole way a stored record goes, so a test can check altered bytes in one
// call.
Status resolveBytes(const QByteArray& bytes, FileRef* out)
{
    return FileAlias::fromBytes(bytes).resolve(out);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the rows of its namesake. The tests keep no members, so each has to set up the
// items it needs.
class TestFileAlias final : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void storesCleanPath();
    void none();
    void copyAndReset();
    void equality();

    void resolveAfterRename_data();
    void resolveAfterRename();
    void resolveAfterMoveElsewhere();
    void resolveAfterDeletion();
    void resolveAfterReplacement();
    void reusedInodeIsNotTheItem();

    void sizeMismatch();
    void hostileRecords_data();
    void hostileRecords();
    void relativePath();
    void identityAsResolved_data();
    void identityAsResolved();
    void hostileRecordsHaveNoIdentity_data();
    void hostileRecordsHaveNoIdentity();
};

void TestFileAlias::roundTrip_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << "rain.wav" << false;
    QTest::newRow("folder") << "Worlds" << true;
    QTest::newRow("world package") << "Forest.vellisca" << true;
    // The escapes keep the source plain ASCII. The two special characters take 2 and 4 bytes in
    // UTF-8, so this row fails if the path length is counted in characters instead of bytes.
    QTest::newRow("non-ASCII name") << QStringLiteral(u"Gr\u00fcn \U0001F332.wav") << false;
    QTest::newRow("deep") << "a/b/c/d/e.aiff" << false;
}

void TestFileAlias::roundTrip()
{
    QFETCH(QString, item);
    QFETCH(bool, folder);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(item);
    // Only the "deep" row needs new folders here, a/b/c/d. For the others the parent is the
    // temporary folder itself, and mkpath accepts a folder that exists.
    QVERIFY(QDir(tmp.path()).mkpath(QFileInfo(path).path()));
    // mkdir and opening a file create just the last component, so the parent has to be there
    // already.
    QVERIFY(folder ? QDir().mkdir(path) : makeFile(path));

    FileRef ref;
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);
    QVERIFY(!alias.isNull());
    // The stated size is read out of the record, so this compares a stored field with the number
    // of bytes really held.
    QCOMPARE(qsizetype(alias.statedSize()), alias.bytes().size());

    const QByteArray stored = alias.bytes();
    const FileAlias restored = FileAlias::fromBytes(stored);
    QVERIFY(restored == alias);
    FileRef resolved;
    QCOMPARE(restored.resolve(&resolved), status::kOK);
    // Zero means the same item. The path is compared on its own below, because the same item could
    // also be reached under another name.
    QCOMPARE(compareFileRefs(resolved, ref), 0);
    QCOMPARE(resolved.path(), ref.path());
}

void TestFileAlias::storesCleanPath()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The temporary folder may itself lie behind a link, and the stored path is expected with
    // links resolved, so the comparison must start from the canonical root.
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("real/sub")));
    QVERIFY(makeFile(root + QStringLiteral("/real/f")));
    QVERIFY(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/link")));
    FileRef ref;
    // Every part of this path needs cleaning: link leads to real, sub/.. cancels out, and the lone
    // dot and the doubled slash drop away, which leaves real/f. The folder sub must exist for the
    // system to step into it and back out.
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/link/sub/.././/f"), &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);
    // Everything after the header is compared, so a terminator or padding behind the path would
    // fail too.
    QCOMPARE(alias.bytes().mid(kHeaderSize), QFile::encodeName(root + QStringLiteral("/real/f")));
}

void TestFileAlias::none()
{
    const FileAlias none;
    QVERIFY(none.isNull());
    QCOMPARE(none.statedSize(), 0u);
    QVERIFY(none.bytes().isEmpty());
    FileRef out;
    QCOMPARE(none.resolve(&out), status::kParamError);
    QVERIFY(!out.isValid());

    // Starts out holding bytes, so that being null afterwards shows that a failed make clears its
    // output.
    FileAlias made = FileAlias::fromBytes("junk");
    QCOMPARE(FileAlias::make(FileRef(), &made), status::kParamError);
    QVERIFY(made.isNull());

    QVERIFY(!FileAlias::fromBytes(QByteArray()).isNull());  // stored empty data is a record, not none
}

// A copy is an alias of its own: resetting the original leaves it whole.
void TestFileAlias::copyAndReset()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("f"))));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("f")), &ref), status::kOK);
    FileAlias original;
    QCOMPARE(FileAlias::make(ref, &original), status::kOK);

    const FileAlias copy = original;
    QVERIFY(copy == original);
    // Assigning a null alias drops the bytes of the original. If the copy merely pointed at the
    // original's storage, the checks on it below would fail.
    original = FileAlias();
    QVERIFY(original.isNull());
    QVERIFY(original.bytes().isEmpty());
    QVERIFY(original == FileAlias());
    QVERIFY(!copy.isNull());
    FileRef out;
    QCOMPARE(copy.resolve(&out), status::kOK);
    QCOMPARE(compareFileRefs(out, ref), 0);
    QCOMPARE(original.resolve(&out), status::kParamError);

    const FileAlias copyOfNone = original;
    QVERIFY(copyOfNone.isNull());
}

void TestFileAlias::equality()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("a"))));
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("b"))));
    FileRef a, b;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("a")), &a), status::kOK);
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("b")), &b), status::kOK);
    FileAlias aliasA, aliasA2, aliasB;
    QCOMPARE(FileAlias::make(a, &aliasA), status::kOK);
    // Two records made separately from one unchanged file must match byte for byte, so make may
    // not store anything that varies from call to call, such as the time of the call.
    QCOMPARE(FileAlias::make(a, &aliasA2), status::kOK);
    QCOMPARE(FileAlias::make(b, &aliasB), status::kOK);
    QVERIFY(aliasA == aliasA2);
    QVERIFY(aliasA != aliasB);
    QVERIFY(FileAlias() == FileAlias());
    // Null and an empty record both have no bytes, yet they must compare unequal, so equality
    // cannot look at the bytes alone.
    QVERIFY(FileAlias() != FileAlias::fromBytes(QByteArray()));
}

void TestFileAlias::resolveAfterRename_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << false;
    QTest::newRow("package folder") << true;
}

void TestFileAlias::resolveAfterRename()
{
    QFETCH(bool, folder);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir dir(tmp.path());
    const QString before = tmp.filePath(QStringLiteral("Old.vellisca"));
    const QString after = tmp.filePath(QStringLiteral("New Name.vellisca"));
    QVERIFY(folder ? dir.mkdir(before) : makeFile(before));
    for (int i = 0; i < 20; ++i)  // other entries in the folder are looked past
        QVERIFY(makeFile(tmp.filePath(QStringLiteral("other %1").arg(i))));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(before, &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);

    // A rename within a folder keeps the inode and birth time, which is what lets the alias find
    // the item once the stored name is gone.
    QVERIFY(dir.rename(before, after));
    FileRef out;
    QCOMPARE(alias.resolve(&out), status::kOK);
    QCOMPARE(compareFileRefs(out, ref), 0);
    // Resolving reports the item's present path, not the stored one, and in canonical form, so the
    // expected path is made canonical as well.
    QCOMPARE(out.path(), QFileInfo(after).canonicalFilePath());
    QCOMPARE(out.name(), QStringLiteral("New Name.vellisca"));
}

void TestFileAlias::resolveAfterMoveElsewhere()
{
    // Only a rename within the folder is followed.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir dir(tmp.path());
    QVERIFY(dir.mkdir(QStringLiteral("here")));
    QVERIFY(dir.mkdir(QStringLiteral("there")));
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("here/f"))));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("here/f")), &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);
    // Both folders lie in one temporary folder, so the move is a plain rename and the file keeps
    // its identity. Not being found therefore comes from searching the stored folder alone.
    QVERIFY(dir.rename(QStringLiteral("here/f"), QStringLiteral("there/f")));
    FileRef out;
    QCOMPARE(alias.resolve(&out), status::kNotFound);
    QVERIFY(!out.isValid());
}

void TestFileAlias::resolveAfterDeletion()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir dir(tmp.path());
    QVERIFY(dir.mkdir(QStringLiteral("pkg")));
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("pkg/f"))));
    // Stays behind when its neighbour is deleted, so the search through the folder has an entry to
    // look at and must turn it down.
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("pkg/g"))));
    FileRef file, pkg;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("pkg/f")), &file), status::kOK);
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("pkg")), &pkg), status::kOK);
    FileAlias fileAlias, pkgAlias;
    QCOMPARE(FileAlias::make(file, &fileAlias), status::kOK);
    QCOMPARE(FileAlias::make(pkg, &pkgAlias), status::kOK);

    QVERIFY(QFile::remove(tmp.filePath(QStringLiteral("pkg/f"))));
    FileRef out;
    QCOMPARE(fileAlias.resolve(&out), status::kNotFound);
    QVERIFY(!out.isValid());
    // The FileRef was taken while the file existed. Making an alias from it now must fail and also
    // clear the record that fileAlias still holds.
    QCOMPARE(FileAlias::make(file, &fileAlias), status::kNotFound);
    QVERIFY(fileAlias.isNull());

    // The folder still contains g, so a plain rmdir would refuse to remove it.
    QVERIFY(QDir(tmp.filePath(QStringLiteral("pkg"))).removeRecursively());
    QCOMPARE(pkgAlias.resolve(&out), status::kNotFound);
}

void TestFileAlias::resolveAfterReplacement()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("f"));
    QVERIFY(makeFile(path, "old"));
    FileRef old;
    QCOMPARE(FileRef::fromPath(path, &old), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(old, &alias), status::kOK);
    // The old item stays in the folder under another name, so both candidates exist.
    QVERIFY(QFile::rename(path, tmp.filePath(QStringLiteral("f.old"))));
    QVERIFY(makeFile(path, "new"));
    FileRef now;
    QCOMPARE(FileRef::fromPath(path, &now), status::kOK);
    // The old file still exists and so still occupies its inode, which means the new one cannot
    // have been given the same identity.
    QVERIFY(compareFileRefs(now, old) != 0);

    FileRef out;
    QCOMPARE(alias.resolve(&out), status::kOK);
    // The item at the stored path wins even though its identity differs from the record's. This is
    // what keeps an alias working when a program saves by writing a new file over the old name.
    QCOMPARE(compareFileRefs(out, now), 0);
    QCOMPARE(out.path(), now.path());
}

void TestFileAlias::reusedInodeIsNotTheItem()
{
    // A file created after a deletion may get the deleted file's inode; its birth time differs.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("b"))));
    FileRef b;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("b")), &b), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(b, &alias), status::kOK);
    QByteArray record = alias.bytes();
    // A zero here is taken to mean that no birth time was recorded. Without one the record cannot
    // tell a reused inode from the original file, so there is nothing to check.
    if (get64(record, kBirthSecondsAt) == 0)
        QSKIP("this file system keeps no birth times");

    // A record of the same identity under a name that is gone, as for a renamed item.
    QByteArray renamed = withPath(record, QFileInfo(tmp.path()).canonicalFilePath().toUtf8() + "/gone");
    FileRef out;
    // The name in the record leads nowhere, so b can be found only by searching its folder for the
    // stored identity.
    QCOMPARE(resolveBytes(renamed, &out), status::kOK);
    QCOMPARE(compareFileRefs(out, b), 0);

    QByteArray reborn = renamed;
    // Flips the lowest bit of the lowest byte, which moves the birth time by one second and leaves
    // the inode alone. If the fallback compared only inodes, b would still be found.
    reborn[kBirthSecondsAt] = char(reborn[kBirthSecondsAt] ^ 0x01);
    QCOMPARE(resolveBytes(reborn, &out), status::kNotFound);
    QVERIFY(!out.isValid());
}

void TestFileAlias::sizeMismatch()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("f"))));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("f")), &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);
    const QByteArray record = alias.bytes();
    QCOMPARE(alias.statedSize(), quint32(record.size()));
    // The length is that of the encoded path, since a name outside ASCII has more bytes than
    // characters.
    QCOMPARE(alias.statedSize(), quint32(kHeaderSize + QFile::encodeName(ref.path()).size()));

    FileRef out;
    // The size field inside the record is untouched, so the record states one byte less than it
    // now holds. An excess byte is refused just as a missing one is.
    const FileAlias longer = FileAlias::fromBytes(record + '\0');
    QCOMPARE(longer.statedSize(), quint32(record.size()));
    QCOMPARE(longer.bytes().size(), record.size() + 1);
    QCOMPARE(longer.resolve(&out), status::kParamError);

    const FileAlias shorter = FileAlias::fromBytes(record.chopped(1));
    QCOMPARE(shorter.statedSize(), quint32(record.size()));
    QCOMPARE(shorter.bytes().size(), record.size() - 1);
    QCOMPARE(shorter.resolve(&out), status::kParamError);

    // A record that states a size it does not have, with the path length made to agree.
    QByteArray lying = record;
    // For a 60-byte record the fields become 76 and 28, and 48 + 28 is again 76. The two agree
    // with each other, so only a comparison with the real number of bytes can refuse the record.
    put32(&lying, kSizeAt, quint32(record.size() + 16));
    put32(&lying, kPathLengthAt, quint32(record.size() + 16 - kHeaderSize));
    QCOMPARE(resolveBytes(lying, &out), status::kParamError);

    // The size field fills bytes 4 to 7, so 8 bytes are the least from which it can be read. With
    // 7 the answer is 0, not a value pieced together from three bytes.
    QCOMPARE(FileAlias::fromBytes(record.left(7)).statedSize(), 0u);
    QCOMPARE(FileAlias::fromBytes(record.left(8)).statedSize(), quint32(record.size()));
}

void TestFileAlias::hostileRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("expected");

    // A valid record of a file that exists for as long as the test runs, so that every row
    // would resolve if its fault went unnoticed.
    static QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("sub")));
    QVERIFY(makeFile(root + QStringLiteral("/target")));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/target"), &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);
    const QByteArray valid = alias.bytes();
    const QByteArray rootBytes = QFile::encodeName(root);
    // Proves the base record good before it is altered. Otherwise a row could be refused for some
    // other reason and still pass.
    QCOMPARE(resolveBytes(valid, &ref), status::kOK);

    QTest::newRow("empty") << QByteArray() << status::kParamError;
    QTest::newRow("one byte") << QByteArray("V") << status::kParamError;
    QTest::newRow("magic only") << QByteArray("VLAR") << status::kParamError;
    // The fields are consistent, 48 and 0, so it is the missing path that must cause the refusal.
    QTest::newRow("header only, size agrees") << withPath(valid, QByteArray()) << status::kParamError;

    // Every proper prefix is tried, including cuts inside a field. From 8 bytes on, the prefix
    // still states the full size.
    for (int length = 0; length < valid.size(); ++length)
        QTest::addRow("truncated to %d", length) << valid.left(length) << status::kParamError;

    QByteArray bytes = valid;
    put32(&bytes, kSizeAt, 0xFFFFFFFFu);
    QTest::newRow("stated size 0xFFFFFFFF") << bytes << status::kParamError;
    bytes = valid;
    put32(&bytes, kSizeAt, 0);
    QTest::newRow("stated size 0") << bytes << status::kParamError;
    bytes = valid;
    put32(&bytes, kPathLengthAt, quint32(valid.size()));
    QTest::newRow("path length beyond the end") << bytes << status::kParamError;
    bytes = valid;
    // Added to the 48 bytes of header in 32 bits this wraps round to 47, so a sum of that width
    // would look small enough to pass.
    put32(&bytes, kPathLengthAt, 0xFFFFFFFFu);
    QTest::newRow("path length 0xFFFFFFFF") << bytes << status::kParamError;
    bytes = valid;
    // Leaves the last byte of the path outside the stated length. For a 60-byte record the field
    // says 11 where 12 bytes follow the header.
    put32(&bytes, kPathLengthAt, quint32(valid.size() - kHeaderSize - 1));
    QTest::newRow("path length short of the end") << bytes << status::kParamError;
    for (const quint16 version : {quint16(0), quint16(2), quint16(0xFFFF)}) {
        bytes = valid;
        put16(&bytes, kVersionAt, version);
        // The cast is needed because a quint16 passed through variable arguments arrives as int,
        // while %u expects unsigned.
        QTest::addRow("version %u", unsigned(version)) << bytes << status::kParamError;
    }
    bytes = valid;
    bytes[0] = 'X';
    QTest::newRow("bad magic") << bytes << status::kParamError;
    bytes = valid;
    put16(&bytes, kReserved1At, 1);
    QTest::newRow("reserved field set") << bytes << status::kParamError;
    bytes = valid;
    // Sets only the top bit, which lands in byte 47, the last of the header, so a check that reads
    // just part of the field would miss it.
    put32(&bytes, kReserved2At, 0x80000000u);
    QTest::newRow("second reserved field set") << bytes << status::kParamError;

    // withPath makes the size fields fit each path, so these rows can be refused for the path
    // alone.
    const auto pathRow = [&](const char* name, const QByteArray& path) {
        QTest::newRow(name) << withPath(valid, path) << status::kParamError;
    };
    pathRow("non-UTF-8 path", rootBytes + "/\xff\xfe");
    // C0 AF is a two-byte spelling of the slash, 2F. A lenient decoder would turn it into a
    // separator and reach the target.
    pathRow("overlong UTF-8 slash", rootBytes + "/\xc0\xaftarget");
    pathRow("UTF-8 surrogate", rootBytes + "/\xed\xa0\x80");
    // E2 announces a three-byte sequence, but the path ends after two.
    pathRow("truncated UTF-8 sequence", rootBytes + "/\xe2\x82");
    pathRow("code point above U+10FFFF", rootBytes + "/\xf4\x90\x80\x80");
    // The explicit length is needed because the literal would otherwise end at the NUL: 7 bytes of
    // /target, the NUL and 4 of junk make 12. Handed to the system as a C string, the path would
    // stop at the NUL and name the real target.
    pathRow("embedded NUL", rootBytes + QByteArray("/target\0junk", 12));
    pathRow("NUL before the name", rootBytes + QByteArray("\0/target", 8));
    // The folder sub exists, so the system itself would follow this path to the target. The record
    // is refused for its form, as are the dot and double slash rows.
    pathRow("dot-dot component", rootBytes + "/sub/../target");
    pathRow("dot-dot to the top", rootBytes + "/../../../../../../../.." + rootBytes + "/target");
    pathRow("dot component", rootBytes + "/./target");
    pathRow("double slash", rootBytes + "//target");
    pathRow("trailing slash", rootBytes + "/sub/");
    pathRow("component over 255 bytes", rootBytes + '/' + QByteArray(256, 'n'));
    // Doubling 2100 slashes into "/a" pairs gives 4200 bytes, cut to 4100. The cut falls between
    // pairs, so the components stay short, no slash trails, and only the total length is at fault.
    pathRow("path over 4095 bytes", rootBytes + QByteArray(2100, '/').replace("/", "/a").left(4100));
    pathRow("relative", "target");
    pathRow("empty path", QByteArray());

    // Well-formed records of nothing (the target's identity, but not in its folder).
    QTest::newRow("path to nothing") << withPath(valid, rootBytes + "/sub/none") << status::kNotFound;
    // The target is a regular file, so the path cannot be followed at all, yet the answer is the
    // same as for a missing name.
    QTest::newRow("below a file") << withPath(valid, rootBytes + "/target/x") << status::kNotFound;
    QTest::newRow("folder that is gone") << withPath(valid, rootBytes + "/gone/target") << status::kNotFound;

    // A fixed seed gives the same rows on each run, so a failing row can be run again by its name.
    QRandomGenerator random(20261218);
    for (int i = 0; i < 300; ++i) {
        // The length runs from 0 to 399, which covers records both shorter and longer than the
        // header.
        QByteArray noise(int(random.bounded(400)), Qt::Uninitialized);
        for (char& c : noise)
            c = char(random.bounded(256));
        QTest::addRow("random %d", i) << noise << status::kParamError;
    }
    // Random bodies behind a header that claims the right size: only the contents can fail.
    for (int i = 0; i < 300; ++i) {
        // At least one byte long, because the first is overwritten with a slash below. Without
        // that slash a row could be refused merely for being relative.
        QByteArray body(int(random.bounded(1, 200)), Qt::Uninitialized);
        for (char& c : body)
            c = char(random.bounded(256));
        body[0] = '/';
        QByteArray record = withPath(valid, body);
        for (int k = kInodeAt; k < kBirthSecondsAt; ++k)
            record[k] = char(random.bounded(256));
        // A clean random path could name something that exists ("/a"); these never can.
        record += "/\xff";
        // withPath set both fields before the last two bytes were added. A 10-byte body gave 58
        // and 10 and now needs 60 and 12, or the row would fail for its size rather than its path.
        put32(&record, kSizeAt, quint32(record.size()));
        put32(&record, kPathLengthAt, quint32(record.size() - kHeaderSize));
        QTest::addRow("random path %d", i) << record << status::kParamError;
    }
    // Random identities behind a clean path of nothing.
    for (int i = 0; i < 50; ++i) {
        QByteArray record = withPath(valid, rootBytes + "/none" + QByteArray::number(i));
        // Fills bytes 16 to 43, from just behind the path length up to the second reserved field.
        // The target's own identity must not stay: these names lie in the target's folder, so the
        // search would take the target for the renamed item and succeed.
        for (int k = kSizeAt + 12; k < kReserved2At; ++k)
            record[k] = char(random.bounded(256));
        QTest::addRow("random identity %d", i) << record << status::kNotFound;
    }
}

void TestFileAlias::hostileRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, expected);
    const FileAlias alias = FileAlias::fromBytes(bytes);
    FileRef out;
    const Status err = alias.resolve(&out);
    QCOMPARE(err, expected);
    // No row expects success, so the output must stay invalid in every one of them.
    QVERIFY(!out.isValid());
    // The stated size is read only where the bytes hold it.
    if (bytes.size() < 8)
        QCOMPARE(alias.statedSize(), 0u);
}

void TestFileAlias::relativePath()
{
    // A relative path would resolve against the current folder; a record never holds one.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("target"))));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("target")), &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);
    const QString saved = QDir::currentPath();
    // With the current folder set here, "target" names a real file, so a resolver that accepted
    // relative paths would succeed.
    QVERIFY(QDir::setCurrent(tmp.path()));
    FileRef out;
    const Status err = resolveBytes(withPath(alias.bytes(), "target"), &out);
    const Status dotted = resolveBytes(withPath(alias.bytes(), "./target"), &out);
    // The current folder belongs to the whole process, and a failing QCOMPARE returns at once. So
    // the two results are kept and compared only after the old folder is back.
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(err, status::kParamError);
    QCOMPARE(dotted, status::kParamError);
}

void TestFileAlias::identityAsResolved_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("unchanged") << "unchanged";
    QTest::newRow("reached through a linked folder") << "linked folder";
    QTest::newRow("replaced by a link to another file") << "link";
    QTest::newRow("replaced by a dangling link") << "dangling link";
    QTest::newRow("renamed in its folder") << "renamed";
    QTest::newRow("replaced by a new file") << "replaced";
    QTest::newRow("deleted") << "deleted";
}

void TestFileAlias::identityAsResolved()
{
    // What resolveIdentity gives is the identity of what resolve finds, or resolve's failure.
    QFETCH(QString, change);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir dir(tmp.path());
    QVERIFY(dir.mkdir(QStringLiteral("real")));
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("real/f"))));
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("other"))));
    QVERIFY(QFile::link(tmp.filePath(QStringLiteral("real")), tmp.filePath(QStringLiteral("linked"))));
    // The record below gets the canonical root plus what follows tmp.path() here, for instance
    // "/linked/f". Since make stores links resolved, a path through a link has to be patched in
    // like this.
    const QString stored = tmp.filePath(change == QLatin1String("linked folder") ? QStringLiteral("linked/f") : QStringLiteral("real/f"));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("real/f")), &ref), status::kOK);
    FileAlias alias;
    QCOMPARE(FileAlias::make(ref, &alias), status::kOK);
    // A record of the stored path as it is written, links in it and all.
    alias = FileAlias::fromBytes(withPath(alias.bytes(), QFileInfo(tmp.path()).canonicalFilePath().toUtf8() +
                                                             stored.mid(tmp.path().size()).toUtf8()));

    const QString file = tmp.filePath(QStringLiteral("real/f"));
    if (change == QLatin1String("link") || change == QLatin1String("dangling link")) {
        QVERIFY(QFile::remove(file));
        // The file was removed first because QFile::link does not overwrite an existing name.
        QVERIFY(QFile::link(tmp.filePath(change == QLatin1String("link") ? QStringLiteral("other") : QStringLiteral("none")), file));
    } else if (change == QLatin1String("renamed")) {
        QVERIFY(dir.rename(QStringLiteral("real/f"), QStringLiteral("real/g")));
    } else if (change == QLatin1String("replaced")) {
        // The original stays in the folder as f.old, so resolveIdentity must choose between the
        // stored name and the stored identity just as resolve does.
        QVERIFY(dir.rename(QStringLiteral("real/f"), QStringLiteral("real/f.old")));
        QVERIFY(makeFile(file, "new"));
    } else if (change == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(file));
    }

    FileRef resolved;
    const Status expected = alias.resolve(&resolved);
    quint64 device = 0, inode = 0;
    // The expected status comes from resolve itself rather than from the table, so the two calls
    // are held to the same answer whatever that answer is.
    QCOMPARE(alias.resolveIdentity(&device, &inode), expected);
    if (expected == status::kOK) {
        QCOMPARE(device, resolved.device());
        QCOMPARE(inode, resolved.inode());
    }
    // In these three cases the item found is still the original file, so its inode must be the one
    // seen at the start. The others put something else under the name or leave nothing.
    if (change == QLatin1String("unchanged") || change == QLatin1String("linked folder") || change == QLatin1String("renamed"))
        QCOMPARE(inode, ref.inode());
}

void TestFileAlias::hostileRecordsHaveNoIdentity_data()
{
    // Runs the same builder again. Its temporary folder is static, so the second call reuses sub
    // and rewrites target in place, and the fixed seed gives the same random rows.
    hostileRecords_data();
}

void TestFileAlias::hostileRecordsHaveNoIdentity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, expected);
    quint64 device = 0, inode = 0;
    QCOMPARE(FileAlias::fromBytes(bytes).resolveIdentity(&device, &inode), expected);
    // A null alias holds no record at all and is refused in the same way as a malformed one.
    QCOMPARE(FileAlias().resolveIdentity(&device, &inode), status::kParamError);
}

// Runs under QCoreApplication, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFileAlias)
#include "tst_filealias.moc"
