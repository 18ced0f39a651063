/*
 * Opens the application's windows, dialogs and menus one at a time on a copy of the demo world.
 * start() prepares the copy and the shell, open() brings up one stop of the list and returns its
 * widgets, and closeAll() clears dialogs and menus away again. An empty list from open() means
 * that the stop could not be shown. The share stop leaves a worker thread waiting between open()
 * and closeAll(), so closeAll() has to follow it.
 */
#include "WindowTour.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/ExportAudioDialog.h"
#include "app/sharing/WorldShare.h"
#include "audio/AudioEngine.h"
#include "platform/FileIO.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/about/AboutWindow.h"
#include "ui/help/HelpWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/liveview/LiveViewWindow.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/prefs/PreferencesWindow.h"
#include "world/World.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTabWidget>
#include <QThread>
#include <QTest>

namespace windowtour {

// The number is the index of the editor's tab, so it has to follow the order of the tabs there;
// open() returns nothing for an index past the last one.
QList<Stop> stops()
{
    return {
        {"editor, Loop Sounds", Window::EditorTab, 0},
        {"editor, Environment Sounds", Window::EditorTab, 1},
        {"editor, Picture", Window::EditorTab, 2},
        {"editor, World Info", Window::EditorTab, 3},
        {"editor, Playing", Window::EditorTab, 4},
        {"info window", Window::Info},
        {"about window", Window::About},
        {"help window", Window::Help},
        {"live view", Window::LiveView},
        {"preferences", Window::Preferences},
        {"export audio", Window::ExportAudio},
        {"share progress", Window::ShareProgress},
        {"open dialog", Window::OpenDialog},
        {"save as dialog", Window::SaveAsDialog},
        {"ask to save changes", Window::AskSaveChanges},
        {"recovery", Window::Recovery},
        {"interrupted save", Window::InterruptedSave},
        {"failure alert", Window::FailureAlert},
        {"notice alert", Window::NoticeAlert},
        {"refusal alert", Window::RefusalAlert},
        {"menus", Window::Menus},
    };
}

Tour::Tour() = default;

// A share still held must be let go while the shell exists. The shell goes next, ahead of the
// members, because its options point to m_dialogs and m_alerts and hold a callback that uses this
// object.
Tour::~Tour()
{
    closeAll();
    m_shell.reset();
}

bool Tour::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = m_dir.errorString();
        return false;
    }
    if (AudioEngine::useOfflineOutput(12000) != status::kOK) {
        *error = QStringLiteral("no offline output");
        return false;
    }
    m_world = m_dir.filePath(QStringLiteral("Demo.vellisca"));
    const QDir from(QStringLiteral(VELLISCA_DEMO_WORLD));
    QDirIterator files(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString to = QDir(m_world).filePath(from.relativeFilePath(file));
        // The folder is made for every file, but Owl.ogg is left out, so the copied world lacks
        // that sound. The copy must not exist yet, as QFile::copy() does not overwrite.
        if (!QDir().mkpath(QFileInfo(to).path()) || (!file.endsWith(QLatin1String("Owl.ogg")) && !QFile::copy(file, to))) {
            *error = QStringLiteral("cannot copy ") + file;
            return false;
        }
    }
    AppShellOptions options;
    options.preferencesPath = m_dir.filePath(QStringLiteral("preferences.plist"));
    options.dialogs = &m_dialogs;
    options.alerts = &m_alerts;
    options.trayAvailable = true;
    options.realtimeOutput = false;
    // Answers at once with a fixed path in the temporary folder, so no file dialog comes between
    // the share command and its progress.
    options.chooseShareFile = [this](const QString&, std::function<void(const QString&)> done) {
        done(m_dir.filePath(QStringLiteral("shared")));
    };
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    if (const Status err = m_shell->doOpenDocsEvent({m_world}); err != status::kOK) {
        *error = QStringLiteral("the world does not open: %1").arg(err);
        return false;
    }
    return true;
}

// Hides menus and closes visible dialogs; other windows, such as the editor, stay open for the
// next stop.
void Tour::closeAll()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(w))
            w->hide();
        else if (qobject_cast<QDialog*>(w) && w->isVisible())
            w->close();
    }
    if (m_sharing) {
        // The hook goes first, so that later writes are not caught by it, then the waiting writer
        // is released. The wait of up to 10 s handles events meanwhile, so that whatever the share
        // sends to this thread can arrive.
        fileio::setFaultHook({});
        m_goOn.release();
        m_sharing = false;
        QTest::qWaitFor([this] { return !m_shell->worldShare() || !m_shell->worldShare()->isRunning(); }, 10000);
    }
    QApplication::processEvents();
}

// Finds what `opening` brought up by comparing the top-level widgets before and after. `opening`
// must return and not wait for an answer, or the comparison is never reached. A window that
// existed before and is merely shown again is not reported.
QList<QWidget*> Tour::newWindows(const std::function<void()>& opening)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    opening();
    QApplication::processEvents();
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!before.contains(w) && w->isVisible())
            shown << w;
    }
    return shown;
}

