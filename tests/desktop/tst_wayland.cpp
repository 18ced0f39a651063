// The whole program under a Wayland compositor of the test's own (weston, headless): the
// program's own run (one instance, the shell, the media controls) in the test's process on the
// wayland platform, on the demo world with an empty configuration. Every window, the menu bar's
// and the context menu's menus, a file dialog and an alert open on the compositor and work,
// each in the screen, a dialog tied to its window; the info window keeps its picture's proportions
// after a resize, with no X11 size hint to hold them; a second launch hands its world over
// (as a file manager does, naming data.plist); the media controls answer; without a tray,
// closing the last window ends the run with the preferences kept; and nothing is warned about
// on the way.
// With VELLISCA_SHOT_DIR set it keeps the compositor's output at each window, for the README's
// pictures (scripts/make-screenshots.sh --weston).

#include "DisplayServer.h"
#include "TestTools.h"
#include "app/Application.h"
#include "ui/CommandDispatch.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/info/WindowAspectHint.h"
#include "world/World.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <iterator>
#include <memory>

using desktoptest::DisplayServer;

namespace {

constexpr int kWaitMs = 20000;

DisplayServer* gCompositor = nullptr;
QString gMissing;  // the package that is missing for a compositor, or why it did not start
QStringList gWarnings;
QtMessageHandler gPreviousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        gWarnings.append(message);
    gPreviousHandler(type, context, message);
}

QString describe(const QWidget* widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->windowTitle());
}

// The visible top-level widget of type T other than those in `before`.
template<typename T>
T* newTopLevel(const QList<QWidget*>& before = {})
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(widget); t && t->isVisible() && !before.contains(widget))
            return t;
    }
    return nullptr;
}

QList<QWidget*> visibleTopLevels()
{
    QList<QWidget*> visible;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible.append(widget);
    }
    return visible;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestWayland final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theProgramOnWayland();

private:
    // The steps, run from inside the program's event loop; the run ends with its quit.
    void use();
    void infoWindowAndItsMenu();
    void editorAndItsMenus();
    void otherWindows();
    void fileDialog();
    void alertAndSecondLaunches();
    void mediaControls();

    // The window has been mapped by the compositor and lies in the screen; a dialog that
    // belongs to a window is tied to it. The headless compositor has no seat, so no window is
    // ever active (the dialogs of the window in front open as those of no window, modal to the
    // application), and a menu, which Qt makes a popup of its parent only with an input event
    // to grab from, is a window of its own here: where it lies tells nothing.
    void checkShown(QWidget* widget);
    // A submenu opened from `menu`, which stays open under it.
    void checkSubmenuShown(QMenu* submenu, QMenu* menu);
    // Launches the program a second time with `arguments`, as a file manager or a shell would,
    // and waits until it has handed them over.
    void secondLaunch(const QStringList& arguments);
    // gdbus asked on the session bus, without holding up the loop that answers.
    QString busCall(const QStringList& arguments);
    void shot(const QString& name);

    QTemporaryDir m_dir;
    bool m_quitAsked = false;
};

void TestWayland::initTestCase()
{
    VELLISCA_REQUIRE_TOOL(gCompositor != nullptr, gMissing, qPrintable(gMissing));
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run under dbus-run-session");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(m_dir.isValid());
}

void TestWayland::checkShown(QWidget* widget)
{
    QVERIFY(widget);
    const QString what = describe(widget);
    QTRY_VERIFY2_WITH_TIMEOUT(widget->windowHandle() && widget->windowHandle()->isExposed(), qPrintable(what), kWaitMs);
    const QSize screen = widget->screen()->geometry().size();
    QVERIFY2(widget->width() >= 40 && widget->height() >= 20, qPrintable(what));
    QVERIFY2(widget->frameGeometry().width() <= screen.width() && widget->frameGeometry().height() <= screen.height(),
             qPrintable(QStringLiteral("%1 is %2x%3").arg(what).arg(widget->frameGeometry().width()).arg(widget->frameGeometry().height())));
    // A dialog of a window opens over that window.
    const QWindow* parent = widget->windowHandle()->transientParent();
    if (QWidget* owner = widget->parentWidget())
        QVERIFY2(parent && parent == owner->window()->windowHandle(), qPrintable(what));
}

void TestWayland::checkSubmenuShown(QMenu* submenu, QMenu* menu)
{
    checkShown(submenu);
    QVERIFY(menu->isVisible() && menu->windowHandle()->isExposed());
    QCOMPARE(QApplication::activePopupWidget(), submenu);
}

