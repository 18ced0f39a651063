#pragma once

#include "platform/FileAlias.h"
#include "platform/FileIO.h"
#include "platform/FileRef.h"
#include "platform/PropertyList.h"
#include "platform/RandomSource.h"
#include "platform/Status.h"
#include "world/ChangeFlag.h"
#include "world/WorldSaving.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

class EventLoopTimer;
class LoadedPackageListener;
class SoundMovie;

// One environment sound's parameters.
struct EnvironmentSoundSettings {
    qint32 minInterval = 20;  // seconds
    qint32 maxInterval = 40;  // seconds
    double minVolume = 1.0;
    double maxVolume = 1.0;
    quint32 groupID = 0;      // 0: no group
};

// A sound of a world's table that does not play: its entry is kept as the package had it, so
// that a save writes it back and the world plays it once its file is there again (at the next
// open). It takes a row of its table like any sound.
struct MissingSound {
    enum class Reason {
        NotFound,     // nothing (or no regular file) where it was looked for
        NotPlayable,  // a file is there, but not a sound that plays (or not read in time)
    };
    Reason reason = Reason::NotFound;
    QString fileName;   // the stored "File Name"
    QString lookedFor;  // where the file was looked for
    FileAlias file;     // the file found there (NotPlayable), copied by a save; none when not found
};

// What the last load did not play, by reason, in the package's order: the first ten stored
// names of each, and how many there were in all.
struct RefusedSounds {
    static constexpr int kNamesKept = 10;
    struct Names {
        QStringList first;
        qsizetype count = 0;
        void add(const QString& name);
    };
    Names notFound;
    Names notPlayable;
    Names beyondCapacity;  // entries past a full table: not looked at, not kept
    bool isEmpty() const { return notFound.count + notPlayable.count + beyondCapacity.count == 0; }
};

// One entry of the movie table: a loaded movie of one sound with its own start time and volume.
struct MovieSlot {
    bool isLoopSound = false;
    bool skipFadeIn = false;
    // With skipFadeIn: heard from its first frame, without the silent tick (a start under the
    // world's fade-in).
    bool heardAtOnce = false;
    quint32 itemID = 0;
    std::unique_ptr<SoundMovie> movie;
    double volume = 1.0;
    double duration = 0.0;        // seconds
    double scheduledTime = -1.0;  // event-clock seconds; 0 or less: not scheduled
    // The output frame a pending entry begins at where its rule fixes one (a play after the end
    // of the last, a loop after the loop it follows); -1: at scheduledTime on the output clock.
    qint64 startFrame = -1;
    // Made by a save that gave the sound another file while this entry's movie was under way:
    // the movie of the saved file, which takes the entry's place at its next start.
    std::unique_ptr<SoundMovie> successor;

    MovieSlot();
    MovieSlot(MovieSlot&&) noexcept;
    MovieSlot& operator=(MovieSlot&&) noexcept;
    ~MovieSlot();
};

// A world package as World::readFromPackage found it, before anything of the world changed:
// what World::loadFromPackage then takes in.
struct WorldPackageContents {
    FileRef package;
    PlistValue root;           // data.plist
    bool isOpenWorld = false;  // the package of the world already open: nothing was read
    // When the reading began: the loading deadline counts the whole load from here.
    std::chrono::steady_clock::time_point readStarted = std::chrono::steady_clock::now();
};

// The one world the application holds: its texts and picture, its groups, loop sounds and
// environment sounds (rows named by item IDs), and its playback. Everything else reads and
// changes the world only through these operations. Main thread only.
class World final {
public:
    static constexpr int MAX_GROUPS = 50;
    static constexpr int MAX_LOOP_SOUNDS = 50;
    static constexpr int MAX_ENVIRONMENT_SOUNDS = 50;
    static constexpr int MAX_MOVIES = 100;
    static constexpr qint32 DEFAULT_LOOP_SOUNDS_CROSS_FADE_DURATION = 5;
    static constexpr double MOVIES_TASK_INTERVAL = 1.0 / 15.0;
    // Starts are armed at their output frames this long before they fall due (beyond the
    // output's block): the next tick finds them armed even when it comes 250 ms late.
    static constexpr double ARMING_LEAD_SECONDS = MOVIES_TASK_INTERVAL + 0.3;
    // The playback timer sleeps at most this long between ticks, also when nothing is due.
    static constexpr double MOVIES_TASK_LONGEST_SLEEP = 1.0;
    // A save holds the event loop while it writes and syncs the package: the starts due this
    // soon are armed before, so that a slow disk delays none of them.
    static constexpr double SAVE_ARMING_LEAD_SECONDS = 5.0;
    // Loading a package's sounds, all of them together, gives up after this.
    static constexpr double SOUND_LOADING_DEADLINE = 10.0;

