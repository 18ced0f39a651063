/*
 * Checks a URL's text and form before passing it to a replaceable opener, and beeps on a refusal
 * or a failure.
 */
#include "ui/OpenURL.h"

#include "platform/SystemBeep.h"

#include <QDesktopServices>

#include <algorithm>

namespace {

constexpr qsizetype kMaxUrlLength = 255;

UrlOpener& urlOpener()
{
    static UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool isShortAscii(const QString& text)
{
    return !text.isEmpty() && text.size() <= kMaxUrlLength
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

void openURL(const QString& url)
{
    if (!isShortAscii(url)) {
        systemBeep();
        return;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    // The opener is tested before the call, as calling an empty std::function throws. A URL
    // without a scheme does not reach it.
    if (!parsed.isValid() || parsed.scheme().isEmpty() || !urlOpener() || !urlOpener()(parsed))
        systemBeep();
}

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}
