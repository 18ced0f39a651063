/*
 * Holds the editable side of a world: its texts, groups, loop sounds, environment sounds and
 * picture, and passes edits on to the movies that play them. Each table is a set of parallel
 * columns with a count of the rows in use, so adding, moving or removing a row has to treat its
 * columns alike. Groups and sounds share one run of IDs and are found by a search through the
 * rows. Adding a sound fills its row, then loads its movie, and takes the row out again when the
 * load fails. Edits that bear on playback wake the movies task, which carries them out.
 */
#include "world/World.h"

#include "audio/SoundMovie.h"
#include "platform/EventClock.h"
#include "platform/EventLoopTimer.h"
#include "platform/FileRef.h"
#include "platform/ImageLoading.h"
#include "platform/LocalizedStrings.h"
#include "world/AliasList.h"

#include <algorithm>
#include <cmath>

namespace {

// None and the empty string are different texts.
bool sameText(const QString& a, const QString& b)
{
    // Qt's == calls a null and an empty string equal, so nullness is compared as well. Setting an
    // empty text where there was none therefore counts as a change.
    return a.isNull() == b.isNull() && a == b;
}

// Gives the name the file has now, or a null string when the alias is null, does not resolve or
// its item cannot be read. The filename getters rely on that null to tell a failed lookup from a
// name.
QString catalogName(const FileAlias& alias)
{
    FileRef ref;
    if (alias.isNull() || alias.resolve(&ref) != status::kOK)
        return QString();
    CatalogInfo info;
    if (ref.catalogInfo(&info) != status::kOK)
        return QString();
    return info.name;
}

// Moves row `from` of parallel columns to `to`; the rows between shift by one.
template <typename... Columns>
void moveRow(qint32 from, qint32 to, Columns&... columns)
{
    // The fold does the same rotation on each column in turn. With rows A B C D, moving 1 to 3
    // gives A C D B, and moving 3 to 1 gives A D B C.
    if (from < to)
        (std::rotate(columns.begin() + from, columns.begin() + from + 1, columns.begin() + to + 1), ...);
    else
        (std::rotate(columns.begin() + to, columns.begin() + from, columns.begin() + from + 1), ...);
}

}  // namespace

// The count goes on after the list of names is full, so a message can name the first few and still
// tell how many there were.
void RefusedSounds::Names::add(const QString& name)
{
    if (first.size() < kNamesKept)
        first.append(name);
    ++count;
}

// Defaulted here, where SoundMovie is a complete type. As only the moves are declared, a slot
// cannot be copied.
MovieSlot::MovieSlot() = default;
MovieSlot::MovieSlot(MovieSlot&&) noexcept = default;
MovieSlot& MovieSlot::operator=(MovieSlot&&) noexcept = default;
MovieSlot::~MovieSlot() = default;

World::World()
{
    seedRandom(tickCount());
}

// Schedules and temporary names draw from separate generators, so however many names are drawn, a
// given seed still yields the same run of schedule draws.
void World::seedRandom(quint32 seed)
{
    scheduleDraws.seed(seed);
    tempNameDraws.seed(seed);
}

World::~World()
{
    replacedListener = nullptr;  // nothing takes the place of a world that goes
    resetToInitialState();
}

void World::resetToInitialState()
{
    // The movies go before the tables, so none is left playing a sound whose row has been cleared.
    disposeAllMovies();
    moviesTaskTimerRef.reset();
    packageAlias = FileAlias();
    name = QString();
    author = QString();
    description = QString();
    // Default group names count from 1 again. The master volume and nextItemID are not reset here.
    numGroupsAdded = 0;
    clearGroupList();
    clearLoopSoundList();
    clearEnvironmentSoundList();
    loopSoundsCrossFadeDuration = DEFAULT_LOOP_SOUNDS_CROSS_FADE_DURATION;
    setPictureFileAlias(FileAlias());
    // This has to follow the clearing calls above: they mark the world modified, and
    // setPictureFileAlias does so even when there was no picture.
    modified = false;
    // Told last, when the world is already empty and unmodified, so the listener sees the finished
    // state.
    if (replacedListener)
        replacedListener();
}