void TestWayland::shot(const QString& name)
{
    const QString folder = qEnvironmentVariable("VELLISCA_SHOT_DIR");
    if (folder.isEmpty())
        return;
    // The last frames reach the compositor.
    QTest::qWait(700);
    QString error;
    QVERIFY2(QDir().mkpath(folder) && gCompositor->screenshot(folder + QLatin1Char('/') + name + QStringLiteral(".png"), &error),
             qPrintable(error));
    qInfo("%s", qPrintable(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void TestWayland::secondLaunch(const QStringList& arguments)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(VELLISCA_BINARY), arguments);
    QVERIFY(second.waitForStarted(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, kWaitMs);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
}

QString TestWayland::busCall(const QStringList& arguments)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session")} + arguments);
    if (!gdbus.waitForStarted(kWaitMs))
        return QString();
    QDeadlineTimer deadline(kWaitMs);
    while (gdbus.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

void TestWayland::theProgramOnWayland()
{
    QTimer::singleShot(0, this, [this] {
        use();
        // A step that failed ends the run here; the program's own quit is what the last step checks.
        if (!m_quitAsked)
            QCoreApplication::exit(1);
    });
    const int status = runVellisca({QStringLiteral(VELLISCA_DEMO_WORLD)});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(status, 0);
    // The quit kept the world and the volume.
    const QByteArray prefs = readFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vellisca/preferences.plist"));
    QVERIFY2(prefs.contains("<key>Last Played</key>"), prefs.constData());
    QVERIFY2(prefs.contains("<key>Master Volume</key>\n\t<real>0.5</real>"), prefs.constData());
    QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
}

void TestWayland::use()
{
    infoWindowAndItsMenu();
    if (QTest::currentTestFailed())
        return;
    editorAndItsMenus();
    if (QTest::currentTestFailed())
        return;
    otherWindows();
    if (QTest::currentTestFailed())
        return;
    fileDialog();
    if (QTest::currentTestFailed())
        return;
    alertAndSecondLaunches();
    if (QTest::currentTestFailed())
        return;
    mediaControls();
    if (QTest::currentTestFailed())
        return;
    // No watcher runs here, so there is no tray, and closing the last window is the quit.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    m_quitAsked = true;
    for (QWidget* window : visibleTopLevels())
        window->close();
    QTimer::singleShot(kWaitMs, qApp, [] {
        QCoreApplication::exit(1);
        QFAIL("closing the last window did not end the run");
    });
}

void TestWayland::infoWindowAndItsMenu()
{
    // A new world introduces itself in its info window, at its picture's size.
    QTRY_VERIFY_WITH_TIMEOUT(gGetInfoWindow.isShown(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(gCurrentWorld->isPlaying(), kWaitMs);
    QMainWindow* info = gGetInfoWindow->widget();
    checkShown(info);
    if (QTest::currentTestFailed())
        return;
    const QSize ideal = gGetInfoWindow->getIdealWindowSize();
    QCOMPARE(gGetInfoWindow->contentSize(), ideal);
    QCOMPARE(info->windowHandle()->size(), info->size());
    shot(QStringLiteral("info-window"));

    // No X11 size hint here: the proportions come back when a resize ends.
    QVERIFY(!setWindowAspectHint(info, ideal));
    const QSize squeezed(ideal.width() - 240, ideal.height());
    info->resize(squeezed);
    QTRY_COMPARE_WITH_TIMEOUT(info->size(), squeezed, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(info->size() != squeezed, kWaitMs);
    const QSize settled = gGetInfoWindow->contentSize();
    QCOMPARE(settled.width(), squeezed.width());
    QVERIFY2(qAbs(settled.height() - ideal.height() * settled.width() / ideal.width()) <= 1,
             qPrintable(QStringLiteral("%1x%2 of %3x%4").arg(settled.width()).arg(settled.height()).arg(ideal.width()).arg(ideal.height())));
    QTRY_COMPARE_WITH_TIMEOUT(info->windowHandle()->size(), info->size(), kWaitMs);
    info->resize(ideal);
    QTRY_COMPARE_WITH_TIMEOUT(gGetInfoWindow->contentSize(), ideal, kWaitMs);

    // The whole menu as the picture's context menu, opened against the window.
    QWidget* picture = info->centralWidget();
    const QPoint at(picture->width() / 3, picture->height() / 3);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, picture->mapToGlobal(at));
    QApplication::sendEvent(picture, &request);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), kWaitMs);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    checkShown(menu);
    if (QTest::currentTestFailed())
        return;
    // Its World menu (the submenu that holds World Editor, in any language), and World Editor
    // in it, as a user walks them.
    QAction* worldMenu = nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->menu())
            continue;
        for (QAction* item : action->menu()->actions()) {
            if (commandIDOf(item) == command::kWorldEditor)
                worldMenu = action;
        }
    }
    QVERIFY(worldMenu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(worldMenu).center());
    QTRY_VERIFY_WITH_TIMEOUT(worldMenu->menu()->isVisible(), kWaitMs);
    checkSubmenuShown(worldMenu->menu(), menu);
    if (QTest::currentTestFailed())
        return;
    QAction* editorItem = nullptr;
    for (QAction* action : worldMenu->menu()->actions()) {
        if (commandIDOf(action) == command::kWorldEditor)
            editorItem = action;
    }
    QVERIFY(editorItem);
    QTest::mouseClick(worldMenu->menu(), Qt::LeftButton, {}, worldMenu->menu()->actionGeometry(editorItem).center());
    QTRY_VERIFY_WITH_TIMEOUT(gWorldEditorWindow.isShown(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, kWaitMs);
}

void TestWayland::editorAndItsMenus()
{
    QMainWindow* editor = gWorldEditorWindow->widget();
    checkShown(editor);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(editor->size().width() >= editor->minimumSize().width() && editor->size().height() >= editor->minimumSize().height());
    auto* tabs = editor->findChild<QTabWidget*>();
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QTRY_VERIFY_WITH_TIMEOUT(tabs->currentWidget()->isVisible(), kWaitMs);
        // Named as in English, so that every language's set has the same files.
        static const char* const kTabNames[] = {"loop-sounds", "environment-sounds", "picture", "world-info", "playing"};
        shot(QStringLiteral("editor-") + (i < int(std::size(kTabNames)) ? QLatin1String(kTabNames[i]) : QString::number(i)));
    }
    tabs->setCurrentIndex(0);

    // Each menu of the menu bar opens under its title, against the editor.
    QMenuBar* bar = editor->menuBar();
    QVERIFY(bar && bar->isVisible());
    for (QAction* title : bar->actions()) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::activePopupWidget() == title->menu(), qPrintable(title->text()), kWaitMs);
        checkShown(title->menu());
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(title->menu(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!title->menu()->isVisible(), kWaitMs);
        // Escape leaves the bar itself active; a click elsewhere is what ends that.
        QTest::keyClick(bar, Qt::Key_Escape);
    }
}

