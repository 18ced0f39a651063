/*
 * Keeps the undo history by comparing whole states of the world: recordEdit() captures the state
 * after an edit and pushes a command with the states before and after, and restore() brings the
 * world to a given state. Snapshots name rows by keys that stay the same, while an item's ID
 * changes when it is added back and may change in a save; m_live leads from key to ID, m_keys from
 * ID to key. Files and missing-sound records are kept by key beside the snapshots, so that a
 * removed sound can return. The stack's clean state sets the world's modified flag.
 */
#include "ui/editor/WorldUndoStack.h"

#include "ui/editor/WorldEditCommand.h"
#include "world/World.h"

#include <QSet>
#include <QUndoStack>

namespace {

template <typename Rows>
QSet<quint32> keysOf(const Rows& rows)
{
    QSet<quint32> keys;
    for (const auto& row : rows)
        keys.insert(row.key);
    return keys;
}

// The keys of the rows of `target` that `from` lacks or holds otherwise.
template <typename Rows>
QList<quint32> changedKeys(const Rows& target, const Rows& from)
{
    // Rows are matched by key, not by position, so a row that only moved is not reported, nor is
    // one that target lacks. With keys 1, 2, 3 in `from` and 3, 1, 4 in `target`, rows 1 and 3
    // unaltered, the result is just 4.
    QHash<quint32, qsizetype> before;
    for (qsizetype i = 0; i < from.size(); ++i)
        before.insert(from[i].key, i);
    QList<quint32> keys;
    for (const auto& row : target) {
        const auto it = before.constFind(row.key);
        if (it == before.cend() || !(from[*it] == row))
            keys.append(row.key);
    }
    return keys;
}

}  // namespace

// The World's operations on one of its two lists of sounds.
struct WorldUndoStack::SoundListOps {
    // Pointers to World's members let restoreSounds() run the same steps on both lists. Adding
    // from a file is not among them, because the two lists take different arguments for it.
    qint32 (World::*count)() const;
    quint32 (World::*idAt)(qint32) const;
    qint32 (World::*indexOf)(quint32) const;
    quint32 (World::*addMissing)(const MissingSound&);
    void (World::*remove)(quint32);
};

WorldUndoStack::WorldUndoStack(World& world, QObject* parent)
    : QObject(parent), m_world(world), m_stack(new QUndoStack(this))
{
    // indexChanged also comes for a step that leaves the clean state as it was, so the world's
    // flag is set anew after every step; cleanChanged covers setClean() and resetClean(), which do
    // not move the index.
    connect(m_stack, &QUndoStack::indexChanged, this, &WorldUndoStack::followCleanState);
    connect(m_stack, &QUndoStack::cleanChanged, this, &WorldUndoStack::followCleanState);
    for (auto signal : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(m_stack, signal, this, &WorldUndoStack::historyChanged);
    // The state that the first recordEdit() compares with.
    m_current = capture();
}

WorldUndoStack::~WorldUndoStack() = default;

bool WorldUndoStack::canUndo() const
{
    return m_stack->canUndo();
}

bool WorldUndoStack::canRedo() const
{
    return m_stack->canRedo();
}

void WorldUndoStack::undo()
{
    m_stack->undo();
}

void WorldUndoStack::redo()
{
    m_stack->redo();
}

void WorldUndoStack::followCleanState()
{
    m_world.setModified(!m_stack->isClean());
    emit modifiedFollowed();
}

void WorldUndoStack::worldLoaded()
{
    // Read before the stack is touched: clearing a stack that holds steps makes it clean, and
    // followCleanState() would write that into the world's flag.
    const bool modified = m_world.getModified();
    // clear() emits signals while the keys are still the old ones; a recordEdit() that came of
    // them returns at once while this is set.
    m_restoring = true;
    m_stack->clear();
    m_restoring = false;
    m_live.clear();
    m_keys.clear();
    m_files.clear();
    m_missing.clear();
    m_pictures.clear();
    // capture() looks at m_current.pictureKey through pictureKeyFor(), so the old state is dropped
    // before it is called.
    m_current = WorldSnapshot();
    m_current = capture();
    // After resetClean() no position in the stack counts as clean, so a world loaded with unsaved
    // changes stays modified through undo and redo until worldSaved() calls setClean().
    if (modified)
        m_stack->resetClean();
    else
        m_stack->setClean();
    followCleanState();
    emit historyChanged();
}

void WorldUndoStack::worldSaved()
{
    World& world = m_world;
    const WorldSnapshot before = m_current;
    // The loops below give each saved row its key by position, so the world's tables must have the
    // rows of the last snapshot in the same order; the sizes are what can be checked.
    if (before.groups.size() != world.getNumGroups() || before.loopSounds.size() != world.getNumLoopSounds() ||
        before.environmentSounds.size() != world.getNumEnvironmentSounds()) {
        // Not what was saved (a file could not be read back): the old steps would not fit.
        worldLoaded();
        return;
    }
    for (qint32 i = 0; i < world.getNumGroups(); ++i)
        remap(before.groups[i].key, world.getIndGroupID(i));
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        const quint32 id = world.getIndLoopSoundID(i);
        remap(before.loopSounds[i].key, id);
        // Replaces the earlier entry, so that a sound removed after the save is added back from
        // the file the world uses now.
        m_files.insert(before.loopSounds[i].key, world.getLoopSound(id));
        keepMissing(before.loopSounds[i].key, world.getMissingLoopSound(id));
    }
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        remap(before.environmentSounds[i].key, id);
        m_files.insert(before.environmentSounds[i].key, world.getEnvironmentSound(id));
        keepMissing(before.environmentSounds[i].key, world.getMissingEnvironmentSound(id));
    }
    // The key stays and only its file changes, so older snapshots lead to the saved picture. This
    // must come before capture(), which would otherwise give a changed alias a new key.
    if (before.pictureKey != 0)
        m_pictures.insert(before.pictureKey, world.getPictureFileAlias());
    m_current = capture();
    m_stack->setClean();
    followCleanState();
}

