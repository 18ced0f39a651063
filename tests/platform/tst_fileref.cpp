/*
 * Checks that a FileRef stands for one particular item on disk, known by its device and inode, and
 * not for whatever happens to be at its path. A test first turns a path into a ref with
 * fromPath(), then asks that ref for children, a parent or catalog data, often after moving or
 * replacing the item behind its back. compareFileRefs() is the usual way to show that two routes
 * led to the same item. Apart from catalogInfoOfRoot(), the tests each build their own temporary
 * folder, so they share no state and can run in any order.
 */
#include "platform/FileRef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The default content is for tests that only need the file to exist. The file is flushed and
// closed when `file` goes out of scope, before the caller uses the path.
bool makeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Each character takes two UTF-16 units and four UTF-8 bytes. So nonBmp(63) has 126 units and 252
// bytes, which still fits a 255-byte file name, while nonBmp(128) has 256 units and 512 bytes.
QString nonBmp(int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QString::fromUcs4(U"\U0001F600", 1);
    return s;
}

// Replaces the item at `path` by a new one that existed before the old one was removed, so the
// two cannot share an inode.
bool replaceFile(const QString& path)
{
    const QString fresh = path + QStringLiteral(".new");
    // The POSIX rename() puts the new file over the old one in a single step, so `path` is never
    // missing in between. QFile::rename() would refuse because the target exists.
    return makeFile(fresh, "new") && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
}

}  // namespace

class TestFileRef final : public QObject {
    Q_OBJECT

private slots:
    void fromPath_data();
    void fromPath();
    void fromPathFollowsFinalLink();
    void fromPathMakesRelativeAbsolute();

    void child_data();
    void child();
    void childOfNonFolder();
    void childOfReplacedFolder();
    void childWithoutSearchPermission();

    void compare();

    void catalogInfo_data();
    void catalogInfo();
    void catalogInfoOfRoot();
    void catalogInfoOfGoneItem();
    void setLocked();

    void parent();

    void displayName_data();
    void displayName();

    void stillExists();
};

// Paths are given relative to the temporary folder and come back without dots, doubled slashes or
// a trailing slash.
void TestFileRef::fromPath_data()
{
    QTest::addColumn<QString>("relative");  // below the temporary folder
    QTest::addColumn<QString>("canonical"); // empty: expect -43
    QTest::newRow("file") << "dir/file" << "dir/file";
    QTest::newRow("folder") << "dir" << "dir";
    QTest::newRow("dot components") << "dir/./file" << "dir/file";
    QTest::newRow("dot-dot components") << "dir/sub/../file" << "dir/file";
    QTest::newRow("double slash") << "dir//file" << "dir/file";
    QTest::newRow("trailing slash on folder") << "dir/sub/" << "dir/sub";
    QTest::newRow("missing") << "dir/none" << "";
    // A regular file used as a folder is reported like a missing item, not as an error of its own.
    QTest::newRow("below a file") << "dir/file/x" << "";
    QTest::newRow("missing folder") << "nowhere/file" << "";
}

void TestFileRef::fromPath()
{
    QFETCH(QString, relative);
    QFETCH(QString, canonical);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The temporary folder may itself be reached through a link. fromPath() returns resolved
    // paths, so the expected ones must start from the resolved folder too.
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("dir/sub")));
    QVERIFY(makeFile(root + QStringLiteral("/dir/file")));

    FileRef ref;
    const Status err = FileRef::fromPath(root + QLatin1Char('/') + relative, &ref);
    if (canonical.isEmpty()) {
        QCOMPARE(err, status::kNotFound);
        // A failed lookup must leave a ref that cannot be mistaken for a usable one.
        QVERIFY(!ref.isValid());
        return;
    }
    // The message shows the status number, which a plain QVERIFY would hide.
    QVERIFY2(err == status::kOK, QByteArray::number(err));
    QVERIFY(ref.isValid());
    QCOMPARE(ref.path(), root + QLatin1Char('/') + canonical);
    // The name is the last component of the resolved path, not of the given one: "dir/sub/" gives
    // "sub".
    QCOMPARE(ref.name(), canonical.section(QLatin1Char('/'), -1));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(ref.path()).constData(), &st), 0);
    QCOMPARE(ref.device(), quint64(st.st_dev));
    QCOMPARE(ref.inode(), quint64(st.st_ino));
}

