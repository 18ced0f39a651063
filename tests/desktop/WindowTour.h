#pragma once

// Every window, dialog, alert and menu of the application, each opened as the user meets it,
// on a copy of the demo world that misses one sound (so that the editor shows a missing one).

#include "../ui/AlertRecorder.h"
#include "DesktopTestSupport.h"
#include "app/ShellDialogs.h"
#include "ui/AlertPresenter.h"

#include <QList>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

class AppShell;
class QWidget;

namespace windowtour {

enum class Window {
    EditorTab,  // with the tab's index
    Info,
    About,
    Help,
    LiveView,
    Preferences,
    ExportAudio,
    ShareProgress,
    OpenDialog,
    SaveAsDialog,
    AskSaveChanges,
    Recovery,
    InterruptedSave,
    FailureAlert,
    NoticeAlert,
    RefusalAlert,
    Menus,
};

struct Stop {
    const char* name;
    Window window;
    int tab = 0;
};

// Every window, the editor once for each of its tabs.
QList<Stop> stops();

class Tour final {
public:
    Tour();
    ~Tour();
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    // The shell started and the world open; false, with the reason in `error`, when not.
    bool start(QString* error);
    // What shows of the window: its top-level widgets, one or more (a menu bar's menus).
    QList<QWidget*> open(const Stop& stop);
    // Every dialog and menu closed again, a share held open let go.
    void closeAll();

    AppShell* shell() const { return m_shell.get(); }

private:
    QList<QWidget*> newWindows(const std::function<void()>& opening);

    QTemporaryDir m_dir;
    QString m_world;
    desktoptest::SilentDialogs m_dialogs;
    AlertRecorder m_alerts;
    QtShellDialogs m_onScreenDialogs;
    QtAlertPresenter m_onScreenAlerts;
    std::unique_ptr<AppShell> m_shell;
    QSemaphore m_writing, m_goOn;
    std::atomic<bool> m_held{false};
    bool m_sharing = false;
};

}  // namespace windowtour
