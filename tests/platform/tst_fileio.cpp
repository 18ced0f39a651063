// The platform's file I/O: what opening and reading refuse, and the size cap.

#include "platform/FileIO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Opening with WriteOnly empties an existing file but keeps its inode, so this also serves to
// change a file in place. The destructor of `file` flushes and closes it before the caller looks
// at the path.
bool makeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Drops the status of fromPath(), so it suits only paths that the test has already made. A failure
// here would show up later, as a wrong status from the call under test.
FileRef ref(const QString& path)
{
    FileRef r;
    FileRef::fromPath(path, &r);
    return r;
}

}  // namespace

// QtTest runs the private slots as tests, except init(), which it runs before each of them, and
// the slots ending in _data, which supply the rows for the test of the same name.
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

private:
    // Owns the folder that m_root names. Assigning a new one in init() destroys the previous one,
    // which deletes that folder with its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// Runs again for each data row too, so a test may rename or overwrite these items without
// disturbing the next. A check that fails here makes QtTest skip the test function.
void TestFileIO::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_root = m_dir->path();
    QVERIFY(makeFile(m_root + QStringLiteral("/plain"), "content"));
    QVERIFY(makeFile(m_root + QStringLiteral("/outside"), "outside"));
    QVERIFY(QDir().mkdir(m_root + QStringLiteral("/folder")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/outside"), m_root + QStringLiteral("/link")));
    // The target is a relative name that is never created, so the link itself exists but leads
    // nowhere.
    QVERIFY(QFile::link(QStringLiteral("gone"), m_root + QStringLiteral("/dangling")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/fifo")).constData(), 0600), 0);
}

// The name must be a single component of the folder. Links, folders and FIFOs exist but are
// refused as kNotAFile, while a name that cannot be a child is answered like a missing one.
void TestFileIO::openChild_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("a regular file") << "plain" << int(status::kOK);
    QTest::newRow("missing") << "missing" << int(status::kNotFound);
    // The target is a regular file, so this row fails if openChild() follows the link.
    QTest::newRow("a link") << "link" << int(status::kNotAFile);
    QTest::newRow("a dangling link") << "dangling" << int(status::kNotAFile);
    QTest::newRow("a folder") << "folder" << int(status::kNotAFile);
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a blocking
    // open would hang the test.
    QTest::newRow("a FIFO, without blocking") << "fifo" << int(status::kNotAFile);
    QTest::newRow("dot dot") << ".." << int(status::kNotFound);
    // Resolved as a path this would reach the existing "plain", so only the check of the name
    // itself can give kNotFound.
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
    // Only the "plain" row gets here. Its 7 bytes are well below the cap of 100.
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
    // The new folder does hold a child of the requested name. The refusal can therefore come only
    // from noticing that the folder is not the one `folder` was made for.
    QVERIFY(makeFile(m_root + QStringLiteral("/folder/plain"), "other"));
    fileio::File file;
    QCOMPARE(fileio::openChild(folder, QStringLiteral("plain"), &file), status::kNotFound);
}

// The cap is inclusive: 100000 bytes pass a cap of 100000 and 100001 do not. An empty file passes
// even a cap of 0.
void TestFileIO::readAllCap_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("cap");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << qsizetype(0) << qsizetype(0) << int(status::kOK);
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
    // Gives neighbouring bytes different values, so misplaced data shows up in the comparison. The
    // values wrap at 256: index 37 gives 259, stored as 3.
    for (qsizetype i = 0; i < size; ++i)
        content[i] = char(i * 7);
    QVERIFY(makeFile(m_root + QStringLiteral("/sized"), content));
    fileio::File file;
    QCOMPARE(fileio::openChild(ref(m_root), QStringLiteral("sized"), &file), status::kOK);
    // Starts non-empty to show that readAll() replaces the old bytes on success and clears them
    // when the file is too large.
    QByteArray bytes("left over");
    QCOMPARE(int(fileio::readAll(file, cap, &bytes)), expected);
    QCOMPARE(bytes, expected == status::kOK ? content : QByteArray());
}

void TestFileIO::openForReadingRefusesAReplacedFile()
{
    const FileRef plain = ref(m_root + QStringLiteral("/plain"));
    // The old file lives on under another name and keeps its inode, so the new "plain" must get a
    // different one.
    QVERIFY(QFile::rename(m_root + QStringLiteral("/plain"), m_root + QStringLiteral("/plain-old")));
    QVERIFY(makeFile(m_root + QStringLiteral("/plain"), "replaced"));
    fileio::File file;
    QCOMPARE(fileio::openForReading(plain, &file), status::kNotFound);
    QCOMPARE(fileio::open(plain, fileio::Access::Write, &file), status::kNotFound);
    QVERIFY(!file.isOpen());
}

// Unlike openChild(), identifyFile() follows a link to a regular file. Folders and FIFOs are still
// refused.
void TestFileIO::identifyFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("a regular file") << "plain" << int(status::kOK);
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
    // The leading :: is needed because this member function has the same name and would hide the
    // global one.
    QCOMPARE(int(::identifyFile(QFile::encodeName(m_root + QLatin1Char('/') + name), &identity)), expected);
    if (expected != status::kOK)
        return;
    // For the link row, the expected values come from the file it points to, named directly, so
    // the check does not depend on following the link a second time.
    const QString target = name == QLatin1String("link") ? QStringLiteral("outside") : name;
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(m_root + QLatin1Char('/') + target).constData(), &st), 0);
    QCOMPARE(identity.inode, quint64(st.st_ino));
    QCOMPARE(identity.size, qint64(st.st_size));
    // A change of content under the same name changes the identity.
    QTest::qWait(10);
    QVERIFY(makeFile(m_root + QLatin1Char('/') + target, "changed content"));
    FileIdentity after;
    QCOMPARE(::identifyFile(QFile::encodeName(m_root + QLatin1Char('/') + name), &after), status::kOK);
    QVERIFY(!(after == identity));
}

QTEST_GUILESS_MAIN(TestFileIO)
#include "tst_fileio.moc"
