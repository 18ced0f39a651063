// The file operations a save is built from, those of the package helpers and those of the
// platform's file I/O: finding, creating, copying, linking, renaming, moving, exchanging,
// syncing and deleting items, and the fault hook they all pass through.

#include "world/MoreFilesX.h"

#include "platform/FileRef.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opening with WriteOnly empties a file that already exists, so this also replaces contents. A
// short write counts as a failure.
bool makeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The marker keeps a missing or unreadable file apart from an empty one: comparing with an empty
// QByteArray fails instead of passing by accident.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The same size and seed give the same bytes on each call, so a failing row can be repeated. The
// array starts uninitialized, which is fine because the loop sets each byte.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Drops the status of fromPath, so a path that names nothing shows only in the operation that
// receives the ref. deleteContainerContents makes use of this to pass an invalid ref. The ref
// stands for the item found at the time of the call, so take it after the item is created.
FileRef ref(const QString& path)
{
    FileRef r;
    FileRef::fromPath(path, &r);
    return r;
}

// Uses lstat, so a symbolic link is described itself and not its target. The tests compare st_ino
// to tell whether two names belong to one file or whether an item was replaced.
struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Installs a fault hook for the life of the object and records every operation it is asked
// about; the operation named `failing` (or the n-th operation) fails with `status`.
class FaultRecorder final {
public:
    // Without arguments it only records. With `failing`, each operation of that name fails, not
    // just the first; with `failAt`, exactly one operation fails, whatever its name, and later
    // ones succeed again.
    explicit FaultRecorder(const char* failing = nullptr, Status failure = status::kIOError, int failAt = 0)
        : m_failing(failing), m_failure(failure), m_failAt(failAt)
    {
        // The hook keeps a pointer to this object, so the recorder must stay where it was built
        // for as long as the hook is installed.
        fileio::setFaultHook([this](const char* operation) {
            // Recorded before the decision, so a failed operation is in the list as well and the
            // count below starts at 1: with failAt 4, three operations succeed and the fourth
            // fails.
            operations.append(QString::fromLatin1(operation));
            if (m_failing && qstrcmp(operation, m_failing) == 0)
                return m_failure;
            if (m_failAt > 0 && operations.size() == m_failAt)
                return m_failure;
            return status::kOK;
        });
    }
    // Removes the hook rather than putting back an earlier one, so recorders must not be nested:
    // the end of the inner one would leave the outer one deaf. Leaving a test early through a
    // failed check runs this too.
    ~FaultRecorder() { fileio::setFaultHook(nullptr); }
    // Goes away with the recorder; tests that check it after the block copy it out first.
    QStringList operations;

private:
    // Not owned: the string must outlive the recorder.
    const char* m_failing;
    Status m_failure;
    int m_failAt;
};

}  // namespace

class TestWorldSavingHelpers final : public QObject {
    Q_OBJECT

private slots:
    void init();

    void makeRefRefusesNamesOutside_data();
    void makeRefRefusesNamesOutside();
    void createItems_data();
    void createItems();

    void copyFork_data();
    void copyFork();
    void copyForkNeedsABuffer();
    void copyForkReadsInPiecesOfTheBuffer_data();
    void copyForkReadsInPiecesOfTheBuffer();
    void copyFileData();
    void copyFileDataRefusesExistingName();
    void copyFileDataOfSpecialFiles_data();
    void copyFileDataOfSpecialFiles();

    void linkFile();
    void renameAndMove();
    void exchange_data();
    void exchange();

    void deleteContainerContents();
    void deleteContainerLeavesLinkTargets();
    void deleteContainerOfNonFolder();
    void deleteContainerTellsWhetherSomethingWent();

    void syncTreeVisitsEveryItem();
    void syncTreeOfManyItems_data();
    void syncTreeOfManyItems();
    void listDirectory();

    void everyOperationAsksTheHook_data();
    void everyOperationAsksTheHook();

private:
    // A new folder for each data row. Assigning the next one destroys the last, which removes it
    // from disk with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// QtTest calls this before each test function and again before each of its data rows, so rows
// never see each other's files and may all use the same names. The _data functions run before it,
// so they cannot use m_root for their own rows.
void TestWorldSavingHelpers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_root = m_dir->path();
    fileio::setFaultHook(nullptr);
}

