#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands a URL to the user's preferred program for it (the mail program for "mailto:", the
// browser for web addresses). A URL that is not plain ASCII within 255 characters, or that
// cannot be opened, gives one system beep and nothing else. Main thread only.
void openURL(const QString& url);

// What opens a URL, and whether it could; QDesktopServices until replaced (tests record).
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);
