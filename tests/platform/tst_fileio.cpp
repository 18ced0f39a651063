// The platform's file I/O: what opening and reading refuse, the size cap, and files put in place
// whole.

#include "SyncRecord.h"

#include "platform/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

bool makeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Replaces what an existing file held. Empty content also succeeds, since 0 bytes are written
    // and 0 expected.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Drops the status, so it is meant for paths the test has just created. The FileRef records the
// item found now, and a later replacement under the same path is a different item.
FileRef ref(const QString& path)
{
    FileRef r;
    FileRef::fromPath(path, &r);
    return r;
}

}  // namespace

// Qt Test calls init before each test function and before each data row, so every row starts with
// a new root and may rename or overwrite the items in it.
class TestFileIO final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void openChild_data();
    void openChild();
    void openChildOfAReplacedFolder();
    void readAllCap_data();
    void readAllCap();
    void openForReadingRefusesAReplacedFile();
    void identifyFile_data();
    void identifyFile();
    void writeInPlace_data();
    void writeInPlace();
    void puttingInPlaceStopsCleanlyAtAnyStep_data();
    void puttingInPlaceStopsCleanlyAtAnyStep();
    void theFileIsOnDiskBeforeItTakesTheNameAndItsEntryAfter_data();
    void theFileIsOnDiskBeforeItTakesTheNameAndItsEntryAfter();

private:
    // In a new folder `folder` of the root: "target" holding `old` (none when empty), and for
    // `kind` "put" the file "sub/new" holding `bytes`. Then writes `bytes` to "target"
    // (writeInPlace) or puts "sub/new" in its place (putInPlace).
    bool prepare(const QString& folder, const QString& kind, const QByteArray& old, const QByteArray& bytes);
    Status putOrWrite(const QString& folder, const QString& kind, const QByteArray& bytes);

    // Held by pointer so that init can swap in a new folder. The assignment deletes the old one
    // with all its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestFileIO::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_root = m_dir->path();
    QVERIFY(makeFile(m_root + QStringLiteral("/plain"), "content"));
    QVERIFY(makeFile(m_root + QStringLiteral("/outside"), "outside"));
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/folder")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/outside"), m_root + QStringLiteral("/link")));
    // The link's target is relative to the folder it lies in, where nothing has that name.
    QVERIFY(QFile::link(QStringLiteral("gone"), m_root + QStringLiteral("/dangling")));
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so an open
    // that blocks would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/fifo")).constData(), 0600), 0);
}

void TestFileIO::openChild_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("a regular file") << "plain" << int(status::kOK);
    QTest::newRow("missing") << "missing" << int(status::kNotFound);
    // The link leads to a regular file and is still refused, so the child is judged by what it is
    // itself and not by where it leads.
    QTest::newRow("a link") << "link" << int(status::kNotAFile);
    QTest::newRow("a dangling link") << "dangling" << int(status::kNotAFile);
    QTest::newRow("a folder") << "folder" << int(status::kNotAFile);
    QTest::newRow("a FIFO, without blocking") << "fifo" << int(status::kNotAFile);
    QTest::newRow("dot dot") << ".." << int(status::kNotFound);
    // The system would follow this to the existing plain. The name has to be a single component,
    // and anything else counts as not found.
    QTest::newRow("a path") << "folder/../plain" << int(status::kNotFound);
    QTest::newRow("empty") << "" << int(status::kNotFound);
}

void TestFileIO::openChild()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    fileio::File file;
    QCOMPARE(int(fileio::openChild(ref(m_root), name, &file)), expected);
    QCOMPARE(file.isOpen(), expected == status::kOK);
    if (file.isOpen()) {
        QByteArray bytes;
        QCOMPARE(fileio::readAll(file, 100, &bytes), status::kOK);
        QCOMPARE(bytes, QByteArray("content"));
    }
}

void TestFileIO::openChildOfAReplacedFolder()
{
    const FileRef folder = ref(m_root + QStringLiteral("/folder"));
    // Moved aside, not deleted, so that the new folder cannot get the old one's inode.
    QVERIFY(QDir().rename(m_root + QStringLiteral("/folder"), m_root + QStringLiteral("/folder-old")));
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/folder")));
    QVERIFY(makeFile(m_root + QStringLiteral("/folder/plain"), "other"));
    fileio::File file;
    // The path and the child both exist, but the folder there is no longer the one the FileRef
    // stands for, so its content must not be opened.
    QCOMPARE(fileio::openChild(folder, QStringLiteral("plain"), &file), status::kNotFound);
}