    // The world package and the keys of its data.plist.
    static constexpr char PACKAGENAME_EXTENSION[] = "vellisca";
    static constexpr char DATA_FILE_NAME[] = "data.plist";
    // The largest data.plist read or written. Its tables hold at most a few hundred entries, so
    // a real one takes some kilobytes; the cap bounds what reading a hostile one costs (about ten
    // times its size while it is parsed).
    static constexpr qsizetype MAX_DATA_FILE_BYTES = 4 * 1024 * 1024;
    static constexpr char LOOP_SOUNDS_SUBDIRECTORY_NAME[] = "Loop Sounds";
    static constexpr char ENVIRONMENT_SOUNDS_SUBDIRECTORY_NAME[] = "Environment Sounds";
    static constexpr char NAME_KEY[] = "Name";
    static constexpr char AUTHOR_KEY[] = "Author";
    static constexpr char DESCRIPTION_KEY[] = "Description";
    static constexpr char GROUPS_ARRAY_KEY[] = "Environment Sound Groups";
    static constexpr char GROUP_NAME_KEY[] = "Group Name";
    static constexpr char LOOP_SOUNDS_CROSSFADE_DURATION_KEY[] = "Loop Sounds Crossfade Duration";
    static constexpr char PICTURE_FILENAME_KEY[] = "Picture File Name";
    static constexpr char LOOP_SOUNDS_ARRAY_KEY[] = "Loop Sounds";
    static constexpr char ENVIRONMENT_SOUNDS_ARRAY_KEY[] = "Environment Sounds";
    static constexpr char SOUND_FILENAME_KEY[] = "File Name";
    static constexpr char LOOP_SOUND_VOLUME_KEY[] = "Volume";
    static constexpr char ENVIRONMENT_SOUND_MIN_VOLUME_KEY[] = "Minimum Volume";
    static constexpr char ENVIRONMENT_SOUND_MAX_VOLUME_KEY[] = "Maximum Volume";
    static constexpr char ENVIRONMENT_SOUND_MIN_INTERVAL_KEY[] = "Minimum Interval";
    static constexpr char ENVIRONMENT_SOUND_MAX_INTERVAL_KEY[] = "Maximum Interval";
    static constexpr char ENVIRONMENT_SOUND_GROUP_INDEX_KEY[] = "Group Index";
    static constexpr char ENVIRONMENT_SOUND_OLD_VOLUME_ADJUST_KEY[] = "Volume Adjust";

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void resetToInitialState();

    bool getModified() const { return modified; }
    // The editor's undo history says when the world is back at its saved state.
    void setModified(bool changed) { modified = changed; }
    // Told after each edit that sets the modified flag and each save, load or reset that clears
    // it (also while a load fills the world); empty: nobody is told.
    void setModifiedListener(std::function<void(bool modified)> listener) { modified.setListener(std::move(listener)); }
    double getVolume() const { return volume; }
    void setVolume(double newVolume);

    const FileAlias& getPackageAlias() const { return packageAlias; }

    const QString& getName() const { return name; }
    const QString& getAuthor() const { return author; }
    const QString& getDescription() const { return description; }
    void setName(const QString& newName);
    void setAuthor(const QString& newAuthor);
    void setDescription(const QString& newDescription);
    // What the world is called where a window or a question names it: its name, else the name
    // of its package, else the untitled name.
    QString copyDisplayName() const;

    qint32 getLoopSoundsCrossFadeDuration() const { return loopSoundsCrossFadeDuration; }
    void setLoopSoundsCrossFadeDuration(qint32 seconds);

