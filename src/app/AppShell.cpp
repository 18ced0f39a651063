#include "app/AppShell.h"

#include "prefs/Preferences.h"
#include "ui/AboutWindow.h"
#include "ui/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/WorldEditorWindow.h"
#include "world/World.h"

#include <QApplication>

int runVellisca(int argc, char** argv)
{
    QApplication app(argc, argv);
    gPrefs = new Preferences;
    gCurrentWorld = new World;
    gWorldEditorWindow = new WorldEditorWindow;
    gGetInfoWindow = new GetInfoWindow;
    gAboutWindow = new AboutWindow;
    gPrefs->loadPreferences();
    gCurrentWorld->setVolume(gPrefs->getMasterVolume());
    gWorldEditorWindow->startEditing();
    const int result = app.exec();
    gPrefs->setLastWorldAlias(gCurrentWorld->getPackageAlias());
    gPrefs->setMasterVolume(gCurrentWorld->getVolume());
    gPrefs->savePreferences();
    delete gAboutWindow;
    delete gGetInfoWindow;
    delete gWorldEditorWindow;
    delete gCurrentWorld;
    delete gPrefs;
    return result;
}