void World::setVolume(double newVolume)
{
    // A step of 0.0001 or less counts as no change. Infinity passes this test and is clamped
    // below. Unlike the volumes of single sounds, the master volume does not mark the world
    // modified.
    if (std::isnan(newVolume) || !(std::fabs(newVolume - volume) > 0.0001))
        return;
    volume = newVolume < 0.0 ? 0.0 : (newVolume > 1.0 ? 1.0 : newVolume);
    wakeMoviesTask();
}

void World::setName(const QString& newName)
{
    if (sameText(name, newName))
        return;
    name = newName;
    modified = true;
}

// Falls back from the world's name to the package's display name and then to the localized
// untitled name. A name of blanks alone counts as none, but one with any text comes back with its
// blanks untrimmed.
QString World::copyDisplayName() const
{
    if (!name.trimmed().isEmpty())
        return name;
    FileRef package;
    if (!packageAlias.isNull() && packageAlias.resolve(&package) == status::kOK && !package.displayName().isEmpty())
        return package.displayName();
    return localizedString(MISC_STRINGS_FILE, UNTITLED_SAVEAS_FILENAME_KEY);
}

void World::setAuthor(const QString& newAuthor)
{
    if (sameText(author, newAuthor))
        return;
    author = newAuthor;
    modified = true;
}

void World::setDescription(const QString& newDescription)
{
    if (sameText(description, newDescription))
        return;
    description = newDescription;
    modified = true;
}

void World::setLoopSoundsCrossFadeDuration(qint32 seconds)
{
    if (seconds == loopSoundsCrossFadeDuration)
        return;
    loopSoundsCrossFadeDuration = seconds;
    modified = true;
    wakeMoviesTask();
}

// Groups

quint32 World::getIndGroupID(qint32 index) const
{
    return index >= 0 && index < numGroups ? groupIDs[size_t(index)] : 0;
}

qint32 World::getGroupIndex(quint32 groupID) const
{
    // The search must stop at numGroups: removing a group clears only the name of the freed row,
    // so an old ID can still stand beyond the count.
    for (qint32 i = 0; i < numGroups; ++i) {
        if (groupIDs[size_t(i)] == groupID)
            return i;
    }
    return -1;
}

QString World::getGroupName(quint32 groupID) const
{
    const qint32 row = getGroupIndex(groupID);
    return row < 0 ? QString() : groupNames[size_t(row)];
}

qint32 World::getGroupMinInterval(quint32 groupID) const
{
    const qint32 row = getGroupIndex(groupID);
    return row < 0 ? -1 : groupMinIntervals[size_t(row)];
}

qint32 World::getGroupMaxInterval(quint32 groupID) const
{
    const qint32 row = getGroupIndex(groupID);
    return row < 0 ? -1 : groupMaxIntervals[size_t(row)];
}

quint32 World::addGroup(const QString& groupName)
{
    if (numGroups >= MAX_GROUPS)
        return 0;
    const size_t row = size_t(numGroups);
    // Only a null name asks for the default; an empty one is kept as given. The number counts
    // groups ever added, not those present: after three additions and one removal the next default
    // is number 4.
    groupNames[row] = groupName.isNull()
        ? localizedString(MISC_STRINGS_FILE, ENVIRONMENT_SOUND_GROUP_NAME_KEY).arg(numGroupsAdded + 1)
        : groupName;
    groupMinIntervals[row] = 20;
    groupMaxIntervals[row] = 40;
    groupIDs[row] = nextItemID++;
    ++numGroups;
    ++numGroupsAdded;
    modified = true;
    return groupIDs[row];
}

void World::setGroupName(quint32 groupID, const QString& groupName)
{
    const qint32 row = getGroupIndex(groupID);
    if (row < 0 || sameText(groupNames[size_t(row)], groupName))
        return;
    groupNames[size_t(row)] = groupName;
    modified = true;
}

