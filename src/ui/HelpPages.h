#pragma once

#include "platform/Status.h"

#include <QString>
#include <QUrl>

#include <functional>

// Shows one of the application's help pages in the user's browser: the installed copy
// (share/vellisca/help), else the copy compiled into the program, written out to the cache
// folder first. -43 when there is no such page; the opener's failure gives -50.
// Main thread only.
Status myGotoHelpPage(const QString& page, const QString& anchor = QString());

// Who opens the page: QDesktopServices by default; tests install their own. Null restores
// the default.
void setHelpPageOpener(std::function<bool(const QUrl&)> opener);