void TestWorldSavingHelpers::makeRefRefusesNamesOutside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << "inner.wav" << true;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("slash inside") << "sub/deep.wav" << false;
    QTest::newRow("dot dot path") << "../outside.wav" << false;
    // A null string marks this row, because the temporary folder does not exist yet when the rows
    // are made. The row \"empty\" below holds an empty string that is not null, so it is left as
    // it is.
    QTest::newRow("absolute") << QString() << false;  // filled in: the absolute path of outside.wav
    QTest::newRow("symbolic link to outside") << "link.wav" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("256 units") << QString(256, QLatin1Char('a')) << false;
    // Cut at the NUL, as a C string would be, this name is inner.wav, which exists; only a check
    // of the whole name refuses it.
    QTest::newRow("NUL inside") << QStringLiteral("inner.wav") + QChar(0) + QStringLiteral("x") << false;
    QTest::newRow("missing") << "none.wav" << false;
}

// The names with a slash, the absolute path and the link all lead to files that exist, so those
// rows fail because of the form of the name or the link, not because nothing is there. Every
// refusal has the same status as a missing item.
void TestWorldSavingHelpers::makeRefRefusesNamesOutside()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/pkg/sub")));
    QVERIFY(makeFile(m_root + QStringLiteral("/pkg/inner.wav"), "in"));
    QVERIFY(makeFile(m_root + QStringLiteral("/pkg/sub/deep.wav"), "deep"));
    QVERIFY(makeFile(m_root + QStringLiteral("/outside.wav"), "out"));
    QVERIFY(QFile::link(m_root + QStringLiteral("/outside.wav"), m_root + QStringLiteral("/pkg/link.wav")));
    if (name.isNull())
        name = m_root + QStringLiteral("/outside.wav");
    FileRef out;
    const Status err = FSMakeFSRefCFString(ref(m_root + QStringLiteral("/pkg")), name, &out);
    QCOMPARE(err == status::kOK, found);
    if (found)
        QCOMPARE(out.path(), m_root + QStringLiteral("/pkg/") + name);
    else
        QCOMPARE(err, status::kNotFound);
}

// Each case is run for folders and for files, since both calls must treat names alike. 255 and 256
// units lie on either side of the longest name allowed. Status values travel as int to fit the
// column.
void TestWorldSavingHelpers::createItems_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    for (const bool directory : {true, false}) {
        const char* kind = directory ? "folder" : "file";
        QTest::addRow("%s: new", kind) << directory << "New Item" << int(status::kOK);
        QTest::addRow("%s: existing file", kind) << directory << "existing" << int(status::kDuplicateName);
        QTest::addRow("%s: existing folder", kind) << directory << "folder" << int(status::kDuplicateName);
        QTest::addRow("%s: existing link", kind) << directory << "link" << int(status::kDuplicateName);
        QTest::addRow("%s: slash", kind) << directory << "a/b" << int(status::kBadName);
        QTest::addRow("%s: dot dot", kind) << directory << ".." << int(status::kBadName);
        QTest::addRow("%s: 256 units", kind) << directory << QString(256, QLatin1Char('n')) << int(status::kBadName);
        QTest::addRow("%s: 255 units", kind) << directory << QString(255, QLatin1Char('n')) << int(status::kOK);
    }
}

void TestWorldSavingHelpers::createItems()
{
    QFETCH(bool, directory);
    QFETCH(QString, name);
    QFETCH(int, expected);
    QVERIFY(makeFile(m_root + QStringLiteral("/existing"), "keep"));
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/folder")));
    // The link points to nothing on purpose. A creation that followed it would make \"nowhere\",
    // which the check below would find; the name counts as taken although its target is missing.
    QVERIFY(QFile::link(m_root + QStringLiteral("/nowhere"), m_root + QStringLiteral("/link")));
    FileRef out;
    const Status err = directory ? fileio::createDirectory(ref(m_root), name, &out)
                                 : fileio::createFile(ref(m_root), name, &out);
    QCOMPARE(int(err), expected);
    QCOMPARE(readFile(m_root + QStringLiteral("/existing")), QByteArray("keep"));
    QVERIFY(!QFile::exists(m_root + QStringLiteral("/nowhere")));
    if (err == status::kOK) {
        QVERIFY(out.isValid());
        QCOMPARE(out.name(), name);
        const QFileInfo info(m_root + QLatin1Char('/') + name);
        QCOMPARE(info.isDir(), directory);
        QCOMPARE(info.isFile(), !directory);
    } else {
        // A failed creation must not hand back a ref that a caller could go on to write to or
        // delete.
        QVERIFY(!out.isValid());
    }
}

