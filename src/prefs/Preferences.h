#pragma once

#include "platform/FileAlias.h"
#include "platform/PropertyList.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

class DeadlineTimer;
class FileRef;
class PreferencesDomain;

// The menu that fillMenuWithKnownWorlds rebuilds. The application adapts its menus (the
// known-worlds menu, the tray menu) to this, so that the store does not depend on widgets.
class KnownWorldsMenu {
public:
    virtual ~KnownWorldsMenu() = default;
    // Removes every item.
    virtual void clear() = 0;
    // Appends an item; an item without text has an empty `text`.
    virtual void appendItem(const QString& text, quint32 commandID, bool checked) = 0;
};

// One entry of the known-worlds list.
struct KnownWorld {
    FileAlias alias;  // never none in a used entry
    QString name;     // none (null) or at least one character
};

// What outlives a run: the master volume, the world that played at the last quit and the list
// of known worlds. Read from the preferences domain once at start-up (loadPreferences) and
// written back at quit (savePreferences); once the application asks for it, also soon after
// each change, so that a kill, a crash or a power cut does not lose them. Main thread only.
class Preferences final {
public:
    static constexpr char PREF_KEY_MASTER_VOLUME[] = "Master Volume";
    static constexpr char PREF_KEY_LAST_PLAYED_ALIAS[] = "Last Played";
    static constexpr char PREF_KEY_KNOWN_WORLDS_ARRAY[] = "Known Worlds";
    static constexpr char PREF_KEY_KNOWN_WORLD_ALIAS[] = "Known World Alias";
    static constexpr char PREF_KEY_KNOWN_WORLD_NAME[] = "Known World Name";

    // Keys of our own, each read with its default, so a file without them (or with a value out
    // of range) loads as before. One is written only once the Preferences window sets it, so a
    // value written by hand stays in the file until then.
    static constexpr char PREF_KEY_WORLD_FADE_IN_SECONDS[] = "World Fade In Seconds";
    static constexpr char PREF_KEY_WORLD_FADE_OUT_SECONDS[] = "World Fade Out Seconds";
    static constexpr char PREF_KEY_SLEEP_FADE_SECONDS[] = "Sleep Timer Fade Seconds";
    static constexpr char PREF_KEY_START_WITH_LAST_WORLD[] = "Start With Last World";
    static constexpr char PREF_KEY_INFO_AT_LAUNCH[] = "Show Info Window At Launch";
    static constexpr char PREF_KEY_START_AT_LOGIN[] = "Start At Login";
    static constexpr char PREF_KEY_OUTPUT_DEVICE[] = "Output Device";  // the device's name; absent: the default
    // What the Export Audio dialog last exported: written once it has been used.
    static constexpr char PREF_KEY_EXPORT_MINUTES[] = "Export Audio Minutes";
    static constexpr char PREF_KEY_EXPORT_FORMAT[] = "Export Audio Format";  // "wav" or "flac"
    static constexpr char PREF_KEY_EXPORT_FOLDER[] = "Export Audio Folder";

    static constexpr qint32 MAX_KNOWN_WORLDS = 200;
    // Command ID of the first known-worlds menu item ('ZZZZ'); item i carries this plus i.
    static constexpr quint32 KNOWN_WORLD_COMMAND_BASE = 0x5A5A5A5A;

    // The values live in the preferences file at domainFilePath; it is read by loadPreferences
    // and written by savePreferences, nowhere else.
    explicit Preferences(const QString& domainFilePath = defaultDomainFilePath());
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    static QString defaultDomainFilePath();

    void loadPreferences();
    // True when the domain was written. Also writes whatever change was waiting to be.
    bool savePreferences();

    // From now on a change is written on its own, WRITE_DELAY_SECONDS (on the event clock) after
    // the first one not yet written: a run of changes, a volume dragged, costs one write a second
    // at most. A write that fails is tried again with the next change, and at quit.
    static constexpr double WRITE_DELAY_SECONDS = 1.0;
    void writeChangesAsTheyCome();
    // Writes the changes when their time has come. The timer calls it; so may a test that drives
    // a manual clock.
    void writeIfDue();
    // A change is waiting to be written.
    bool hasUnwrittenChanges() const;

    double getMasterVolume() const { return masterVolume; }
    void setMasterVolume(double volume);