    // Groups.
    qint32 getNumGroups() const { return numGroups; }
    quint32 getIndGroupID(qint32 index) const;
    qint32 getGroupIndex(quint32 groupID) const;
    QString getGroupName(quint32 groupID) const;
    qint32 getGroupMinInterval(quint32 groupID) const;
    qint32 getGroupMaxInterval(quint32 groupID) const;
    quint32 addGroup(const QString& groupName);
    void setGroupName(quint32 groupID, const QString& groupName);
    void setGroupMinInterval(quint32 groupID, qint32 seconds);
    void setGroupMaxInterval(quint32 groupID, qint32 seconds);
    void removeGroup(quint32 groupID);
    // Moves a row to `index`, the others keeping their order: an undone removal puts an item
    // back where it was. An index outside the table does nothing.
    void setGroupIndex(quint32 groupID, qint32 index);

    // Loop sounds.
    qint32 getNumLoopSounds() const { return numLoopSounds; }
    quint32 getIndLoopSoundID(qint32 index) const;
    qint32 getLoopSoundIndex(quint32 soundID) const;
    FileAlias getLoopSound(quint32 soundID) const;
    QString getLoopSoundFilename(quint32 soundID);
    double getLoopSoundVolume(quint32 soundID) const;
    void setLoopSoundVolume(quint32 soundID, double newVolume);
    quint32 addLoopSound(const FileAlias& alias);
    // A row for a sound that does not play (see MissingSound); 0 when the table is full.
    quint32 addMissingLoopSound(const MissingSound& sound);
    // The row's missing sound; none for a sound that plays.
    std::optional<MissingSound> getMissingLoopSound(quint32 soundID) const;
    // Whether a sound of either table can play: one that is not missing.
    bool hasPlayableSound() const;
    void removeLoopSound(quint32 soundID);
    void setLoopSoundIndex(quint32 soundID, qint32 index);

    // Environment sounds.
    qint32 getNumEnvironmentSounds() const { return numEnvironmentSounds; }
    quint32 getIndEnvironmentSoundID(qint32 index) const;
    qint32 getEnvironmentSoundIndex(quint32 soundID) const;
    quint32 getEnvironmentSoundIDWithAlias(const FileAlias& alias) const;
    FileAlias getEnvironmentSound(quint32 soundID) const;
    QString getEnvironmentSoundFilename(quint32 soundID);
    quint32 getEnvironmentSoundGroupID(quint32 soundID) const;
    qint32 getEnvironmentSoundMinInterval(quint32 soundID) const;
    qint32 getEnvironmentSoundMaxInterval(quint32 soundID) const;
    double getEnvironmentSoundMinVolume(quint32 soundID) const;
    double getEnvironmentSoundMaxVolume(quint32 soundID) const;
    void setEnvironmentSoundMinVolume(quint32 soundID, double newVolume);
    void setEnvironmentSoundMaxVolume(quint32 soundID, double newVolume);
    void setEnvironmentSoundMinInterval(quint32 soundID, qint32 seconds);
    void setEnvironmentSoundMaxInterval(quint32 soundID, qint32 seconds);
    void setEnvironmentSoundGroupID(quint32 soundID, quint32 groupID);
    quint32 addEnvironmentSound(const FileAlias& alias);
    // The same with its settings from the start: its volumes, its own pauses and its group (the
    // group's pauses replace its own; a group that does not exist is none). A running playback
    // schedules it once, by those settings, as it schedules every sound when it starts.
    quint32 addEnvironmentSound(const FileAlias& alias, const EnvironmentSoundSettings& settings);
    quint32 addMissingEnvironmentSound(const MissingSound& sound);
    std::optional<MissingSound> getMissingEnvironmentSound(quint32 soundID) const;
    void removeEnvironmentSound(quint32 soundID);
    void setEnvironmentSoundIndex(quint32 soundID, qint32 index);

