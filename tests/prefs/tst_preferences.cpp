/*
 * Tests how Preferences reads, keeps and writes its settings and its list of known worlds. Each
 * test works in a temporary folder of its own: it makes world folders with aliases, hands them to
 * a Preferences object through the setters or plants a preferences file beforehand, and then
 * checks the getters, a recorded menu or the raw property list on disk. Round trips use a second
 * Preferences object on the same path, so that only what reached the file counts. The tests of
 * delayed writing swap in a manual event clock and delete the file after each look, so that its
 * presence means a new write.
 */
#include "prefs/Preferences.h"

#include "platform/EventClock.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "platform/PreferencesDomain.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Lets PlistValue columns go through QTest::addColumn and QFETCH, which carry their values by meta
// type. It stands at global scope, ahead of the first table that uses the type.
Q_DECLARE_METATYPE(PlistValue)

namespace {

// What fillMenuWithKnownWorlds put into a menu.
struct MenuItem {
    QString text;
    quint32 commandID = 0;
    bool checked = false;
};

// Stands in for the real menu: fillMenuWithKnownWorlds drives it through the KnownWorldsMenu
// interface, and the tests then look at the items left behind. One object can take several fills,
// because clear empties the items as a fill begins.
class RecordingMenu final : public KnownWorldsMenu {
public:
    void clear() override
    {
        items.clear();
        ++clears;
    }
    void appendItem(const QString& text, quint32 commandID, bool checked) override
    {
        items.append({text, commandID, checked});
    }
    QStringList texts() const
    {
        QStringList result;
        for (const MenuItem& item : items)
            result.append(item.text);
        return result;
    }
    // The cast gives QCOMPARE two sides of the same type, since count_if returns the iterator's
    // difference type.
    int checkedCount() const
    {
        return int(std::count_if(items.begin(), items.end(), [](const MenuItem& item) { return item.checked; }));
    }

    QList<MenuItem> items;
    // Goes up with every clear and is not reset, so a test can tell that one fill emptied the menu
    // exactly once.
    int clears = 0;
};

// A world package folder below `dir` and an alias of it.
FileAlias makeWorld(const QTemporaryDir& dir, const QString& name)
{
    // mkpath makes missing parent folders as well, so names such as worlds/Sea.vellisca work. The
    // folder has to be there before a FileRef and then an alias are made of it. A failure in any
    // of the three steps gives a null alias.
    const QString path = dir.filePath(name);
    if (!QDir().mkpath(path))
        return FileAlias();
    FileRef ref;
    FileAlias alias;
    if (FileRef::fromPath(path, &ref) != status::kOK || FileAlias::make(ref, &alias) != status::kOK)
        return FileAlias();
    return alias;
}

// Turns an alias into the FileRef that isAKnownWorld asks for. The status of resolve is dropped,
// so callers hand in aliases of worlds that still exist.
FileRef refOf(const FileAlias& alias)
{
    FileRef ref;
    alias.resolve(&ref);
    return ref;
}

// The root dictionary of the preferences file as it is on disk.
PlistDictionary readStored(const QString& path)
{
    // Parses the file without going through Preferences, so the tests see the stored types and
    // keys themselves. A file that cannot be opened or parsed looks like an empty dictionary;
    // callers therefore check first that the save succeeded or that the file exists.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    PlistValue root;
    if (readPropertyList(file.readAll(), &root) != status::kOK)
        return {};
    return root.toDictionary();
}

// Plants a preferences file as another run could have left it, including values that the setters
// of Preferences would not produce. The result has to be checked, because a failed write would
// make the following load see no file and fall back to defaults.
bool writeStored(const QString& path, const PlistDictionary& values)
{
    PreferencesDomain domain(path);
    for (auto it = values.begin(); it != values.end(); ++it)
        domain.setValue(it.key(), it.value());
    return domain.synchronize();
}

// Builds one element of the stored list of known worlds. A null name leaves the name key out
// altogether, while an empty but non-null name would be stored as an empty string.
PlistValue knownWorldDictionary(const FileAlias& alias, const QString& name)
{
    PlistDictionary d;
    d.insert(QLatin1String(Preferences::PREF_KEY_KNOWN_WORLD_ALIAS), PlistValue::fromData(alias.bytes()));
    if (!name.isNull())
        d.insert(QLatin1String(Preferences::PREF_KEY_KNOWN_WORLD_NAME), PlistValue::fromString(name));
    return PlistValue::fromDictionary(d);
}

// One of the settings of the Preferences window, set and read as its stored value.
void setOwnSetting(Preferences& prefs, const QByteArray& key, const PlistValue& value)
{
    // Works on a copy of all three fade times, because they are set together: the branch for one
    // key changes one field and the other two go back as they were. Keys are compared by content,
    // QByteArray against the constant.
    Preferences::FadeTimes times = prefs.getFadeTimes();
    if (key == Preferences::PREF_KEY_WORLD_FADE_IN_SECONDS)
        times.worldFadeIn = value.toReal();
    else if (key == Preferences::PREF_KEY_WORLD_FADE_OUT_SECONDS)
        times.worldFadeOut = value.toReal();
    else if (key == Preferences::PREF_KEY_SLEEP_FADE_SECONDS)
        times.sleepFade = value.toReal();
    else if (key == Preferences::PREF_KEY_START_WITH_LAST_WORLD)
        prefs.setStartWithLastWorld(value.toBoolean());
    else if (key == Preferences::PREF_KEY_INFO_AT_LAUNCH)
        prefs.setShowInfoAtLaunch(value.toBoolean());
    else if (key == Preferences::PREF_KEY_START_AT_LOGIN)
        prefs.setStartAtLogin(value.toBoolean());
    else if (key == Preferences::PREF_KEY_OUTPUT_DEVICE)
        prefs.setOutputDevice(value.toString());
    // For a switch or the output device the copy is unchanged and setFadeTimes is not called, so
    // such a test touches its own setting alone. A fade equal to the current one does not reach
    // the setter either, which is why the round trip first moves to another value.
    if (!(times == prefs.getFadeTimes()))
        prefs.setFadeTimes(times);
}

// The counterpart of setOwnSetting: it wraps the getter's result in the type used in the file, so
// one table can hold expected values of every kind. A key that matches none of the comparisons is
// read as the output device.
PlistValue ownSetting(const Preferences& prefs, const QByteArray& key)
{
    const Preferences::FadeTimes& times = prefs.getFadeTimes();
    if (key == Preferences::PREF_KEY_WORLD_FADE_IN_SECONDS)
        return PlistValue::fromReal(times.worldFadeIn);
    if (key == Preferences::PREF_KEY_WORLD_FADE_OUT_SECONDS)
        return PlistValue::fromReal(times.worldFadeOut);
    if (key == Preferences::PREF_KEY_SLEEP_FADE_SECONDS)
        return PlistValue::fromReal(times.sleepFade);
    if (key == Preferences::PREF_KEY_START_WITH_LAST_WORLD)
        return PlistValue::fromBoolean(prefs.getStartWithLastWorld());
    if (key == Preferences::PREF_KEY_INFO_AT_LAUNCH)
        return PlistValue::fromBoolean(prefs.getShowInfoAtLaunch());
    if (key == Preferences::PREF_KEY_START_AT_LOGIN)
        return PlistValue::fromBoolean(prefs.getStartAtLogin());
    return PlistValue::fromString(prefs.getOutputDevice());
}

// Gives the names in the order of the list itself, which is not the sorted order of the menu until
// a fill has sorted it.
QStringList listNames(const Preferences& prefs)
{
    QStringList names;
    for (qint32 i = 0; i < prefs.getNumKnownWorlds(); ++i)
        names.append(prefs.getIndKnownWorldName(i));
    return names;
}

}  // namespace

// Qt Test calls the private slots in turn and runs a slot that has a matching _data slot once for
// each row. It calls init before each of these runs, so no row sees the file or the world folders
// of the row before it.
class TestPreferences final : public QObject {
    Q_OBJECT

private slots:
    void init();

    void defaultsAndSavingThem();
    void roundTrip();
    void fadeTimesOnReading_data();
    void fadeTimesOnReading();
    void ownSettingsRoundTrip_data();
    void ownSettingsRoundTrip();
    void exportChoicesOnReading_data();
    void exportChoicesOnReading();
    void exportChoicesRoundTrip();
    void masterVolumeOnReading_data();
    void masterVolumeOnReading();
    void lastPlayedOnReading_data();
    void lastPlayedOnReading();
    void setLastWorldAliasKeepsACopy();
    void knownWorldsOnReading_data();
    void knownWorldsOnReading();
    void duplicateStoredWorlds_data();
    void duplicateStoredWorlds();
    void storedListStopsAt200();