// A link at the end of the path is followed, so the ref gets the identity and the path of the
// target and keeps no trace of the link. A dangling link has no target to name and counts as not
// found.
void TestFileRef::fromPathFollowsFinalLink()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(makeFile(root + QStringLiteral("/target.txt")));
    QVERIFY(QFile::link(root + QStringLiteral("/target.txt"), root + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(QStringLiteral("missing"), root + QStringLiteral("/dangling")));

    FileRef viaLink, direct, dangling;
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/link.txt"), &viaLink), status::kOK);
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/target.txt"), &direct), status::kOK);
    QCOMPARE(compareFileRefs(viaLink, direct), 0);
    QCOMPARE(viaLink.path(), direct.path());
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/dangling"), &dangling), status::kNotFound);

    FileRef bad;
    // A null path is an error of the caller and gets kParamError, where a well-formed path to
    // nothing gets kNotFound.
    QCOMPARE(FileRef::fromPath(QString(), &bad), status::kParamError);
    // Treated as a C string, this path would end at the NUL and name the existing root folder. It
    // has to be refused before that can happen.
    QCOMPARE(FileRef::fromPath(root + QChar(0) + QStringLiteral("/target.txt"), &bad), status::kParamError);
}

void TestFileRef::fromPathMakesRelativeAbsolute()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(makeFile(root + QStringLiteral("/here.txt")));
    // The current folder belongs to the whole process. It is restored before `err` is checked,
    // because a failing QCOMPARE returns at once and would leave later tests in a folder that is
    // being deleted.
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root));
    FileRef ref;
    const Status err = FileRef::fromPath(QStringLiteral("here.txt"), &ref);
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(err, status::kOK);
    QCOMPARE(ref.path(), root + QStringLiteral("/here.txt"));
}

// child() takes one plain name and answers kNotFound for everything that is not a real item
// directly in the folder. Malformed names are no exception, so a caller has a single "no such
// child" result to handle.
void TestFileRef::child_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Status>("expected");

    const QString ascii255(255, QLatin1Char('n'));
    QTest::newRow("plain file") << QStringLiteral("plain.txt") << status::kOK;
    QTest::newRow("sub-folder") << QStringLiteral("sub") << status::kOK;
    QTest::newRow("hidden file") << QStringLiteral(".hidden") << status::kOK;
    QTest::newRow("255 ASCII units") << ascii255 << status::kOK;
    QTest::newRow("63 non-BMP characters (126 units)") << nonBmp(63) << status::kOK;
    QTest::newRow("non-ASCII") << QStringLiteral(u"Gr\u00fcn \u00e9t\u00e9.wav") << status::kOK;
    QTest::newRow("missing") << QStringLiteral("nothere") << status::kNotFound;
    // A null QString and an empty one differ in Qt, so both are tried.
    QTest::newRow("empty") << QString() << status::kNotFound;
    QTest::newRow("empty, not null") << QStringLiteral("") << status::kNotFound;
    QTest::newRow("dot") << QStringLiteral(".") << status::kNotFound;
    QTest::newRow("dot-dot") << QStringLiteral("..") << status::kNotFound;
    // The file exists in the fixture. Only the slash in the name makes this fail.
    QTest::newRow("path into sub-folder") << QStringLiteral("sub/inner.txt") << status::kNotFound;
    QTest::newRow("trailing slash") << QStringLiteral("sub/") << status::kNotFound;
    QTest::newRow("absolute") << QStringLiteral("/etc") << status::kNotFound;
    QTest::newRow("root") << QStringLiteral("/") << status::kNotFound;
    QTest::newRow("up and out") << QStringLiteral("../outside.txt") << status::kNotFound;
    // Cutting the name at the NUL would find the existing "plain.txt", so the row shows that the
    // whole name is judged.
    QTest::newRow("NUL after an existing name")
        << (QStringLiteral("plain.txt") + QChar(0) + QStringLiteral("junk")) << status::kNotFound;
    QTest::newRow("NUL alone") << QString(QChar(0)) << status::kNotFound;
    // The folder holds an item of 255 such letters. A name silently shortened to the limit would
    // wrongly match it.
    QTest::newRow("256 ASCII units") << QString(256, QLatin1Char('n')) << status::kNotFound;
    QTest::newRow("128 non-BMP characters (256 units)") << nonBmp(128) << status::kNotFound;
    // Fits in 255 UTF-16 units but not in the file system's 255 bytes: no item can have it.
    QTest::newRow("255 two-byte characters") << QString(255, QChar(0x00e9)) << status::kNotFound;
    // Half of a surrogate pair is not a character and has no valid UTF-8 form.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << status::kNotFound;
    // Links are never children, wherever they lead, although fromPath() would follow the same
    // ones. This keeps a lookup by name from leaving the folder.
    QTest::newRow("link to outside") << QStringLiteral("outside-link") << status::kNotFound;
    QTest::newRow("link to a sibling") << QStringLiteral("sibling-link") << status::kNotFound;
    QTest::newRow("link to a folder") << QStringLiteral("folder-link") << status::kNotFound;
    QTest::newRow("dangling link") << QStringLiteral("dangling-link") << status::kNotFound;
}