void TestFileIO::readAllCap_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("cap");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << qsizetype(0) << qsizetype(0) << int(status::kOK);
    // The cap itself is still allowed. Together with the next row this fixes the limit to the
    // byte.
    QTest::newRow("at the cap") << qsizetype(100000) << qsizetype(100000) << int(status::kOK);
    QTest::newRow("one over") << qsizetype(100001) << qsizetype(100000) << int(status::kFileTooLarge);
    QTest::newRow("far under") << qsizetype(3) << qsizetype(1 << 20) << int(status::kOK);
}

void TestFileIO::readAllCap()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, cap);
    QFETCH(int, expected);
    QByteArray content(size, Qt::Uninitialized);
    // Gives a pattern that repeats only every 256 bytes, so lost or shifted pieces show up in the
    // comparison. At 37, for example, 37 * 7 is 259, stored as 3.
    for (qsizetype i = 0; i < size; ++i)
        content[i] = char(i * 7);
    QVERIFY(makeFile(m_root + QStringLiteral("/sized"), content));
    fileio::File file;
    QCOMPARE(fileio::openChild(ref(m_root), QStringLiteral("sized"), &file), status::kOK);
    // Starts with other content to show that readAll replaces its output on success and empties it
    // when the file is too large, rather than leaving old or partial bytes.
    QByteArray bytes("left over");
    QCOMPARE(int(fileio::readAll(file, cap, &bytes)), expected);
    QCOMPARE(bytes, expected == status::kOK ? content : QByteArray());
}

void TestFileIO::openForReadingRefusesAReplacedFile()
{
    const FileRef plain = ref(m_root + QStringLiteral("/plain"));
    // Renamed rather than deleted, so the old file keeps its inode and the new one cannot be given
    // it.
    QVERIFY(QFile::rename(m_root + QStringLiteral("/plain"), m_root + QStringLiteral("/plain-old")));
    QVERIFY(makeFile(m_root + QStringLiteral("/plain"), "replaced"));
    fileio::File file;
    QCOMPARE(fileio::openForReading(plain, &file), status::kNotFound);
    // Opening for writing makes the same identity check, so a write cannot land in a file that has
    // merely taken over the name.
    QCOMPARE(fileio::open(plain, fileio::Access::Write, &file), status::kNotFound);
    QVERIFY(!file.isOpen());
}

void TestFileIO::identifyFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("a regular file") << "plain" << int(status::kOK);
    // Unlike openChild, which refuses a link, identifyFile reports on the file the link leads to.
    QTest::newRow("a link to one is followed") << "link" << int(status::kOK);
    QTest::newRow("missing") << "missing" << int(status::kNotFound);
    QTest::newRow("a folder") << "folder" << int(status::kNotAFile);
    QTest::newRow("a FIFO") << "fifo" << int(status::kNotAFile);
}

void TestFileIO::identifyFile()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    FileIdentity identity;
    // The leading :: is needed because the test slot of the same name hides the global function
    // inside this class.
    QCOMPARE(int(::identifyFile(QFile::encodeName(m_root + QLatin1Char('/') + name), &identity)), expected);
    if (expected != status::kOK)
        return;
    // For the link row the expected values are taken from the file it leads to, so this fails if
    // the link itself was examined.
    const QString target = name == QLatin1String("link") ? QStringLiteral("outside") : name;
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(m_root + QLatin1Char('/') + target).constData(), &st), 0);
    QCOMPARE(identity.inode, quint64(st.st_ino));
    QCOMPARE(identity.size, qint64(st.st_size));
    // A change of content under the same name changes the identity.
    QTest::qWait(10);
    // Writes into the same file, so the inode stays. The size goes from 7 bytes to 15, and the
    // short wait above lets the time stamps move on.
    QVERIFY(makeFile(m_root + QLatin1Char('/') + target, "changed content"));
    FileIdentity after;
    QCOMPARE(::identifyFile(QFile::encodeName(m_root + QLatin1Char('/') + name), &after), status::kOK);
    QVERIFY(!(after == identity));
}