    // The world package: reading (WorldPackage.cpp) and saving (WorldSaving.cpp).
    // A package that cannot be opened (no data.plist, or one that is damaged, too large, not a
    // file) is refused before anything of the world changes: the world open stays as it was.
    Status loadFromPackage(const FileRef& package);
    // The same in two steps: the package read and checked, the world unchanged; then taken in.
    Status readFromPackage(const FileRef& package, WorldPackageContents* out) const;
    Status loadFromPackage(const WorldPackageContents& contents);
    // Told of every package loaded from here on (not owned; null: no one is told).
    void setLoadedPackageListener(LoadedPackageListener* listener) { loadedPackageListener = listener; }
    // The sounds the last load did not play: entries whose files are missing or not playable
    // sound (or not read within the loading deadline), kept in the tables as missing sounds,
    // and entries beyond a full table; nothing after a load of the world already open, which
    // reads nothing. The caller tells the user.
    const RefusedSounds& getRefusedSounds() const { return refusedSounds; }
    SaveResult doSave();
    SaveResult doSaveAs(const FileRef& directory, const QString& packageName);
    QString copyDefaultSaveAsFilename(bool withExtension) const;
    // A complete copy of the world as it stands, unsaved changes and all, in a new package of a
    // unique temporary name in `parent`: what a render of it or a recovery copy reads. The world
    // itself, its package and its modified state stay as they are.
    Status saveTemporaryCopy(const FileRef& parent, FileRef* package);
    // The world as such a copy holds it, taken back as unsaved changes to `original` (none: a
    // world never saved): modified, its package `original`, and the copy not among the known
    // worlds. The copy's files are the world's sounds and picture while it is in use.
    Status loadRecoveredCopy(const FileRef& copy, const FileAlias& original);

    // Picture.
    const FileAlias& getPictureFileAlias() const { return pictureFileAlias; }
    void setPictureFileAlias(const FileAlias& alias);
    // The same with the picture already read from the file (readPictureFile), so that it is not
    // read again; false, and the picture as it was, when the file cannot be held open.
    bool setPicture(const FileAlias& alias, const QImage& image);
    // The picture, read at most at largestPictureSize(); null when there is none or its file
    // does not decode (the file is still the world's, and a save keeps it).
    QImage getPicture();
    QString copyPictureDisplayFilename() const;

    // Playback. While playback is held (the user paused it), start does nothing, so that
    // showing or hiding the editor or saving does not bring the sound back.
    void start();
    void stop();
    bool isPlaying() const { return moviesTaskTimerRef != nullptr; }
    void setPlaybackHeld(bool held) { playbackHeld = held; }
    // While set, a start is one under the world's fade-in, which rises from silence over the
    // first loop's beginning: that loop is heard from its first frame instead of after a silent
    // tick, and the first tick runs within the start instead of at the timer's first firing, so
    // the sound does not wait for whatever the event loop does next (a window being built).
    // Edits that start the loop chain over, and every start without it, keep the silent tick.
    void setStartsUnderFadeIn(bool underFadeIn) { startsUnderFadeIn = underFadeIn; }
    bool isPlaybackHeld() const { return playbackHeld; }
    // One playback tick. The playback timer's firings come every 1/15 s; it runs those that
    // can change something (moviesTaskTimerFired).
    void moviesTaskTimer();
    // A firing of the playback timer: a tick, then the timer sleeps through the firings before
    // nextMoviesTaskTime(). Every edit of what plays wakes it: its next firing runs a tick.
    void moviesTaskTimerFired();
    // The event time the timer sleeps until; 0 while it is awake.
    double getMoviesTaskSleepTime() const { return moviesTaskSleepUntil; }
    // The first moment after `now` at which a tick can change what plays, as the movie table
    // stands (no edit meanwhile): when the next start is to be armed, a play ends, or a loop's
    // start has been reported by the mixer; `now` when the next firing must run one; at most
    // MOVIES_TASK_LONGEST_SLEEP ahead.
    double nextMoviesTaskTime(double now) const;
    // Told after every tick that visited the movie table; empty: nobody is told.
    void setTickListener(std::function<void()> listener) { tickListener = std::move(listener); }
    // Told when a save taken in has given every group and sound a new ID while the playback
    // goes on (old ID to new), before the next tick. Empty: nobody is told.
    void setRenumberedListener(std::function<void(const std::unordered_map<quint32, quint32>& newIDs)> listener)
    {
        renumberedListener = std::move(listener);
    }
    // Told when another world takes this one's place: a package read in, a recovered copy, a
    // new world. Not at a save, nor at a load of the package already open, which reads nothing.
    // Empty: nobody is told.
    void setReplacedListener(std::function<void()> listener) { replacedListener = std::move(listener); }
    // Seeds the world's own pseudo-random draws, as the constructor does from the clock: the
    // schedule's (loop picks, group picks, pauses and volumes) and, apart from those, the
    // save's temporary names. One seed, one world and one clock give one playback.
    void seedRandom(quint32 seed);