// Builds the complete fixture for each row, so that a refused name is refused beside the items it
// might be confused with.
void TestFileRef::child()
{
    QFETCH(QString, name);
    QFETCH(Status, expected);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    const QString pkg = root + QStringLiteral("/pkg");
    QVERIFY(QDir(root).mkpath(QStringLiteral("pkg/sub")));
    QVERIFY(makeFile(root + QStringLiteral("/outside.txt")));
    QVERIFY(makeFile(pkg + QStringLiteral("/plain.txt")));
    QVERIFY(makeFile(pkg + QStringLiteral("/.hidden")));
    QVERIFY(makeFile(pkg + QStringLiteral("/sub/inner.txt")));
    QVERIFY(makeFile(pkg + QLatin1Char('/') + QString(255, QLatin1Char('n'))));
    QVERIFY(makeFile(pkg + QLatin1Char('/') + nonBmp(63)));
    QVERIFY(makeFile(pkg + QStringLiteral(u"/Gr\u00fcn \u00e9t\u00e9.wav")));
    QVERIFY(QFile::link(root + QStringLiteral("/outside.txt"), pkg + QStringLiteral("/outside-link")));
    QVERIFY(QFile::link(QStringLiteral("plain.txt"), pkg + QStringLiteral("/sibling-link")));
    QVERIFY(QFile::link(QStringLiteral("sub"), pkg + QStringLiteral("/folder-link")));
    QVERIFY(QFile::link(QStringLiteral("gone"), pkg + QStringLiteral("/dangling-link")));

    FileRef folder;
    QCOMPARE(FileRef::fromPath(pkg, &folder), status::kOK);
    FileRef found;
    const Status err = folder.child(name, &found);
    QCOMPARE(err, expected);
    // On failure the output must stay invalid, so a caller that overlooks the status does not get
    // a working ref.
    if (expected != status::kOK) {
        QVERIFY(!found.isValid());
        return;
    }
    // A found child must keep the exact name asked for, equal the ref made from the joined path,
    // and lead back to the folder through parent().
    QCOMPARE(found.name(), name);
    QCOMPARE(found.path(), pkg + QLatin1Char('/') + name);
    FileRef direct;
    QCOMPARE(FileRef::fromPath(pkg + QLatin1Char('/') + name, &direct), status::kOK);
    QCOMPARE(compareFileRefs(found, direct), 0);
    FileRef back;
    QCOMPARE(found.parent(&back), status::kOK);
    QCOMPARE(compareFileRefs(back, folder), 0);
}

// A ref to a regular file is valid and merely has no children, hence kNotFound. An empty ref names
// nothing to search in, hence kParamError.
void TestFileRef::childOfNonFolder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("file"))));
    FileRef file, out;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("file")), &file), status::kOK);
    QCOMPARE(file.child(QStringLiteral("x"), &out), status::kNotFound);
    QVERIFY(!out.isValid());
    QCOMPARE(FileRef().child(QStringLiteral("x"), &out), status::kParamError);
}

void TestFileRef::childOfReplacedFolder()
{
    // A ref names one folder: after that folder moved away, another at the same path is not it.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir dir(tmp.path());
    QVERIFY(dir.mkdir(QStringLiteral("pkg")));
    FileRef pkg;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("pkg")), &pkg), status::kOK);
    // The first folder still exists as "moved" and holds on to its inode, so the second "pkg"
    // cannot be given the same one.
    QVERIFY(dir.rename(QStringLiteral("pkg"), QStringLiteral("moved")));
    QVERIFY(dir.mkdir(QStringLiteral("pkg")));
    // The child is present in the new folder. Finding it would mean that `pkg` had been followed
    // by path alone.
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("pkg/data.plist"))));
    FileRef out;
    QCOMPARE(pkg.child(QStringLiteral("data.plist"), &out), status::kNotFound);
    QVERIFY(!pkg.stillExists());
}

