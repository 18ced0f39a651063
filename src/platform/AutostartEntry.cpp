/*
 * Builds, writes and removes the desktop entry that starts the application at login. entryText()
 * answers an empty string for a program path it cannot express, and writeEntry() turns that into
 * kParamError before it touches the disk. entryPath() gives the user's own location, while the
 * functions that write, remove and look for an entry take the path from their caller.
 */
#include "platform/AutostartEntry.h"

#include "platform/FileIO.h"
#include "platform/FileRef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace autostart {

namespace {

// One argument of an Exec line: quoted when it holds a character the line reserves, with the
// quoting's own escapes; then, as every string value, its backslashes doubled, and a percent sign
// doubled so that it is not a field code.
QString execArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString quoted;
    // Quoting has to come before the doubling below, since the backslashes it adds must be doubled
    // too: /opt/a$b becomes "/opt/a\$b" here and "/opt/a\\$b" in the value.
    if (quote) {
        quoted += QLatin1Char('"');
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
    } else {
        quoted = argument;
    }
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('%'))
            value += QLatin1String("%%");
        else
            value += c;
    }
    return value;
}

}  // namespace

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + QLatin1String(ENTRY_FILE_NAME);
}

QString entryText(const QString& program)
{
    if (!QDir::isAbsolutePath(program))
        return {};
    for (const QChar c : program) {
        // A newline would end the Exec line, and the rest of the path would be read as further
        // lines of the entry.
        if (c.category() == QChar::Other_Control)
            return {};
    }
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vellisca\n"
                          "Comment=Play the last world at login\n"
                          "Exec=%1\n"
                          "Icon=vellisca\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program));
}

Status writeEntry(const QString& path, const QString& program)
{
    const QByteArray text = entryText(program).toUtf8();
    if (text.isEmpty())
        return status::kParamError;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return status::kIOError;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return status::kIOError;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return status::kIOError;
    }
    if (!file.commit())
        return status::kIOError;
    // The commit's rename is sure to outlast a crash only once the folder itself is synced. An
    // error from here on is returned although the new entry is already in place.
    FileRef folderRef;
    if (const Status err = FileRef::fromPath(folder, &folderRef); err != status::kOK)
        return err;
    return fileio::sync(folderRef);
}

Status removeEntry(const QString& path)
{
    // exists() follows links and is false for a dangling one, so a link is asked for separately
    // and gets removed as well.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return status::kOK;
    return QFile::remove(path) ? status::kOK : status::kIOError;
}

bool entryExists(const QString& path)
{
    // False for a folder or a dangling link of that name.
    return QFileInfo(path).isFile();
}

}  // namespace autostart