bool TestFileIO::prepare(const QString& folder, const QString& kind, const QByteArray& old, const QByteArray& bytes)
{
    const QString at = m_root + QLatin1Char('/') + folder;
    if (!QDir().mkpath(at + QStringLiteral("/sub")))
        return false;
    if (!old.isEmpty() && !makeFile(at + QStringLiteral("/target"), old))
        return false;
    // The "write" kind needs no source file, since its bytes are passed straight to writeInPlace.
    return kind != QLatin1String("put") || makeFile(at + QStringLiteral("/sub/new"), bytes);
}

// Lets the tests below run one set of checks over both ways of putting a file in place.
Status TestFileIO::putOrWrite(const QString& folder, const QString& kind, const QByteArray& bytes)
{
    const QString at = m_root + QLatin1Char('/') + folder;
    if (kind == QLatin1String("write"))
        return fileio::writeInPlace(ref(at), QStringLiteral("target"), bytes);
    FileRef placed;
    const Status err = fileio::putInPlace(ref(at + QStringLiteral("/sub/new")), ref(at), QStringLiteral("target"), &placed);
    // A wrong reported path is turned into an error, so callers that expect kOK also check where
    // the file ended up.
    if (err == status::kOK && placed.path() != at + QStringLiteral("/target"))
        return status::kParamError;
    return err;
}

void TestFileIO::writeInPlace_data()
{
    QTest::addColumn<QString>("before");  // what stands under the name: "", "file" or "link"
    QTest::newRow("a new name") << "";
    QTest::newRow("over a file") << "file";
    QTest::newRow("over a link, which is replaced, not followed") << "link";
}

void TestFileIO::writeInPlace()
{
    QFETCH(QString, before);
    const QString folder = m_root + QStringLiteral("/place");
    QVERIFY(QDir().mkdir(folder));
    if (before == QLatin1String("file"))
        QVERIFY(makeFile(folder + QStringLiteral("/record"), "the old record"));
    else if (before == QLatin1String("link"))
        QVERIFY(QFile::link(m_root + QStringLiteral("/outside"), folder + QStringLiteral("/record")));

    QCOMPARE(fileio::writeInPlace(ref(folder), QStringLiteral("record"), "the new record"), status::kOK);
    QFile written(folder + QStringLiteral("/record"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("the new record"));
    QVERIFY(!QFileInfo(written.fileName()).isSymLink());
    // Hidden and system entries are listed too, so a working file left behind would show up beside
    // the record.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"record"});
    // The link's former target must keep its content, which shows that the link was replaced and
    // not written through.
    QFile outside(m_root + QStringLiteral("/outside"));
    QVERIFY(outside.open(QIODevice::ReadOnly));
    QCOMPARE(outside.readAll(), QByteArray("outside"));
    // The folder above exists, so the name is refused for its form. Otherwise the record would be
    // written outside the given folder.
    QCOMPARE(fileio::writeInPlace(ref(folder), QStringLiteral("../record"), "x"), status::kBadName);
}

void TestFileIO::puttingInPlaceStopsCleanlyAtAnyStep_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("writeInPlace") << "write";
    QTest::newRow("putInPlace") << "put";
}

