#include "app/WorldRecovery.h"

#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "world/MoreFilesX.h"
#include "world/World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

constexpr char COPY_KEY[] = "Recovery Package";
constexpr char WORLD_KEY[] = "World Package";
constexpr char WORLD_PATH_KEY[] = "World Package Path";
constexpr char NAME_KEY[] = "World Name";
// A record is a few hundred bytes; anything much larger is not ours.
constexpr qint64 MAX_RECORD_BYTES = 64 * 1024;

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

// When a package's world was last written: its data file's time.
QDateTime writtenAt(const QString& packagePath)
{
    return QFileInfo(packagePath + QLatin1Char('/') + QLatin1String(World::DATA_FILE_NAME)).lastModified();
}

// A name the record may give as the copy: one item directly in the folder, a package.
bool isCopyName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..") &&
           name.endsWith(QLatin1Char('.') + QLatin1String(World::PACKAGENAME_EXTENSION));
}

}  // namespace

QString WorldRecovery::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/recovery");
}

WorldRecovery::WorldRecovery(World& world, const QString& folder, int delayMs) : m_world(world), m_folder(folder)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_unwritten && m_world.getModified())
            writeCopy();
    });
}

WorldRecovery::~WorldRecovery()
{
    m_world.setModifiedListener({});
}

QString WorldRecovery::currentCopyPath() const
{
    return m_current.isEmpty() ? QString() : QDir(m_folder).filePath(m_current);
}

std::optional<WorldRecovery::Offer> WorldRecovery::findOffer()
{
    QFile file(QDir(m_folder).filePath(QLatin1String(RECORD_FILE_NAME)));
    if (!file.exists()) {
        sweep(QString());
        return std::nullopt;
    }
    QJsonObject record;
    if (file.open(QIODevice::ReadOnly) && file.size() <= MAX_RECORD_BYTES)
        record = QJsonDocument::fromJson(file.readAll()).object();
    file.close();

    const QString copyName = record.value(key(COPY_KEY)).toString();
    const QString copyPath = QDir(m_folder).filePath(copyName);
    if (!isCopyName(copyName) || !QFileInfo(copyPath).isDir()) {
        sweep(QString());
        return std::nullopt;
    }
    Offer offer;
    offer.copyPath = copyPath;
    offer.worldName = record.value(key(NAME_KEY)).toString();
    offer.writtenAt = writtenAt(copyPath);
    const QByteArray aliasBytes = QByteArray::fromBase64(record.value(key(WORLD_KEY)).toString().toLatin1());
    if (!aliasBytes.isEmpty()) {
        const FileAlias stored = FileAlias::fromBytes(aliasBytes);
        FileRef package;
        if (stored.resolve(&package) == status::kOK) {
            // Saved since the copy was made (by another program, or a run that could not
            // remove it): the copy has nothing to add.
            const QDateTime world = writtenAt(package.path());
            if (world.isValid() && !(offer.writtenAt > world)) {
                sweep(QString());
                return std::nullopt;
            }
            FileAlias::make(package, &offer.world);
        }
        // A world no longer there keeps no alias: Save then asks where.
    }
    sweep(copyName);
    m_current = copyName;
    return offer;
}

Status WorldRecovery::restore(const Offer& offer)
{
    FileRef copy;
    Status err = FileRef::fromPath(offer.copyPath, &copy);
    const bool watching = std::exchange(m_watching, false);
    if (err == status::kOK)
        err = m_world.loadRecoveredCopy(copy, offer.world);
    m_watching = watching;
    if (err != status::kOK)
        return err;
    m_current = copy.name();
    m_source = m_current;
    m_unwritten = false;
    return status::kOK;
}

void WorldRecovery::discard()
{
    m_current.clear();
    sweep(QString());
    emit copyRemoved();
}

void WorldRecovery::watch()
{
    m_watching = true;
    m_world.setModifiedListener([this](bool modified) { worldModifiedChanged(modified); });
}

