#include "ui/Globals.h"

World* gCurrentWorld = nullptr;
WorldEditorWindow* gWorldEditorWindow = nullptr;
GetInfoWindow* gGetInfoWindow = nullptr;
AboutWindow* gAboutWindow = nullptr;
HelpWindow* gHelpWindow = nullptr;
LiveViewWindow* gLiveViewWindow = nullptr;
