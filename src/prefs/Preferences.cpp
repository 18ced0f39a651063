/*
 * Holds the user's settings and the list of known worlds in memory, reads them from a preferences
 * domain and writes them back. Loading checks stored values and uses a default, or leaves the
 * field alone, where a check fails. A change calls changed(), which starts the write timer once
 * writeChangesAsTheyCome has made it, and the timer runs savePreferences. Settings changed through
 * setOwn are collected in ownValuesSet for the next save. The live worlds fill the first
 * numKnownWorlds slots of knownWorlds without gaps.
 */
#include "prefs/Preferences.h"

#include "platform/DeadlineTimer.h"
#include "platform/FileRef.h"
#include "platform/PreferencesDomain.h"

#include <QDir>

#include <algorithm>
#include <cmath>

Preferences* gPrefs = nullptr;

namespace {

// Alias bytes are taken only when they are as long as the record says it is.
bool hasStatedSize(const QByteArray& bytes)
{
    return quint64(FileAlias::fromBytes(bytes).statedSize()) == quint64(bytes.size());
}

}  // namespace

// Keeps only the path; the domain object is made by loadPreferences or by the first call of
// domain().
Preferences::Preferences(const QString& domainFilePath) : m_domainFilePath(domainFilePath)
{
}

Preferences::~Preferences() = default;

QString Preferences::defaultDomainFilePath()
{
    return PreferencesDomain::defaultFilePath();
}

PreferencesDomain& Preferences::domain()
{
    // Needed for a save with no load before it; after loadPreferences the object made there is
    // used again.
    if (!m_domain)
        m_domain = std::make_unique<PreferencesDomain>(m_domainFilePath);
    return *m_domain;
}

void Preferences::loadPreferences()
{
    // The file is read here, at start-up, and not before.
    m_domain = std::make_unique<PreferencesDomain>(m_domainFilePath);

    const PlistValue volume = m_domain->value(QLatin1String(PREF_KEY_MASTER_VOLUME));
    double newVolume = 0.0;
    // Reached only for a value that converts to a double without loss; otherwise the volume keeps
    // what it had.
    if (volume.convertsToDoubleExactly() && volume.getDouble(&newVolume))
        masterVolume = newVolume;

    // Takes a finite number from 0 to max, both ends included, and gives the fallback for anything
    // else. With a max of 10, a stored 12.5 gives the fallback and not 10, whereas setFadeTimes
    // would clamp it.
    auto seconds = [this](const char* key, double max, double fallback) {
        const PlistValue value = m_domain->value(QLatin1String(key));
        double read = 0.0;
        if ((value.isInteger() || value.isReal()) && value.getDouble(&read) && std::isfinite(read) && read >= 0.0 &&
            read <= max)
            return read;
        return fallback;
    };
    // The fallbacks come from a fresh FadeTimes and not from the present fields, so loading again
    // does not carry an earlier value over.
    const FadeTimes defaults;
    fadeTimes.worldFadeIn = seconds(PREF_KEY_WORLD_FADE_IN_SECONDS, MAX_WORLD_FADE_SECONDS, defaults.worldFadeIn);
    fadeTimes.worldFadeOut = seconds(PREF_KEY_WORLD_FADE_OUT_SECONDS, MAX_WORLD_FADE_SECONDS, defaults.worldFadeOut);
    fadeTimes.sleepFade = seconds(PREF_KEY_SLEEP_FADE_SECONDS, MAX_SLEEP_FADE_SECONDS, defaults.sleepFade);

    // Only a stored boolean counts; another type, such as the integer 1, gives the fallback.
    auto flag = [this](const char* key, bool fallback) {
        const PlistValue value = m_domain->value(QLatin1String(key));
        return value.isBoolean() ? value.toBoolean() : fallback;
    };
    startWithLastWorld = flag(PREF_KEY_START_WITH_LAST_WORLD, true);
    showInfoAtLaunch = flag(PREF_KEY_INFO_AT_LAUNCH, true);
    startAtLogin = flag(PREF_KEY_START_AT_LOGIN, false);
    const PlistValue device = m_domain->value(QLatin1String(PREF_KEY_OUTPUT_DEVICE));
    // A name over the limit is dropped whole, not cut, and leaves the empty name that stands for
    // the default device.
    outputDevice = device.isString() && device.toString().size() <= MAX_OUTPUT_DEVICE_NAME ? device.toString() : QString();

    const PlistValue minutes = m_domain->value(QLatin1String(PREF_KEY_EXPORT_MINUTES));
    const PlistValue format = m_domain->value(QLatin1String(PREF_KEY_EXPORT_FORMAT));
    const PlistValue folder = m_domain->value(QLatin1String(PREF_KEY_EXPORT_FOLDER));
    // The export values are taken together or not at all: 0 minutes, another format or a relative
    // folder path refuses all three, and both exportChoices and its flag stay as they were.
    if (minutes.isInteger() && minutes.toInteger() >= 1 && minutes.toInteger() <= MAX_EXPORT_MINUTES && format.isString() &&
        (format.toString() == QLatin1String("wav") || format.toString() == QLatin1String("flac")) &&
        folder.isString() && QDir::isAbsolutePath(folder.toString())) {
        exportChoices = ExportChoices{int(minutes.toInteger()), format.toString(), folder.toString()};
        exportChoicesSet = true;
    }

    const PlistValue lastPlayed = m_domain->value(QLatin1String(PREF_KEY_LAST_PLAYED_ALIAS));
    if (lastPlayed.isData()) {
        const QByteArray bytes = lastPlayed.toData();
        const FileAlias alias = FileAlias::fromBytes(bytes);
        FileRef ref;
        // The size is tested first, so bytes whose length does not match their own record are
        // never resolved. An alias that does not resolve leaves lastWorldAlias alone.
        if (hasStatedSize(bytes) && alias.resolve(&ref) == status::kOK)
            setLastWorldAlias(alias);
    }

    const PlistValue known = m_domain->value(QLatin1String(PREF_KEY_KNOWN_WORLDS_ARRAY));
    // An array replaces the present list, since the extraction clears it first; a value of another
    // type leaves the list as it is.
    if (known.isArray())
        extractKnownWorldsFromCFArray(known);
}