QList<QWidget*> Tour::open(const Stop& stop)
{
    const int tab = stop.tab;
    switch (stop.window) {
    case Window::EditorTab: {
        gWorldEditorWindow->startEditing();
        auto* tabs = gWorldEditorWindow->widget()->findChild<QTabWidget*>();
        if (!tabs || tab >= tabs->count())
            return {};
        tabs->setCurrentIndex(tab);
        return {gWorldEditorWindow->widget()};
    }
    case Window::Info:
        gGetInfoWindow->show();
        return {gGetInfoWindow->widget()};
    case Window::About:
        gAboutWindow->show();
        return {gAboutWindow->widget()};
    case Window::Help:
        if (gHelpWindow->showPage(QStringLiteral("CreatingAWorld.html"), QString()) != status::kOK)
            return {};
        return {gHelpWindow->widget()};
    case Window::LiveView:
        gLiveViewWindow->show();
        return {gLiveViewWindow->widget()};
    case Window::Preferences:
        m_shell->handleCommand(command::kPreferences);
        return {m_shell->preferencesWindow()};
    case Window::ExportAudio:
        m_shell->handleCommand(command::kExportAudio);
        return {m_shell->exportAudioDialog()};
    case Window::ShareProgress: {
        // The share is held at its first write, long enough for its progress to show.
        m_held = false;
        m_sharing = true;
        // Installed before the command is triggered, or the first write could pass unheld.
        // exchange() returns false to the first caller only: of three writes on the worker thread,
        // the first stops at m_goOn and the other two go through.
        fileio::setFaultHook([this](const char* op) {
            // The archive's writer, on its own thread; the copy made first is not held.
            if (qstrcmp(op, fileio::op::kWrite) == 0 && QThread::currentThread() != qApp->thread() &&
                !m_held.exchange(true)) {
                m_writing.release();
                m_goOn.acquire();
            }
            return status::kOK;
        });
        m_shell->menus()->action(command::kShareWorld)->trigger();
        // Blocks this thread, without handling events, until the writer reports its first write.
        // After 10 s it gives up; m_sharing is already set, so closeAll() still removes the hook
        // and frees the writer.
        if (!m_writing.tryAcquire(1, 10000))
            return {};
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == QLatin1String("ShareProgress")) {
                p->setValue(40);
                // Shown directly, as a QProgressDialog otherwise waits for its minimum duration.
                p->show();
                return {p};
            }
        }
        return {};
    }
    case Window::OpenDialog:
        // These stops use the on-screen dialogs directly, not the m_dialogs given to the shell,
        // and their callbacks do nothing, so closing one has no effect on the open world.
        return newWindows([this] { m_onScreenDialogs.chooseWorldToOpen([](const QString&) {}); });
    case Window::SaveAsDialog:
        return newWindows([this] {
            m_onScreenDialogs.chooseWhereToSave(m_dir.path(), QStringLiteral("Evening Rain"), [](const QString&, const QString&) {});
        });
    case Window::AskSaveChanges:
        return newWindows([this] {
            m_onScreenDialogs.askSaveChanges(QStringLiteral("Evening Rain"), false, [](ShellDialogs::SaveChangesAnswer) {});
        });
    case Window::Recovery:
        return newWindows([this] {
            m_onScreenDialogs.offerRecovery(QStringLiteral("Evening Rain"), QDateTime::currentDateTime(),
                                            [](ShellDialogs::RecoveryAnswer) {});
        });
    case Window::InterruptedSave:
        return newWindows([this] {
            m_onScreenDialogs.offerInterruptedSave(QStringLiteral("Evening Rain"), m_world,
                                                   [](ShellDialogs::InterruptedSaveAnswer) {});
        });
    case Window::FailureAlert:
    case Window::NoticeAlert:
    case Window::RefusalAlert: {
        Alert alert;
        alert.kind = stop.window == Window::FailureAlert  ? Alert::Kind::Failure
                     : stop.window == Window::NoticeAlert ? Alert::Kind::Notice
                                                     : Alert::Kind::Refusal;
        alert.message = QStringLiteral("“Evening Rain” cannot be saved.");
        alert.secondaryText = QStringLiteral("The disk is full. Make room on it, then save again.");
        alert.details = QStringLiteral("Status: -34 (disk full)");
        alert.window = gWorldEditorWindow->widget();
        // Capturing the local alert by reference is fine here, as newWindows() runs the function
        // before it returns.
        return newWindows([&] { m_onScreenAlerts.present(alert); });
    }
    case Window::Menus: {
        gWorldEditorWindow->startEditing();
        QList<QWidget*> menus;
        for (QAction* action : gWorldEditorWindow->widget()->menuBar()->actions()) {
            if (QMenu* menu = action->menu()) {
                // popup() returns at once where exec() would wait for a choice. Only the menus of
                // the bar itself are opened, not their submenus.
                menu->popup(QPoint(40, 40));
                menus << menu;
            }
        }
        // The tray menu is filled before it is popped up, so that it shows its current commands.
        m_shell->menus()->populateTrayMenu();
        m_shell->menus()->trayMenu()->popup(QPoint(400, 40));
        menus << m_shell->menus()->trayMenu();
        return menus;
    }
    }
    return {};
}

}  // namespace windowtour
