/*
 * Builds the application's menus from actions that carry command IDs, and keeps their enabling and
 * check marks in step with the world, the windows and the keyboard focus. The constructor makes
 * the fixed items; those made by makeAction are also listed, so that one action can serve the menu
 * bar, the context menu, the tray menu and the shortcuts of the attached windows. Windows are
 * attached later, as they are built, and the lists of known worlds are rebuilt when their menus
 * open. State flows back through updateEnabling, which looks actions up by ID and so relies on the
 * constructor having made them.
 */
#include "app/AppMenus.h"

#include "app/desktop/AppIcon.h"
#include "app/TextEditing.h"
#include "app/playback/VolumeLevels.h"
#include "prefs/Preferences.h"
#include "ui/about/AboutWindow.h"
#include "ui/CommandDispatch.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

namespace {

// The two ends have names and the rest show their number: with eight levels, 0 gives "Silent", 3
// gives "Level 3" and 7 gives "Full Volume".
QString levelText(int level)
{
    if (level == 0)
        return QApplication::translate("AppMenus", "Silent");
    if (level == NUM_VOLUME_LEVELS - 1)
        return QApplication::translate("AppMenus", "Full Volume");
    return QApplication::translate("AppMenus", "Level %1").arg(level);
}

// A known-worlds menu as the preferences store fills it. The worlds are one exclusive group, so
// that the current one shows as the Volume and Sleep Timer menus show their one choice.
class QMenuKnownWorlds final : public KnownWorldsMenu {
public:
    explicit QMenuKnownWorlds(QMenu* menu) : m_menu(menu) {}
    void clear() override
    {
        // QMenu::clear deletes the actions the menu itself owns and merely takes out those owned
        // elsewhere. The tray menu depends on this, as it mixes world items with shared command
        // actions.
        m_menu->clear();
        // The adapter lives for a single fill, so the group of the previous fill is found by its
        // name on the menu. Without this, one more dead group would stay on the menu after each
        // opening. On the first fill nothing is found, and deleting null does nothing.
        delete m_menu->findChild<QActionGroup*>(QStringLiteral("knownWorlds"), Qt::FindDirectChildrenOnly);
        m_group = new QActionGroup(m_menu);
        m_group->setObjectName(QStringLiteral("knownWorlds"));
        m_group->setExclusive(true);
    }
    void appendItem(const QString& text, quint32 commandID, bool checked) override
    {
        // An ampersand in a world's name is text, not a mnemonic.
        QAction* action = m_menu->addAction(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
        setCommandID(action, commandID);
        action->setCheckable(true);
        action->setChecked(checked);
        if (m_group)
            m_group->addAction(action);
        connectCommandAction(action);
    }

private:
    QMenu* m_menu;
    QActionGroup* m_group = nullptr;
};

// Without preferences or a world the menu is left as it was, not emptied. The adapter can go when
// this returns, because the items and their group belong to the menu.
void refreshKnownWorlds(QMenu* menu)
{
    if (!gPrefs || !gCurrentWorld)
        return;
    // The list holds the current world under its latest name.
    if (!gCurrentWorld->getPackageAlias().isNull())
        gPrefs->updateKnownWorlds(gCurrentWorld->getPackageAlias(), gCurrentWorld->getName());
    QMenuKnownWorlds adapter(menu);
    gPrefs->fillMenuWithKnownWorlds(&adapter, gCurrentWorld->getPackageAlias());
}

}  // namespace

AppMenus::AppMenus() : m_menuBar(std::make_unique<QMenuBar>())
{
    // The menus get no parent, so m_ownedMenus alone owns them. The plain pointers stay good as
    // the vector grows, since only the unique_ptrs move.
    auto newMenu = [this](const QString& title) {
        m_ownedMenus.push_back(std::make_unique<QMenu>(title));
        return m_ownedMenus.back().get();
    };

    // Menu 128: the file commands and close.
    m_fileMenu = newMenu(tr("&File"));
    m_fileMenu->addAction(makeAction(tr("&New World"), command::kNew, QKeySequence::New));
    m_fileMenu->addAction(makeAction(tr("&Open…"), command::kOpen, QKeySequence::Open));
    // Menu 131.
    m_knownWorldsMenu = newMenu(tr("Open &Known World"));
    m_fileMenu->addMenu(m_knownWorldsMenu);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(makeAction(tr("&Save"), command::kSave, QKeySequence::Save));
    m_fileMenu->addAction(makeAction(tr("Save &As…"), command::kSaveAs, QKeySequence(tr("Ctrl+Shift+S"))));
    m_fileMenu->addAction(makeAction(tr("E&xport Audio…"), command::kExportAudio));
    m_fileMenu->addAction(makeAction(tr("S&hare World as File…"), command::kShareWorld));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(makeAction(tr("&Close Window"), command::kClose, QKeySequence(tr("Ctrl+W"))));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(makeAction(tr("&Quit"), command::kQuit, QKeySequence(tr("Ctrl+Q"))));

    // Menu 129.
    m_editMenu = newMenu(tr("&Edit"));
    m_editMenu->addAction(makeAction(tr("&Undo"), command::kUndo, QKeySequence(tr("Ctrl+Z"))));
    m_editMenu->addAction(makeAction(tr("&Redo"), command::kRedo, QKeySequence(tr("Ctrl+Shift+Z"))));
    m_editMenu->addSeparator();
    m_editMenu->addAction(makeAction(tr("Cu&t"), command::kCut, QKeySequence::Cut));
    m_editMenu->addAction(makeAction(tr("&Copy"), command::kCopy, QKeySequence::Copy));
    m_editMenu->addAction(makeAction(tr("&Paste"), command::kPaste, QKeySequence::Paste));
    m_editMenu->addAction(makeAction(tr("C&lear"), command::kClear));
    m_editMenu->addSeparator();
    m_editMenu->addAction(makeAction(tr("Select &All"), command::kSelectAll, QKeySequence::SelectAll));
    m_editMenu->addSeparator();
    m_editMenu->addAction(makeAction(tr("Pr&eferences…"), command::kPreferences, QKeySequence(tr("Ctrl+,"))));

    m_worldMenu = newMenu(tr("&World"));
    m_worldMenu->addAction(makeAction(tr("World &Info"), command::kWorldInfo, QKeySequence(tr("Ctrl+I"))));
    m_worldMenu->addAction(makeAction(tr("World &Editor"), command::kWorldEditor, QKeySequence(tr("Ctrl+E"))));
    m_worldMenu->addAction(makeAction(tr("&Live View"), command::kLiveView, QKeySequence(tr("Ctrl+L"))));
    m_worldMenu->addSeparator();
    // Pause and Play, also in the tray menu. The media keys work in every window; Space works
    // in the info window, where it is no button's (GetInfoWindow). Ctrl+P would be Print. The
    // Play key toggles too, as many keyboards send it from their one Play/Pause key.
    QAction* playPause = makeAction(tr("&Pause"), command::kPlayPause);
    playPause->setEnabled(false);  // until the application's pause takes it (PlaybackControl)
    m_worldMenu->addAction(playPause);
    // The media keys are in no menu: the item would show a key's own name ("Toggle Media
    // Play/Pause"), which tells a reader nothing. The Pause key only pauses.
    makeAction(tr("Play or Pause"), command::kPlayPause)
        ->setShortcuts({QKeySequence(Qt::Key_MediaTogglePlayPause), QKeySequence(Qt::Key_MediaPlay)});
    makeAction(tr("Pause"), command::kPause, QKeySequence(Qt::Key_MediaPause));

    // Menu 130: up, down, a separator, then the eight levels as its items 4 to 11.
    m_volumeMenu = newMenu(tr("&Volume"));
    m_volumeMenu->addAction(makeAction(tr("Volume &Up"), command::kVolumeUp, QKeySequence(tr("Ctrl+Up"))));
    m_volumeMenu->addAction(makeAction(tr("Volume &Down"), command::kVolumeDown, QKeySequence(tr("Ctrl+Down"))));
    m_volumeMenu->addSeparator();
    // An action group is exclusive by default, so choosing one level takes the mark off the
    // others.
    auto* levels = new QActionGroup(m_volumeMenu);
    for (int level = 0; level < NUM_VOLUME_LEVELS; ++level) {
        QAction* action = makeAction(levelText(level), command::volumeLevel(level));
        action->setCheckable(true);
        levels->addAction(action);
        m_volumeMenu->addAction(action);
    }

    m_helpMenu = newMenu(tr("&Help"));
    m_helpMenu->addAction(makeAction(tr("&Creating a World"), command::kHelp, QKeySequence::HelpContents));
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(makeAction(tr("&About Vellisca"), command::kAbout));

    // Neither the menu bar nor the application menu takes ownership of a menu added to it, so the
    // same five menus can hang in both.
    for (QMenu* menu : {m_fileMenu, m_editMenu, m_worldMenu, m_volumeMenu, m_helpMenu})
        m_menuBar->addMenu(menu);

    m_applicationMenu = newMenu(QString());
    for (QMenu* menu : {m_fileMenu, m_editMenu, m_worldMenu, m_volumeMenu, m_helpMenu})
        m_applicationMenu->addMenu(menu);

    // The tray's volume submenu ("DockVolumeSubMenu"): the eight levels as its items 1 to 8.
    m_dockVolumeSubMenu = newMenu(tr("Volume"));
    m_dockVolumeSubMenu->setObjectName(QStringLiteral("DockVolumeSubMenu"));
    auto* dockLevels = new QActionGroup(m_dockVolumeSubMenu);
    for (int level = 0; level < NUM_VOLUME_LEVELS; ++level) {
        // Made on the submenu and not through makeAction: the IDs are those of the Volume menu's
        // levels, and listing them twice would give action() two candidates. m_dockLevels keeps
        // them in reach of updateEnabling instead.
        QAction* action = m_dockVolumeSubMenu->addAction(levelText(level));
        setCommandID(action, command::volumeLevel(level));
        action->setCheckable(true);
        dockLevels->addAction(action);
        connectCommandAction(action);
        m_dockLevels[size_t(level)] = action;
    }
    m_trayMenu = newMenu(QString());

    // The Help menu is left out, as updateEnabling changes none of its items.
    for (QMenu* menu : {m_fileMenu, m_editMenu, m_worldMenu, m_volumeMenu, m_knownWorldsMenu, m_trayMenu,
                        m_dockVolumeSubMenu, m_applicationMenu})
        connect(menu, &QMenu::aboutToShow, this, &AppMenus::updateEnabling);
    connect(m_knownWorldsMenu, &QMenu::aboutToShow, this, &AppMenus::populateKnownWorldsMenu);
    connect(m_trayMenu, &QMenu::aboutToShow, this, &AppMenus::populateTrayMenu);
    // A disabled action ignores its shortcut too, so the edit commands must follow the focus even
    // when no menu is opened.
    connect(qApp, &QApplication::focusChanged, this, &AppMenus::updateEnabling);
}

AppMenus::~AppMenus()
{
    // The tray icon only points to its context menu and does not own it, so it goes before the
    // menus do.
    m_trayIcon.reset();
    // Submenus go before the menus that hold them.
    while (!m_ownedMenus.empty())
        m_ownedMenus.pop_back();
}

// The action is a child of this object, not of a menu, so it survives a menu being cleared and is
// destroyed after the owned menus. Being listed gives it to the windows attached later; an action
// added to the list after a window is attached would not reach that window.
QAction* AppMenus::makeAction(const QString& text, CommandID id, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    setCommandID(action, id);
    action->setShortcut(shortcut);
    connectCommandAction(action);
    m_commandActions.append(action);
    return action;
}

// Returns the first listed action with this ID, or null. Known worlds and the tray's volume levels
// are not listed. Callers here use the result unchecked, so an ID they ask for must have its
// makeAction in the constructor.
QAction* AppMenus::action(CommandID id) const
{
    for (QAction* a : m_commandActions) {
        if (commandIDOf(a) == id)
            return a;
    }
    return nullptr;
}

void AppMenus::attachEditor(MyCarbonWindow* editor)
{
    // The window owns its menu bar from here on, hence the release. That leaves m_menuBar null, so
    // this is for one editor in the life of the menus.
    editor->widget()->setMenuBar(m_menuBar.release());
    attachWindow(editor);
}

void AppMenus::attachInfoWindow(MyCarbonWindow* info)
{
    attachWindow(info);
    // The info window shows only its picture: the whole menu is its context menu.
    QMainWindow* infoWidget = info->widget();
    infoWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(infoWidget, &QWidget::customContextMenuRequested, this,
            [this, infoWidget](const QPoint& position) { showContextMenu(infoWidget, position); });
}

void AppMenus::attachWindow(MyCarbonWindow* window)
{
    // A shortcut works only in windows that hold its action. The editor has most of them through
    // its menu bar, but the other windows have no bar and the media key actions are in no menu.
    window->widget()->addActions(m_commandActions);
    window->widget()->installEventFilter(this);
    // The pointer is kept and never removed, and updateEnabling reads it, so a window must outlive
    // this object. AppShell::shutDown resets the menus before it deletes the windows.
    m_windows.append(window->widget());
}

bool AppMenus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        updateEnabling();
    // The base class returns false, so the window still gets the event.
    return QObject::eventFilter(watched, event);
}

