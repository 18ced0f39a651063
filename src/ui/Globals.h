#pragma once

#include "ui/BuiltOnFirstUse.h"

class AboutWindow;
class GetInfoWindow;
class HelpWindow;
class LiveViewWindow;
class World;
class WorldEditorWindow;

// The application's one world and its five windows. The shell makes the world at start-up
// (AppShell::startUp) and gives each window its builder then; a window is made when it is
// first used and stays until the shell shuts down, which destroys the windows and then the
// world (gPrefs, made first, is the preferences store's own global). Every window reads and
// changes the world through these. Main thread only.
extern World* gCurrentWorld;
extern BuiltOnFirstUse<WorldEditorWindow> gWorldEditorWindow;
extern BuiltOnFirstUse<GetInfoWindow> gGetInfoWindow;
extern BuiltOnFirstUse<AboutWindow> gAboutWindow;
extern BuiltOnFirstUse<HelpWindow> gHelpWindow;
// The live view in a window of its own.
extern BuiltOnFirstUse<LiveViewWindow> gLiveViewWindow;
