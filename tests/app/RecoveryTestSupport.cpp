/*
 * Builds a small world package from generated tones, noise and a picture, changes it by a fixed
 * set of edits, and turns a world into text lines, so that two worlds can be compared as plain
 * string lists. writeWorld has to run first: applyEdits takes the wind, brook and picture files
 * from the same folder. describe reads the world back through its getters and hashes the files
 * behind its aliases, so it notices a changed sound as well as a changed number.
 */
#include "RecoveryTestSupport.h"

#include "../world/WorldTestSupport.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/World.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>

namespace recoverytest {

namespace {

// The folder is left out on purpose of the result: the same bytes under the same name give the
// same line wherever the file lies. A null or unresolvable alias gives "none", a file that cannot
// be opened "unreadable".
QString fileSummary(const FileAlias& alias)
{
    FileRef file;
    if (alias.isNull() || alias.resolve(&file) != status::kOK)
        return QStringLiteral("none");
    QFile f(file.path());
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    return file.name() + QLatin1Char(' ') +
           QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
}

}  // namespace

QString writeWorld(const QString& folder)
{
    const QDir dir(folder);
    const QString package = dir.filePath(QStringLiteral("Rain.vellisca"));
    // The && chain stops at the first failure. The package comes last because it is made from
    // rain.wav and thrush.wav; brook.wav and wind.wav stay beside it until applyEdits adds them.
    const bool ok = worldtest::writeToneWav(dir.filePath(QStringLiteral("rain.wav")), 22050, 22050, 220.0) &&
                    worldtest::writeToneWav(dir.filePath(QStringLiteral("thrush.wav")), 22050, 11025, 880.0) &&
                    worldtest::writeToneWav(dir.filePath(QStringLiteral("brook.wav")), 22050, 44100, 330.0) &&
                    worldtest::writeNoiseWav(dir.filePath(QStringLiteral("wind.wav")), 22050, 22050, 7u, 0.3) &&
                    worldtest::writeSimplePackage(package, dir.filePath(QStringLiteral("rain.wav")),
                                                  dir.filePath(QStringLiteral("thrush.wav")));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 140));
    // The picture is saved only when the sounds and the package were written. After any failure
    // the result is a null string instead of the path.
    return ok && picture.save(dir.filePath(QStringLiteral("dusk.png"))) ? package : QString();
}

void applyEdits(World& world, const QString& folder)
{
    const QDir dir(folder);
    world.setName(QStringLiteral("Rain at Dusk – edited"));
    world.setAuthor(QStringLiteral("Zoë"));
    world.setDescription(QStringLiteral("Soft rain.\nA thrush, then the brook."));
    world.setLoopSoundsCrossFadeDuration(9);

    // Index 0 is the group the package came with. Its ID is fetched once, and the later calls work
    // on that ID.
    const quint32 birds = world.getIndGroupID(0);
    world.setGroupName(birds, QStringLiteral("Songbirds"));
    world.setGroupMinInterval(birds, 12);
    world.setGroupMaxInterval(birds, 33);
    // No call below puts a sound into this group, so it has to be kept for its own sake.
    const quint32 water = world.addGroup(QStringLiteral("Water"));
    world.setGroupMinInterval(water, 7);
    world.setGroupMaxInterval(water, 11);

    world.setLoopSoundVolume(world.getIndLoopSoundID(0), 0.25);
    const quint32 wind = world.addLoopSound(worldtest::aliasOf(dir.filePath(QStringLiteral("wind.wav"))));
    world.setLoopSoundVolume(wind, 0.6);

    const quint32 thrush = world.getIndEnvironmentSoundID(0);
    world.setEnvironmentSoundGroupID(thrush, birds);
    world.setEnvironmentSoundMinVolume(thrush, 0.3);
    world.setEnvironmentSoundMaxVolume(thrush, 0.7);
    const quint32 brook = world.addEnvironmentSound(worldtest::aliasOf(dir.filePath(QStringLiteral("brook.wav"))));
    world.setEnvironmentSoundMinInterval(brook, 3);
    world.setEnvironmentSoundMaxInterval(brook, 8);
    world.setEnvironmentSoundMinVolume(brook, 0.4);
    world.setEnvironmentSoundMaxVolume(brook, 0.9);

    world.setPictureFileAlias(worldtest::aliasOf(dir.filePath(QStringLiteral("dusk.png"))));
}

QStringList describe(World& world)
{
    QStringList lines;
    lines << QStringLiteral("name ") + world.getName() << QStringLiteral("author ") + world.getAuthor()
          << QStringLiteral("description ") + world.getDescription()
          << QStringLiteral("cross-fade %1").arg(world.getLoopSoundsCrossFadeDuration())
          << QStringLiteral("picture ") + fileSummary(world.getPictureFileAlias());
    for (qint32 i = 0; i < world.getNumGroups(); ++i) {
        const quint32 id = world.getIndGroupID(i);
        lines << QStringLiteral("group %1 %2 %3").arg(world.getGroupName(id)).arg(world.getGroupMinInterval(id)).arg(world.getGroupMaxInterval(id));
    }
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        const quint32 id = world.getIndLoopSoundID(i);
        lines << QStringLiteral("loop %1 %2 %3")
                     .arg(world.getLoopSoundFilename(id), fileSummary(world.getLoopSound(id)))
                     .arg(world.getLoopSoundVolume(id));
    }
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        // The group is written as its position, not its ID, so two worlds that number their groups
        // differently still compare equal.
        const qint32 group = world.getGroupIndex(world.getEnvironmentSoundGroupID(id));
        lines << QStringLiteral("environment %1 %2 volume %3-%4 interval %5-%6 group %7")
                     .arg(world.getEnvironmentSoundFilename(id), fileSummary(world.getEnvironmentSound(id)))
                     .arg(world.getEnvironmentSoundMinVolume(id))
                     .arg(world.getEnvironmentSoundMaxVolume(id))
                     .arg(world.getEnvironmentSoundMinInterval(id))
                     .arg(world.getEnvironmentSoundMaxInterval(id))
                     .arg(group);
    }
    return lines;
}

}  // namespace recoverytest