// The record is removed once the sound is no longer missing, because restoreSounds() looks in
// m_missing first and would bring the sound back as missing.
void WorldUndoStack::keepMissing(quint32 key, const std::optional<MissingSound>& missing)
{
    if (missing)
        m_missing.insert(key, *missing);
    else
        m_missing.remove(key);
}

// Ties a key to its item's present ID in both directions. An earlier ID keeps its entry in m_keys:
// if key 5 had ID 12 and is added back as ID 20, m_live gives 20 for 5, and m_keys gives 5 for
// both 12 and 20.
void WorldUndoStack::remap(quint32 key, quint32 id)
{
    m_live.insert(key, id);
    m_keys.insert(id, key);
}

quint32 WorldUndoStack::pictureKeyFor(const FileAlias& picture)
{
    if (picture.isNull())
        return 0;
    // The current key is tried first, so that an unchanged picture keeps its key even when another
    // key holds the same file; a different key would make an unchanged world look edited.
    if (m_current.pictureKey != 0 && m_pictures.value(m_current.pictureKey) == picture)
        return m_current.pictureKey;
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
        if (it.value() == picture)
            return it.key();
    }
    m_pictures.insert(++m_lastPictureKey, picture);
    return m_lastPictureKey;
}

WorldSnapshot WorldUndoStack::capture()
{
    World& world = m_world;
    WorldSnapshot state;
    state.name = world.getName();
    state.author = world.getAuthor();
    state.description = world.getDescription();
    state.crossFadeDuration = world.getLoopSoundsCrossFadeDuration();
    state.pictureKey = pictureKeyFor(world.getPictureFileAlias());
    for (qint32 i = 0; i < world.getNumGroups(); ++i) {
        const quint32 id = world.getIndGroupID(i);
        state.groups.append({keyOf(id), world.getGroupName(id), world.getGroupMinInterval(id),
                             world.getGroupMaxInterval(id)});
    }
    for (qint32 i = 0; i < world.getNumLoopSounds(); ++i) {
        const quint32 id = world.getIndLoopSoundID(i);
        const quint32 key = keyOf(id);
        state.loopSounds.append({key, world.getLoopSoundVolume(id)});
        // The file is noted when the key is first met, while the sound is still in the world; once
        // it is removed, this entry is what an undo adds it back from. Later captures leave the
        // entry alone, and worldSaved() replaces it.
        if (!m_files.contains(key)) {
            m_files.insert(key, world.getLoopSound(id));
            keepMissing(key, world.getMissingLoopSound(id));
        }
    }
    for (qint32 i = 0; i < world.getNumEnvironmentSounds(); ++i) {
        const quint32 id = world.getIndEnvironmentSoundID(i);
        const quint32 key = keyOf(id);
        const quint32 group = world.getEnvironmentSoundGroupID(id);
        // A group ID of 0 means no group and stays 0 instead of being given a key.
        state.environmentSounds.append({key, group != 0 ? keyOf(group) : 0, world.getEnvironmentSoundMinInterval(id),
                                        world.getEnvironmentSoundMaxInterval(id),
                                        world.getEnvironmentSoundMinVolume(id),
                                        world.getEnvironmentSoundMaxVolume(id)});
        if (!m_files.contains(key)) {
            m_files.insert(key, world.getEnvironmentSound(id));
            keepMissing(key, world.getMissingEnvironmentSound(id));
        }
    }
    return state;
}

