#pragma once

#include "platform/FileAlias.h"
#include "platform/Status.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class FileRef;
class World;

// Keeps the current world's unsaved changes in a recovery copy in a folder of the user's cache,
// written a few seconds after the last edit, so that a kill, a crash or a lost session costs at
// most those seconds. The copy is a whole package of its own, never the user's package, with a
// record beside it naming the world it belongs to. At the next start the copy is offered back.
// Main thread only.
class WorldRecovery final : public QObject {
    Q_OBJECT

public:
    static constexpr int DEFAULT_DELAY_MS = 3000;
    // During a run of edits with no pause as long as the delay, a copy is written at least
    // this often.
    static constexpr int MAX_DELAY_MS = 30000;
    static constexpr char RECORD_FILE_NAME[] = "recovery.json";

    // <the user's cache folder>/recovery
    static QString defaultFolder();

    WorldRecovery(World& world, const QString& folder, int delayMs = DEFAULT_DELAY_MS);
    ~WorldRecovery() override;
    WorldRecovery(const WorldRecovery&) = delete;
    WorldRecovery& operator=(const WorldRecovery&) = delete;

    // What an earlier run left.
    struct Offer {
        QString copyPath;     // the recovery package
        FileAlias world;      // the world's package; none: a world never saved
        QString worldName;    // as the ask-save-changes dialog names it
        QDateTime writtenAt;
    };
    // The copy an earlier run left, when it is newer than its world. Everything else in the
    // folder (a copy not newer than its world, pieces of a write cut short) is removed.
    std::optional<Offer> findOffer();
    // The offered copy becomes the current world, as unsaved changes to its own world. The copy
    // stays (it holds the world's sounds, and is still what a kill would leave) until the
    // changes are saved or given up.
    Status restore(const Offer& offer);
    // The offered copy is removed.
    void discard();

    // From now on edits are kept.
    void watch();
    // Changes not yet in a copy are written at once: the session is ending.
    void writeNow();
    // The user chose to lose the current changes (Don't Save at a quit): the copy goes, and
    // the next edit starts a new one.
    void forgetChanges();
    // The end of a run: changes not yet written are written (they were never dealt with);
    // whatever the last copy does not need is removed.
    void finish();

    QString folder() const { return m_folder; }
    // The copy that stands for the current changes; empty when there is none.
    QString currentCopyPath() const;

signals:
    void copyWritten(const QString& path);
    void copyRemoved();
    // A copy could not be written; the one before, if any, still stands.
    void copyFailed(Status error);

private:
    void worldModifiedChanged(bool modified);
    void changesCleared();
    Status writeCopy();
    Status writeRecord(const FileRef& folder, const QString& copyName);
    void removeCopies(bool keepSource);
    void removeItem(const QString& name);
    void sweep(const QString& keep);

    World& m_world;
    QString m_folder;
    QTimer m_timer;
    QElapsedTimer m_unwrittenSince;
    bool m_watching = false;
    bool m_unwritten = false;
    bool m_clearPosted = false;
    QString m_current;  // the copy the record names, by file name
    QString m_source;   // the restored copy the world still reads its files from
};