    void the201stWorldIsNotAdded();
    void updateIgnoresUnresolvableAlias();
    void reopeningUnderTheSameName();
    void reopeningUnderANewName();
    void emptyNameTakesTheDisplayName();
    void searchPassesOverUnresolvableEntries();
    void isAKnownWorld();

    void comparator_data();
    void comparator();
    void fillSortsCaseInsensitively();
    void fillNumbersCommandIDs();
    void fillChecksTheCurrentWorld_data();
    void fillChecksTheCurrentWorld();
    void fillDropsWorldsThatAreGone();
    void fillKeepsWorldsThatCannotBeReached();
    void removeFromKnownWorlds();
    void indexOutOfRange();
    void clearKnownWorlds();
    void changesAreWrittenAsTheyCome_data();
    void changesAreWrittenAsTheyCome();
    void aRunOfChangesIsWrittenOnceASecond();
    void savingWritesWhatWaits();

private:
    // True when the preferences were written since the last call: the file is back.
    bool writtenSinceLastLook();

    // Held by pointer so that init can replace it. Destroying the old QTemporaryDir removes its
    // folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_prefsPath;
};

bool TestPreferences::writtenSinceLastLook()
{
    // The look uses up the file: a second call straight after the first returns false until
    // something writes again. A file that exists but cannot be removed also counts as not written.
    return QFile::exists(m_prefsPath) && QFile::remove(m_prefsPath);
}

void TestPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    // Only the temporary folder exists at this point. The config folder below it is not made here,
    // so the first write of a test also has to cope with a missing parent folder.
    m_prefsPath = m_dir->filePath(QStringLiteral("config/preferences.plist"));
}

// Loads with no file on disk, which has to leave every setting at its default, and then looks at
// what a save of these defaults puts into the file.
void TestPreferences::defaultsAndSavingThem()
{
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    QCOMPARE(prefs.getMasterVolume(), 1.0);
    QVERIFY(prefs.getLastWorldAlias().isNull());
    QCOMPARE(prefs.getNumKnownWorlds(), 0);
    QVERIFY(!prefs.getKnownWorldsNeedSorting());
    QVERIFY(prefs.getStartWithLastWorld());
    QVERIFY(prefs.getShowInfoAtLaunch());
    QVERIFY(!prefs.getStartAtLogin());
    QVERIFY(prefs.getOutputDevice().isEmpty());

    QVERIFY(prefs.savePreferences());
    const PlistDictionary stored = readStored(m_prefsPath);
    // Just the volume and the list are written. The switches, the output device and the last
    // played world stay out of the file while they have not been set.
    QCOMPARE(stored.size(), 2);
    const PlistValue volume = stored.value(QLatin1String(Preferences::PREF_KEY_MASTER_VOLUME));
    QVERIFY(volume.isReal());
    QCOMPARE(volume.toReal(), 1.0);
    const PlistValue known = stored.value(QLatin1String(Preferences::PREF_KEY_KNOWN_WORLDS_ARRAY));
    QVERIFY(known.isArray());
    // An empty list is stored as an empty array, not left out.
    QVERIFY(known.toArray().isEmpty());
    QVERIFY(!stored.contains(QLatin1String(Preferences::PREF_KEY_LAST_PLAYED_ALIAS)));
}

// Saves from one object and reads with another. The inner block ends the first object's life
// before the file is examined, so nothing can come from its memory.
void TestPreferences::roundTrip()
{
    const FileAlias forest = makeWorld(*m_dir, QStringLiteral("worlds/Forest.vellisca"));
    const FileAlias sea = makeWorld(*m_dir, QStringLiteral("worlds/Sea.vellisca"));
    const FileAlias rain = makeWorld(*m_dir, QStringLiteral("worlds/Rain.vellisca"));
    QVERIFY(!forest.isNull() && !sea.isNull() && !rain.isNull());
    {
        Preferences prefs(m_prefsPath);
        prefs.loadPreferences();
        prefs.setMasterVolume(0.37);
        prefs.setLastWorldAlias(sea);
        // The worlds are added out of alphabetical order on purpose of the check below: sorted
        // they would be Forest at Night, Rain, The Sea, so the order read back shows that neither
        // saving nor loading sorts them.
        prefs.updateKnownWorlds(sea, QStringLiteral("The Sea"));
        prefs.updateKnownWorlds(forest, QStringLiteral("Forest at Night"));
        // Without a name the world takes its display name, which is the folder name without its
        // .vellisca ending; Rain is therefore what is expected after reading.
        prefs.updateKnownWorlds(rain, QString());
        QVERIFY(prefs.savePreferences());
    }

    // The last played alias is stored as the record's bytes.
    const PlistDictionary stored = readStored(m_prefsPath);
    QCOMPARE(stored.value(QLatin1String(Preferences::PREF_KEY_LAST_PLAYED_ALIAS)).toData(), sea.bytes());
    const PlistArray storedList = stored.value(QLatin1String(Preferences::PREF_KEY_KNOWN_WORLDS_ARRAY)).toArray();
    QCOMPARE(storedList.size(), 3);
    QCOMPARE(storedList[0].value(QLatin1String(Preferences::PREF_KEY_KNOWN_WORLD_ALIAS)).toData(), sea.bytes());
    QCOMPARE(storedList[0].value(QLatin1String(Preferences::PREF_KEY_KNOWN_WORLD_NAME)).toString(),
             QStringLiteral("The Sea"));

    Preferences again(m_prefsPath);
    again.loadPreferences();
    QCOMPARE(again.getMasterVolume(), 0.37);
    QCOMPARE(again.getLastWorldAlias(), sea);
    // Stored in list order; the list is unsorted until the next fill.
    QCOMPARE(listNames(again), (QStringList{QStringLiteral("The Sea"), QStringLiteral("Forest at Night"),
                                            QStringLiteral("Rain")}));
    QCOMPARE(again.getIndKnownWorldAlias(0), sea);
    QCOMPARE(again.getIndKnownWorldAlias(1), forest);
    QCOMPARE(again.getIndKnownWorldAlias(2), rain);
    QVERIFY(again.getKnownWorldsNeedSorting());

    // Clearing the last world removes the key.
    again.setLastWorldAlias(FileAlias());
    QVERIFY(again.savePreferences());
    QVERIFY(!readStored(m_prefsPath).contains(QLatin1String(Preferences::PREF_KEY_LAST_PLAYED_ALIAS)));
}

// World fades are taken from 0 to 60 seconds and the sleep fade up to 600, as a real or an
// integer. Anything else gives the default of that fade, 2, 1 or 30 seconds. A value out of range
// is not pulled to the nearest limit on reading: 61 becomes 2, not 60.
void TestPreferences::fadeTimesOnReading_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<PlistValue>("stored");
    QTest::addColumn<double>("expected");
    const QByteArray in = Preferences::PREF_KEY_WORLD_FADE_IN_SECONDS;
    const QByteArray out = Preferences::PREF_KEY_WORLD_FADE_OUT_SECONDS;
    const QByteArray sleep = Preferences::PREF_KEY_SLEEP_FADE_SECONDS;
    QTest::newRow("fade in, real") << in << PlistValue::fromReal(0.5) << 0.5;
    QTest::newRow("fade in, integer") << in << PlistValue::fromInteger(3) << 3.0;
    QTest::newRow("fade in, zero") << in << PlistValue::fromInteger(0) << 0.0;
    // The limit itself still belongs to the range.
    QTest::newRow("fade in, the longest") << in << PlistValue::fromReal(Preferences::MAX_WORLD_FADE_SECONDS)
                                          << Preferences::MAX_WORLD_FADE_SECONDS;
    QTest::newRow("fade in, too long") << in << PlistValue::fromReal(61.0) << 2.0;
    QTest::newRow("fade in, negative") << in << PlistValue::fromReal(-1.0) << 2.0;
    // A NaN compares false with both limits, so a check that only asked whether the value is below
    // the least or above the greatest would let it through.
    QTest::newRow("fade in, not a number") << in << PlistValue::fromReal(std::nan("")) << 2.0;
    // The string holds a digit but is not converted to a number.
    QTest::newRow("fade in, string") << in << PlistValue::fromString(QStringLiteral("1")) << 2.0;
    // A default PlistValue is None, which tells the test to leave the key out of the file.
    QTest::newRow("fade in, absent") << in << PlistValue() << 2.0;
    QTest::newRow("fade out, real") << out << PlistValue::fromReal(0.25) << 0.25;
    QTest::newRow("fade out, absent") << out << PlistValue() << 1.0;
    QTest::newRow("sleep fade, integer") << sleep << PlistValue::fromInteger(120) << 120.0;
    QTest::newRow("sleep fade, too long") << sleep << PlistValue::fromInteger(601) << 30.0;
    QTest::newRow("sleep fade, absent") << sleep << PlistValue() << 30.0;
}

