/*
 * Makes the files and Worlds that saving tests start from, and flattens folders and Worlds into
 * plain values that compare with ==. buildRichWorld writes sounds and a picture, then fills a
 * World with aliases to them. contentOf and stateOf turn a World into text lines and treeOf turns
 * a folder into a map, so a snapshot taken before a save can be held against one taken after it.
 * temporaryName composes names of the form that tempItemsIn looks for. Trouble shows as false, an
 * empty value or a marker text in the result.
 */
#include "WorldSavingTestSupport.h"

#include "audio/WavWriter.h"
#include "world/World.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

namespace savetest {

// The length is rounded to whole frames: 0.25 s at 8000 Hz gives 2000 frames. The peak of 12000
// stays well inside the 16-bit range, so the cast can't overflow.
bool writeSound(const QString& path, double seconds, double frequency)
{
    constexpr int kRate = 8000;
    const qint64 frames = qint64(std::llround(seconds * kRate));
    QVector<qint16> samples(frames);
    for (qint64 i = 0; i < frames; ++i)
        samples[i] = qint16(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * double(i) / kRate)));
    return WavWriter::writeFile(path, kRate, 1, samples.constData(), frames) == status::kOK;
}

bool writePicture(const QString& path)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(20, 120, 200));
    return image.save(path, "PNG");
}

// An existing file is replaced, not appended to. A write that takes fewer bytes than given counts
// as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The marker keeps a missing or locked file apart from an empty one, so two snapshots differ when
// a file disappears.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

FileRef refOf(const QString& path)
{
    FileRef ref;
    FileRef::fromPath(path, &ref);
    return ref;
}

// The map is sorted by relative path, so two trees compare equal whatever order the file system
// lists them in.
QMap<QString, QByteArray> treeOf(const QString& path)
{
    QMap<QString, QByteArray> tree;
    const QDir root(path);
    // Hidden is needed for names that start with a dot, as temporary packages do; System brings in
    // broken links and FIFOs. Links to folders are listed but not entered, as FollowSymlinks is
    // not set.
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = root.relativeFilePath(item);
        // The link test has to come first: isDir and isFile look through a link to its target, so
        // a link to a folder would otherwise be recorded as a folder.
        if (info.isSymLink())
            tree.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            tree.insert(relative, "<folder>");
        else if (info.isFile())
            tree.insert(relative, readFile(item));
        else
            tree.insert(relative, "<special>");  // a FIFO: opening it would wait for a writer
    }
    return tree;
}

// The pattern starts with a dot, so without the Hidden filter nothing would match.
QStringList tempItemsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.save-*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The child leaves by _exit, which skips exit handlers and doesn't flush stdio buffers copied from
// the parent. Waiting for it matters too: until it is reaped, a dead child remains as a zombie and
// its id still counts as in use.
pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

QString hostTag()
{
    // The array starts zeroed and gethostname is given one byte less, so the name stays terminated
    // even if it is cut short.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return QStringLiteral("unknown");
    // Latin-1 makes one character of each byte, so a byte outside ASCII becomes exactly one
    // underscore below.
    QString tag = QString::fromLatin1(host).left(64);
    for (QChar& c : tag) {
        // isLetterOrNumber alone would accept letters such as é; the 0x80 bound keeps the tag to
        // ASCII. A dot is replaced as well: "my.host" becomes "my_host".
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return tag;
}

// For stem "Forest", host tag "box", process 1234 and number 7 this gives
// ".Forest.save-box-1234-7.vellisca". The process id is the caller's own, so a child process would
// get a different name.
QString temporaryName(const QString& stem, qint32 number)
{
    return QStringLiteral(".%1.save-%2-%3-%4.vellisca").arg(stem, hostTag()).arg(::getpid()).arg(number);
}

namespace {

QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("<none>") : QLatin1Char('"') + s + QLatin1Char('"');
}

// A file that resolves but can't be read still gets a digest, that of readFile's marker text;
// <unresolved> stands for a null alias or one that doesn't resolve.
QString fileDigest(const FileAlias& alias)
{
    FileRef ref;
    if (alias.isNull() || alias.resolve(&ref) != status::kOK)
        return QStringLiteral("<unresolved>");
    return QString::fromLatin1(QCryptographicHash::hash(readFile(ref.path()), QCryptographicHash::Sha1).toHex());
}

}  // namespace