    // How long a world fades in when it starts and out when it stops, and how long the sleep
    // timer's fade lasts, in seconds.
    struct FadeTimes {
        double worldFadeIn = 2.0;
        double worldFadeOut = 1.0;
        double sleepFade = 30.0;
        bool operator==(const FadeTimes&) const = default;
    };
    static constexpr double MAX_WORLD_FADE_SECONDS = 60.0;
    static constexpr double MAX_SLEEP_FADE_SECONDS = 600.0;
    const FadeTimes& getFadeTimes() const { return fadeTimes; }
    // Each time is held within 0 and its maximum; one that is not a number keeps its old value.
    void setFadeTimes(const FadeTimes& times);

    // A launch without a world plays the last one (else it asks for a world to open).
    bool getStartWithLastWorld() const { return startWithLastWorld; }
    void setStartWithLastWorld(bool start);
    // The world a launch opens shows its info window (a world met for the first time always
    // does).
    bool getShowInfoAtLaunch() const { return showInfoAtLaunch; }
    void setShowInfoAtLaunch(bool show);
    // What the user asked for; the autostart entry itself is the application's to write.
    bool getStartAtLogin() const { return startAtLogin; }
    void setStartAtLogin(bool start);
    // The sound device chosen by its name; empty: the system's default, whatever it is.
    static constexpr qsizetype MAX_OUTPUT_DEVICE_NAME = 1024;
    QString getOutputDevice() const { return outputDevice; }
    void setOutputDevice(const QString& name);  // a longer name than the maximum counts as none

    // The length, format and folder of the last export. Read back only when whole: minutes from
    // 1 to MAX_EXPORT_MINUTES, a known format and an absolute folder, else the defaults.
    struct ExportChoices {
        int minutes = 10;
        QString format = QStringLiteral("wav");
        QString folder;  // empty: none chosen yet
        bool operator==(const ExportChoices&) const = default;
    };
    static constexpr int MAX_EXPORT_MINUTES = 24 * 60;
    const ExportChoices& getExportChoices() const { return exportChoices; }
    void setExportChoices(const ExportChoices& choices);

    // The store's own alias; none when there is no last world.
    const FileAlias& getLastWorldAlias() const { return lastWorldAlias; }
    void setLastWorldAlias(const FileAlias& alias);

    bool isAKnownWorld(const FileRef& file) const;
    void updateKnownWorlds(const FileAlias& alias, const QString& name);
    void removeFromKnownWorlds(qint32 index);
    // The entry's alias, or none for an index out of range.
    FileAlias getIndKnownWorldAlias(qint32 index) const;
    void fillMenuWithKnownWorlds(KnownWorldsMenu* menu, const FileAlias& currentWorldAlias);
    void clearKnownWorlds();

    PlistValue createCFArrayOfKnownWorlds() const;
    void extractKnownWorldsFromCFArray(const PlistValue& array);

    // The sort order of the list: entries without a name first, then by name, ignoring case.
    static int sortWorldsQSortComparator(const KnownWorld& a, const KnownWorld& b);

    // Read-only views of the list, as it stands (unsorted entries stay where they were added).
    qint32 getNumKnownWorlds() const { return numKnownWorlds; }
    QString getIndKnownWorldName(qint32 index) const;
    bool getKnownWorldsNeedSorting() const { return knownWorldsNeedSorting; }

private:
    // The index of the entry that refers to `file`, or -1.
    qint32 findKnownWorld(const FileRef& file) const;
    static QString entryName(const QString& name, const FileRef& file);
    PreferencesDomain& domain();
    // Something that is stored has changed.
    void changed();
    // One of our own keys was set: it is written from now on.
    void setOwn(const char* key, const PlistValue& value);

    double masterVolume = 1.0;
    FadeTimes fadeTimes;
    bool startWithLastWorld = true;
    bool showInfoAtLaunch = true;
    bool startAtLogin = false;
    QString outputDevice;
    PlistDictionary ownValuesSet;  // our own keys set in this run, as they are to be written
    ExportChoices exportChoices;
    bool exportChoicesSet = false;  // written only once set, so a file without them stays so
    FileAlias lastWorldAlias;
    std::array<KnownWorld, MAX_KNOWN_WORLDS> knownWorlds;
    qint32 numKnownWorlds = 0;
    bool knownWorldsNeedSorting = false;

    QString m_domainFilePath;
    std::unique_ptr<PreferencesDomain> m_domain;
    std::unique_ptr<DeadlineTimer> m_writeTimer;  // set while changes are written as they come
};

// The application's preferences; set by the application at start-up. Null in tools and tests
// that must not touch the user's preferences.
extern Preferences* gPrefs;