void Preferences::writeChangesAsTheyCome()
{
    // Until this is called, changed() starts nothing and only a direct savePreferences writes. A
    // second call keeps the timer and any deadline already running. If this comes before
    // loadPreferences, what the load itself updates can start the timer too.
    if (!m_writeTimer)
        m_writeTimer = std::make_unique<DeadlineTimer>([this] { savePreferences(); });
}

void Preferences::writeIfDue()
{
    if (m_writeTimer)
        m_writeTimer->recheck();
}

bool Preferences::hasUnwrittenChanges() const
{
    // True only while a timed write is pending; without a timer it is false even if fields have
    // changed.
    return m_writeTimer && m_writeTimer->isActive();
}

void Preferences::changed()
{
    // The first change not yet written sets the time; later ones go with it.
    if (m_writeTimer && !m_writeTimer->isActive())
        m_writeTimer->startIn(WRITE_DELAY_SECONDS);
}

bool Preferences::savePreferences()
{
    // This save covers everything pending, so the deadline is dropped; a later change can then
    // start a new one.
    if (m_writeTimer)
        m_writeTimer->stop();
    PreferencesDomain& d = domain();
    d.setValue(QLatin1String(PREF_KEY_MASTER_VOLUME), PlistValue::fromReal(masterVolume));
    d.setValue(QLatin1String(PREF_KEY_LAST_PLAYED_ALIAS),
               lastWorldAlias.isNull() ? PlistValue() : PlistValue::fromData(lastWorldAlias.bytes()));
    d.setValue(QLatin1String(PREF_KEY_KNOWN_WORLDS_ARRAY), createCFArrayOfKnownWorlds());
    // Skipped until choices have been loaded or set, so a save does not put initial values into
    // the file as if they had been chosen.
    if (exportChoicesSet) {
        d.setValue(QLatin1String(PREF_KEY_EXPORT_MINUTES), PlistValue::fromInteger(exportChoices.minutes));
        d.setValue(QLatin1String(PREF_KEY_EXPORT_FORMAT), PlistValue::fromString(exportChoices.format));
        d.setValue(QLatin1String(PREF_KEY_EXPORT_FOLDER), PlistValue::fromString(exportChoices.folder));
    }
    // Holds only what setOwn recorded. A setting nobody changed is not written, and a stored value
    // that loading refused is not overwritten by its fallback.
    for (auto it = ownValuesSet.cbegin(); it != ownValuesSet.cend(); ++it)
        d.setValue(it.key(), it.value());
    return d.synchronize();
}