void TestFileRef::childWithoutSearchPermission()
{
    // Permission checks do not apply to root, so the lookup would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        QSKIP("root ignores permissions");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir(tmp.path()).mkdir(QStringLiteral("closed"));
    QVERIFY(makeFile(tmp.filePath(QStringLiteral("closed/file"))));
    FileRef closed, out;
    QCOMPARE(FileRef::fromPath(tmp.filePath(QStringLiteral("closed")), &closed), status::kOK);
    // With read but no execute permission a folder can be listed, but items in it cannot be looked
    // up.
    QVERIFY(QFile::setPermissions(tmp.filePath(QStringLiteral("closed")), QFile::ReadOwner));
    const Status err = closed.child(QStringLiteral("file"), &out);
    // Restored before the check below, which returns on failure. Otherwise the temporary folder
    // could not be cleaned up.
    QFile::setPermissions(tmp.filePath(QStringLiteral("closed")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The child may exist: the answer must not be "no such child".
    QCOMPARE(err, status::kPermissionDenied);
}

// Reaches the same items by different routes: dot-dot, a linked folder, a hard link and child().
// They must compare as 0, whatever path each ref was made from.
void TestFileRef::compare()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("a/b")));
    QVERIFY(makeFile(root + QStringLiteral("/a/one")));
    QVERIFY(makeFile(root + QStringLiteral("/a/two")));
    QCOMPARE(::link(QFile::encodeName(root + QStringLiteral("/a/one")).constData(),
                    QFile::encodeName(root + QStringLiteral("/hard")).constData()), 0);
    QVERIFY(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/alink")));

    FileRef one, oneAgain, viaLinkedFolder, hard, two, folder, folderViaChild;
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/a/one"), &one), status::kOK);
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/a/b/../one"), &oneAgain), status::kOK);
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/alink/one"), &viaLinkedFolder), status::kOK);
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/hard"), &hard), status::kOK);
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/a/two"), &two), status::kOK);
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/a"), &folder), status::kOK);
    QCOMPARE(FileRef::fromPath(root, &folderViaChild), status::kOK);
    // The ref is both the folder searched and the output, so child() must not overwrite its result
    // while it still needs the folder.
    QCOMPARE(folderViaChild.child(QStringLiteral("a"), &folderViaChild), status::kOK);

    QCOMPARE(compareFileRefs(one, one), 0);
    QCOMPARE(compareFileRefs(one, oneAgain), 0);
    QCOMPARE(compareFileRefs(one, viaLinkedFolder), 0);
    QCOMPARE(compareFileRefs(one, hard), 0);   // a hard link is the same item under two names
    QVERIFY(one.path() != hard.path());
    QCOMPARE(compareFileRefs(folder, folderViaChild), 0);
    QVERIFY(compareFileRefs(one, two) != 0);
    // The result is an ordering with a sign: swapping the arguments negates it.
    QCOMPARE(compareFileRefs(one, two), -compareFileRefs(two, one));
    QVERIFY(compareFileRefs(one, folder) != 0);
    QVERIFY(compareFileRefs(FileRef(), one) != 0);
    QVERIFY(compareFileRefs(one, FileRef()) != 0);
    // Two empty refs are not equal either. A result of 0 thus means that both refs name a real
    // item.
    QVERIFY(compareFileRefs(FileRef(), FileRef()) != 0);

    const FileRef copy = one;
    QCOMPARE(compareFileRefs(copy, one), 0);
    QCOMPARE(copy.path(), one.path());
}

// The count for "pkg" is 4: the files data.plist and .hidden plus the two sound folders. The
// long-named file lies one level deeper and is not counted, nor are "." and "..". A file has a
// count of 0.
void TestFileRef::catalogInfo_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<quint32>("itemCount");

    // The suffix u matters: QtTest requires each value to have exactly the type of its column,
    // here quint32.
    QTest::newRow("file") << "pkg/data.plist" << false << false << 0u;
    QTest::newRow("locked file") << "pkg/data.plist" << false << true << 0u;
    QTest::newRow("folder with items") << "pkg" << true << false << 4u;  // hidden files count
    QTest::newRow("locked folder") << "pkg" << true << true << 4u;
    QTest::newRow("empty folder") << "pkg/Loop Sounds" << true << false << 0u;
    QTest::newRow("folder with one item") << "pkg/Environment Sounds" << true << false << 1u;
    QTest::newRow("255-unit name") << (QStringLiteral("pkg/Environment Sounds/") + QString(255, QLatin1Char('e')))
                                   << false << false << 0u;
}

