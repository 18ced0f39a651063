#include "platform/PreferencesDomain.h"

#include "platform/FileIO.h"
#include "platform/FileRef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

PreferencesDomain::PreferencesDomain(const QString& filePath) : m_filePath(filePath)
{
    // A link to the file is followed (a settings folder kept elsewhere); a FIFO or device is not
    // read, and nothing larger than the reader would accept.
    FileRef ref;
    fileio::File file;
    QByteArray bytes;
    if (FileRef::fromPath(m_filePath, &ref) != status::kOK || fileio::openForReading(ref, &file) != status::kOK ||
        fileio::readAll(file, PlistLimits().maxBytes, &bytes) != status::kOK)
        return;
    PlistValue root;
    if (readPropertyList(bytes, &root) == status::kOK && root.isDictionary())
        m_values = root.toDictionary();
}

QString PreferencesDomain::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/preferences.plist");
}

PlistValue PreferencesDomain::value(const QString& key) const
{
    return m_values.value(key);
}

void PreferencesDomain::setValue(const QString& key, const PlistValue& value)
{
    if (value.isNone())
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

void PreferencesDomain::removeValue(const QString& key)
{
    m_values.remove(key);
}

bool PreferencesDomain::synchronize()
{
    const QByteArray text = writeXmlPropertyList(PlistValue::fromDictionary(m_values));
    if (text.isEmpty())
        return false;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // The rename into place lasts once the folder's entry is on disk.
    FileRef folderRef;
    return FileRef::fromPath(folder, &folderRef) == status::kOK && fileio::sync(folderRef) == status::kOK;
}