// The setters treat a value out of range differently from the reading code: they hold it at the
// nearest limit, so 90 seconds becomes 60 and -3 becomes 0, and the held value is what goes to the
// file.
void TestPreferences::ownSettingsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<PlistValue>("value");     // what the setter is given
    QTest::addColumn<PlistValue>("expected");  // what is read back
    QTest::addColumn<PlistValue>("stored");    // what the file holds: None, no key
    const QByteArray in = Preferences::PREF_KEY_WORLD_FADE_IN_SECONDS;
    const QByteArray out = Preferences::PREF_KEY_WORLD_FADE_OUT_SECONDS;
    const QByteArray sleep = Preferences::PREF_KEY_SLEEP_FADE_SECONDS;
    const QByteArray device = Preferences::PREF_KEY_OUTPUT_DEVICE;
    const PlistValue yes = PlistValue::fromBoolean(true);
    const PlistValue no = PlistValue::fromBoolean(false);
    auto real = [](double v) { return PlistValue::fromReal(v); };
    auto text = [](const QString& v) { return PlistValue::fromString(v); };
    QTest::newRow("fade in") << in << real(4.5) << real(4.5) << real(4.5);
    QTest::newRow("fade in, none") << in << real(0.0) << real(0.0) << real(0.0);
    QTest::newRow("fade in, held at the longest") << in << real(90.0) << real(60.0) << real(60.0);
    QTest::newRow("fade in, held at none") << in << real(-3.0) << real(0.0) << real(0.0);
    QTest::newRow("fade out") << out << real(7.25) << real(7.25) << real(7.25);
    QTest::newRow("sleep fade") << sleep << real(300.0) << real(300.0) << real(300.0);
    QTest::newRow("sleep fade, held at the longest") << sleep << real(900.0) << real(600.0) << real(600.0);
    QTest::newRow("start with the last world, off")
        << QByteArray(Preferences::PREF_KEY_START_WITH_LAST_WORLD) << no << no << no;
    QTest::newRow("start with the last world, on")
        << QByteArray(Preferences::PREF_KEY_START_WITH_LAST_WORLD) << yes << yes << yes;
    QTest::newRow("info window at launch, off") << QByteArray(Preferences::PREF_KEY_INFO_AT_LAUNCH) << no << no << no;
    QTest::newRow("start at login, on") << QByteArray(Preferences::PREF_KEY_START_AT_LOGIN) << yes << yes << yes;
    QTest::newRow("start at login, off") << QByteArray(Preferences::PREF_KEY_START_AT_LOGIN) << no << no << no;
    // The accented letter and the quotation marks have to survive being written into the property
    // list and parsed back.
    const QString name = QStringLiteral("Built-in Audio Analog Stereo \u00e9 \"2\"");
    QTest::newRow("a device") << device << text(name) << text(name) << text(name);
    // The default device is an empty name, and it is stored by having no key at all.
    QTest::newRow("the default device") << device << text(QString()) << text(QString()) << PlistValue();
    // One character over the limit. The name is not cut to fit, since a shortened name would be
    // another device's name; it is dropped and the default device is used.
    QTest::newRow("a device name too long")
        << device << text(QString(Preferences::MAX_OUTPUT_DEVICE_NAME + 1, QLatin1Char('x'))) << text(QString())
        << PlistValue();
}

// Checks each setting in three places: in the object right after the setter, in the raw file, and
// in a new object that has read this file.
void TestPreferences::ownSettingsRoundTrip()
{
    QFETCH(QByteArray, key);
    QFETCH(PlistValue, value);
    QFETCH(PlistValue, expected);
    QFETCH(PlistValue, stored);
    {
        Preferences prefs(m_prefsPath);
        prefs.loadPreferences();
        // From something else than what is set, so that a setter that stores nothing shows.
        setOwnSetting(prefs, key, key == Preferences::PREF_KEY_OUTPUT_DEVICE ? PlistValue::fromString(QStringLiteral("x"))
                                  : value.isBoolean()                          ? PlistValue::fromBoolean(!value.toBoolean())
                                                                               : PlistValue::fromReal(1.5));
        setOwnSetting(prefs, key, value);
        QCOMPARE(ownSetting(prefs, key), expected);
        QVERIFY(prefs.savePreferences());
    }
    // Where the table says None, this compares with the result of looking up an absent key. The
    // output device was set to x a moment earlier, so an emptied name must not leave that value
    // behind.
    QCOMPARE(readStored(m_prefsPath).value(QString::fromLatin1(key)), stored);
    Preferences reread(m_prefsPath);
    reread.loadPreferences();
    QCOMPARE(ownSetting(reread, key), expected);
}

// Minutes, format and folder are taken together or not at all. In the row with mp3 the 90 minutes
// and the folder are fine by themselves, yet all three fall back to the defaults.
void TestPreferences::exportChoicesOnReading_data()
{
    QTest::addColumn<PlistValue>("minutes");
    QTest::addColumn<PlistValue>("format");
    QTest::addColumn<PlistValue>("folder");
    QTest::addColumn<bool>("taken");  // else the defaults
    const PlistValue ninety = PlistValue::fromInteger(90);
    const PlistValue flac = PlistValue::fromString(QStringLiteral("flac"));
    const PlistValue folder = PlistValue::fromString(QStringLiteral("/home/someone/Music"));
    QTest::newRow("whole") << ninety << flac << folder << true;
    QTest::newRow("a day") << PlistValue::fromInteger(Preferences::MAX_EXPORT_MINUTES) << flac << folder << true;
    QTest::newRow("longer than a day") << PlistValue::fromInteger(Preferences::MAX_EXPORT_MINUTES + 1) << flac
                                       << folder << false;
    QTest::newRow("zero minutes") << PlistValue::fromInteger(0) << flac << folder << false;
    // Minutes must be stored as an integer. This is stricter than the fade times, which take an
    // integer where a real is usual.
    QTest::newRow("minutes as a real") << PlistValue::fromReal(90.0) << flac << folder << false;
    QTest::newRow("an unknown format") << ninety << PlistValue::fromString(QStringLiteral("mp3")) << folder << false;
    // Only an absolute folder is taken.
    QTest::newRow("a relative folder") << ninety << flac << PlistValue::fromString(QStringLiteral("Music")) << false;
    QTest::newRow("no folder") << ninety << flac << PlistValue() << false;
    QTest::newRow("none") << PlistValue() << PlistValue() << PlistValue() << false;
}

void TestPreferences::exportChoicesOnReading()
{
    QFETCH(PlistValue, minutes);
    QFETCH(PlistValue, format);
    QFETCH(PlistValue, folder);
    QFETCH(bool, taken);
    PlistDictionary values;
    // A good value beside the export choices shows that refusing them does not throw away the rest
    // of the file.
    values.insert(QLatin1String(Preferences::PREF_KEY_MASTER_VOLUME), PlistValue::fromReal(0.5));
    const std::pair<const char*, PlistValue> stored[] = {{Preferences::PREF_KEY_EXPORT_MINUTES, minutes},
                                                         {Preferences::PREF_KEY_EXPORT_FORMAT, format},
                                                         {Preferences::PREF_KEY_EXPORT_FOLDER, folder}};
    for (const auto& [key, value] : stored) {
        // None stands for a key that is missing from the file, so it is not inserted.
        if (!value.isNone())
            values.insert(QString::fromLatin1(key), value);
    }
    QVERIFY(writeStored(m_prefsPath, values));
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    QCOMPARE(prefs.getMasterVolume(), 0.5);
    const Preferences::ExportChoices expected =
        taken ? Preferences::ExportChoices{int(minutes.toInteger()), format.toString(), folder.toString()}
              : Preferences::ExportChoices();
    QCOMPARE(prefs.getExportChoices(), expected);
    // Not set in this run: a save leaves what the file holds as it was.
    QVERIFY(prefs.savePreferences());
    const PlistDictionary after = readStored(m_prefsPath);
    // The refused values are compared as well: mp3 or a relative folder is still in the file after
    // the save, although the object works with the defaults. Keys that were absent must still be
    // absent.
    for (const auto& [key, value] : stored)
        QCOMPARE(after.value(QString::fromLatin1(key)), value);
}