void TestFileRef::catalogInfo()
{
    QFETCH(QString, item);
    QFETCH(bool, isDirectory);
    QFETCH(bool, lock);
    QFETCH(quint32, itemCount);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QDir dir(root);
    QVERIFY(dir.mkpath(QStringLiteral("pkg/Loop Sounds")));
    QVERIFY(dir.mkpath(QStringLiteral("pkg/Environment Sounds")));
    QVERIFY(makeFile(root + QStringLiteral("/pkg/data.plist")));
    QVERIFY(makeFile(root + QStringLiteral("/pkg/.hidden")));
    QVERIFY(makeFile(root + QStringLiteral("/pkg/Environment Sounds/") + QString(255, QLatin1Char('e'))));

    const QString path = root + QLatin1Char('/') + item;
    FileRef ref;
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    // The ref is made before locking and used afterwards, so a change of permissions must not make
    // it stale.
    if (lock)
        QCOMPARE(ref.setLocked(true), status::kOK);
    CatalogInfo info;
    const Status err = ref.catalogInfo(&info);
    // Unlocked before the results are checked. A failing check returns at once, and a folder left
    // without the owner's write bit could not be emptied during clean-up.
    if (lock)
        QCOMPARE(ref.setLocked(false), status::kOK);
    QVERIFY2(err == status::kOK, QByteArray::number(err));
    QCOMPARE(info.name, item.section(QLatin1Char('/'), -1));
    QVERIFY(info.name.size() <= 255);
    QCOMPARE(info.isDirectory, isDirectory);
    QCOMPARE(info.isLocked, lock);
    QCOMPARE(info.itemCount, itemCount);
    // The parent in the catalog data is compared with one looked up directly, by identity and by
    // path, because equal identity alone would not prove an equal path.
    FileRef parentDirect;
    QCOMPARE(FileRef::fromPath(QFileInfo(path).absolutePath(), &parentDirect), status::kOK);
    QVERIFY(info.parent.isValid());
    QCOMPARE(compareFileRefs(info.parent, parentDirect), 0);
    QCOMPARE(info.parent.path(), parentDirect.path());
}

// The root folder has no parent. catalogInfo() still succeeds and leaves info.parent invalid,
// whereas parent() has nothing else to report and returns kNotFound. Its name is "/", not an empty
// string.
void TestFileRef::catalogInfoOfRoot()
{
    FileRef root;
    QCOMPARE(FileRef::fromPath(QStringLiteral("/"), &root), status::kOK);
    CatalogInfo info;
    QCOMPARE(root.catalogInfo(&info), status::kOK);
    QCOMPARE(info.name, QStringLiteral("/"));
    QVERIFY(info.isDirectory);
    QVERIFY(!info.parent.isValid());
    QVERIFY(info.itemCount > 0);
    FileRef up;
    QCOMPARE(root.parent(&up), status::kNotFound);
}

// Covers the ways a ref can lose its item: first another file takes over the path, then nothing is
// left there. Both give kNotFound, and a ref that never had an item gives kParamError.
void TestFileRef::catalogInfoOfGoneItem()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("f"));
    QVERIFY(makeFile(path));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    QVERIFY(replaceFile(path));
    CatalogInfo info;
    QCOMPARE(ref.catalogInfo(&info), status::kNotFound);
    QVERIFY(QFile::remove(path));
    QCOMPARE(ref.catalogInfo(&info), status::kNotFound);
    QCOMPARE(FileRef().catalogInfo(&info), status::kParamError);
}