// Before the step that gives the new file the name, a failure leaves all as it was and no
// working file; after it (the folder's sync), the new file is in place and the failure is told.
void TestFileIO::puttingInPlaceStopsCleanlyAtAnyStep()
{
    QFETCH(QString, kind);
    const QByteArray oldBytes("old"), newBytes("new content");
    QStringList operations;
    QVERIFY(prepare(QStringLiteral("dry run"), kind, oldBytes, newBytes));
    // The dry run learns which steps there are and in what order. The hook is called before a step
    // takes effect, and returning kOK lets it go on.
    fileio::setFaultHook([&](const char* operation) {
        operations.append(QString::fromLatin1(operation));
        return status::kOK;
    });
    QCOMPARE(putOrWrite(QStringLiteral("dry run"), kind, newBytes), status::kOK);
    fileio::setFaultHook(nullptr);
    const qsizetype replace = operations.indexOf(QLatin1String(fileio::op::kReplace));
    // There must be at least one step on either side of the replacement, or the loop below would
    // not cover both outcomes.
    QVERIFY(replace > 0 && replace < operations.size() - 1);

    for (qsizetype failing = 0; failing < operations.size(); ++failing) {
        const QString folder = QStringLiteral("run %1").arg(failing);
        const QString at = m_root + QLatin1Char('/') + folder;
        // Each pass gets a folder of its own, so nothing left by one failure can affect the next.
        QVERIFY(prepare(folder, kind, oldBytes, newBytes));
        qsizetype count = 0;
        // Fails exactly one call: with failing at 2, calls 0 and 1 pass and the third gives the
        // error. Later calls pass again.
        fileio::setFaultHook([&](const char*) { return count++ == failing ? status::kIOError : status::kOK; });
        const Status err = putOrWrite(folder, kind, newBytes);
        // Cleared before the checks because they return on failure, and the hook refers to local
        // variables of this pass.
        fileio::setFaultHook(nullptr);
        const QString where = QStringLiteral("failing at %1 (%2)").arg(failing).arg(operations[failing]);
        QVERIFY2(err == status::kIOError, qPrintable(where));
        // If the replacement is step 3 of steps 0 to 4, failures at 0 to 3 leave the old content
        // and a failure at 4 leaves the new. A failure at the replacement itself means it did not
        // happen.
        const bool placed = failing > replace;
        QFile target(at + QStringLiteral("/target"));
        QVERIFY2(target.open(QIODevice::ReadOnly), qPrintable(where));
        QVERIFY2(target.readAll() == (placed ? newBytes : oldBytes), qPrintable(where));
        QStringList expected{"sub", "target"};
        QVERIFY2(QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) == expected,
                 qPrintable(where));
        // putInPlace moves its source, so sub/new must still be there while the old target stands
        // and be gone once it is replaced. For writeInPlace the folder is empty throughout.
        const QStringList inSub = QDir(at + QStringLiteral("/sub")).entryList(QDir::Files);
        QVERIFY2(inSub == (kind == QLatin1String("put") && !placed ? QStringList{"new"} : QStringList()),
                 qPrintable(where));
    }
}

void TestFileIO::theFileIsOnDiskBeforeItTakesTheNameAndItsEntryAfter_data()
{
    puttingInPlaceStopsCleanlyAtAnyStep_data();
}

// A crash at any moment leaves the old file or the whole new one under the name, and once the
// call has returned, the new one.
void TestFileIO::theFileIsOnDiskBeforeItTakesTheNameAndItsEntryAfter()
{
    QFETCH(QString, kind);
    const QString at = m_root + QStringLiteral("/synced");
    QVERIFY(prepare(QStringLiteral("synced"), kind, "old", "new content"));
    // Drops the syncs recorded so far, so that only those made by the call itself count.
    syncrecord::forget();
    // Starts as a failure message and becomes empty only when the hook sees a synced file. If the
    // replacement step is never reached, the test fails.
    QString unsyncedWhenNamed = QStringLiteral("no step gave the name");
    fileio::setFaultHook([&](const char* operation) {
        if (qstrcmp(operation, fileio::op::kReplace) == 0) {
            // The one file that is about to take the name.
            QStringList files = QDir(at).entryList({QStringLiteral(".target.*.partial")}, QDir::Files | QDir::Hidden);
            // entryList gives bare names, while the sync record is asked by full path.
            for (QString& file : files)
                file.prepend(at + QLatin1Char('/'));
            if (kind == QLatin1String("put"))
                files = QStringList{at + QStringLiteral("/sub/new")};
            // Empty means success. Otherwise the text lists the files found, when there is not
            // exactly one, or names the one file that had not been synced.
            unsyncedWhenNamed = files.size() != 1 ? QStringLiteral("files: ") + files.join(QLatin1Char(','))
                                : syncrecord::wasSynced(files.first()) ? QString()
                                                                        : files.first();
            // From here the folder's sync counts only once it comes after the name.
            syncrecord::forget();
        }
        return status::kOK;
    });
    QCOMPARE(putOrWrite(QStringLiteral("synced"), kind, "new content"), status::kOK);
    fileio::setFaultHook(nullptr);
    QVERIFY2(unsyncedWhenNamed.isEmpty(), qPrintable(unsyncedWhenNamed));
    // The record was cleared just before the replacement, so this holds only if the folder was
    // synced after the new name was in place. An earlier sync would not cover the new entry.
    QVERIFY(syncrecord::wasSynced(at));
}

QTEST_GUILESS_MAIN(TestFileIO)
#include "tst_fileio.moc"
