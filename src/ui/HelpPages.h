#pragma once

#include "platform/Status.h"

#include <QString>

// Shows one of the application's help pages in the help window (gHelpWindow): the installed
// copy (share/vellisca/help), else the copy compiled into the program. -43 when there is no
// such page, -50 without a help window. Main thread only.
Status myGotoHelpPage(const QString& page, const QString& anchor = QString());
