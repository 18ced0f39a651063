#pragma once

// What the package and saving tests share: small sound and picture files, snapshots of folders
// and of a World, property-list files.

#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "platform/PropertyList.h"
#include "world/LoadedPackageListener.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class World;

namespace savetest {

// A mono 16-bit WAV tone at 8000 Hz; the frequency tells files apart.
bool writeSound(const QString& path, double seconds = 0.2, double frequency = 440.0);
// A small PNG picture.
bool writePicture(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

FileRef refOf(const QString& path);
inline FileAlias aliasOf(const QString& path)
{
    return FileAlias::ofPath(path);
}

// Every item below `path` by relative path: a file's bytes, "<folder>" for a folder, "-> target"
// for a symbolic link.
QMap<QString, QByteArray> treeOf(const QString& path);
// Names in `folder` of the temporary packages and working folders saves make there (hidden,
// ".save-" after the package's name).
QStringList tempItemsIn(const QString& folder);
// The name a save by this process gives its temporary package for the package `stem`.vellisca,
// with `number` drawn.
QString temporaryName(const QString& stem, qint32 number);
// This host's name as temporary names carry it.
QString hostTag();
// The id of a process that has ended (and been reaped): no process has it for now.
pid_t endedProcessId();

// What a World holds, without where its files are: texts, cross-fade, groups, sounds with their
// settings and file names (and the bytes of each sound's file), picture name and bytes.
// Without withFiles, the files behind the aliases are not looked at.
QStringList contentOf(World& world, bool withFiles = true);
// contentOf plus every alias's bytes, the package alias and the modified flag.
QStringList stateOf(World& world, bool withFiles = true);

bool writePlist(const QString& path, const PlistValue& root);
PlistDictionary readPlist(const QString& path);

// A world with every key: name, author, description, three groups, cross-fade 7, a picture,
// three loop sounds and four environment sounds (one ungrouped with its own settings), made
// from files written below `sources`.
bool buildRichWorld(World& world, const QString& sources);

// What a World told of the packages it loaded, in order: each package's path (null when its
// alias did not resolve) and the world's name.
class LoadedPackages final : public LoadedPackageListener {
public:
    void packageLoaded(const FileAlias& package, const QString& worldName) override;
    QStringList paths;
    QStringList names;
};

}  // namespace savetest
