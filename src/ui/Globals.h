#pragma once

class AboutWindow;
class GetInfoWindow;
class HelpWindow;
class LiveViewWindow;
class World;
class WorldEditorWindow;

// The application's one world and its four windows, made by the shell at start-up
// (AppShell::startUp) in this order and destroyed in reverse when it shuts down (gPrefs, made
// first, is the preferences store's own global). Every window reads and changes the world
// through these. Main thread only.
extern World* gCurrentWorld;
extern WorldEditorWindow* gWorldEditorWindow;
extern GetInfoWindow* gGetInfoWindow;
extern AboutWindow* gAboutWindow;
extern HelpWindow* gHelpWindow;
// The live view in a window of its own, made last.
extern LiveViewWindow* gLiveViewWindow;
