#pragma once

#include "ui/CommandID.h"

#include <QKeySequence>
#include <QObject>

#include <array>
#include <memory>
#include <vector>

class QAction;

class QMenu;
class QMenuBar;
class QPoint;
class QSystemTrayIcon;
class QWidget;
class MyCarbonWindow;

// The application's menus: the menu bar on the editor window, the same menus as the info
// window's context menu, and the tray icon's menu. Every item carries its command ID and sends
// it through dispatchCommand. Main thread only.
class AppMenus final : public QObject {
    Q_OBJECT

public:
    AppMenus();
    ~AppMenus() override;
    AppMenus(const AppMenus&) = delete;
    AppMenus& operator=(const AppMenus&) = delete;

    // Every shortcut on each of the windows as it is made; the menu bar on the editor, and the
    // whole menu as the info window's context menu.
    void attachEditor(MyCarbonWindow* editor);
    void attachInfoWindow(MyCarbonWindow* info);
    void attachWindow(MyCarbonWindow* window);

    // The tray icon with its menu; only where the desktop has a tray.
    void createTrayIcon();
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }

    // Enabling and check marks from the world's volume, whether a window of ours shows, and
    // the focused widget (for the edit commands).
    void updateEnabling();

    // Rebuild before they open; public so that tests can look at them as a user would.
    void populateKnownWorldsMenu();
    void populateTrayMenu();

    // The sleep timer's submenu, shown in the World menu and the tray menu (not owned), and
    // its line in the tray icon's tooltip (empty: none).
    void setSleepTimerMenu(QMenu* menu);
    void setTrayStatus(const QString& text);

    QAction* action(CommandID id) const;
    QMenu* fileMenu() const { return m_fileMenu; }            // holds 'clos'
    QMenu* editMenu() const { return m_editMenu; }
    QMenu* worldMenu() const { return m_worldMenu; }
    QMenu* volumeMenu() const { return m_volumeMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QMenu* knownWorldsMenu() const { return m_knownWorldsMenu; }
    QMenu* trayMenu() const { return m_trayMenu; }
    QMenu* dockVolumeSubMenu() const { return m_dockVolumeSubMenu; }
    QMenu* applicationMenu() const { return m_applicationMenu; }  // the context menu

signals:
    // The tray icon was clicked.
    void trayIconClicked();
    // The enabling is being brought up to date (a menu opens, a window shows, a command ran):
    // what keeps an item of its own (Pause/Play) updates it now.
    void aboutToUpdate();

protected:
    // A window that shows or hides changes what the close command can do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeAction(const QString& text, CommandID id, const QKeySequence& shortcut = {});
    void showContextMenu(QWidget* window, const QPoint& position);

    std::vector<std::unique_ptr<QMenu>> m_ownedMenus;
    std::unique_ptr<QMenuBar> m_menuBar;  // until the editor takes it
    QMenu* m_fileMenu = nullptr;
    QMenu* m_knownWorldsMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_worldMenu = nullptr;
    QMenu* m_volumeMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_applicationMenu = nullptr;
    QMenu* m_trayMenu = nullptr;
    QMenu* m_dockVolumeSubMenu = nullptr;
    QMenu* m_sleepTimerMenu = nullptr;
    QString m_trayStatus;
    std::array<QAction*, 8> m_dockLevels{};
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    QList<QAction*> m_commandActions;
    QList<QWidget*> m_windows;
};
