#include "platform/PreferencesDomain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Makes a rename in folder durable. Filesystems that cannot sync a folder say so with EINVAL;
// for those the rename is as durable as it gets.
bool syncFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const bool ok = rc == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

}  // namespace

PreferencesDomain::PreferencesDomain(const QString& filePath) : m_filePath(filePath)
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Bound the read by what the reader would accept anyway.
    const qint64 limit = PlistLimits().maxBytes;
    const QByteArray bytes = file.read(limit + 1);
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
    return syncFolder(folder);
}