void Preferences::setOwn(const char* key, const PlistValue& value)
{
    const QString name = QLatin1String(key);
    // The contains test matters because value() gives a default PlistValue for an absent key. That
    // equals the empty value setOutputDevice passes to remove its key, so without the test the
    // first removal would be lost.
    if (ownValuesSet.contains(name) && ownValuesSet.value(name) == value)
        return;
    ownValuesSet.insert(name, value);
    changed();
}

void Preferences::setFadeTimes(const FadeTimes& times)
{
    // Brings a time into the range loading accepts: -3 becomes 0 and infinity becomes max. NaN is
    // turned away first, leaving the field and the stored value alone, because clamp cannot bring
    // it into range.
    auto take = [this](const char* key, double wanted, double max, double* field) {
        if (std::isnan(wanted))
            return;
        *field = std::clamp(wanted, 0.0, max);
        setOwn(key, PlistValue::fromReal(*field));
    };
    take(PREF_KEY_WORLD_FADE_IN_SECONDS, times.worldFadeIn, MAX_WORLD_FADE_SECONDS, &fadeTimes.worldFadeIn);
    take(PREF_KEY_WORLD_FADE_OUT_SECONDS, times.worldFadeOut, MAX_WORLD_FADE_SECONDS, &fadeTimes.worldFadeOut);
    take(PREF_KEY_SLEEP_FADE_SECONDS, times.sleepFade, MAX_SLEEP_FADE_SECONDS, &fadeTimes.sleepFade);
}

void Preferences::setStartWithLastWorld(bool start)
{
    startWithLastWorld = start;
    // Recorded even when the field already had this value, so a first explicit choice is stored
    // although it equals the default.
    setOwn(PREF_KEY_START_WITH_LAST_WORLD, PlistValue::fromBoolean(start));
}

void Preferences::setShowInfoAtLaunch(bool show)
{
    showInfoAtLaunch = show;
    setOwn(PREF_KEY_INFO_AT_LAUNCH, PlistValue::fromBoolean(show));
}

void Preferences::setStartAtLogin(bool start)
{
    startAtLogin = start;
    setOwn(PREF_KEY_START_AT_LOGIN, PlistValue::fromBoolean(start));
}

void Preferences::setOutputDevice(const QString& name)
{
    // Applies the same limit as loading, so a name that is saved is also accepted when read back.
    outputDevice = name.size() <= MAX_OUTPUT_DEVICE_NAME ? name : QString();
    // Back to the default: the key goes, as a file without it means.
    setOwn(PREF_KEY_OUTPUT_DEVICE, outputDevice.isEmpty() ? PlistValue() : PlistValue::fromString(outputDevice));
}

void Preferences::setMasterVolume(double volume)
{
    if (volume == masterVolume)
        return;
    masterVolume = volume;
    changed();
}

void Preferences::setExportChoices(const ExportChoices& choices)
{
    // The flag is tested too: choices equal to the field's initial contents must still be recorded
    // the first time, or savePreferences would leave them out.
    if (exportChoicesSet && choices == exportChoices)
        return;
    exportChoices = choices;
    exportChoicesSet = true;
    changed();
}

void Preferences::setLastWorldAlias(const FileAlias& alias)
{
    if (alias == lastWorldAlias)
        return;
    lastWorldAlias = alias;
    changed();
}

// Compares the files that aliases resolve to, not the aliases themselves, so a world is found even
// through a different alias. Gives the first matching index, or -1.
qint32 Preferences::findKnownWorld(const FileRef& file) const
{
    // An entry that does not resolve (its volume is away, say) is passed over rather than
    // ending the search: stopping there would list a world twice once it is found again.
    for (qint32 i = 0; i < numKnownWorlds; ++i) {
        FileRef ref;
        if (knownWorlds[size_t(i)].alias.resolve(&ref) == status::kOK && compareFileRefs(ref, file) == 0)
            return i;
    }
    return -1;
}