// Items are listed by position and their ids are left out of the lines, so two Worlds with the
// same content compare equal even if their ids differ. The order of groups and sounds does count.
QStringList contentOf(World& world, bool withFiles)
{
    auto digest = [withFiles](const FileAlias& alias) { return withFiles ? fileDigest(alias) : QStringLiteral("-"); };
    QStringList lines;
    lines << QStringLiteral("name %1").arg(text(world.getName()));
    lines << QStringLiteral("author %1").arg(text(world.getAuthor()));
    lines << QStringLiteral("description %1").arg(text(world.getDescription()));
    lines << QStringLiteral("cross-fade %1").arg(world.getLoopSoundsCrossFadeDuration());
    for (qint32 i = 0; i < world.getNumGroups(); ++i) {
        const quint32 id = world.getIndGroupID(i);
        lines << QStringLiteral("group %1 %2 %3").arg(text(world.getGroupName(id))).arg(world.getGroupMinInterval(id))
                     .arg(world.getGroupMaxInterval(id));
    }
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        const quint32 id = world.getIndLoopSoundID(i);
        // 17 significant digits are enough to tell any two different doubles apart, so a volume
        // that changes in its last bit on the way through a file shows up here.
        lines << QStringLiteral("loop %1 %2 %3").arg(text(world.getLoopSoundFilename(id)))
                     .arg(world.getLoopSoundVolume(id), 0, 'g', 17).arg(digest(world.getLoopSound(id)));
    }
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        // The group is written as its index, not its id, for the same reason: the line must not
        // depend on how ids were handed out.
        lines << QStringLiteral("environment %1 volumes %2 %3 intervals %4 %5 group %6 %7")
                     .arg(text(world.getEnvironmentSoundFilename(id)))
                     .arg(world.getEnvironmentSoundMinVolume(id), 0, 'g', 17)
                     .arg(world.getEnvironmentSoundMaxVolume(id), 0, 'g', 17)
                     .arg(world.getEnvironmentSoundMinInterval(id))
                     .arg(world.getEnvironmentSoundMaxInterval(id))
                     .arg(world.getGroupIndex(world.getEnvironmentSoundGroupID(id)))
                     .arg(digest(world.getEnvironmentSound(id)));
    }
    // Without withFiles the picture line is left out altogether, while sound lines stay and carry
    // "-" in place of the digest.
    if (withFiles)
        lines << QStringLiteral("picture %1 %2").arg(text(world.copyPictureDisplayFilename()))
                     .arg(world.getPictureFileAlias().isNull() ? QStringLiteral("-") : fileDigest(world.getPictureFileAlias()));
    return lines;
}

// Stricter than contentOf: the alias bytes are compared as well, so Worlds with equal content but
// different aliases give different lines. Hex keeps the binary bytes readable in a failed
// comparison.
QStringList stateOf(World& world, bool withFiles)
{
    QStringList lines = contentOf(world, withFiles);
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        lines << QStringLiteral("loop alias ") + QString::fromLatin1(world.getLoopSound(world.getIndLoopSoundID(i)).bytes().toHex());
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i)
        lines << QStringLiteral("environment alias ") +
                     QString::fromLatin1(world.getEnvironmentSound(world.getIndEnvironmentSoundID(i)).bytes().toHex());
    lines << QStringLiteral("picture alias ") + QString::fromLatin1(world.getPictureFileAlias().bytes().toHex());
    lines << QStringLiteral("package alias ") + QString::fromLatin1(world.getPackageAlias().bytes().toHex());
    lines << QStringLiteral("modified %1").arg(world.getModified());
    return lines;
}

// Empty output from the writer is taken as failure before the file is opened, so a file already at
// the path keeps its bytes.
bool writePlist(const QString& path, const PlistValue& root)
{
    const QByteArray bytes = writeXmlPropertyList(root);
    return !bytes.isEmpty() && writeFile(path, bytes);
}

// An empty dictionary comes back when the file can't be read or parsed, so a caller can't tell
// that from a list that is really empty.
PlistDictionary readPlist(const QString& path)
{
    PlistValue root;
    if (readPropertyList(readFile(path), &root) != status::kOK)
        return {};
    return root.toDictionary();
}

