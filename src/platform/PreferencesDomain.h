#pragma once

#include "platform/PropertyList.h"

#include <QString>

// The application's preferences domain: named values kept in one XML property list, whose root
// is a dictionary. The file is read once, when the domain is made; changes stay in memory until
// synchronize writes them all.
class PreferencesDomain final {
public:
    // Reads the file at once. A missing, unreadable or damaged file reads as empty and is left as
    // it is until the next successful synchronize.
    explicit PreferencesDomain(const QString& filePath = defaultFilePath());

    // preferences.plist in the application's configuration folder.
    static QString defaultFilePath();

    PlistValue value(const QString& key) const;  // None when absent
    void setValue(const QString& key, const PlistValue& value);  // None removes the key
    void removeValue(const QString& key);

    // Replaces the file with all current values, atomically: the folder is made if needed, the
    // new file is committed in one rename and the folder is synced after it. On failure the old
    // file stays whole and false is returned.
    bool synchronize();

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
    PlistDictionary m_values;
};