void TestPreferences::exportChoicesRoundTrip()
{
    // The folder has to be absolute to be taken again on reading, so the test uses the path of its
    // own temporary folder.
    const Preferences::ExportChoices choices{135, QStringLiteral("flac"), m_dir->path()};
    {
        Preferences prefs(m_prefsPath);
        prefs.loadPreferences();
        // Makes sure that the object starts from the defaults, so that the choices compared at the
        // end can only have come from setExportChoices and the file.
        QCOMPARE(prefs.getExportChoices(), Preferences::ExportChoices());
        prefs.setExportChoices(choices);
        QVERIFY(prefs.savePreferences());
    }
    Preferences reread(m_prefsPath);
    reread.loadPreferences();
    QCOMPARE(reread.getExportChoices(), choices);
}

void TestPreferences::fadeTimesOnReading()
{
    QFETCH(QByteArray, key);
    QFETCH(PlistValue, stored);
    QFETCH(double, expected);
    PlistDictionary values;
    values.insert(QLatin1String(Preferences::PREF_KEY_MASTER_VOLUME), PlistValue::fromReal(0.5));
    if (!stored.isNone())
        values.insert(QString::fromLatin1(key), stored);
    QVERIFY(writeStored(m_prefsPath, values));
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    QCOMPARE(prefs.getMasterVolume(), 0.5);  // an older file, or one with our keys, loads whole
    const Preferences::FadeTimes times = prefs.getFadeTimes();
    // Picks the field that belongs to the row's key; a key that is neither of the two world fades
    // means the sleep fade.
    const double read = key == Preferences::PREF_KEY_WORLD_FADE_IN_SECONDS    ? times.worldFadeIn
                        : key == Preferences::PREF_KEY_WORLD_FADE_OUT_SECONDS ? times.worldFadeOut
                                                                              : times.sleepFade;
    QCOMPARE(read, expected);
    // Only read: a save leaves a hand-written value as it was, and adds none.
    QVERIFY(prefs.savePreferences());
    const PlistDictionary after = readStored(m_prefsPath);
    // Compares whether the key is there, not its value. A refused 61 seconds must keep its key
    // although 2 seconds is in use, and a file without the key must not gain one with the default.
    QCOMPARE(after.contains(QString::fromLatin1(key)), !stored.isNone());
}

// A real is taken as it stands, even above 1. An integer is taken only when a double can hold it
// exactly. Every other type, and a missing key, gives the default of 1.
void TestPreferences::masterVolumeOnReading_data()
{
    QTest::addColumn<PlistValue>("stored");
    QTest::addColumn<double>("expected");
    QTest::newRow("real") << PlistValue::fromReal(0.25) << 0.25;
    QTest::newRow("real above range kept") << PlistValue::fromReal(3.5) << 3.5;
    // Zero differs from the default, so this row fails if integers are ignored.
    QTest::newRow("integer") << PlistValue::fromInteger(0) << 0.0;
    // This is 9007199254740993. Above 2 to the 53rd a double holds only even integers, so the
    // conversion would change the value, and the default is used instead.
    QTest::newRow("integer not exact as double") << PlistValue::fromInteger((qint64(1) << 53) + 1) << 1.0;
    QTest::newRow("string") << PlistValue::fromString(QStringLiteral("0.5")) << 1.0;
    // A false must not pass for the number zero, which would make the program silent.
    QTest::newRow("boolean") << PlistValue::fromBoolean(false) << 1.0;
    QTest::newRow("data") << PlistValue::fromData("\x00\x01") << 1.0;
    QTest::newRow("array") << PlistValue::fromArray({PlistValue::fromReal(0.5)}) << 1.0;
    QTest::newRow("absent") << PlistValue() << 1.0;
}

void TestPreferences::masterVolumeOnReading()
{
    QFETCH(PlistValue, stored);
    QFETCH(double, expected);
    PlistDictionary values;
    if (!stored.isNone())
        values.insert(QLatin1String(Preferences::PREF_KEY_MASTER_VOLUME), stored);
    QVERIFY(writeStored(m_prefsPath, values));
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    QCOMPARE(prefs.getMasterVolume(), expected);
}

// The stored record has to have exactly the right length, be of the data type and lead to a world
// that still exists. In each other case there is no last played world after loading.
void TestPreferences::lastPlayedOnReading_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("alias data") << "alias" << true;
    QTest::newRow("one byte too many") << "longer" << false;
    QTest::newRow("one byte too few") << "shorter" << false;
    QTest::newRow("alias of a deleted world") << "deleted" << false;
    QTest::newRow("string") << "string" << false;
    QTest::newRow("empty data") << "empty" << false;
}

// Starts from the bytes of a good alias and spoils one thing for each form. The deleted form
// leaves the bytes alone and removes the folder, so there the refusal comes from the alias no
// longer resolving.
void TestPreferences::lastPlayedOnReading()
{
    QFETCH(QString, form);
    QFETCH(bool, accepted);
    const FileAlias world = makeWorld(*m_dir, QStringLiteral("Last.vellisca"));
    QVERIFY(!world.isNull());
    QByteArray bytes = world.bytes();
    PlistValue stored = PlistValue::fromData(bytes);
    if (form == QLatin1String("longer"))
        stored = PlistValue::fromData(bytes + 'x');
    else if (form == QLatin1String("shorter"))
        stored = PlistValue::fromData(bytes.chopped(1));
    else if (form == QLatin1String("deleted"))
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("Last.vellisca"))).removeRecursively());
    else if (form == QLatin1String("string"))
        stored = PlistValue::fromString(QString::fromLatin1(bytes.toHex()));
    else if (form == QLatin1String("empty"))
        stored = PlistValue::fromData(QByteArray());
    QVERIFY(writeStored(m_prefsPath, {{QLatin1String(Preferences::PREF_KEY_LAST_PLAYED_ALIAS), stored}}));

    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    // The null check covers both outcomes in one line. The alias itself is compared only when one
    // was accepted.
    QCOMPARE(!prefs.getLastWorldAlias().isNull(), accepted);
    if (accepted)
        QCOMPARE(prefs.getLastWorldAlias(), world);
}

// The caller's variable is overwritten after the call. If Preferences held on to it by reference
// or pointer, the stored alias would become null with it.
void TestPreferences::setLastWorldAliasKeepsACopy()
{
    FileAlias world = makeWorld(*m_dir, QStringLiteral("A.vellisca"));
    const QByteArray bytes = world.bytes();
    Preferences prefs(m_prefsPath);
    prefs.setLastWorldAlias(world);
    world = FileAlias();
    QCOMPARE(prefs.getLastWorldAlias().bytes(), bytes);
    prefs.setLastWorldAlias(FileAlias());
    QVERIFY(prefs.getLastWorldAlias().isNull());
}

// The alias decides whether an entry is kept, the name does not. An entry with a usable alias and
// a missing or wrongly typed name stays and takes the display name, World, from its folder.
void TestPreferences::knownWorldsOnReading_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("expectedName");  // null: no entry
    QTest::newRow("name and alias") << "good" << "Stored Name";
    QTest::newRow("name not a string") << "numberName" << "World";
    QTest::newRow("no name") << "noName" << "World";
    QTest::newRow("element not a dictionary") << "notDictionary" << QString();
    QTest::newRow("alias not data") << "aliasString" << QString();
    QTest::newRow("alias missing") << "aliasMissing" << QString();
    QTest::newRow("alias with a byte too many") << "aliasLonger" << QString();
    QTest::newRow("alias shorter than its header") << "aliasTruncated" << QString();
    QTest::newRow("world deleted") << "deleted" << QString();
    QTest::newRow("list not an array") << "notArray" << QString();
}