// Sizes just below, at and above 4096 bytes, and one that cannot fit into a single piece of the
// buffer. The 100000 bytes in the destination catch a copy that overwrites the start but leaves
// the old tail: the result must be 4097 bytes long.
void TestWorldSavingHelpers::copyFork_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("oldDestinationSize");
    QTest::newRow("empty") << qsizetype(0) << qsizetype(0);
    QTest::newRow("one byte") << qsizetype(1) << qsizetype(0);
    QTest::newRow("4095") << qsizetype(4095) << qsizetype(0);
    QTest::newRow("4096") << qsizetype(4096) << qsizetype(0);
    QTest::newRow("4097 over a longer file") << qsizetype(4097) << qsizetype(100000);
    QTest::newRow("buffer and three bytes") << qsizetype(kCopyBufferSize + 3) << qsizetype(7);
}

void TestWorldSavingHelpers::copyFork()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, oldDestinationSize);
    const QByteArray data = randomBytes(size, quint32(size));
    QVERIFY(makeFile(m_root + QStringLiteral("/source"), data));
    QVERIFY(makeFile(m_root + QStringLiteral("/destination"), QByteArray(oldDestinationSize, 'x')));
    fileio::File in, out;
    QCOMPARE(fileio::open(ref(m_root + QStringLiteral("/source")), fileio::Access::Read, &in), status::kOK);
    QCOMPARE(fileio::open(ref(m_root + QStringLiteral("/destination")), fileio::Access::Write, &out), status::kOK);
    std::vector<char> buffer(kCopyBufferSize);
    // Both files are still open when the result is read back by path, so the bytes must have
    // reached the system by the time FSCopyFork returns, not only when the destination is closed.
    const Status err = FSCopyFork(in, out, buffer.data(), buffer.size());
    QCOMPARE(err, status::kOK);
    QCOMPARE(readFile(m_root + QStringLiteral("/destination")), data);
}

// A missing buffer and one of size 0 are refused before the destination is touched. That \"old\"
// is still there also shows that opening for writing does not empty a file; shortening it is part
// of the copy.
void TestWorldSavingHelpers::copyForkNeedsABuffer()
{
    QVERIFY(makeFile(m_root + QStringLiteral("/source"), "abc"));
    QVERIFY(makeFile(m_root + QStringLiteral("/destination"), "old"));
    fileio::File in, out;
    QCOMPARE(fileio::open(ref(m_root + QStringLiteral("/source")), fileio::Access::Read, &in), status::kOK);
    QCOMPARE(fileio::open(ref(m_root + QStringLiteral("/destination")), fileio::Access::Write, &out), status::kOK);
    char buffer[16];
    QCOMPARE(FSCopyFork(in, out, nullptr, sizeof buffer), status::kParamError);
    QCOMPARE(FSCopyFork(in, out, buffer, 0), status::kParamError);
    QCOMPARE(readFile(m_root + QStringLiteral("/destination")), QByteArray("old"));
}

void TestWorldSavingHelpers::copyForkReadsInPiecesOfTheBuffer_data()
{
    QTest::addColumn<qsizetype>("bufferSize");
    QTest::addColumn<int>("reads");  // including the read that finds the end
    // The file has 10001 bytes: as many reads of one byte each, and one more that finds the end.
    QTest::newRow("1 byte: every byte") << qsizetype(1) << 10002;
    // Pieces of 4095, 4095 and 1811 bytes, then the read at the end.
    QTest::newRow("4095 stays") << qsizetype(4095) << 4;
    QTest::newRow("5000 rounds down to 4096") << qsizetype(5000) << 4;
    // Pieces of 8192 and 1809 bytes, then the read at the end.
    QTest::newRow("8192") << qsizetype(8192) << 3;
    // One read gets all 10001 bytes, the second finds the end; a short read alone does not end the
    // copy.
    QTest::newRow("larger than the file") << qsizetype(20000) << 2;
}

void TestWorldSavingHelpers::copyForkReadsInPiecesOfTheBuffer()
{
    QFETCH(qsizetype, bufferSize);
    QFETCH(int, reads);
    const QByteArray data = randomBytes(10001, 3);
    QVERIFY(makeFile(m_root + QStringLiteral("/source"), data));
    QVERIFY(makeFile(m_root + QStringLiteral("/destination"), QByteArray()));
    fileio::File in, out;
    QCOMPARE(fileio::open(ref(m_root + QStringLiteral("/source")), fileio::Access::Read, &in), status::kOK);
    QCOMPARE(fileio::open(ref(m_root + QStringLiteral("/destination")), fileio::Access::Write, &out), status::kOK);
    std::vector<char> buffer{};
    buffer.resize(size_t(bufferSize));
    Status err;
    QStringList operations;
    {
        // Installed after both files are open, so the list holds only what FSCopyFork itself does.
        FaultRecorder recorder;
        err = FSCopyFork(in, out, buffer.data(), buffer.size());
        operations = recorder.operations;
    }
    QCOMPARE(err, status::kOK);
    QCOMPARE(operations.count(QLatin1String(fileio::op::kRead)), reads);
    // The read that finds the end brings no data and must not lead to a write, so there is one
    // write fewer than reads.
    QCOMPARE(operations.count(QLatin1String(fileio::op::kWrite)), reads - 1);
    QCOMPARE(readFile(m_root + QStringLiteral("/destination")), data);
}