void TestWayland::otherWindows()
{

    // Those of the World, Edit and Help menus that are windows of their own.
    for (const CommandID id : {command::kAbout, command::kHelp, command::kLiveView, command::kPreferences, command::kExportAudio}) {
        const QList<QWidget*> before = visibleTopLevels();
        QVERIFY(dispatchCommand(id));
        QTRY_VERIFY_WITH_TIMEOUT(newTopLevel<QWidget>(before), kWaitMs);
        QWidget* window = newTopLevel<QWidget>(before);
        checkShown(window);
        if (QTest::currentTestFailed())
            return;
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!newTopLevel<QWidget>(before), kWaitMs);
    }
}

void TestWayland::fileDialog()
{
    // Open… shows the open dialog over the window in front.
    gWorldEditorWindow->show();
    QVERIFY(dispatchCommand(command::kOpen));
    QTRY_VERIFY_WITH_TIMEOUT(newTopLevel<QFileDialog>(), kWaitMs);
    QFileDialog* dialog = newTopLevel<QFileDialog>();
    checkShown(dialog);
    if (QTest::currentTestFailed())
        return;
    shot(QStringLiteral("file-dialog"));
    dialog->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!newTopLevel<QFileDialog>(), kWaitMs);
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Evening Rain"));
}

void TestWayland::alertAndSecondLaunches()
{
    // A damaged world handed over by a second launch: the running program tells why it cannot
    // open it, and the world that plays plays on.
    const QString damaged = m_dir.filePath(QStringLiteral("Damaged.vellisca"));
    QVERIFY(QDir().mkpath(damaged));
    QFile plist(damaged + QStringLiteral("/data.plist"));
    QVERIFY(plist.open(QIODevice::WriteOnly));
    plist.write("not a property list");
    plist.close();
    secondLaunch({damaged});
    if (QTest::currentTestFailed())
        return;
    const auto damagedAlert = [] {
        QMessageBox* box = newTopLevel<QMessageBox>();
        return box && box->text().contains(QLatin1String("Damaged")) ? box : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(damagedAlert(), kWaitMs);
    QMessageBox* alert = damagedAlert();
    checkShown(alert);
    if (QTest::currentTestFailed())
        return;
    shot(QStringLiteral("alert"));
    QAbstractButton* ok = alert->button(QMessageBox::Ok);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!damagedAlert(), kWaitMs);
    QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Evening Rain"));

    // A file manager opens a world by its data.plist: the demo under another name.
    const QString second = m_dir.filePath(QStringLiteral("Second.vellisca"));
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(VELLISCA_DEMO_WORLD), second}), 0);
    QByteArray text = readFile(second + QStringLiteral("/data.plist"));
    text.replace("<string>Evening Rain</string>", "<string>Second World</string>");
    QFile rewritten(second + QStringLiteral("/data.plist"));
    QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(rewritten.write(text), text.size());
    rewritten.close();
    secondLaunch({second + QStringLiteral("/data.plist")});
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(gCurrentWorld->getName(), QStringLiteral("Second World"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(gCurrentWorld->isPlaying(), kWaitMs);
}

void TestWayland::mediaControls()
{
    const QStringList player{QStringLiteral("--dest"), QStringLiteral("org.mpris.MediaPlayer2.vellisca"),
                             QStringLiteral("--object-path"), QStringLiteral("/org/mpris/MediaPlayer2")};
    const QString metadata = busCall(player + QStringList{QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                                          QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Metadata")});
    QVERIFY2(metadata.contains(QLatin1String("'xesam:title': <'Second World'>")), qPrintable(metadata));
    QCOMPARE(busCall(player + QStringList{QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                                          QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Volume"), QStringLiteral("<0.5>")}),
             QStringLiteral("()"));
    QTRY_COMPARE_WITH_TIMEOUT(gCurrentWorld->getVolume(), 0.5, kWaitMs);
    // Raise brings the info window forward.
    gGetInfoWindow->hide();
    QCOMPARE(busCall(player + QStringList{QStringLiteral("--method"), QStringLiteral("org.mpris.MediaPlayer2.Raise")}), QStringLiteral("()"));
    QTRY_VERIFY_WITH_TIMEOUT(gGetInfoWindow.isShown(), kWaitMs);
    checkShown(gGetInfoWindow->widget());
}

// The compositor starts before the application, which connects to it as it is made.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* folder : {"config", "cache", "data"})
        QDir(home.path()).mkpath(QLatin1String(folder));
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    // A platform theme's settings for the screenshots in another palette (qt6ct reads its own
    // from the configuration folder, which is this run's).
    const QString themeSettings = qEnvironmentVariable("VELLISCA_SHOT_QT6CT");
    if (!themeSettings.isEmpty()) {
        QDir(home.path()).mkpath(QStringLiteral("config/qt6ct"));
        QFile::copy(themeSettings, home.filePath(QStringLiteral("config/qt6ct/qt6ct.conf")));
    }
    qunsetenv("DISPLAY");
    std::unique_ptr<DisplayServer> compositor;
    gMissing = DisplayServer::missingPackage(DisplayServer::Kind::Wayland);
    if (gMissing.isEmpty()) {
        compositor = std::make_unique<DisplayServer>(DisplayServer::Kind::Wayland);
        QString error;
        if (compositor->start(&error)) {
            const QProcessEnvironment env = compositor->clientEnvironment();
            for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
            // The compositor's text input needs a seat, which the headless one has none of:
            // Qt's wayland input context would follow a null seat as a text cursor is drawn.
            qputenv("QT_IM_MODULE", "compose");
            gCompositor = compositor.get();
        } else {
            qWarning("%s", qPrintable(error));
            gMissing = QStringLiteral("weston");
        }
    }
    QApplication app(argc, argv);
    setApplicationIdentity();
    gPreviousHandler = qInstallMessageHandler(recordWarnings);
    TestWayland test;
    const int result = QTest::qExec(&test, argc, argv);
    qInstallMessageHandler(gPreviousHandler);
    return result;
}

#include "tst_wayland.moc"