void World::setGroupMinInterval(quint32 groupID, qint32 seconds)
{
    const qint32 row = getGroupIndex(groupID);
    if (row < 0 || groupMinIntervals[size_t(row)] == seconds)
        return;
    groupMinIntervals[size_t(row)] = seconds;
    // Each member carries its own copy of the group's pauses, which has to be kept equal to the
    // group's. A longer minimum does not push back plays already scheduled, so writing the value
    // is enough.
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (environmentSoundSettings[size_t(i)].groupID == groupID)
            environmentSoundSettings[size_t(i)].minInterval = seconds;
    }
    modified = true;
    wakeMoviesTask();
}

void World::setGroupMaxInterval(quint32 groupID, qint32 seconds)
{
    const qint32 row = getGroupIndex(groupID);
    if (row < 0 || groupMaxIntervals[size_t(row)] == seconds)
        return;
    groupMaxIntervals[size_t(row)] = seconds;
    // The maximum goes through the sound's own setter, because that also pulls in pending plays
    // lying beyond the new limit.
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (environmentSoundSettings[size_t(i)].groupID == groupID)
            setEnvironmentSoundMaxInterval(environmentSoundIDs[size_t(i)], seconds);
    }
    modified = true;
    wakeMoviesTask();
}

void World::removeGroup(quint32 groupID)
{
    const qint32 row = getGroupIndex(groupID);
    if (row < 0)
        return;
    // The group's sounds leave the world with it, so their movies fall silent at once, as a
    // removed sound's do; left in the table they would play once more and hold their entries.
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (environmentSoundSettings[size_t(i)].groupID == groupID)
            removeAllMoviesWithID(environmentSoundIDs[size_t(i)]);
    }
    // The rows may go only after the loop above, which finds the group's members by them.
    removeEnvironmentSoundsWithGroupID(groupID);
    for (qint32 i = row; i + 1 < numGroups; ++i) {
        const size_t to = size_t(i), from = size_t(i + 1);
        groupNames[to] = std::move(groupNames[from]);
        groupMinIntervals[to] = groupMinIntervals[from];
        groupMaxIntervals[to] = groupMaxIntervals[from];
        groupIDs[to] = groupIDs[from];
    }
    --numGroups;
    groupNames[size_t(numGroups)] = QString();
    modified = true;
    wakeMoviesTask();
}

// The index is the row the group stands on after the move, not a gap between rows. An index out of
// range changes nothing.
void World::setGroupIndex(quint32 groupID, qint32 index)
{
    const qint32 row = getGroupIndex(groupID);
    if (row < 0 || index < 0 || index >= numGroups || index == row)
        return;
    moveRow(row, index, groupNames, groupMinIntervals, groupMaxIntervals, groupIDs);
    modified = true;
}

// Closes the gaps in one pass and keeps the order of the sounds that stay. With groups 1, 2, 1, 2
// in four rows, removing group 1 moves row 1 to 0 and row 3 to 1, and leaves a count of 2. The
// movie table is not touched, so callers stop the movies first.
void World::removeEnvironmentSoundsWithGroupID(quint32 groupID)
{
    qint32 kept = 0;
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        const size_t from = size_t(i);
        if (environmentSoundSettings[from].groupID == groupID) {
            environmentSoundAliases[from] = FileAlias();
            environmentSoundFilenames[from] = QString();
            environmentSoundsMissing[from].reset();
            continue;
        }
        const size_t to = size_t(kept++);
        // Until a row has been dropped, both indexes are the same, and the clearing after each
        // move would wipe the very row being kept.
        if (to != from) {
            environmentSoundAliases[to] = std::move(environmentSoundAliases[from]);
            environmentSoundAliases[from] = FileAlias();
            environmentSoundFilenames[to] = std::move(environmentSoundFilenames[from]);
            environmentSoundFilenames[from] = QString();
            environmentSoundsMissing[to] = std::move(environmentSoundsMissing[from]);
            environmentSoundsMissing[from].reset();
            environmentSoundSettings[to] = environmentSoundSettings[from];
            environmentSoundIDs[to] = environmentSoundIDs[from];
        }
    }
    // A group without sounds leaves the count as it was, and this method then does not mark the
    // world modified.
    if (kept != numEnvironmentSounds) {
        numEnvironmentSounds = kept;
        modified = true;
    }
}