void WorldUndoStack::recordEdit(const QString& text, quint32 run)
{
    // restore() changes the world through its setters; recording any notice of that would push a
    // step in the middle of an undo or redo.
    if (m_restoring)
        return;
    WorldSnapshot after = capture();
    // An edit that changed nothing adds no step. Pushing one would also discard the steps that can
    // still be redone.
    if (after == m_current)
        return;
    WorldSnapshot before = std::move(m_current);
    // Set before push(), which calls the command's redo() and emits the stack's signals before it
    // returns. The stack owns the command from then on.
    m_current = after;
    m_stack->push(new WorldEditCommand(*this, std::move(before), std::move(after), text, run));
}

// Works from what the world holds at the moment; `from` serves only to tell which rows changed.
void WorldUndoStack::restore(const WorldSnapshot& target, const WorldSnapshot& from)
{
    World& world = m_world;
    m_restoring = true;
    world.setName(target.name);
    world.setAuthor(target.author);
    world.setDescription(target.description);
    world.setLoopSoundsCrossFadeDuration(target.crossFadeDuration);
    const FileAlias picture = target.pictureKey != 0 ? m_pictures.value(target.pictureKey) : FileAlias();
    // An undo of some other edit leaves the picture alone instead of setting it again.
    if (!(world.getPictureFileAlias() == picture))
        world.setPictureFileAlias(picture);
    // Groups first, so that sounds can go back into them; groups leave last, when the sounds
    // that stay have left them.
    restoreGroups(target);
    restoreEnvironmentSounds(target);
    const QSet<quint32> groups = keysOf(target.groups);
    // Goes backwards because a removal moves the later rows up: going forwards, removing row 1
    // would put row 2 in its place and the loop would step over it.
    for (qint32 i = world.getNumGroups() - 1; i >= 0; --i) {
        const quint32 id = world.getIndGroupID(i);
        if (!groups.contains(keyOf(id)))
            world.removeGroup(id);
    }
    restoreLoopSounds(target);
    restoreRowOrder(target);
    // Captured anew instead of copied from target, because an item that could not be added back is
    // not in the world, and the next recordEdit() must compare with what is really there.
    m_current = capture();
    m_restoring = false;

    // Told by present IDs, since items added back have new ones. Undoing the removal of a sound
    // lists that sound; undoing its addition lists nothing for it, as target has no such row.
    QList<quint32> changed;
    for (const QList<quint32>& keys : {changedKeys(target.loopSounds, from.loopSounds),
                                        changedKeys(target.groups, from.groups),
                                        changedKeys(target.environmentSounds, from.environmentSounds)}) {
        for (quint32 key : keys)
            changed.append(liveID(key));
    }
    // Sent last, when m_current matches the world again and edits are recorded once more.
    emit worldRestored(changed);
}

void WorldUndoStack::restoreGroups(const WorldSnapshot& target)
{
    World& world = m_world;
    for (const WorldSnapshot::Group& group : target.groups) {
        quint32 id = liveID(group.key);
        // The index shows whether the group is still in the world. If not, it is added and its key
        // tied to the new ID, through which the sounds restored afterwards find their group.
        if (world.getGroupIndex(id) < 0) {
            id = world.addGroup(group.name);
            if (id == 0)
                continue;
            remap(group.key, id);
        }
        world.setGroupName(id, group.name);
        world.setGroupMinInterval(id, group.minInterval);
        world.setGroupMaxInterval(id, group.maxInterval);
    }
}

