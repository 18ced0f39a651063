#pragma once

#include "platform/FileAlias.h"
#include "ui/editor/WorldSnapshot.h"
#include "world/World.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QUndoStack;
class World;

// The undo history of the editor's edits of a world. Every edit goes on as a World operation and
// is recorded afterwards as one step: the world before and after it. Undo and redo bring the
// world to the other state through World operations too, so a running playback follows (a
// sound added back is loaded and scheduled, a removed one falls silent).
//
// A sound or group added back gets a new item ID. The history names items by keys (the item's
// first ID) and keeps the key's current ID here, so every step, before and after, finds it. The
// world's modified flag follows the history: it is clear exactly at the saved state.
// Main thread only.
class WorldUndoStack final : public QObject {
    Q_OBJECT
public:
    explicit WorldUndoStack(World& world, QObject* parent = nullptr);
    ~WorldUndoStack() override;
    WorldUndoStack(const WorldUndoStack&) = delete;
    WorldUndoStack& operator=(const WorldUndoStack&) = delete;

    QUndoStack* stack() const { return m_stack; }
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // A new history for the world as it is now, loaded or new; clean unless it is modified
    // already (a recovered world).
    void worldLoaded();
    // The world was saved and read back from its package: the history stays and this is the
    // saved state. Its items have new IDs in the same rows, and their files are the package's.
    void worldSaved();

    // Records what changed in the world since the last step as a new step named `text`; nothing
    // when nothing changed. Steps of the same nonzero run merge (newRun makes one).
    void recordEdit(const QString& text, quint32 run = 0);
    quint32 newRun() { return ++m_lastRun; }

    // The world's current ID of the item the history knows by `key`, and the key of an ID.
    quint32 liveID(quint32 key) const { return m_live.value(key, key); }
    quint32 keyOf(quint32 id) const { return m_keys.value(id, id); }

    // The world as it is now, in the history's keys.
    WorldSnapshot capture();
    // What the last step left (the world as it is, when every edit was recorded).
    const WorldSnapshot& current() const { return m_current; }

    // Brings the world from the state `from` to `target`: what undo and redo do.
    void restore(const WorldSnapshot& target, const WorldSnapshot& from);

signals:
    // An undo or a redo changed the world. `changed` holds the current IDs of the items it
    // added back or changed, for the editor to show.
    void worldRestored(const QList<quint32>& changed);
    // What Undo and Redo can do has changed.
    void historyChanged();
    // The world's modified flag was brought in line with the history: after each step, undo,
    // redo, load and save.
    void modifiedFollowed();

private:
    struct SoundListOps;

    void remap(quint32 key, quint32 id);
    // Keeps what a key's sound is while it does not play, or forgets it once it does.
    void keepMissing(quint32 key, const std::optional<MissingSound>& missing);
    quint32 pictureKeyFor(const FileAlias& picture);
    void followCleanState();
    void restoreGroups(const WorldSnapshot& target);
    void restoreEnvironmentSounds(const WorldSnapshot& target);
    void restoreLoopSounds(const WorldSnapshot& target);
    template <typename Sound, typename Add, typename Settings>
    void restoreSounds(const QVector<Sound>& sounds, const SoundListOps& list, const Add& add, const Settings& settings);
    void restoreRowOrder(const WorldSnapshot& target);

    World& m_world;
    QUndoStack* m_stack;
    WorldSnapshot m_current;
    QHash<quint32, quint32> m_live;      // key -> current item ID, for items added back
    QHash<quint32, quint32> m_keys;      // current item ID -> key, the same pairs
    QHash<quint32, FileAlias> m_files;   // sound key -> its file
    QHash<quint32, MissingSound> m_missing;  // sound key -> the entry of a sound that does not play
    QHash<quint32, FileAlias> m_pictures;  // picture key -> its file
    quint32 m_lastPictureKey = 0;
    quint32 m_lastRun = 0;
    bool m_restoring = false;
};