// Takes the sounds of every group along; lone environment sounds stay until
// clearEnvironmentSoundList.
void World::clearGroupList()
{
    if (numGroups == 0)
        return;
    for (qint32 i = 0; i < numGroups; ++i) {
        removeEnvironmentSoundsWithGroupID(groupIDs[size_t(i)]);
        groupNames[size_t(i)] = QString();
    }
    numGroups = 0;
    modified = true;
}

void World::clearLoopSoundList()
{
    if (numLoopSounds == 0)
        return;
    for (qint32 i = 0; i < numLoopSounds; ++i) {
        // What a row holds on to is let go here. Volumes and IDs may stay, since they lie beyond
        // the count and the next sound added to the row overwrites them.
        loopSoundAliases[size_t(i)] = FileAlias();
        loopSoundFilenames[size_t(i)] = QString();
        loopSoundsMissing[size_t(i)].reset();
    }
    numLoopSounds = 0;
    modified = true;
}

void World::clearEnvironmentSoundList()
{
    if (numEnvironmentSounds == 0)
        return;
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        environmentSoundAliases[size_t(i)] = FileAlias();
        environmentSoundFilenames[size_t(i)] = QString();
        environmentSoundsMissing[size_t(i)].reset();
    }
    numEnvironmentSounds = 0;
    modified = true;
}

quint32 World::getRandomEnvironmentSoundInGroup(quint32 groupID) const
{
    std::array<quint32, MAX_ENVIRONMENT_SOUNDS> members{};
    size_t count = 0;
    // A missing sound never plays: the group draws among the others.
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (environmentSoundSettings[size_t(i)].groupID == groupID && !environmentSoundsMissing[size_t(i)])
            members[count++] = environmentSoundIDs[size_t(i)];
    }
    // This also keeps the remainder below from dividing by zero, and a group with nothing to play
    // uses up no draw.
    if (count == 0)
        return 0;
    // The remainder maps the draw to a member: a draw of 7 among 3 members picks index 1, the
    // second in table order.
    return members[size_t(scheduleDraws.next()) % count];
}

// Loop sounds

quint32 World::getIndLoopSoundID(qint32 index) const
{
    return index >= 0 && index < numLoopSounds ? loopSoundIDs[size_t(index)] : 0;
}

qint32 World::getLoopSoundIndex(quint32 soundID) const
{
    for (qint32 i = 0; i < numLoopSounds; ++i) {
        if (loopSoundIDs[size_t(i)] == soundID)
            return i;
    }
    return -1;
}

FileAlias World::getLoopSound(quint32 soundID) const
{
    const qint32 row = getLoopSoundIndex(soundID);
    return row < 0 ? FileAlias() : loopSoundAliases[size_t(row)];
}

QString World::getLoopSoundFilename(quint32 soundID)
{
    const qint32 row = getLoopSoundIndex(soundID);
    if (row < 0)
        return QString();
    // A null entry means not looked up yet, or looked up in vain, so a failed lookup is tried
    // again at the next call. A missing sound has its name stored here from the start, as it has
    // no alias to ask.
    QString& cached = loopSoundFilenames[size_t(row)];
    if (cached.isNull())
        cached = catalogName(loopSoundAliases[size_t(row)]);
    return cached;
}

double World::getLoopSoundVolume(quint32 soundID) const
{
    const qint32 row = getLoopSoundIndex(soundID);
    return row < 0 ? -1.0 : loopSoundVolumes[size_t(row)];
}

void World::setLoopSoundVolume(quint32 soundID, double newVolume)
{
    const qint32 row = getLoopSoundIndex(soundID);
    if (row < 0 || std::isnan(newVolume))
        return;
    newVolume = std::clamp(newVolume, 0.0, 1.0);
    if (loopSoundVolumes[size_t(row)] == newVolume)
        return;
    loopSoundVolumes[size_t(row)] = newVolume;
    modified = true;
    // Entries in the movie table hold their own copy of the volume, so it is written there too;
    // the table of sounds alone would not reach them.
    for (qint32 i = 0; i < numMovies; ++i) {
        if (movies[size_t(i)].itemID == soundID)
            movies[size_t(i)].volume = newVolume;
    }
    wakeMoviesTask();
}

