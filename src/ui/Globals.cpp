/*
 * Defines the shared world pointer, null until assigned, and the lazily built window holders.
 */
#include "ui/Globals.h"

World* gCurrentWorld = nullptr;
BuiltOnFirstUse<WorldEditorWindow> gWorldEditorWindow;
BuiltOnFirstUse<GetInfoWindow> gGetInfoWindow;
BuiltOnFirstUse<AboutWindow> gAboutWindow;
BuiltOnFirstUse<HelpWindow> gHelpWindow;
BuiltOnFirstUse<LiveViewWindow> gLiveViewWindow;