// The files are written before the World is touched, since the aliases are made from their paths.
// A false return after that point leaves the World partly filled.
bool buildRichWorld(World& world, const QString& sources)
{
    if (!QDir().mkpath(sources + QStringLiteral("/loops")) || !QDir().mkpath(sources + QStringLiteral("/more")))
        return false;
    const QStringList loops{QStringLiteral("/loops/wind.wav"), QStringLiteral("/loops/sea.wav"),
                            QStringLiteral("/more/fire.wav")};
    // wind.wav is also a loop sound, so one source file is used by both kinds of sound.
    const QStringList environment{QStringLiteral("/more/owl.wav"), QStringLiteral("/more/crow.wav"),
                                  QStringLiteral("/more/thunder.wav"), QStringLiteral("/loops/wind.wav")};
    double frequency = 300.0;
    // The frequency moves on even when a file exists already, so a file's tone depends on its
    // place in the list: wind 300, sea 355, fire 410, owl 465, crow 520, thunder 575. The second
    // wind.wav is found on disk and not rewritten.
    for (const QString& file : loops + environment) {
        if (!QFile::exists(sources + file) && !writeSound(sources + file, 0.25, frequency))
            return false;
        frequency += 55.0;
    }
    if (!writePicture(sources + QStringLiteral("/Picture.png")))
        return false;

    world.setName(QStringLiteral("Night Forest"));
    world.setAuthor(QStringLiteral("A. Author"));
    // The angle brackets, ampersand, quotes and line break must survive being escaped in XML and
    // read back.
    world.setDescription(QStringLiteral("Owls & <crows>\nin the \"rain\""));
    world.setLoopSoundsCrossFadeDuration(7);
    const quint32 birds = world.addGroup(QStringLiteral("Birds"));
    // A null name, and below it a group that gets no sounds: two edge cases that a save has to
    // carry through.
    const quint32 storm = world.addGroup(QString());
    const quint32 empty = world.addGroup(QStringLiteral("Empty"));
    world.setGroupMinInterval(birds, 10);
    world.setGroupMaxInterval(birds, 20);
    world.setGroupMinInterval(storm, 60);
    world.setGroupMaxInterval(storm, 120);
    world.setGroupMinInterval(empty, 1);
    world.setGroupMaxInterval(empty, 2);
    const double loopVolumes[] = {0.2, 0.5, 0.8};
    for (int i = 0; i < loops.size(); ++i) {
        const quint32 id = world.addLoopSound(aliasOf(sources + loops[i]));
        // An id of 0 means that the sound was not added.
        if (id == 0)
            return false;
        world.setLoopSoundVolume(id, loopVolumes[i]);
    }
    const quint32 owl = world.addEnvironmentSound(aliasOf(sources + environment[0]));
    const quint32 crow = world.addEnvironmentSound(aliasOf(sources + environment[1]));
    const quint32 thunder = world.addEnvironmentSound(aliasOf(sources + environment[2]));
    const quint32 wind = world.addEnvironmentSound(aliasOf(sources + environment[3]));
    if (!owl || !crow || !thunder || !wind)
        return false;
    // wind is given no group here; it gets volumes and intervals of its own below.
    world.setEnvironmentSoundGroupID(owl, birds);
    world.setEnvironmentSoundGroupID(crow, birds);
    world.setEnvironmentSoundGroupID(thunder, storm);
    world.setEnvironmentSoundMinVolume(owl, 0.25);
    world.setEnvironmentSoundMaxVolume(owl, 0.75);
    world.setEnvironmentSoundMinVolume(wind, 0.125);
    world.setEnvironmentSoundMaxVolume(wind, 0.5);
    world.setEnvironmentSoundMinInterval(wind, 3);
    world.setEnvironmentSoundMaxInterval(wind, 9);
    world.setPictureFileAlias(aliasOf(sources + QStringLiteral("/Picture.png")));
    return !world.getPictureFileAlias().isNull();
}

// Both lists grow on every call, even when the alias doesn't resolve, so paths[i] and names[i]
// belong to the same package.
void LoadedPackages::packageLoaded(const FileAlias& package, const QString& worldName)
{
    FileRef ref;
    paths << (package.resolve(&ref) == status::kOK ? ref.path() : QString());
    names << worldName;
}

}  // namespace savetest