quint32 World::addLoopSound(const FileAlias& alias)
{
    if (numLoopSounds >= MAX_LOOP_SOUNDS)
        return 0;
    // A file already in the list is refused with the same 0 as a full table or a failed load, so
    // callers cannot tell these apart by the result.
    if (isFileAliasInList(alias, loopSoundAliases.data(), numLoopSounds))
        return 0;
    const size_t row = size_t(numLoopSounds);
    const quint32 soundID = nextItemID++;
    loopSoundAliases[row] = alias;
    loopSoundFilenames[row] = QString();
    loopSoundVolumes[row] = 1.0;
    loopSoundIDs[row] = soundID;
    loopSoundsMissing[row].reset();
    ++numLoopSounds;

    // The load is given only the ID, so the row has to be complete and counted by now. On failure
    // the row goes again, but its ID stays used up.
    if (loadSoundFileIntoMovieList(true, soundID) != status::kOK) {
        removeLoopSound(soundID);
        return 0;
    }
    modified = true;

    // The first loop sound of a playing world starts its loop chain at once.
    if (isPlaying() && numPlayableLoopSounds() == 1)
        startLoopChain(currentEventTime());
    wakeMoviesTask();
    return soundID;
}

quint32 World::addMissingLoopSound(const MissingSound& sound)
{
    return addMissingSound(sound, true);
}

quint32 World::addMissingEnvironmentSound(const MissingSound& sound)
{
    return addMissingSound(sound, false);
}

// Adds a row for a sound whose file is not there: a null alias, its recorded name, and the record
// that marks it missing. No movie is loaded and the movies task is not woken, as there is nothing
// to play. An empty name is refused, for the name is what the row can be shown by.
quint32 World::addMissingSound(const MissingSound& sound, bool isLoopSound)
{
    // A reference, so that the increment at the end grows the table chosen here.
    qint32& count = isLoopSound ? numLoopSounds : numEnvironmentSounds;
    if (count >= (isLoopSound ? MAX_LOOP_SOUNDS : MAX_ENVIRONMENT_SOUNDS) || sound.fileName.isEmpty())
        return 0;
    const size_t row = size_t(count);
    const quint32 soundID = nextItemID++;
    if (isLoopSound) {
        loopSoundAliases[row] = FileAlias();
        loopSoundFilenames[row] = sound.fileName;
        loopSoundVolumes[row] = 1.0;
        loopSoundIDs[row] = soundID;
        loopSoundsMissing[row] = sound;
    } else {
        environmentSoundAliases[row] = FileAlias();
        environmentSoundFilenames[row] = sound.fileName;
        environmentSoundSettings[row] = EnvironmentSoundSettings();
        environmentSoundIDs[row] = soundID;
        environmentSoundsMissing[row] = sound;
    }
    ++count;
    modified = true;
    return soundID;
}

// An unknown ID and a sound that is not missing both give nullopt, so this does not tell whether
// the sound exists.
std::optional<MissingSound> World::getMissingLoopSound(quint32 soundID) const
{
    const qint32 row = getLoopSoundIndex(soundID);
    return row < 0 ? std::nullopt : loopSoundsMissing[size_t(row)];
}

bool World::hasPlayableSound() const
{
    for (qint32 i = 0; i < numLoopSounds; ++i) {
        if (!loopSoundsMissing[size_t(i)])
            return true;
    }
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (!environmentSoundsMissing[size_t(i)])
            return true;
    }
    return false;
}

std::optional<MissingSound> World::getMissingEnvironmentSound(quint32 soundID) const
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    return row < 0 ? std::nullopt : environmentSoundsMissing[size_t(row)];
}

// Missing rows are left out, so addLoopSound starts the chain for the first sound that can play,
// even when missing ones already stand in the list.
qint32 World::numPlayableLoopSounds() const
{
    qint32 count = 0;
    for (qint32 i = 0; i < numLoopSounds; ++i)
        count += loopSoundsMissing[size_t(i)] ? 0 : 1;
    return count;
}