bool Preferences::isAKnownWorld(const FileRef& file) const
{
    return findKnownWorld(file) >= 0;
}

QString Preferences::entryName(const QString& name, const FileRef& file)
{
    if (!name.isEmpty())
        return name;
    const QString display = file.displayName();
    // Turns an empty display name into a null one, which is the form the sort and
    // updateKnownWorlds test for an entry without a name.
    return display.isEmpty() ? QString() : display;
}

void Preferences::updateKnownWorlds(const FileAlias& alias, const QString& name)
{
    FileRef file;
    // Without a resolved file there is nothing to compare with the listed worlds, so such an alias
    // is not added.
    if (alias.isNull() || alias.resolve(&file) != status::kOK)
        return;
    const qint32 found = findKnownWorld(file);
    if (found >= 0) {
        KnownWorld& entry = knownWorlds[size_t(found)];
        // For a listed world the stored alias stays and only the name can change. A call with a
        // null name does not stop here: it sets the name to the file's display name.
        if (!entry.name.isNull() && !name.isNull() && entry.name == name)
            return;
        entry.name = entryName(name, file);
        knownWorldsNeedSorting = true;
        changed();
        return;
    }
    // Tested after the search, so a full list still lets a listed world be renamed; a new world is
    // then ignored.
    if (numKnownWorlds >= MAX_KNOWN_WORLDS)
        return;
    KnownWorld& entry = knownWorlds[size_t(numKnownWorlds)];
    entry.alias = alias;
    entry.name = entryName(name, file);
    ++numKnownWorlds;
    knownWorldsNeedSorting = true;
    changed();
}

void Preferences::removeFromKnownWorlds(qint32 index)
{
    if (index < 0 || index >= numKnownWorlds)
        return;
    // Closes the gap and keeps the order, so no new sort is needed. With 5 entries and index 1,
    // slots 2 to 4 move to 1 to 3, the count becomes 4 and slot 4 is reset.
    std::move(knownWorlds.begin() + index + 1, knownWorlds.begin() + numKnownWorlds, knownWorlds.begin() + index);
    --numKnownWorlds;
    knownWorlds[size_t(numKnownWorlds)] = KnownWorld();
    changed();
}

FileAlias Preferences::getIndKnownWorldAlias(qint32 index) const
{
    if (index < 0 || index >= numKnownWorlds)
        return FileAlias();
    return knownWorlds[size_t(index)].alias;
}

QString Preferences::getIndKnownWorldName(qint32 index) const
{
    if (index < 0 || index >= numKnownWorlds)
        return QString();
    return knownWorlds[size_t(index)].name;
}

// Prunes, sorts and only then fills the menu, because each item's command is built from its final
// index. A null menu still gets the list pruned and sorted.
void Preferences::fillMenuWithKnownWorlds(KnownWorldsMenu* menu, const FileAlias& currentWorldAlias)
{
    FileRef current;
    const bool haveCurrent =
        !currentWorldAlias.isNull() && currentWorldAlias.resolve(&current) == status::kOK;

    // Drop the entries whose files are gone; keep those that fail otherwise (a volume that is
    // not mounted now may be back later). The current world is the last entry naming it.
    qint32 kept = 0;
    qint32 checked = -1;
    for (qint32 i = 0; i < numKnownWorlds; ++i) {
        FileRef ref;
        const Status err = knownWorlds[size_t(i)].alias.resolve(&ref);
        if (err == status::kNotFound) {
            knownWorlds[size_t(i)] = KnownWorld();
            continue;
        }
        // Notes kept rather than i, since that is the slot this entry is about to have.
        if (haveCurrent && err == status::kOK && compareFileRefs(ref, current) == 0)
            checked = kept;
        // With three entries and the second one's file gone, kept is 1 when i is 2, so the third
        // moves to slot 1 and slot 2 is reset. Without the test, an entry already in place would
        // be moved onto itself and then wiped.
        if (kept != i) {
            knownWorlds[size_t(kept)] = std::move(knownWorlds[size_t(i)]);
            knownWorlds[size_t(i)] = KnownWorld();
        }
        ++kept;
    }
    // Must compare before numKnownWorlds takes the new count, or a dropped entry would never cause
    // a write.
    if (kept != numKnownWorlds)
        changed();
    numKnownWorlds = kept;

    // The checked entry is followed through the sort by its alias, as the menu shows it.
    FileAlias checkedAlias = checked >= 0 ? knownWorlds[size_t(checked)].alias : FileAlias();
    if (knownWorldsNeedSorting) {
        // Testing for below zero turns the three-way result into the strict order std::sort needs.
        // Entries with equal names may come out in either order.
        std::sort(knownWorlds.begin(), knownWorlds.begin() + numKnownWorlds,
                  [](const KnownWorld& a, const KnownWorld& b) { return sortWorldsQSortComparator(a, b) < 0; });
        knownWorldsNeedSorting = false;
        changed();  // the stored order
        if (checked >= 0) {
            for (qint32 i = 0; i < numKnownWorlds; ++i) {
                if (knownWorlds[size_t(i)].alias == checkedAlias) {
                    checked = i;
                    break;
                }
            }
        }
    }

    if (!menu)
        return;
    menu->clear();
    for (qint32 i = 0; i < numKnownWorlds; ++i) {
        const KnownWorld& entry = knownWorlds[size_t(i)];
        // The item at index 4 gets KNOWN_WORLD_COMMAND_BASE + 4, so the command less the base is
        // the index getIndKnownWorldAlias takes. This holds only until the list next changes order
        // or loses an entry.
        menu->appendItem(entry.name.isNull() ? QString() : entry.name, KNOWN_WORLD_COMMAND_BASE + quint32(i),
                         i == checked);
    }
}

