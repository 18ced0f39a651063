/*
 * Finds a help page on disk or extracts it from the program's resources, then hands its file URL
 * to a replaceable opener. myGotoHelpPage refuses unsuitable names first, prefers a copy found in
 * the application data folders and falls back to extractedPage, whose empty result ends in
 * kNotFound even when only the cache write failed. The opener lives in one function-local static,
 * read at each call.
 */
#include "ui/HelpPages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> current;
    return current;
}

// The name is joined to folder paths, so separators and the dot entries are refused: "index.html"
// passes, "../index.html" does not.
bool isPlainPageName(const QString& page)
{
    return !page.isEmpty() && !page.contains(QLatin1Char('/')) && !page.contains(QLatin1Char('\\')) &&
           page != QLatin1String(".") && page != QLatin1String("..");
}

// The compiled-in page, written to the cache once per content, so a browser can open it.
QString extractedPage(const QString& page)
{
    QFile resource(QStringLiteral(":/help/") + page);
    if (!resource.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray content = resource.readAll();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = folder + QLatin1Char('/') + page;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return path;
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous copy as
    // it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return QString();
    return path;
}

}  // namespace

Status myGotoHelpPage(const QString& page, const QString& anchor)
{
    if (!isPlainPageName(page))
        return status::kNotFound;
    QString path = QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("help/") + page);
    if (path.isEmpty())
        path = extractedPage(page);
    if (path.isEmpty())
        return status::kNotFound;
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    return opened ? status::kOK : status::kParamError;
}

void setHelpPageOpener(std::function<bool(const QUrl&)> opener_)
{
    opener() = std::move(opener_);
}