// Lets a caller count n upwards without end: it wraps around the playable rows and skips missing
// ones. With rows A, missing, C there are 2 playable, so n = 5 leaves 1 and gives row 2, which is
// C. Without a playable sound it gives -1.
qint32 World::playableLoopSoundRow(quint32 n) const
{
    const qint32 playable = numPlayableLoopSounds();
    if (playable == 0)
        return -1;
    qint32 left = qint32(n % quint32(playable));
    for (qint32 i = 0; i < numLoopSounds; ++i) {
        // The order of the test matters: a missing row fails the first half, so it does not use up
        // a step of the countdown.
        if (!loopSoundsMissing[size_t(i)] && left-- == 0)
            return i;
    }
    return -1;
}

void World::setLoopSoundIndex(quint32 soundID, qint32 index)
{
    const qint32 row = getLoopSoundIndex(soundID);
    if (row < 0 || index < 0 || index >= numLoopSounds || index == row)
        return;
    // Every column has to be named here. One left out would keep its old order, and a sound would
    // take on its neighbour's volume or missing mark. The same holds for the shifting in
    // removeLoopSoundRow.
    moveRow(row, index, loopSoundAliases, loopSoundFilenames, loopSoundVolumes, loopSoundIDs, loopSoundsMissing);
    modified = true;
}

// Expects a row in use and does not check it: the count drops by one whatever is passed. The
// sound's movies are not dealt with here.
void World::removeLoopSoundRow(qint32 row)
{
    for (qint32 i = row; i + 1 < numLoopSounds; ++i) {
        const size_t to = size_t(i), from = size_t(i + 1);
        loopSoundAliases[to] = std::move(loopSoundAliases[from]);
        loopSoundFilenames[to] = std::move(loopSoundFilenames[from]);
        loopSoundVolumes[to] = loopSoundVolumes[from];
        loopSoundIDs[to] = loopSoundIDs[from];
        loopSoundsMissing[to] = std::move(loopSoundsMissing[from]);
    }
    --numLoopSounds;
    loopSoundAliases[size_t(numLoopSounds)] = FileAlias();
    loopSoundFilenames[size_t(numLoopSounds)] = QString();
    loopSoundsMissing[size_t(numLoopSounds)].reset();
    modified = true;
}

// Environment sounds

quint32 World::getIndEnvironmentSoundID(qint32 index) const
{
    return index >= 0 && index < numEnvironmentSounds ? environmentSoundIDs[size_t(index)] : 0;
}

qint32 World::getEnvironmentSoundIndex(quint32 soundID) const
{
    for (qint32 i = 0; i < numEnvironmentSounds; ++i) {
        if (environmentSoundIDs[size_t(i)] == soundID)
            return i;
    }
    return -1;
}

quint32 World::getEnvironmentSoundIDWithAlias(const FileAlias& alias) const
{
    const int row = findAliasInList(alias, environmentSoundAliases.data(), numEnvironmentSounds);
    return row < 0 ? 0 : environmentSoundIDs[size_t(row)];
}

FileAlias World::getEnvironmentSound(quint32 soundID) const
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    return row < 0 ? FileAlias() : environmentSoundAliases[size_t(row)];
}

QString World::getEnvironmentSoundFilename(quint32 soundID)
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    if (row < 0)
        return QString();
    QString& cached = environmentSoundFilenames[size_t(row)];
    if (cached.isNull())
        cached = catalogName(environmentSoundAliases[size_t(row)]);
    return cached;
}

quint32 World::getEnvironmentSoundGroupID(quint32 soundID) const
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    return row < 0 ? 0 : environmentSoundSettings[size_t(row)].groupID;
}

// An unknown sound gives -1 rather than 0, which could be a real pause.
qint32 World::getEnvironmentSoundMinInterval(quint32 soundID) const
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    return row < 0 ? -1 : environmentSoundSettings[size_t(row)].minInterval;
}

qint32 World::getEnvironmentSoundMaxInterval(quint32 soundID) const
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    return row < 0 ? -1 : environmentSoundSettings[size_t(row)].maxInterval;
}

double World::getEnvironmentSoundMinVolume(quint32 soundID) const
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    return row < 0 ? -1.0 : environmentSoundSettings[size_t(row)].minVolume;
}

double World::getEnvironmentSoundMaxVolume(quint32 soundID) const
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    return row < 0 ? -1.0 : environmentSoundSettings[size_t(row)].maxVolume;
}