void AppMenus::showContextMenu(QWidget* window, const QPoint& position)
{
    updateEnabling();
    m_applicationMenu->popup(window->mapToGlobal(position));
}

void AppMenus::createTrayIcon()
{
    m_trayIcon = std::make_unique<QSystemTrayIcon>(applicationIcon());
    // Applies a status set before there was an icon, which setTrayStatus could only remember.
    setTrayStatus(m_trayStatus);
    m_trayIcon->setContextMenu(m_trayMenu);
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a double click or the request for the context menu, are ignored.
        if (reason == QSystemTrayIcon::Trigger)
            emit trayIconClicked();
    });
    populateTrayMenu();
    m_trayIcon->show();
}

void AppMenus::setSleepTimerMenu(QMenu* menu)
{
    m_sleepTimerMenu = menu;
    m_worldMenu->addMenu(menu);
    // Either order works: with no icon yet, createTrayIcon fills the tray menu later and finds the
    // submenu then.
    if (m_trayIcon)
        populateTrayMenu();
}

void AppMenus::setTrayStatus(const QString& text)
{
    m_trayStatus = text;
    // With a status the tooltip has two lines, the application's name and then the text.
    if (m_trayIcon)
        m_trayIcon->setToolTip(text.isEmpty() ? QApplication::applicationDisplayName()
                                              : QApplication::applicationDisplayName() + QLatin1Char('\n') + text);
}