void TestPreferences::knownWorldsOnReading()
{
    QFETCH(QString, form);
    QFETCH(QString, expectedName);
    const FileAlias world = makeWorld(*m_dir, QStringLiteral("World.vellisca"));
    QVERIFY(!world.isNull());
    const QString aliasKey = QLatin1String(Preferences::PREF_KEY_KNOWN_WORLD_ALIAS);
    const QString nameKey = QLatin1String(Preferences::PREF_KEY_KNOWN_WORLD_NAME);

    // Begins as a complete entry; each form then changes one part, so a dropped entry can be put
    // down to that part.
    PlistDictionary entry;
    entry.insert(aliasKey, PlistValue::fromData(world.bytes()));
    entry.insert(nameKey, PlistValue::fromString(QStringLiteral("Stored Name")));
    PlistValue element;
    if (form == QLatin1String("numberName"))
        entry.insert(nameKey, PlistValue::fromInteger(7));
    else if (form == QLatin1String("noName"))
        entry.remove(nameKey);
    else if (form == QLatin1String("aliasString"))
        entry.insert(aliasKey, PlistValue::fromString(QStringLiteral("VLAR")));
    else if (form == QLatin1String("aliasMissing"))
        entry.remove(aliasKey);
    else if (form == QLatin1String("aliasLonger"))
        entry.insert(aliasKey, PlistValue::fromData(world.bytes() + QByteArray(1, '\0')));
    else if (form == QLatin1String("aliasTruncated"))
        entry.insert(aliasKey, PlistValue::fromData(world.bytes().left(6)));
    else if (form == QLatin1String("deleted"))
        QVERIFY(QDir().rmdir(m_dir->filePath(QStringLiteral("World.vellisca"))));
    // For notDictionary the alias bytes stand directly in the array, without the dictionary around
    // them.
    element = form == QLatin1String("notDictionary") ? PlistValue::fromData(world.bytes())
                                                      : PlistValue::fromDictionary(entry);
    // For notArray the dictionary stands where the array belongs. It is a complete entry, but it
    // must not be taken for a list of one.
    const PlistValue list = form == QLatin1String("notArray") ? element : PlistValue::fromArray({element});
    QVERIFY(writeStored(m_prefsPath, {{QLatin1String(Preferences::PREF_KEY_KNOWN_WORLDS_ARRAY), list}}));

    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    if (expectedName.isNull()) {
        QCOMPARE(prefs.getNumKnownWorlds(), 0);
        // Leaves before the checks below, which ask for entry 0 and need an entry to be there.
        return;
    }
    QCOMPARE(prefs.getNumKnownWorlds(), 1);
    QCOMPARE(prefs.getIndKnownWorldName(0), expectedName);
    QCOMPARE(prefs.getIndKnownWorldAlias(0), world);
}

// When the same world is stored twice, the later entry decides the name. If the later one has no
// name, the world gets its display name Dup; the earlier name One is not kept.
void TestPreferences::duplicateStoredWorlds_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("second name differs") << "One" << "Two" << "Two";
    QTest::newRow("second without name") << "One" << QString() << "Dup";
    QTest::newRow("same name") << "One" << "One" << "One";
}

void TestPreferences::duplicateStoredWorlds()
{
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);
    QFETCH(QString, expected);
    const FileAlias world = makeWorld(*m_dir, QStringLiteral("Dup.vellisca"));
    const FileAlias other = makeWorld(*m_dir, QStringLiteral("Other.vellisca"));
    // Another world stands between the two entries for the same one. The result has the repeated
    // world first and Other second, so the two are merged at the place of the first.
    const PlistValue list = PlistValue::fromArray({knownWorldDictionary(world, firstName),
                                                   knownWorldDictionary(other, QStringLiteral("Other")),
                                                   knownWorldDictionary(world, secondName)});
    QVERIFY(writeStored(m_prefsPath, {{QLatin1String(Preferences::PREF_KEY_KNOWN_WORLDS_ARRAY), list}}));
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    QCOMPARE(listNames(prefs), (QStringList{expected, QStringLiteral("Other")}));
}

// The file holds five entries more than the list may have. The first 200 are loaded in stored
// order, and the rest are passed over without spoiling the load.
void TestPreferences::storedListStopsAt200()
{
    PlistArray list;
    QList<FileAlias> worlds;
    for (int i = 0; i < 205; ++i) {
        // Each entry needs a real folder. Entries that do not resolve are dropped on loading and
        // would not count towards the limit.
        worlds.append(makeWorld(*m_dir, QStringLiteral("w%1.vellisca").arg(i)));
        QVERIFY(!worlds.last().isNull());
        list.append(knownWorldDictionary(worlds.last(), QStringLiteral("World %1").arg(i)));
    }
    QVERIFY(writeStored(m_prefsPath, {{QLatin1String(Preferences::PREF_KEY_KNOWN_WORLDS_ARRAY),
                                       PlistValue::fromArray(list)}}));
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    QCOMPARE(prefs.getNumKnownWorlds(), Preferences::MAX_KNOWN_WORLDS);
    // Index 199 is the last place of a full list; the world stored right after it must be unknown.
    QCOMPARE(prefs.getIndKnownWorldAlias(199), worlds[199]);
    QVERIFY(!prefs.isAKnownWorld(refOf(worlds[200])));
}

void TestPreferences::the201stWorldIsNotAdded()
{
    Preferences prefs(m_prefsPath);
    QList<FileAlias> worlds;
    // Runs from 0 to 200, so the last call meets a list that is already full and has to leave it
    // unchanged.
    for (int i = 0; i < 201; ++i) {
        worlds.append(makeWorld(*m_dir, QStringLiteral("w%1.vellisca").arg(i)));
        QVERIFY(!worlds.last().isNull());
        prefs.updateKnownWorlds(worlds.last(), QStringLiteral("World %1").arg(i));
    }
    QCOMPARE(prefs.getNumKnownWorlds(), 200);
    QVERIFY(prefs.isAKnownWorld(refOf(worlds[199])));
    QVERIFY(!prefs.isAKnownWorld(refOf(worlds[200])));

    // A known world can still be renamed when the list is full; after a removal there is room.
    prefs.updateKnownWorlds(worlds[5], QStringLiteral("Renamed"));
    // The index still matches the order of adding, because no menu has been filled and so nothing
    // has been sorted.
    QCOMPARE(prefs.getIndKnownWorldName(5), QStringLiteral("Renamed"));
    // Removing entry 0 leaves 199 worlds and moves the others down by one, so the late world lands
    // at index 199.
    prefs.removeFromKnownWorlds(0);
    prefs.updateKnownWorlds(worlds[200], QStringLiteral("Late"));
    QCOMPARE(prefs.getNumKnownWorlds(), 200);
    QCOMPARE(prefs.getIndKnownWorldName(199), QStringLiteral("Late"));
}

// Three aliases that lead nowhere: a null one, one whose folder was removed after the alias was
// made, and one made of bytes that are no alias record. None of them may add an entry.
void TestPreferences::updateIgnoresUnresolvableAlias()
{
    Preferences prefs(m_prefsPath);
    prefs.updateKnownWorlds(FileAlias(), QStringLiteral("None"));
    FileAlias gone = makeWorld(*m_dir, QStringLiteral("Gone.vellisca"));
    QVERIFY(QDir().rmdir(m_dir->filePath(QStringLiteral("Gone.vellisca"))));
    prefs.updateKnownWorlds(gone, QStringLiteral("Gone"));
    prefs.updateKnownWorlds(FileAlias::fromBytes("garbage"), QStringLiteral("Garbage"));
    QCOMPARE(prefs.getNumKnownWorlds(), 0);
    // An ignored call must not ask for sorting either, since the list has not changed.
    QVERIFY(!prefs.getKnownWorldsNeedSorting());
}

void TestPreferences::reopeningUnderTheSameName()
{
    const FileAlias world = makeWorld(*m_dir, QStringLiteral("Same.vellisca"));
    Preferences prefs(m_prefsPath);
    prefs.updateKnownWorlds(world, QStringLiteral("Same"));
    RecordingMenu menu;
    // Filling the menu sorts the list and clears the need for sorting, so the flag can show what
    // the next update does.
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    QVERIFY(!prefs.getKnownWorldsNeedSorting());
    prefs.updateKnownWorlds(world, QStringLiteral("Same"));
    QVERIFY(!prefs.getKnownWorldsNeedSorting());
    QCOMPARE(prefs.getNumKnownWorlds(), 1);
    // Case matters: this is a new name.
    prefs.updateKnownWorlds(world, QStringLiteral("same"));
    QVERIFY(prefs.getKnownWorldsNeedSorting());
    QCOMPARE(prefs.getIndKnownWorldName(0), QStringLiteral("same"));
}