void World::setEnvironmentSoundMinVolume(quint32 soundID, double newVolume)
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    // Volumes stay finite and from 0 to 1 whatever a package holds: a NaN is no value.
    if (row < 0 || std::isnan(newVolume))
        return;
    newVolume = std::clamp(newVolume, 0.0, 1.0);
    if (environmentSoundSettings[size_t(row)].minVolume == newVolume)
        return;
    // Unlike a loop sound's volume, this is a bound of a range and is not copied into the movie
    // table's entries.
    environmentSoundSettings[size_t(row)].minVolume = newVolume;
    modified = true;
    wakeMoviesTask();
}

void World::setEnvironmentSoundMaxVolume(quint32 soundID, double newVolume)
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    if (row < 0 || std::isnan(newVolume))
        return;
    newVolume = std::clamp(newVolume, 0.0, 1.0);
    if (environmentSoundSettings[size_t(row)].maxVolume == newVolume)
        return;
    environmentSoundSettings[size_t(row)].maxVolume = newVolume;
    modified = true;
    wakeMoviesTask();
}

void World::setEnvironmentSoundMinInterval(quint32 soundID, qint32 seconds)
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    if (row < 0 || environmentSoundSettings[size_t(row)].minInterval == seconds)
        return;
    environmentSoundSettings[size_t(row)].minInterval = seconds;
    modified = true;
    wakeMoviesTask();
}

void World::setEnvironmentSoundMaxInterval(quint32 soundID, qint32 seconds)
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    if (row < 0 || environmentSoundSettings[size_t(row)].maxInterval == seconds)
        return;
    environmentSoundSettings[size_t(row)].maxInterval = seconds;
    modified = true;
    wakeMoviesTask();
    if (!isPlaying())
        return;
    // A pending play further away than the new maximum is pulled in to it.
    const double now = currentEventTime();
    for (qint32 i = 0; i < numMovies; ++i) {
        MovieSlot& slot = movies[size_t(i)];
        // Only entries with a scheduled time count. At time 100, a play due at 190 is 90 seconds
        // off; a new maximum of 30 brings it to 130, while one due at 120 stays.
        if (slot.itemID == soundID && slot.scheduledTime > 0.0 && slot.scheduledTime - now > double(seconds)) {
            slot.scheduledTime = now + double(seconds);
            // The start frame belonged to the old time, so it is marked as not set.
            slot.startFrame = -1;
            // A start armed for the old time is called off; the next tick arms the new one.
            if (slot.movie->isArmed())
                slot.movie->stop();
        }
    }
}

quint32 World::addEnvironmentSound(const FileAlias& alias)
{
    return addEnvironmentSound(alias, EnvironmentSoundSettings());
}

quint32 World::addEnvironmentSound(const FileAlias& alias, const EnvironmentSoundSettings& settings)
{
    if (numEnvironmentSounds >= MAX_ENVIRONMENT_SOUNDS)
        return 0;
    // Only the environment sounds are searched, so the same file may also stand among the loop
    // sounds.
    if (isFileAliasInList(alias, environmentSoundAliases.data(), numEnvironmentSounds))
        return 0;
    const size_t row = size_t(numEnvironmentSounds);
    const quint32 soundID = nextItemID++;
    environmentSoundAliases[row] = alias;
    environmentSoundFilenames[row] = QString();
    EnvironmentSoundSettings& own = environmentSoundSettings[row];
    own = settings;
    // A member of a group pauses as its group does.
    if (const qint32 g = getGroupIndex(own.groupID); own.groupID != 0 && g >= 0) {
        own.minInterval = groupMinIntervals[size_t(g)];
        own.maxInterval = groupMaxIntervals[size_t(g)];
    } else {
        // A group ID this world does not know is dropped: the sound becomes a lone one and keeps
        // the pauses it was given.
        own.groupID = 0;
    }
    environmentSoundIDs[row] = soundID;
    environmentSoundsMissing[row].reset();
    ++numEnvironmentSounds;

    // As with loop sounds, the row stands before the load and is taken out when that fails.
    // Scheduling comes after, so a failed sound never gets a play.
    if (loadSoundFileIntoMovieList(false, soundID) != status::kOK) {
        removeEnvironmentSound(soundID);
        return 0;
    }
    modified = true;
    if (isPlaying())
        scheduleAddedEnvironmentSound(soundID);
    wakeMoviesTask();
    return soundID;
}