void TestFileRef::setLocked()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("f"));
    QVERIFY(makeFile(path));
    // Sets the mode explicitly, since the mode of a new file depends on the umask of the process.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0664) == 0);
    FileRef ref;
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    struct stat st;

    QCOMPARE(ref.setLocked(true), status::kOK);
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits. Locking clears the owner's write bit, 0200, which turns
    // 0664 into 0464, and leaves group write as it was.
    QCOMPARE(st.st_mode & 07777, mode_t(0464));  // only the owner's write bit changes
    CatalogInfo info;
    QCOMPARE(ref.catalogInfo(&info), status::kOK);
    QVERIFY(info.isLocked);

    QCOMPARE(ref.setLocked(false), status::kOK);
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Unlocking sets that one bit again, so the file is back at its original mode.
    QCOMPARE(st.st_mode & 07777, mode_t(0664));
    QCOMPARE(ref.catalogInfo(&info), status::kOK);
    QVERIFY(!info.isLocked);

    // Group and others may not write, the owner may: not locked.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    QCOMPARE(ref.catalogInfo(&info), status::kOK);
    QVERIFY(!info.isLocked);

    QVERIFY(QFile::remove(path));
    // A lock request for a removed item must fail and not pass quietly.
    QCOMPARE(ref.setLocked(true), status::kNotFound);
}

// Climbs two levels, from the file to "pkg" and on to the temporary folder, using each result as
// the start of the next step.
void TestFileRef::parent()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkdir(QStringLiteral("pkg")));
    QVERIFY(makeFile(root + QStringLiteral("/pkg/f")));
    FileRef file, up, top;
    QCOMPARE(FileRef::fromPath(root + QStringLiteral("/pkg/f"), &file), status::kOK);
    QCOMPARE(file.parent(&up), status::kOK);
    QCOMPARE(up.path(), root + QStringLiteral("/pkg"));
    QCOMPARE(up.parent(&top), status::kOK);
    QCOMPARE(top.path(), root);

    // An item directly below the root is a special case: cutting "/tmp" at its last slash leaves
    // an empty string, but the parent's path must be "/".
    FileRef slashChild, slash;
    QCOMPARE(FileRef::fromPath(QStringLiteral("/tmp"), &slashChild), status::kOK);
    QCOMPARE(slashChild.parent(&slash), status::kOK);
    QCOMPARE(slash.path(), QStringLiteral("/"));
}

// The package extension is hidden only on folders, in upper or lower case, and only at the end:
// "My.Old World.vellisca" is shown as "My.Old World". A file with that extension, and a folder
// with another one, keep their full names.
void TestFileRef::displayName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("shown");
    QTest::newRow("world package") << "World.vellisca" << true << "World";
    QTest::newRow("package with dots") << "My.Old World.vellisca" << true << "My.Old World";
    QTest::newRow("package, upper-case extension") << "Loud.VELLISCA" << true << "Loud";
    QTest::newRow("file with the package extension") << "World.vellisca" << false << "World.vellisca";
    // Nothing would remain without the extension, so the name is shown whole.
    QTest::newRow("only the extension") << ".vellisca" << true << ".vellisca";
    QTest::newRow("sound file") << "rain.wav" << false << "rain.wav";
    QTest::newRow("other folder with an extension") << "Photos.d" << true << "Photos.d";
    QTest::newRow("plain folder") << "Worlds" << true << "Worlds";
}

void TestFileRef::displayName()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QString, shown);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(name);
    QVERIFY(folder ? QDir(tmp.path()).mkdir(name) : makeFile(path));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    QCOMPARE(ref.displayName(), shown);
    // Only the shown text is shortened. The real name keeps its extension, since paths are built
    // from it.
    QCOMPARE(ref.name(), name);
}

// Follows one path through two files. After the replacement the old ref is dead although its path
// is in use, while a new ref to the same path is alive and compares as different. Removing the
// file ends that one too, and an empty ref never exists.
void TestFileRef::stillExists()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("f"));
    QVERIFY(makeFile(path));
    FileRef ref;
    QCOMPARE(FileRef::fromPath(path, &ref), status::kOK);
    QVERIFY(ref.stillExists());
    QVERIFY(replaceFile(path));
    QVERIFY(!ref.stillExists());
    FileRef fresh;
    QCOMPARE(FileRef::fromPath(path, &fresh), status::kOK);
    QVERIFY(fresh.stillExists());
    QVERIFY(compareFileRefs(ref, fresh) != 0);
    QVERIFY(QFile::remove(path));
    QVERIFY(!fresh.stillExists());
    QVERIFY(!FileRef().stillExists());
}

QTEST_GUILESS_MAIN(TestFileRef)
#include "tst_fileref.moc"