// Follows a rename through both stages: updateKnownWorlds changes the name in place and marks the
// list as unsorted, and the next fill moves the entry.
void TestPreferences::reopeningUnderANewName()
{
    const FileAlias a = makeWorld(*m_dir, QStringLiteral("a.vellisca"));
    const FileAlias b = makeWorld(*m_dir, QStringLiteral("b.vellisca"));
    Preferences prefs(m_prefsPath);
    prefs.updateKnownWorlds(a, QStringLiteral("Avocado"));
    prefs.updateKnownWorlds(b, QStringLiteral("Banana"));
    RecordingMenu menu;
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    QCOMPARE(menu.texts(), (QStringList{QStringLiteral("Avocado"), QStringLiteral("Banana")}));

    prefs.updateKnownWorlds(a, QStringLiteral("Zucchini"));
    QVERIFY(prefs.getKnownWorldsNeedSorting());
    // The entry keeps its place until the next fill.
    QCOMPARE(listNames(prefs), (QStringList{QStringLiteral("Zucchini"), QStringLiteral("Banana")}));
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    QCOMPARE(menu.texts(), (QStringList{QStringLiteral("Banana"), QStringLiteral("Zucchini")}));
    QVERIFY(!prefs.getKnownWorldsNeedSorting());
}

void TestPreferences::emptyNameTakesTheDisplayName()
{
    const FileAlias world = makeWorld(*m_dir, QStringLiteral("Quiet Lake.vellisca"));
    // This folder does not end in .vellisca. Its display name keeps the whole folder name, whereas
    // Quiet Lake loses its ending.
    const FileAlias plain = makeWorld(*m_dir, QStringLiteral("folder.other"));
    Preferences prefs(m_prefsPath);
    // An empty string and a null string, on the next line, have to be treated alike.
    prefs.updateKnownWorlds(world, QStringLiteral(""));
    prefs.updateKnownWorlds(plain, QString());
    QCOMPARE(listNames(prefs), (QStringList{QStringLiteral("Quiet Lake"), QStringLiteral("folder.other")}));
    // A later empty name replaces a stored one by the display name again.
    prefs.updateKnownWorlds(world, QStringLiteral("Named"));
    prefs.updateKnownWorlds(world, QString());
    QCOMPARE(prefs.getIndKnownWorldName(0), QStringLiteral("Quiet Lake"));
    // The name is not written when there is none, and written when there is one.
    const PlistArray stored = prefs.createCFArrayOfKnownWorlds().toArray();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].value(QLatin1String(Preferences::PREF_KEY_KNOWN_WORLD_NAME)).toString(),
             QStringLiteral("Quiet Lake"));
}

// The entry that no longer resolves stands ahead of the one being looked for. A search that
// stopped at the first failure would miss the second world and add it again.
void TestPreferences::searchPassesOverUnresolvableEntries()
{
    const FileAlias gone = makeWorld(*m_dir, QStringLiteral("Gone.vellisca"));
    const FileAlias kept = makeWorld(*m_dir, QStringLiteral("Kept.vellisca"));
    Preferences prefs(m_prefsPath);
    prefs.updateKnownWorlds(gone, QStringLiteral("Gone"));
    prefs.updateKnownWorlds(kept, QStringLiteral("Kept"));
    QVERIFY(QDir().rmdir(m_dir->filePath(QStringLiteral("Gone.vellisca"))));
    QVERIFY(prefs.isAKnownWorld(refOf(kept)));
    prefs.updateKnownWorlds(kept, QStringLiteral("Kept"));
    // Still two: Kept was recognized and not added a second time, and the missing world stays in
    // the list because no menu fill has dropped it.
    QCOMPARE(prefs.getNumKnownWorlds(), 2);
}

void TestPreferences::isAKnownWorld()
{
    const FileAlias world = makeWorld(*m_dir, QStringLiteral("Known.vellisca"));
    const FileAlias stranger = makeWorld(*m_dir, QStringLiteral("Stranger.vellisca"));
    Preferences prefs(m_prefsPath);
    QVERIFY(!prefs.isAKnownWorld(refOf(world)));
    prefs.updateKnownWorlds(world, QStringLiteral("Known"));
    QVERIFY(prefs.isAKnownWorld(refOf(world)));
    QVERIFY(!prefs.isAKnownWorld(refOf(stranger)));
    // A FileRef that refers to nothing matches no entry.
    QVERIFY(!prefs.isAKnownWorld(FileRef()));

    // Renamed in its folder, the world is still the known one.
    QVERIFY(QDir(m_dir->path()).rename(QStringLiteral("Known.vellisca"), QStringLiteral("Moved.vellisca")));
    FileRef moved;
    QCOMPARE(FileRef::fromPath(m_dir->filePath(QStringLiteral("Moved.vellisca")), &moved), status::kOK);
    QVERIFY(prefs.isAKnownWorld(moved));
}

// The comparator puts a world without a name before every named one, treats two without names as
// equal, ignores case, and places a name before a longer name that begins with it.
void TestPreferences::comparator_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("none, none") << QString() << QString() << 0;
    QTest::newRow("none first") << QString() << "Alpha" << -1;
    QTest::newRow("named after none") << "Alpha" << QString() << 1;
    QTest::newRow("case ignored") << "alpha" << "ALPHA" << 0;
    QTest::newRow("Alpha before alpha2") << "Alpha" << "alpha2" << -1;
    QTest::newRow("alpha2 before beta") << "alpha2" << "beta" << -1;
    QTest::newRow("Beta after alpha") << "Beta" << "alpha" << 1;
    QTest::newRow("prefix first") << "Sea" << "sea shore" << -1;
}

void TestPreferences::comparator()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    KnownWorld x, y;
    x.name = a;
    y.name = b;
    const int result = Preferences::sortWorldsQSortComparator(x, y);
    // Only the sign of the result is fixed, not its size. A result of 32 gives 1 - 0 = 1, a result
    // of -7 gives 0 - 1 = -1, and 0 stays 0.
    QCOMPARE((result > 0) - (result < 0), sign);
}