void WorldRecovery::worldModifiedChanged(bool modified)
{
    if (!m_watching)
        return;
    if (modified) {
        if (!m_unwritten)
            m_unwrittenSince.start();
        m_unwritten = true;
        if (m_unwrittenSince.elapsed() >= MAX_DELAY_MS)
            m_timer.start(0);
        else
            m_timer.start();
        return;
    }
    m_unwritten = false;
    m_timer.stop();
    // The flag is told in the middle of a load or a save: what it means is judged once the
    // world is whole again.
    if (!m_clearPosted) {
        m_clearPosted = true;
        QMetaObject::invokeMethod(this, &WorldRecovery::changesCleared, Qt::QueuedConnection);
    }
}

void WorldRecovery::changesCleared()
{
    m_clearPosted = false;
    if (m_world.getModified())
        return;
    // Saved, or another world in its place: no copy is needed, and the world reads no file of
    // a restored one any more.
    removeCopies(false);
}

void WorldRecovery::writeNow()
{
    if (m_watching && m_unwritten && m_world.getModified())
        writeCopy();
}

void WorldRecovery::forgetChanges()
{
    m_unwritten = false;
    m_timer.stop();
    removeCopies(true);
}

void WorldRecovery::finish()
{
    writeNow();
    m_watching = false;
    m_timer.stop();
    m_world.setModifiedListener({});
    if (m_world.getModified())
        sweep(m_current);
    else
        removeCopies(false);
}

Status WorldRecovery::writeCopy()
{
    m_timer.stop();
    FileRef parent;
    Status err = QDir().mkpath(m_folder) ? FileRef::fromPath(m_folder, &parent) : status::kIOError;
    FileRef copy;
    if (err == status::kOK)
        err = m_world.saveTemporaryCopy(parent, &copy);
    if (err == status::kOK) {
        err = writeRecord(parent, copy.name());
        if (err != status::kOK)
            FSDeleteContainer(copy);
    }
    if (err != status::kOK) {
        // Tried again after the next edit; the copy before, if any, still stands.
        emit copyFailed(err);
        return err;
    }
    m_unwritten = false;
    const QString previous = std::exchange(m_current, copy.name());
    if (!previous.isEmpty() && previous != m_source)
        removeItem(previous);
    emit copyWritten(copy.path());
    return status::kOK;
}

Status WorldRecovery::writeRecord(const FileRef& folder, const QString& copyName)
{
    QJsonObject record;
    record.insert(key(COPY_KEY), copyName);
    const FileAlias& world = m_world.getPackageAlias();
    FileRef package;
    if (!world.isNull() && world.resolve(&package) == status::kOK) {
        record.insert(key(WORLD_KEY), QString::fromLatin1(world.bytes().toBase64()));
        record.insert(key(WORLD_PATH_KEY), package.path());
    }
    record.insert(key(NAME_KEY), m_world.copyDefaultSaveAsFilename(false));
    // The record names the new copy only once the copy is whole and on the disk: a kill or a
    // power loss in between leaves the record of the copy before.
    return fileio::writeInPlace(folder, QLatin1String(RECORD_FILE_NAME), QJsonDocument(record).toJson());
}

void WorldRecovery::removeCopies(bool keepSource)
{
    if (m_current.isEmpty() && (keepSource || m_source.isEmpty()))
        return;
    removeItem(QLatin1String(RECORD_FILE_NAME));
    if (!m_current.isEmpty() && (!keepSource || m_current != m_source))
        removeItem(m_current);
    if (!keepSource && !m_source.isEmpty())
        removeItem(m_source);
    m_current.clear();
    if (!keepSource)
        m_source.clear();
    emit copyRemoved();
}

void WorldRecovery::removeItem(const QString& name)
{
    FileRef folder, item;
    if (FileRef::fromPath(m_folder, &folder) != status::kOK || FSMakeFSRefCFString(folder, name, &item) != status::kOK)
        return;
    if (QFileInfo(item.path()).isDir())
        FSDeleteContainer(item);
    else
        fileio::remove(item);
}

void WorldRecovery::sweep(const QString& keep)
{
    const QDir dir(m_folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (keep.isEmpty() || (name != keep && name != QLatin1String(RECORD_FILE_NAME)))
            removeItem(name);
    }
}