void World::setEnvironmentSoundIndex(quint32 soundID, qint32 index)
{
    const qint32 row = getEnvironmentSoundIndex(soundID);
    if (row < 0 || index < 0 || index >= numEnvironmentSounds || index == row)
        return;
    // The settings travel as one column, so a moved sound keeps its group, pauses and volumes
    // together.
    moveRow(row, index, environmentSoundAliases, environmentSoundFilenames, environmentSoundSettings,
            environmentSoundIDs, environmentSoundsMissing);
    modified = true;
}

void World::removeEnvironmentSoundRow(qint32 row)
{
    for (qint32 i = row; i + 1 < numEnvironmentSounds; ++i) {
        const size_t to = size_t(i), from = size_t(i + 1);
        environmentSoundAliases[to] = std::move(environmentSoundAliases[from]);
        environmentSoundFilenames[to] = std::move(environmentSoundFilenames[from]);
        environmentSoundSettings[to] = environmentSoundSettings[from];
        environmentSoundIDs[to] = environmentSoundIDs[from];
        environmentSoundsMissing[to] = std::move(environmentSoundsMissing[from]);
    }
    // The freed last row is cleared below, or it would go on holding an alias and a missing record
    // for a sound no longer there.
    --numEnvironmentSounds;
    environmentSoundAliases[size_t(numEnvironmentSounds)] = FileAlias();
    environmentSoundFilenames[size_t(numEnvironmentSounds)] = QString();
    environmentSoundsMissing[size_t(numEnvironmentSounds)].reset();
    modified = true;
}

// Picture

void World::closePictureFork()
{
    pictureForkRef.close();
}

void World::setPictureFileAlias(const FileAlias& alias)
{
    // A copy first: the alias given may be the world's own.
    FileAlias copy = alias;
    closePictureFork();
    // The old picture is dropped before the new one is tried, so a file that cannot be resolved or
    // opened leaves the world without a picture. The image itself is not decoded here but at the
    // first getPicture.
    pictureFileAlias = FileAlias();
    picture = QImage();
    pictureUnreadable = false;
    if (!copy.isNull()) {
        FileRef ref;
        // Regular files only, opened without blocking: a pipe or a device named as a picture
        // must not hang the editor.
        if (copy.resolve(&ref) == status::kOK && fileio::openForReading(ref, &pictureForkRef) == status::kOK)
            pictureFileAlias = std::move(copy);
    }
    modified = true;
}

// Takes a picture the caller has already decoded. The file is opened into a local first, so on
// failure the world keeps its old picture, its open file and its modified state.
bool World::setPicture(const FileAlias& alias, const QImage& image)
{
    FileRef ref;
    fileio::File fork;
    if (alias.isNull() || alias.resolve(&ref) != status::kOK || fileio::openForReading(ref, &fork) != status::kOK)
        return false;
    pictureForkRef = std::move(fork);
    pictureFileAlias = alias;
    picture = image;
    // A null image is remembered as unreadable, which keeps getPicture from decoding the file
    // again.
    pictureUnreadable = image.isNull();
    modified = true;
    return true;
}

QImage World::getPicture()
{
    // Returns what is known without touching the file: the decoded image, or a null one when there
    // is no picture or an earlier decoding failed. Without the flag a broken file would be decoded
    // again at every call.
    if (!picture.isNull() || pictureUnreadable || pictureFileAlias.isNull())
        return picture;
    picture = makeCGImageFromImageFileAlias(pictureFileAlias);
    pictureUnreadable = picture.isNull();
    return picture;
}

QString World::copyPictureDisplayFilename() const
{
    if (pictureFileAlias.isNull())
        return localizedString(MISC_STRINGS_FILE, NO_PICTURE_FILE_SELECTED_KEY);
    // Looked up afresh each time, so a renamed file shows its new name; a file that can no longer
    // be found gives a null string, not the text for no picture.
    return catalogName(pictureFileAlias);
}
