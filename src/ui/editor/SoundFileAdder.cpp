#include "ui/editor/SoundFileAdder.h"

#include "platform/ContentType.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "world/AliasList.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SoundFileAdder", text);
}

bool isLoopSoundOfWorld(const World& world, const FileAlias& alias)
{
    QVector<FileAlias> aliases;
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i)
        aliases.append(world.getLoopSound(world.getIndLoopSoundID(i)));
    return isFileAliasInList(alias, aliases.constData(), int(aliases.size()));
}

}  // namespace

AddedSoundFiles addSoundFiles(World& world, bool asLoopSounds, const QStringList& paths, quint32 group)
{
    AddedSoundFiles result;
    for (const QString& path : paths) {
        FileRef file;
        if (FileRef::fromPath(path, &file) != status::kOK) {
            result.refused.append({path, tr("the file cannot be found")});
            continue;
        }
        if (!conformsToAudio(file)) {
            result.refused.append({path, tr("it is not a sound file")});
            continue;
        }
        FileAlias alias;
        if (FileAlias::make(file, &alias) != status::kOK) {
            result.refused.append({path, tr("the file cannot be read")});
            continue;
        }
        if (asLoopSounds) {
            if (isLoopSoundOfWorld(world, alias)) {
                result.refused.append({path, tr("it is already one of the loop sounds")});
            } else if (world.getNumLoopSounds() >= World::MAX_LOOP_SOUNDS) {
                result.refused.append({path, tr("a world holds at most %1 loop sounds").arg(World::MAX_LOOP_SOUNDS)});
            } else if (const quint32 id = world.addLoopSound(alias)) {
                result.ids.append(id);
            } else {
                result.refused.append({path, tr("it cannot be played as a sound")});
            }
            continue;
        }
        quint32 id = world.getEnvironmentSoundIDWithAlias(alias);
        if (id == 0) {
            if (world.getNumEnvironmentSounds() >= World::MAX_ENVIRONMENT_SOUNDS) {
                result.refused.append(
                    {path, tr("a world holds at most %1 environment sounds").arg(World::MAX_ENVIRONMENT_SOUNDS)});
                continue;
            }
            id = world.addEnvironmentSound(alias);
            if (id == 0) {
                result.refused.append({path, tr("it cannot be played as a sound")});
                continue;
            }
        }
        world.setEnvironmentSoundGroupID(id, group);
        if (!result.ids.contains(id))
            result.ids.append(id);
    }
    return result;
}

QString describeRefusedFiles(const QList<RefusedFile>& refused)
{
    if (refused.isEmpty())
        return QString();
    QString text = refused.size() == 1 ? tr("This file was not added:") : tr("These files were not added:");
    for (const RefusedFile& file : refused)
        text += QStringLiteral("\n%1: %2").arg(QFileInfo(file.path).fileName(), file.reason);
    return text;
}