void Preferences::clearKnownWorlds()
{
    // Asked before the count goes to zero, so clearing an empty list starts no write.
    if (numKnownWorlds > 0)
        changed();
    for (qint32 i = 0; i < numKnownWorlds; ++i)
        knownWorlds[size_t(i)] = KnownWorld();
    numKnownWorlds = 0;
    knownWorldsNeedSorting = false;
}

int Preferences::sortWorldsQSortComparator(const KnownWorld& a, const KnownWorld& b)
{
    // Entries without a name come first and count as equal to each other. The rest compare without
    // regard to case, so "attic" precedes "Barn".
    if (a.name.isNull())
        return b.name.isNull() ? 0 : -1;
    if (b.name.isNull())
        return 1;
    return QString::compare(a.name, b.name, Qt::CaseInsensitive);
}

PlistValue Preferences::createCFArrayOfKnownWorlds() const
{
    PlistArray array;
    array.reserve(numKnownWorlds);
    for (qint32 i = 0; i < numKnownWorlds; ++i) {
        const KnownWorld& entry = knownWorlds[size_t(i)];
        PlistDictionary dictionary;
        // An entry without a name is stored with its alias alone; on loading, updateKnownWorlds
        // then tries the file's display name.
        if (!entry.name.isEmpty())
            dictionary.insert(QLatin1String(PREF_KEY_KNOWN_WORLD_NAME), PlistValue::fromString(entry.name));
        dictionary.insert(QLatin1String(PREF_KEY_KNOWN_WORLD_ALIAS), PlistValue::fromData(entry.alias.bytes()));
        array.append(PlistValue::fromDictionary(std::move(dictionary)));
    }
    return PlistValue::fromArray(std::move(array));
}

void Preferences::extractKnownWorldsFromCFArray(const PlistValue& array)
{
    clearKnownWorlds();
    for (const PlistValue& element : array.toArray()) {
        if (!element.isDictionary())
            continue;
        const PlistValue nameValue = element.value(QLatin1String(PREF_KEY_KNOWN_WORLD_NAME));
        const QString name = nameValue.isString() ? nameValue.toString() : QString();
        const PlistValue aliasValue = element.value(QLatin1String(PREF_KEY_KNOWN_WORLD_ALIAS));
        // A missing name can be made up for, but without an alias nothing leads to the file, so
        // only this element is skipped and the loop goes on.
        if (!aliasValue.isData())
            continue;
        const QByteArray bytes = aliasValue.toData();
        if (!hasStatedSize(bytes))
            continue;
        // Adding through updateKnownWorlds merges stored entries that lead to the same file, holds
        // the list to MAX_KNOWN_WORLDS and marks it for sorting at the next menu fill.
        updateKnownWorlds(FileAlias::fromBytes(bytes), name);
    }
}