void TestPreferences::fillSortsCaseInsensitively()
{
    Preferences prefs(m_prefsPath);
    const QStringList names{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("alpha2")};
    QList<FileAlias> worlds;
    for (const QString& name : names) {
        worlds.append(makeWorld(*m_dir, name + QStringLiteral(".vellisca")));
        prefs.updateKnownWorlds(worlds.last(), name);
    }
    RecordingMenu menu;
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    QCOMPARE(menu.texts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha2"), QStringLiteral("beta")}));
    // The list itself was sorted, so indices follow the menu.
    QCOMPARE(prefs.getIndKnownWorldAlias(0), worlds[1]);
    QCOMPARE(prefs.getIndKnownWorldAlias(1), worlds[2]);
    QCOMPARE(prefs.getIndKnownWorldAlias(2), worlds[0]);
}

void TestPreferences::fillNumbersCommandIDs()
{
    Preferences prefs(m_prefsPath);
    const FileAlias b = makeWorld(*m_dir, QStringLiteral("b.vellisca"));
    const FileAlias c = makeWorld(*m_dir, QStringLiteral("c.vellisca"));
    prefs.updateKnownWorlds(c, QStringLiteral("C"));
    prefs.updateKnownWorlds(b, QStringLiteral("B"));
    RecordingMenu menu;
    // An item left from earlier. The fill has to clear the menu once before it appends, or this
    // item would remain in front of the others.
    menu.appendItem(QStringLiteral("stale"), 1, true);
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    QCOMPARE(menu.clears, 1);
    QCOMPARE(menu.items.size(), 2);
    // Written as numbers, so a changed KNOWN_WORLD_COMMAND_BASE fails here, while the loop further
    // down takes the constant and would follow the change. B has the first number although C was
    // added first, because IDs are given after sorting.
    QCOMPARE(menu.items[0].commandID, 0x5A5A5A5Au);
    QCOMPARE(menu.items[1].commandID, 0x5A5A5A5Bu);
    QCOMPARE(menu.texts(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));

    // An added world stands at the end until the next fill, which gives it its command ID.
    const FileAlias a = makeWorld(*m_dir, QStringLiteral("a.vellisca"));
    prefs.updateKnownWorlds(a, QStringLiteral("A"));
    QCOMPARE(prefs.getIndKnownWorldAlias(2), a);
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    QCOMPARE(menu.texts(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    for (int i = 0; i < menu.items.size(); ++i) {
        QCOMPARE(menu.items[i].commandID, Preferences::KNOWN_WORLD_COMMAND_BASE + quint32(i));
        // Goes the way back from a menu choice: the command ID less the base is the index into the
        // list. This holds as long as the list has not changed since the fill.
        QCOMPARE(prefs.getIndKnownWorldName(qint32(menu.items[i].commandID - Preferences::KNOWN_WORLD_COMMAND_BASE)),
                 menu.items[i].text);
    }
}

void TestPreferences::fillChecksTheCurrentWorld_data()
{
    QTest::addColumn<QString>("current");  // "listed", "none", "gone", "stranger"
    QTest::addColumn<QString>("checkedText");  // null: no item checked
    QTest::newRow("current world listed") << "listed" << "Middle";
    QTest::newRow("no current world") << "none" << QString();
    QTest::newRow("current world does not resolve") << "gone" << QString();
    QTest::newRow("current world not listed") << "stranger" << QString();
}

void TestPreferences::fillChecksTheCurrentWorld()
{
    QFETCH(QString, current);
    QFETCH(QString, checkedText);
    Preferences prefs(m_prefsPath);
    const FileAlias z = makeWorld(*m_dir, QStringLiteral("z.vellisca"));
    const FileAlias m = makeWorld(*m_dir, QStringLiteral("m.vellisca"));
    const FileAlias a = makeWorld(*m_dir, QStringLiteral("a.vellisca"));
    prefs.updateKnownWorlds(z, QStringLiteral("Zed"));
    prefs.updateKnownWorlds(m, QStringLiteral("Middle"));
    prefs.updateKnownWorlds(a, QStringLiteral("Aleph"));

    // Stays null for the row named none, which means that no world is playing.
    FileAlias currentAlias;
    if (current == QLatin1String("listed")) {
        currentAlias = m;
    } else if (current == QLatin1String("gone")) {
        currentAlias = makeWorld(*m_dir, QStringLiteral("gone.vellisca"));
        QVERIFY(QDir().rmdir(m_dir->filePath(QStringLiteral("gone.vellisca"))));
    } else if (current == QLatin1String("stranger")) {
        currentAlias = makeWorld(*m_dir, QStringLiteral("stranger.vellisca"));
    }
    RecordingMenu menu;
    prefs.fillMenuWithKnownWorlds(&menu, currentAlias);
    QCOMPARE(menu.items.size(), 3);
    QCOMPARE(menu.checkedCount(), checkedText.isNull() ? 0 : 1);
    // With a null checkedText no item may be checked, since each of the three texts is non-empty
    // and so differs from it.
    for (const MenuItem& item : menu.items)
        QCOMPARE(item.checked, item.text == checkedText);
}

// The first fill has already sorted the list, so at the second one nothing asks for sorting. A
// world whose folder is gone has to be dropped all the same.
void TestPreferences::fillDropsWorldsThatAreGone()
{
    Preferences prefs(m_prefsPath);
    const FileAlias a = makeWorld(*m_dir, QStringLiteral("a.vellisca"));
    const FileAlias b = makeWorld(*m_dir, QStringLiteral("b.vellisca"));
    const FileAlias c = makeWorld(*m_dir, QStringLiteral("c.vellisca"));
    prefs.updateKnownWorlds(a, QStringLiteral("A"));
    prefs.updateKnownWorlds(b, QStringLiteral("B"));
    prefs.updateKnownWorlds(c, QStringLiteral("C"));
    RecordingMenu menu;
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    QVERIFY(QDir().rmdir(m_dir->filePath(QStringLiteral("b.vellisca"))));
    prefs.fillMenuWithKnownWorlds(&menu, c);
    QCOMPARE(menu.texts(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(prefs.getNumKnownWorlds(), 2);
    QVERIFY(menu.items[1].checked);
    // The command IDs close up after the drop: C had the base plus 2 in the first fill and now has
    // the base plus 1, in step with its new index.
    QCOMPARE(menu.items[1].commandID, Preferences::KNOWN_WORLD_COMMAND_BASE + 1);
}

void TestPreferences::fillKeepsWorldsThatCannotBeReached()
{
    // The test depends on permission bits keeping the process out of a folder, and they do not
    // stop root.
    if (::geteuid() == 0)
        QSKIP("root reads every folder; a folder without permission cannot be made unreachable");
    Preferences prefs(m_prefsPath);
    const FileAlias locked = makeWorld(*m_dir, QStringLiteral("shelf/Locked.vellisca"));
    const FileAlias open = makeWorld(*m_dir, QStringLiteral("Open.vellisca"));
    prefs.updateKnownWorlds(locked, QStringLiteral("Locked"));
    prefs.updateKnownWorlds(open, QStringLiteral("Open"));
    QFile shelf(m_dir->filePath(QStringLiteral("shelf")));
    // Takes all rights from the parent folder. The world is still there but cannot be looked up,
    // as with a folder that is out of reach for a while; such an entry must not be treated like a
    // deleted one.
    QVERIFY(shelf.setPermissions(QFileDevice::Permissions()));
    FileRef ref;
    // The status is taken while the folder is locked but checked only after it is open again.
    const Status err = locked.resolve(&ref);
    RecordingMenu menu;
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    // Restored before the remaining checks, because a failing QVERIFY or QCOMPARE leaves the
    // function at once. A folder left without rights would keep QTemporaryDir from removing it.
    QVERIFY(shelf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Shows that the folder really was out of reach: the alias failed to resolve, and with a
    // status other than not found. Without this the check on the menu could pass for the wrong
    // reason.
    QVERIFY2(err != status::kOK && err != status::kNotFound, qPrintable(QString::number(err)));
    QCOMPARE(menu.texts(), (QStringList{QStringLiteral("Locked"), QStringLiteral("Open")}));
}

void TestPreferences::removeFromKnownWorlds()
{
    Preferences prefs(m_prefsPath);
    QList<FileAlias> worlds;
    for (const char* name : {"a", "b", "c", "d"}) {
        worlds.append(makeWorld(*m_dir, QLatin1String(name) + QStringLiteral(".vellisca")));
        prefs.updateKnownWorlds(worlds.last(), QString::fromLatin1(name).toUpper());
    }
    RecordingMenu menu;
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    // One index below the list and one equal to its size; both are ignored.
    prefs.removeFromKnownWorlds(-1);
    prefs.removeFromKnownWorlds(4);
    QCOMPARE(prefs.getNumKnownWorlds(), 4);
    prefs.removeFromKnownWorlds(1);
    QCOMPARE(listNames(prefs), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
    // Taking an entry out of a sorted list leaves it sorted, so no new sorting is asked for.
    QVERIFY(!prefs.getKnownWorldsNeedSorting());
    QVERIFY(!prefs.isAKnownWorld(refOf(worlds[1])));
    // The indices have moved down after the first removal: 2 now means D, which was entry 3.
    prefs.removeFromKnownWorlds(2);
    QCOMPARE(listNames(prefs), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

// Index 1 is one past the only entry. The getters answer with a null alias or a null name instead
// of reaching outside the list.
void TestPreferences::indexOutOfRange()
{
    Preferences prefs(m_prefsPath);
    const FileAlias a = makeWorld(*m_dir, QStringLiteral("a.vellisca"));
    prefs.updateKnownWorlds(a, QStringLiteral("A"));
    QVERIFY(prefs.getIndKnownWorldAlias(-1).isNull());
    QVERIFY(prefs.getIndKnownWorldAlias(1).isNull());
    QVERIFY(prefs.getIndKnownWorldName(1).isNull());
    QCOMPARE(prefs.getIndKnownWorldAlias(0), a);
}

void TestPreferences::clearKnownWorlds()
{
    Preferences prefs(m_prefsPath);
    prefs.updateKnownWorlds(makeWorld(*m_dir, QStringLiteral("a.vellisca")), QStringLiteral("A"));
    // The added world has set the flag, so the check after clearing shows that clearKnownWorlds
    // resets it: an empty list has nothing to sort.
    QVERIFY(prefs.getKnownWorldsNeedSorting());
    prefs.clearKnownWorlds();
    QCOMPARE(prefs.getNumKnownWorlds(), 0);
    QVERIFY(!prefs.getKnownWorldsNeedSorting());
    QVERIFY(prefs.createCFArrayOfKnownWorlds().toArray().isEmpty());
}

// The second column says whether the change has to lead to a write. Setting something to the value
// it already has does not, and neither does a menu fill that leaves the list as it was.
void TestPreferences::changesAreWrittenAsTheyCome_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("written");
    QTest::newRow("a world opened for the first time") << "add" << true;
    QTest::newRow("a known world under a new name") << "rename" << true;
    QTest::newRow("a known world under its name") << "same name" << false;
    QTest::newRow("a world removed from the list") << "remove" << true;
    QTest::newRow("a world whose file is gone, dropped by a menu") << "gone" << true;
    QTest::newRow("a menu filled with nothing to drop or sort") << "fill" << false;
    QTest::newRow("the list cleared") << "clear" << true;
    QTest::newRow("the master volume") << "volume" << true;
    QTest::newRow("the master volume as it was") << "same volume" << false;
    QTest::newRow("the last played world") << "last" << true;
    QTest::newRow("the last played world as it was") << "same last" << false;
}

void TestPreferences::changesAreWrittenAsTheyCome()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    // Time stands still unless the test moves it, so the delay can be checked on either side of
    // its end without waiting.
    ManualClock clock;
    setEventClockSource(&clock);
    // Also runs when a failing check leaves the function early. It is declared after the clock and
    // so runs before the clock is destroyed; otherwise the event clock would be left with a
    // pointer to a dead object.
    const auto restoreClock = qScopeGuard([] { setEventClockSource(nullptr); });
    const FileAlias forest = makeWorld(*m_dir, QStringLiteral("worlds/Forest.vellisca"));
    const FileAlias sea = makeWorld(*m_dir, QStringLiteral("worlds/Sea.vellisca"));
    const FileAlias rain = makeWorld(*m_dir, QStringLiteral("worlds/Rain.vellisca"));
    {
        // Lays down the file that the real object loads: volume 0.5, Forest as the last world, and
        // the two worlds in sorted order. The rows that repeat a value repeat these.
        Preferences before(m_prefsPath);
        before.setMasterVolume(0.5);
        before.setLastWorldAlias(forest);
        before.updateKnownWorlds(forest, QStringLiteral("Forest"));
        before.updateKnownWorlds(sea, QStringLiteral("Sea"));
        RecordingMenu menu;
        before.fillMenuWithKnownWorlds(&menu, FileAlias());
        QVERIFY(before.savePreferences());
    }
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    RecordingMenu menu;
    // A freshly loaded list counts as unsorted. Filling the menu here, before writing is switched
    // on, gets that sorting out of the way, so the row named fill really has nothing to sort.
    prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    prefs.writeChangesAsTheyCome();
    // Removes the file saved by the setup. From here on a file at this path can only come from a
    // new write.
    QVERIFY(writtenSinceLastLook());

    if (change == QLatin1String("add")) {
        prefs.updateKnownWorlds(rain, QStringLiteral("Rain"));
    } else if (change == QLatin1String("rename")) {
        prefs.updateKnownWorlds(sea, QStringLiteral("The Sea"));
    } else if (change == QLatin1String("same name")) {
        prefs.updateKnownWorlds(sea, QStringLiteral("Sea"));
    } else if (change == QLatin1String("remove")) {
        prefs.removeFromKnownWorlds(0);
    } else if (change == QLatin1String("gone")) {
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("worlds/Sea.vellisca"))).removeRecursively());
        prefs.fillMenuWithKnownWorlds(&menu, FileAlias());
    } else if (change == QLatin1String("fill")) {
        // Names a current world, which checks an item in the menu but changes nothing that is
        // stored.
        prefs.fillMenuWithKnownWorlds(&menu, forest);
    } else if (change == QLatin1String("clear")) {
        prefs.clearKnownWorlds();
    } else if (change == QLatin1String("volume")) {
        prefs.setMasterVolume(0.25);
    } else if (change == QLatin1String("same volume")) {
        prefs.setMasterVolume(0.5);
    } else if (change == QLatin1String("last")) {
        prefs.setLastWorldAlias(sea);
    } else if (change == QLatin1String("same last")) {
        prefs.setLastWorldAlias(forest);
    }
    QCOMPARE(prefs.hasUnwrittenChanges(), written);
    // Stops a hundredth of a second before the end of the delay, where even a waiting change must
    // not be written yet. The next advance reaches the end exactly.
    clock.advance(Preferences::WRITE_DELAY_SECONDS - 0.01);
    prefs.writeIfDue();
    QVERIFY(!writtenSinceLastLook());
    clock.advance(0.01);
    prefs.writeIfDue();
    // Asks only whether the file exists and leaves it in place, because the block below reads it
    // before removing it.
    QCOMPARE(QFile::exists(m_prefsPath), written);
    if (written) {
        // What is on disk is what the store holds.
        Preferences reread(m_prefsPath);
        reread.loadPreferences();
        QCOMPARE(listNames(reread), listNames(prefs));
        QCOMPARE(reread.getMasterVolume(), prefs.getMasterVolume());
        QVERIFY(reread.getLastWorldAlias() == prefs.getLastWorldAlias());
        QVERIFY(writtenSinceLastLook());
    }
    // Holds for every row: either the change has been written, or there was none to begin with.
    QVERIFY(!prefs.hasUnwrittenChanges());
    // Well past another delay, to show that a change is written once and not again each time the
    // delay has passed.
    clock.advance(10.0);
    prefs.writeIfDue();
    QVERIFY(!writtenSinceLastLook());
}

// Changes every tenth of a second for five seconds: the first of them is on disk a second after
// it came, with all that came with it, and so on; nothing is written once nothing changes.
void TestPreferences::aRunOfChangesIsWrittenOnceASecond()
{
    ManualClock clock(2000.0);
    setEventClockSource(&clock);
    const auto restoreClock = qScopeGuard([] { setEventClockSource(nullptr); });
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    prefs.writeChangesAsTheyCome();
    QList<double> writtenVolumes;
    // Lets a due write happen, notes the volume it stored and removes the file, so that each write
    // adds exactly one value to the list.
    const auto look = [&] {
        prefs.writeIfDue();
        if (!QFile::exists(m_prefsPath))
            return;
        writtenVolumes.append(readStored(m_prefsPath).value(QLatin1String(Preferences::PREF_KEY_MASTER_VOLUME)).toReal());
        QVERIFY(QFile::remove(m_prefsPath));
    };
    for (int i = 0; i < 50; ++i) {
        clock.set(2000.0 + 0.1 * i);
        // Looks before it sets. The first change comes at 2000.0 and is due at 2001.0, when i is
        // 10; the volume is then still 0.10 from the step before. The 0.11 set right after it
        // starts the next delay.
        look();
        prefs.setMasterVolume(0.01 * (i + 1));
    }
    // Three more seconds without changes. The first step reaches 2005.0, a second after 0.41 was
    // set, and writes the latest value, 0.50. The other steps must write nothing.
    for (int i = 0; i < 30; ++i) {
        clock.advance(0.1);
        look();
    }
    const QList<double> expected{0.10, 0.20, 0.30, 0.40, 0.50};
    // Compared first, so that the loop below does not index past a list that came out too short.
    QCOMPARE(writtenVolumes.size(), expected.size());
    // The stored volumes are products of 0.01 and may differ from the written-out numbers in the
    // last bits, so they are compared with a tolerance.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(qFuzzyCompare(writtenVolumes[i], expected[i]), qPrintable(QString::number(writtenVolumes[i])));
}

// The quit's save takes the waiting changes with it; nothing is written after it.
void TestPreferences::savingWritesWhatWaits()
{
    ManualClock clock;
    setEventClockSource(&clock);
    const auto restoreClock = qScopeGuard([] { setEventClockSource(nullptr); });
    Preferences prefs(m_prefsPath);
    prefs.loadPreferences();
    // Set before writeChangesAsTheyCome, so it changes the value in memory without counting as a
    // change that waits to be written.
    prefs.setMasterVolume(0.75);
    QVERIFY(!prefs.hasUnwrittenChanges());  // not before the application asks
    prefs.writeChangesAsTheyCome();
    prefs.setMasterVolume(0.5);
    QVERIFY(prefs.hasUnwrittenChanges());
    QVERIFY(prefs.savePreferences());
    QVERIFY(!prefs.hasUnwrittenChanges());
    QVERIFY(writtenSinceLastLook());
    // Far beyond the delay that the change had started. The save has ended that delay, so
    // writeIfDue finds nothing to do.
    clock.advance(5.0);
    prefs.writeIfDue();
    QVERIFY(!writtenSinceLastLook());
}

// Supplies a main with a QCoreApplication and no GUI, so the tests run without a display. The moc
// file is included below because the class with Q_OBJECT is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