    // A new movie of the file of the loop sound (isLoopSound) or environment sound, stopped at
    // its start: -43 when the world has no such sound, else the status of resolving its alias
    // or of opening the file. The playback's movies and the editor's preview are made so.
    Status makeSoundMovie(bool isLoopSound, quint32 itemID, std::unique_ptr<SoundMovie>* out) const;

    // The movie table, read-only, for inspection.
    qint32 getNumMovies() const { return numMovies; }
    const MovieSlot& getMovieSlot(qint32 index) const { return movies[size_t(index)]; }

private:
    struct PlayingState {
        bool playing = false;
        double pendingTime = -1.0;
        qint64 pendingFrame = -1;  // the pending entry's start frame, when it has one
    };
    // The loop entry a pending loop entry follows, and the frame at which it follows it.
    struct LoopTail {
        qint32 entry = -1;
        qint64 followingFrame = -1;
        bool settled = false;
    };

    void clearGroupList();
    void clearLoopSoundList();
    void clearEnvironmentSoundList();
    void removeEnvironmentSoundsWithGroupID(quint32 groupID);
    quint32 getRandomEnvironmentSoundInGroup(quint32 groupID) const;
    quint32 addMissingSound(const MissingSound& sound, bool isLoopSound);
    // The loop sounds that play, and the row of the `n`th of them (modulo their number): the
    // playback draws among these only.
    qint32 numPlayableLoopSounds() const;
    qint32 playableLoopSoundRow(quint32 n) const;
    void removeLoopSoundRow(qint32 row);
    void removeEnvironmentSoundRow(qint32 row);
    void closePictureFork();

    // loadFromPackage; `reported`: the listener is told of the package.
    Status loadPackage(const FileRef& package, bool reported);
    Status takePackage(const WorldPackageContents& contents, bool reported);
    bool isOpenPackage(const FileRef& package) const;
    Status savePackageContents(const FileRef& directory);
    quint32 addStoredSound(const PlistValue& element, const FileRef& file, const QString& lookedFor,
                           bool isLoopSound);
    void readStoredSoundSettings(quint32 soundID, const PlistValue& element, bool isLoopSound);
    PlistDictionary storedSoundSettings(qint32 index, bool isLoopSound) const;
    Status saveToTempUniqueNamePackage(const FileRef& parent, FileRef* package);
    // What doSave and doSaveAs share: the package written and put in place while the playback
    // goes on, then taken in (takeSavedPackage) or, where that cannot be, read back.
    SaveResult saveToPackage(const FileRef& directory, const QString& packageName);
    // After a successful save into `package`: the world as reading the package back would give
    // it (new item IDs in the same rows, the package's files, not modified, the package
    // reported), taken in without stopping what plays. False, with nothing changed, when the
    // package does not hold what the world names; it must then be read back.
    bool takeSavedPackage(const FileRef& package);
    // The entries of the sound that play the file it had before the save: the saved file's
    // movie takes their place now where they are not under way, else at their next start.
    void followSavedSoundFile(quint32 itemID, bool isLoopSound);
    // The same, writing a package that is to replace replacedPackage: files of that package
    // are linked into the new one instead of copied.
    Status savePackageContents(const FileRef& directory, const FileRef& replacedPackage);
    // `stem`: the package part of the temporary name (see sweepSaveLeftovers).
    Status saveToTempUniqueNamePackage(const FileRef& parent, FileRef* package, const FileRef& replacedPackage,
                                       const QString& stem);

    Status loadSoundFileIntoMovieList(bool isLoopSound, quint32 itemID);
    qint32 getUnscheduledMovie(bool isLoopSound, quint32 itemID);
    void removeAllMoviesWithID(quint32 itemID);
    void disposeAllMovies();
    void validateScheduling() const;