void AppMenus::populateKnownWorldsMenu()
{
    refreshKnownWorlds(m_knownWorldsMenu);
    // The placeholder carries no command. The test for emptiness also keeps it from being added
    // twice when the refresh returns early.
    if (m_knownWorldsMenu->isEmpty())
        m_knownWorldsMenu->addAction(tr("No Known Worlds"))->setEnabled(false);
}

void AppMenus::populateTrayMenu()
{
    // The known worlds, a separator, the volume submenu; then what a tray needs while no
    // window shows.
    refreshKnownWorlds(m_trayMenu);
    m_trayMenu->addSeparator();
    m_trayMenu->addMenu(m_dockVolumeSubMenu);
    // The same action as in the World menu, so its text and enabling need setting just once.
    m_trayMenu->addAction(action(command::kPlayPause));
    if (m_sleepTimerMenu != nullptr)
        m_trayMenu->addMenu(m_sleepTimerMenu);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(action(command::kWorldInfo));
    m_trayMenu->addAction(action(command::kWorldEditor));
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(action(command::kQuit));
    updateEnabling();
}

void AppMenus::updateEnabling()
{
    // Comes first, so that a directly connected listener has updated its own item before the rest
    // is worked out.
    emit aboutToUpdate();
    const double v = gCurrentWorld ? gCurrentWorld->getVolume() : 1.0;
    // Down is off below the lowest bound and up is off from the highest bound on. A volume exactly
    // on the lowest bound can still go down; one exactly on the highest cannot go up.
    action(command::kVolumeDown)->setEnabled(!(v < VOLUME_LEVEL_BOUNDS.front()));
    action(command::kVolumeUp)->setEnabled(v < VOLUME_LEVEL_BOUNDS.back());
    const int level = volumeLevelFor(v);
    // The Volume menu and the tray submenu have separate groups, so a choice in one does not move
    // the mark in the other. Setting both from the world's volume keeps them alike, also when the
    // volume was changed elsewhere.
    for (int i = 0; i < NUM_VOLUME_LEVELS; ++i) {
        action(command::volumeLevel(i))->setChecked(i == level);
        m_dockLevels[size_t(i)]->setChecked(i == level);
    }

    bool anyVisible = false;
    for (QWidget* window : m_windows)
        anyVisible = anyVisible || window->isVisible();
    // With every attached window hidden, as when only the tray icon is left, there is nothing to
    // close.
    action(command::kClose)->setEnabled(anyVisible);

    // Null when no widget of the application has the focus.
    QWidget* focus = QApplication::focusWidget();
    // The active window's own history first (the editor's edits of the world), else the field's.
    MyCarbonWindow* active = MyCarbonWindow::fromWidget(QApplication::activeWindow());
    action(command::kUndo)->setEnabled((active && active->undoAllowed()) || textEditCommandEnabled(focus, command::kUndo));
    action(command::kRedo)->setEnabled((active && active->redoAllowed()) || textEditCommandEnabled(focus, command::kRedo));
    // Unlike undo and redo, these depend on the focused widget alone.
    for (CommandID id : {command::kCut, command::kCopy, command::kPaste, command::kClear, command::kSelectAll})
        action(id)->setEnabled(textEditCommandEnabled(focus, id));
}