// The sounds of one list as the target has them: those it lacks leave, those the world lacks
// come back from their files (`add`: as new sounds with their settings, loaded and scheduled;
// one whose file is gone stays out), then each takes its settings.
template <typename Sound, typename Add, typename Settings>
void WorldUndoStack::restoreSounds(const QVector<Sound>& sounds, const SoundListOps& list, const Add& add,
                                   const Settings& settings)
{
    World& world = m_world;
    const QSet<quint32> kept = keysOf(sounds);
    for (qint32 i = (world.*list.count)() - 1; i >= 0; --i) {
        const quint32 id = (world.*list.idAt)(i);
        if (!kept.contains(keyOf(id)))
            (world.*list.remove)(id);
    }
    for (const Sound& sound : sounds) {
        quint32 id = liveID(sound.key);
        if ((world.*list.indexOf)(id) < 0) {
            // A missing sound comes back as the missing sound it was.
            const auto missing = m_missing.constFind(sound.key);
            id = missing != m_missing.cend() ? (world.*list.addMissing)(*missing) : add(m_files.value(sound.key), sound);
            // A sound that could not be added is passed over. Its file stays in m_files, so a
            // later undo or redo to a state that has it tries again.
            if (id == 0)
                continue;
            remap(sound.key, id);
        }
        // Applies to the sounds that stayed as well as to those added back; a missing sound gets
        // the snapshot's settings here.
        settings(id, sound);
    }
}

void WorldUndoStack::restoreEnvironmentSounds(const WorldSnapshot& target)
{
    constexpr SoundListOps kList{&World::getNumEnvironmentSounds, &World::getIndEnvironmentSoundID,
                                 &World::getEnvironmentSoundIndex, &World::addMissingEnvironmentSound,
                                 &World::removeEnvironmentSound};
    World& world = m_world;
    // One added back comes with all its settings at once, so that a running playback schedules
    // it by them from now, as a new sound, and keeps nothing from the default ones.
    const auto add = [&](const FileAlias& file, const WorldSnapshot::EnvironmentSound& sound) {
        EnvironmentSoundSettings settings;
        // restoreGroups() has run by now, so the key leads to the group's present ID even when the
        // group itself was just added back.
        settings.groupID = sound.groupKey != 0 ? liveID(sound.groupKey) : 0;
        settings.minInterval = sound.minInterval;
        settings.maxInterval = sound.maxInterval;
        settings.minVolume = sound.minVolume;
        settings.maxVolume = sound.maxVolume;
        return world.addEnvironmentSound(file, settings);
    };
    restoreSounds(target.environmentSounds, kList, add,
                  [&](quint32 id, const WorldSnapshot::EnvironmentSound& sound) {
                      world.setEnvironmentSoundGroupID(id, sound.groupKey != 0 ? liveID(sound.groupKey) : 0);
                      world.setEnvironmentSoundMinVolume(id, sound.minVolume);
                      world.setEnvironmentSoundMaxVolume(id, sound.maxVolume);
                      world.setEnvironmentSoundMinInterval(id, sound.minInterval);
                      world.setEnvironmentSoundMaxInterval(id, sound.maxInterval);
                  });
}

void WorldUndoStack::restoreLoopSounds(const WorldSnapshot& target)
{
    constexpr SoundListOps kList{&World::getNumLoopSounds, &World::getIndLoopSoundID, &World::getLoopSoundIndex,
                                 &World::addMissingLoopSound, &World::removeLoopSound};
    World& world = m_world;
    // The snapshot's row is not needed for adding: the volume is set in the settings step, which
    // follows for an added sound too.
    const auto add = [&](const FileAlias& file, const WorldSnapshot::LoopSound&) { return world.addLoopSound(file); };
    restoreSounds(target.loopSounds, kList, add, [&](quint32 id, const WorldSnapshot::LoopSound& sound) {
        world.setLoopSoundVolume(id, sound.volume);
    });
}

void WorldUndoStack::restoreRowOrder(const WorldSnapshot& target)
{
    // The rows the world holds are the target's (less any whose file is gone): placing each at
    // its turn leaves them all in the target's order.
    World& world = m_world;
    // Counts only the items placed, so one that stayed out leaves no gap: for a target of A, B, C
    // without B, A goes to row 0 and C to row 1. Going front to back, each placement leaves the
    // rows before it settled.
    qint32 row = 0;
    for (const WorldSnapshot::Group& group : target.groups) {
        if (world.getGroupIndex(liveID(group.key)) >= 0)
            world.setGroupIndex(liveID(group.key), row++);
    }
    row = 0;
    for (const WorldSnapshot::LoopSound& sound : target.loopSounds) {
        if (world.getLoopSoundIndex(liveID(sound.key)) >= 0)
            world.setLoopSoundIndex(liveID(sound.key), row++);
    }
    // Environment sounds are numbered through the whole table, whatever their group, just as
    // capture() reads them.
    row = 0;
    for (const WorldSnapshot::EnvironmentSound& sound : target.environmentSounds) {
        if (world.getEnvironmentSoundIndex(liveID(sound.key)) >= 0)
            world.setEnvironmentSoundIndex(liveID(sound.key), row++);
    }
}