    void startLoopChain(double now, bool heardAtOnce = false);
    // `afterFrame` >= 0: the pause is counted in output frames from there (the end of the last
    // play), so that it is exact whatever the clocks do.
    void scheduleEnvironmentEntry(qint32 entry, qint32 minInterval, qint32 maxInterval,
                                  quint32 soundID, double now, qint64 afterFrame = -1);
    void setEntryVolumeFromSound(qint32 entry, quint32 soundID);
    void scheduleNextLoopSound(double now);
    void scheduleNextEnvironmentPlay(quint32 finishedSoundID, double now, qint64 endFrame);
    PlayingState playingStateOf(quint32 itemID) const;
    void handOverGroupSchedule(quint32 groupID, const PlayingState& state);
    void scheduleAddedEnvironmentSound(quint32 soundID);
    void scheduleGroupPlay(qint32 groupRow, quint32 soundID, const PlayingState& state, double now);
    qint16 movieVolumeTarget(double gain) const;
    double loopPeakGain(const MovieSlot& slot) const;
    void prepareEntryStart(MovieSlot& slot);
    void refreshVolume(MovieSlot& slot);
    LoopTail loopTailOf(qint32 entry) const;
    qint64 loopRunRepeats(const MovieSlot& slot) const;
    void armDueStarts(double now, double leadSeconds = ARMING_LEAD_SECONDS);
    void armEntry(MovieSlot& slot, qint64 frame);
    void wakeMoviesTask();

    double volume = 1.0;
    ChangeFlag modified;
    FileAlias packageAlias;
    QString name;
    QString author;
    QString description;
    quint32 nextItemID = 1;
    qint32 loopSoundsCrossFadeDuration = DEFAULT_LOOP_SOUNDS_CROSS_FADE_DURATION;

    std::array<QString, MAX_GROUPS> groupNames;
    std::array<qint32, MAX_GROUPS> groupMinIntervals{};
    std::array<qint32, MAX_GROUPS> groupMaxIntervals{};
    std::array<quint32, MAX_GROUPS> groupIDs{};
    qint32 numGroupsAdded = 0;
    qint32 numGroups = 0;

    std::array<FileAlias, MAX_LOOP_SOUNDS> loopSoundAliases;
    std::array<QString, MAX_LOOP_SOUNDS> loopSoundFilenames;
    std::array<double, MAX_LOOP_SOUNDS> loopSoundVolumes{};
    std::array<quint32, MAX_LOOP_SOUNDS> loopSoundIDs{};
    std::array<std::optional<MissingSound>, MAX_LOOP_SOUNDS> loopSoundsMissing;
    qint32 numLoopSounds = 0;

    std::array<FileAlias, MAX_ENVIRONMENT_SOUNDS> environmentSoundAliases;
    std::array<QString, MAX_ENVIRONMENT_SOUNDS> environmentSoundFilenames;
    std::array<EnvironmentSoundSettings, MAX_ENVIRONMENT_SOUNDS> environmentSoundSettings;
    std::array<quint32, MAX_ENVIRONMENT_SOUNDS> environmentSoundIDs{};
    std::array<std::optional<MissingSound>, MAX_ENVIRONMENT_SOUNDS> environmentSoundsMissing;
    qint32 numEnvironmentSounds = 0;

    RefusedSounds refusedSounds;
    // The files the last package written left out (see SaveResult::filesLeftOut).
    QStringList filesLeftOutOfSave;
    // The names the last package written stores for the picture and for each row of the sound
    // tables, in order.
    struct SavedNames {
        QString picture;
        QStringList loopSounds;
        QStringList environmentSounds;
    };
    SavedNames savedNames;
    LoadedPackageListener* loadedPackageListener = nullptr;
    FileAlias pictureFileAlias;
    fileio::File pictureForkRef;  // the picture file, held open for reading while it is set
    QImage picture;
    bool pictureUnreadable = false;  // the file did not decode: not tried again until it changes

    std::array<MovieSlot, MAX_MOVIES> movies;
    qint32 numMovies = 0;
    std::unique_ptr<EventLoopTimer> moviesTaskTimerRef;
    double moviesTaskSleepUntil = 0.0;
    // The count the schedule check last saw for a group or lone sound, by item ID, where it
    // was not 1; reports are made on a change only.
    mutable std::unordered_map<quint32, qint32> reportedScheduleCounts;
    bool playbackHeld = false;
    bool startsUnderFadeIn = false;
    std::function<void()> tickListener;
    std::function<void(const std::unordered_map<quint32, quint32>&)> renumberedListener;
    std::function<void()> replacedListener;
    // Of the world alone, so that nothing else that draws (a preview's volume, say) shifts the
    // schedule, and the save's names apart, so that a save does not either. A draw changes
    // nothing a reader of the world sees: const readers may draw.
    mutable RandomSource scheduleDraws{0};
    RandomSource tempNameDraws{0};
};