// Copies a read-only file with a name outside ASCII into another folder. The copy takes over the
// name and the contents but not the permissions: it must be writable by its owner, and its inode
// must differ, or a change to one would show in the other.
void TestWorldSavingHelpers::copyFileData()
{
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/into")));
    const QByteArray data = randomBytes(300000, 9);
    QVERIFY(makeFile(m_root + QStringLiteral("/Sound Ä.wav"), data));
    QVERIFY(QFile::setPermissions(m_root + QStringLiteral("/Sound Ä.wav"), QFileDevice::ReadOwner));
    QCOMPARE(myCopyFileDataForkAndType(ref(m_root + QStringLiteral("/Sound Ä.wav")), ref(m_root + QStringLiteral("/into"))),
             status::kOK);
    QCOMPARE(readFile(m_root + QStringLiteral("/into/Sound Ä.wav")), data);
    // A copy, not a second name: the data only.
    QVERIFY(statOf(m_root + QStringLiteral("/into/Sound Ä.wav")).st_ino != statOf(m_root + QStringLiteral("/Sound Ä.wav")).st_ino);
    QVERIFY(statOf(m_root + QStringLiteral("/into/Sound Ä.wav")).st_mode & S_IWUSR);
}

// An existing file of the same name is neither replaced nor emptied; the caller has to deal with
// the name first.
void TestWorldSavingHelpers::copyFileDataRefusesExistingName()
{
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/into")));
    QVERIFY(makeFile(m_root + QStringLiteral("/a.wav"), "new"));
    QVERIFY(makeFile(m_root + QStringLiteral("/into/a.wav"), "existing"));
    QCOMPARE(myCopyFileDataForkAndType(ref(m_root + QStringLiteral("/a.wav")), ref(m_root + QStringLiteral("/into"))),
             status::kDuplicateName);
    QCOMPARE(readFile(m_root + QStringLiteral("/into/a.wav")), QByteArray("existing"));
}

void TestWorldSavingHelpers::copyFileDataOfSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
}

// Opening a FIFO for reading normally blocks until someone opens it for writing, and here nobody
// does, so a plain open would hang the test. Which error comes back is left open; only success is
// ruled out.
void TestWorldSavingHelpers::copyFileDataOfSpecialFiles()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/into")));
    const QString path = m_root + QStringLiteral("/special");
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    // Must return, not wait for a writer.
    QVERIFY(myCopyFileDataForkAndType(ref(path), ref(m_root + QStringLiteral("/into"))) != status::kOK);
}

// The opposite of copyFileData: the new name must share the inode of the source, so no data is
// copied. The link keeps the file name of the source, so linking it a second time into the same
// folder meets its own first link. Folders are refused.
void TestWorldSavingHelpers::linkFile()
{
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/into")));
    QVERIFY(makeFile(m_root + QStringLiteral("/a.wav"), "data"));
    FileRef linked;
    QCOMPARE(fileio::link(ref(m_root + QStringLiteral("/a.wav")), ref(m_root + QStringLiteral("/into")), &linked),
             status::kOK);
    QCOMPARE(linked.path(), m_root + QStringLiteral("/into/a.wav"));
    QCOMPARE(statOf(m_root + QStringLiteral("/into/a.wav")).st_ino, statOf(m_root + QStringLiteral("/a.wav")).st_ino);
    QCOMPARE(fileio::link(ref(m_root + QStringLiteral("/a.wav")), ref(m_root + QStringLiteral("/into")), &linked),
             status::kDuplicateName);
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/folder")));
    QCOMPARE(fileio::link(ref(m_root + QStringLiteral("/folder")), ref(m_root + QStringLiteral("/into")), &linked),
             status::kParamError);
}

