/*
 * Passes the page and anchor to the help window, returning its status.
 */
#include "ui/HelpPages.h"

#include "ui/Globals.h"
#include "ui/help/HelpWindow.h"

Status myGotoHelpPage(const QString& page, const QString& anchor)
{
    if (!gHelpWindow)
        return status::kParamError;
    return gHelpWindow->showPage(page, anchor);
}