void TestWorldSavingHelpers::renameAndMove()
{
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/into")));
    QVERIFY(makeFile(m_root + QStringLiteral("/a"), "a"));
    QVERIFY(makeFile(m_root + QStringLiteral("/b"), "b"));
    QVERIFY(makeFile(m_root + QStringLiteral("/into/b"), "into b"));
    FileRef renamed;
    // The POSIX rename would silently replace an existing file. Here the name counts as taken, and
    // \"b\" must keep its contents.
    QCOMPARE(fileio::rename(ref(m_root + QStringLiteral("/a")), QStringLiteral("b"), &renamed),
             status::kDuplicateName);
    QCOMPARE(readFile(m_root + QStringLiteral("/b")), QByteArray("b"));
    // A slash would turn the new name into a path and the renaming into a move, so it is a bad
    // name.
    QCOMPARE(fileio::rename(ref(m_root + QStringLiteral("/a")), QStringLiteral("x/y"), &renamed),
             status::kBadName);
    QCOMPARE(fileio::rename(ref(m_root + QStringLiteral("/a")), QStringLiteral("c"), &renamed),
             status::kOK);
    QCOMPARE(renamed.path(), m_root + QStringLiteral("/c"));
    QVERIFY(!QFile::exists(m_root + QStringLiteral("/a")));

    FileRef moved;
    QCOMPARE(fileio::move(ref(m_root + QStringLiteral("/b")), ref(m_root + QStringLiteral("/into")), &moved),
             status::kDuplicateName);
    QCOMPARE(readFile(m_root + QStringLiteral("/into/b")), QByteArray("into b"));
    // Goes on with the ref that rename returned, since the item is now called \"c\". The contents
    // \"a\" at the end show that one file went through both steps.
    QCOMPARE(fileio::move(renamed, ref(m_root + QStringLiteral("/into")), &moved), status::kOK);
    QCOMPARE(moved.path(), m_root + QStringLiteral("/into/c"));
    QCOMPARE(readFile(moved.path()), QByteArray("a"));

    // A ref whose item was replaced names nothing: nothing else is moved in its place.
    const FileRef stale = ref(m_root + QStringLiteral("/b"));
    // The new item exists before the old one goes, so the two cannot share an inode.
    QVERIFY(makeFile(m_root + QStringLiteral("/b.new"), "another b"));
    // Puts another file at the same path, with another inode. The path of `stale` still leads
    // somewhere, but no longer to the item the ref was made for, so move and remove must both
    // refuse it.
    QCOMPARE(::rename(QFile::encodeName(m_root + QStringLiteral("/b.new")).constData(),
                      QFile::encodeName(m_root + QStringLiteral("/b")).constData()), 0);
    QCOMPARE(fileio::move(stale, ref(m_root + QStringLiteral("/into")), &moved), status::kNotFound);
    QCOMPARE(fileio::remove(stale), status::kNotFound);
    QVERIFY(QFile::exists(m_root + QStringLiteral("/b")));
}

void TestWorldSavingHelpers::exchange_data()
{
    QTest::addColumn<bool>("secondIsFolder");
    QTest::newRow("folder and folder") << true;
    QTest::newRow("folder and file") << false;
}

// Notes the inodes first and expects them crossed over afterwards: the path /one then leads to
// what was /two and the other way round. The folder brings its contents along, so inner is found
// below /two. A folder and a plain file can be exchanged as well.
void TestWorldSavingHelpers::exchange()
{
    QFETCH(bool, secondIsFolder);
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/one/inner")));
    if (secondIsFolder) {
        QVERIFY(QDir().mkdir(m_root + QStringLiteral("/two")));
        QVERIFY(makeFile(m_root + QStringLiteral("/two/file"), "two"));
    } else {
        QVERIFY(makeFile(m_root + QStringLiteral("/two"), "two"));
    }
    // Taken before the exchange; afterwards the paths alone would not tell which item was which.
    const ino_t one = statOf(m_root + QStringLiteral("/one")).st_ino;
    const ino_t two = statOf(m_root + QStringLiteral("/two")).st_ino;
    QCOMPARE(fileio::exchange(ref(m_root + QStringLiteral("/one")), ref(m_root + QStringLiteral("/two"))), status::kOK);
    QCOMPARE(statOf(m_root + QStringLiteral("/one")).st_ino, two);
    QCOMPARE(statOf(m_root + QStringLiteral("/two")).st_ino, one);
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/two/inner")));
}

void TestWorldSavingHelpers::deleteContainerContents()
{
    const QString top = m_root + QStringLiteral("/top");
    QVERIFY(QDir().mkpath(top + QStringLiteral("/a/b/c")));
    QVERIFY(makeFile(top + QStringLiteral("/f1"), "1"));
    QVERIFY(makeFile(top + QStringLiteral("/a/f2"), "2"));
    QVERIFY(makeFile(top + QStringLiteral("/a/b/c/f3"), "3"));
    QVERIFY(makeFile(top + QStringLiteral("/a/b/locked"), "4"));
    // A read-only file is no obstacle by itself: on POSIX systems deleting an entry needs write
    // permission for the folder that holds it, not for the file.
    QVERIFY(QFile::setPermissions(top + QStringLiteral("/a/b/locked"), QFileDevice::ReadOwner));
    // A locked folder: without the owner's write permission nobody but root could empty it.
    QVERIFY(QFile::setPermissions(top + QStringLiteral("/a/b"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QByteArray oddName("\xff\xfe odd");
    QVERIFY(makeFile(QFile::decodeName(QFile::encodeName(top) + '/' + oddName), "5"));
    // Empties the folder and leaves the folder itself, which is why the same ref still serves for
    // FSDeleteContainer below.
    QCOMPARE(FSDeleteContainerContents(ref(top)), status::kOK);
    // The filter includes hidden items and those Qt lists only under System, such as broken links,
    // so that nothing is overlooked when the folder is called empty.
    QVERIFY(QDir(top).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QCOMPARE(FSDeleteContainer(ref(top)), status::kOK);
    QVERIFY(!QFileInfo::exists(top));
    QCOMPARE(FSDeleteContainer(ref(top)), status::kParamError);  // an invalid ref
}

// Links inside the container are deleted as links. Following the one to the folder would empty a
// place outside the container, so the file there must survive.
void TestWorldSavingHelpers::deleteContainerLeavesLinkTargets()
{
    const QString top = m_root + QStringLiteral("/top");
    QVERIFY(QDir().mkpath(top));
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/outside/keep")));
    QVERIFY(makeFile(m_root + QStringLiteral("/outside/keep/file"), "keep"));
    QVERIFY(QFile::link(m_root + QStringLiteral("/outside"), top + QStringLiteral("/to folder")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/outside/keep/file"), top + QStringLiteral("/to file")));
    QCOMPARE(FSDeleteContainer(ref(top)), status::kOK);
    QVERIFY(!QFileInfo::exists(top));
    QCOMPARE(readFile(m_root + QStringLiteral("/outside/keep/file")), QByteArray("keep"));
}

// A plain file is reported as not being a folder and is left alone, not deleted as if it were an
// empty container.
void TestWorldSavingHelpers::deleteContainerOfNonFolder()
{
    QVERIFY(makeFile(m_root + QStringLiteral("/file"), "x"));
    QCOMPARE(FSDeleteContainer(ref(m_root + QStringLiteral("/file"))), status::kNotADirectory);
    QVERIFY(QFile::exists(m_root + QStringLiteral("/file")));
}

void TestWorldSavingHelpers::deleteContainerTellsWhetherSomethingWent()
{
    const QString top = m_root + QStringLiteral("/top");
    QVERIFY(QDir().mkpath(top + QStringLiteral("/sub")));
    QVERIFY(makeFile(top + QStringLiteral("/sub/a"), "a"));
    QVERIFY(makeFile(top + QStringLiteral("/sub/b"), "b"));
    // Starts as true, so the check after the first call passes only if the call really sets it to
    // false.
    bool deleted = true;
    {
        // The very first listing fails, so nothing can have been deleted and the flag must say so.
        FaultRecorder recorder(fileio::op::kListDirectory);
        QCOMPARE(FSDeleteContainerContents(ref(top), &deleted), status::kIOError);
    }
    QVERIFY(!deleted);
    {
        // The second deletion fails: the first has happened.
        FaultRecorder recorder(nullptr, status::kPermissionDenied, 4);
        QCOMPARE(FSDeleteContainerContents(ref(top), &deleted), status::kPermissionDenied);
        // The operations in order: listing top, listing sub, deleting one of its files, and the
        // deletion that fails. A fault at 4 therefore comes after exactly one file has gone.
        QCOMPARE(recorder.operations.mid(0, 4),
                 (QStringList{QLatin1String(fileio::op::kListDirectory), QLatin1String(fileio::op::kListDirectory),
                              QLatin1String(fileio::op::kDelete), QLatin1String(fileio::op::kDelete)}));
    }
    // The call failed and yet something is missing: a caller needs the flag to know that the
    // folder is no longer complete, which the status alone does not tell.
    QVERIFY(deleted);
    // Only the number is checked, because the order in which a folder lists its files is not fixed
    // and either of the two may be the one left.
    QCOMPARE(QDir(top + QStringLiteral("/sub")).entryList(QDir::Files).size(), 1);
}

void TestWorldSavingHelpers::syncTreeVisitsEveryItem()
{
    const QString top = m_root + QStringLiteral("/top");
    QVERIFY(QDir().mkpath(top + QStringLiteral("/a/b")));
    QVERIFY(makeFile(top + QStringLiteral("/f"), "1"));
    QVERIFY(makeFile(top + QStringLiteral("/a/b/g"), "2"));
    // The link leads to a folder that contains top itself, so a walk that followed it would come
    // round again and again.
    QVERIFY(QFile::link(m_root, top + QStringLiteral("/loop")));
    FaultRecorder recorder;
    QCOMPARE(fileio::syncTree(ref(top)), status::kOK);
    // Two files and three folders; the link is not followed.
    QCOMPARE(recorder.operations.count(QLatin1String(fileio::op::kSync)), 5);
}

// Places the fault at the start, around the filling of a batch, inside a later batch and at the
// very end, since files still open in a batch have to be closed in each of these cases.
void TestWorldSavingHelpers::syncTreeOfManyItems_data()
{
    QTest::addColumn<int>("failAt");  // the operation the hook fails, counted from 1; 0: none
    QTest::newRow("no fault") << 0;
    QTest::newRow("first") << 1;
    QTest::newRow("a batch full") << 66;
    QTest::newRow("after a batch") << 67;
    QTest::newRow("within the second batch") << 100;
    // The total for the tree built below: 70 + 70 + 10 files and the folders top, a and b make 153
    // syncs, and listing the three folders makes 156. Whoever changes the tree must change this
    // row and the totals in the test.
    QTest::newRow("last") << 156;
}

void TestWorldSavingHelpers::syncTreeOfManyItems()
{
    // More files than are synced together at once: the hook is asked once for each item, the
    // first fault ends the sync, and no descriptor is left open.
    QFETCH(int, failAt);
    const QString top = m_root + QStringLiteral("/top");
    for (const QString& folder : {QStringLiteral("/a"), QStringLiteral("/b")}) {
        QVERIFY(QDir().mkpath(top + folder));
        for (int i = 0; i < 70; ++i)
            QVERIFY(makeFile(top + folder + QStringLiteral("/%1").arg(i), "x"));
    }
    for (int i = 0; i < 10; ++i)
        QVERIFY(makeFile(top + QStringLiteral("/%1").arg(i), "y"));
    // Counts the entries of /proc/self/fd, which exists on Linux. Listing it needs a descriptor
    // too, but that is so both times, so only the comparison means anything, not the number
    // itself.
    const auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size(); };
    const qsizetype before = openDescriptors();
    FaultRecorder recorder(nullptr, status::kIOError, failAt);
    QCOMPARE(fileio::syncTree(ref(top)), failAt == 0 ? status::kOK : status::kIOError);
    QCOMPARE(openDescriptors(), before);
    // Three listings, 150 files and three folders.
    QCOMPARE(recorder.operations.size(), failAt == 0 ? 156 : failAt);
    if (failAt == 0)
        QCOMPARE(recorder.operations.count(QLatin1String(fileio::op::kSync)), 153);
}

void TestWorldSavingHelpers::listDirectory()
{
    QVERIFY(makeFile(m_root + QStringLiteral("/x"), "1"));
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/y")));
    QStringList names;
    QCOMPARE(fileio::list(ref(m_root), &names), status::kOK);
    // The order of a folder listing is not fixed, so it is sorted before the comparison. The exact
    // comparison also shows that \".\" and \"..\" are not among the names.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

void TestWorldSavingHelpers::everyOperationAsksTheHook_data()
{
    QTest::addColumn<QString>("operation");
    // An operation added here needs a branch in the test below as well; without one nothing is
    // called, and the check that the operation was asked about fails.
    for (const char* op : {fileio::op::kCreateDirectory, fileio::op::kCreateFile, fileio::op::kOpen, fileio::op::kSetSize,
                           fileio::op::kRead, fileio::op::kWrite, fileio::op::kSync, fileio::op::kDelete, fileio::op::kUnlock,
                           fileio::op::kRename, fileio::op::kMove, fileio::op::kExchange, fileio::op::kLink, fileio::op::kListDirectory})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// For each operation, lets the hook refuse it and checks three things: the hook was asked under
// that name, its status came back unchanged, and the tree on disk is as before. The hook must
// therefore be asked before the operation takes effect, not after.
void TestWorldSavingHelpers::everyOperationAsksTheHook()
{
    QFETCH(QString, operation);
    // Kept in a variable because the recorder holds only a pointer to these bytes.
    const QByteArray op = operation.toLatin1();
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/a")));
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/b")));
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/c/locked")));
    QVERIFY(makeFile(m_root + QStringLiteral("/a/file"), "content"));
    QVERIFY(makeFile(m_root + QStringLiteral("/b/old"), "old"));
    // Gives the row for unlocking something to unlock: deleting the container /c meets a folder
    // its owner may not write to.
    QVERIFY(QFile::setPermissions(m_root + QStringLiteral("/c/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // The tree: names, kinds, contents and permissions.
    auto snapshot = [this] {
        QStringList result;
        QDirIterator it(m_root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            // The permissions reveal a folder that was unlocked before the fault, and the inode a
            // file that was replaced by another with the same contents.
            result.append(path + QLatin1Char(' ') + (info.isDir() ? QStringLiteral("/") : QString::fromLatin1(readFile(path))) +
                          QLatin1Char(' ') + QString::number(info.permissions()) + QLatin1Char(' ') +
                          QString::number(statOf(path).st_ino));
        }
        // The iterator promises no order, so the lines are sorted to make two snapshots
        // comparable.
        result.sort();
        return result;
    };
    const QStringList before = snapshot();
    const FileRef a = ref(m_root + QStringLiteral("/a"));
    const FileRef b = ref(m_root + QStringLiteral("/b"));
    const FileRef file = ref(m_root + QStringLiteral("/a/file"));
    // Opened before the recorder exists, so that the rows for reading, writing and setting the
    // size have open files and the list starts with the call under test. Opening \"old\" for
    // writing must not change it, as the snapshot was taken earlier.
    fileio::File source, destination;
    QCOMPARE(fileio::open(file, fileio::Access::Read, &source), status::kOK);
    QCOMPARE(fileio::open(ref(m_root + QStringLiteral("/b/old")), fileio::Access::Write, &destination), status::kOK);

    Status err = status::kOK;
    FileRef out;
    QStringList operations;
    {
        FaultRecorder recorder(op.constData(), status::kDiskFull);
        char buffer[4096];
        qint64 got = 0;
        fileio::File fork;
        QStringList names;
        // Some operations are reached only through a larger call. Setting the size is part of
        // FSCopyFork and must come before the first write, or \"old\" would already be overwritten
        // when the fault strikes. FSDeleteContainer serves three rows: on /a it fails at the
        // listing or at the first deletion, on /c at the unlocking.
        if (op == fileio::op::kCreateDirectory)
            err = fileio::createDirectory(b, QStringLiteral("new"), &out);
        else if (op == fileio::op::kCreateFile)
            err = fileio::createFile(b, QStringLiteral("new"), &out);
        else if (op == fileio::op::kOpen)
            err = fileio::open(file, fileio::Access::Write, &fork);
        else if (op == fileio::op::kSetSize)
            err = FSCopyFork(source, destination, buffer, sizeof buffer);
        else if (op == fileio::op::kRead)
            err = fileio::read(source, buffer, sizeof buffer, &got);
        else if (op == fileio::op::kWrite)
            err = fileio::write(destination, "new", 3);
        else if (op == fileio::op::kSync)
            err = fileio::syncTree(a);
        else if (op == fileio::op::kDelete)
            err = FSDeleteContainer(a);
        else if (op == fileio::op::kUnlock)
            err = FSDeleteContainer(ref(m_root + QStringLiteral("/c")));
        else if (op == fileio::op::kRename)
            err = fileio::rename(file, QStringLiteral("renamed"), &out);
        else if (op == fileio::op::kMove)
            err = fileio::move(file, b, &out);
        else if (op == fileio::op::kExchange)
            err = fileio::exchange(a, b);
        else if (op == fileio::op::kLink)
            err = fileio::link(file, b, &out);
        else if (op == fileio::op::kListDirectory)
            err = FSDeleteContainer(a);
        // Copied out while the recorder still lives; the block then ends and removes the hook, so
        // the checks below run without it.
        operations = recorder.operations;
    }
    // On failure the message lists the operations that did take place.
    QVERIFY2(operations.contains(operation), qPrintable(operations.join(QLatin1Char(' '))));
    QCOMPARE(err, status::kDiskFull);
    // Would also catch an item that was created and not cleaned up, or a deletion that began
    // before the fault.
    QCOMPARE(snapshot(), before);
    // Gives the owner write permission back, and only now: the snapshot contains permissions, so
    // doing it earlier would make the comparison fail.
    QVERIFY(QFile::setPermissions(m_root + QStringLiteral("/c/locked"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

QTEST_GUILESS_MAIN(TestWorldSavingHelpers)
#include "tst_worldsavinghelpers.moc"
