/*
 * Checks the window wrapper, the four-character command codes and the way a command finds its
 * receiver, with small windows and handlers that record what they are asked. A command enters
 * through dispatchCommand, goes to the active window first and, if that declines it, to the
 * registered application handler. QTest runs init before each test, which supplies a fresh
 * gCurrentWorld, and cleanup after it. Tests that depend on the active window wait for its
 * activation before they dispatch, because the window system grants it some time after show().
 */
#include "AlertRecorder.h"

#include "ui/about/AboutWindow.h"
#include "ui/CommandDispatch.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/MyCarbonWindow.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class TestWindow final : public MyCarbonWindow {
public:
    TestWindow(CommandID own) : MyCarbonWindow(QStringLiteral("TestWindow")), ownCommand(own) {}
    bool handleCommand(CommandID id) override
    {
        asked.push_back(id);
        return id == ownCommand;
    }
    CommandID ownCommand;
    std::vector<CommandID> asked;
};

// Takes whatever it is asked except 'none', so that a test has both a command accepted at the end
// of the chain and one that nobody accepts.
class RecordingHandler final : public CommandHandler {
public:
    bool handleCommand(CommandID id) override
    {
        asked.push_back(id);
        return id != fourCharCode("none");
    }
    std::vector<CommandID> asked;
};

}  // namespace

class TestMyCarbonWindow final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        gCurrentWorld = new World;
    }
    void cleanup()
    {
        // The handler a test registers is a local of that test and is gone by now, so the pointer
        // has to be dropped before the next dispatch.
        setApplicationCommandHandler(nullptr);
        delete gCurrentWorld;
        gCurrentWorld = nullptr;
    }

    void fourCharCodes()
    {
        // The first character lands in the highest byte: 'o' is 0x6F, 'p' 0x70, 'e' 0x65, 'n'
        // 0x6E. A three-letter code is filled up with a space, the 0x20 that ends kNew.
        QCOMPARE(fourCharCode("open"), 0x6F70656Eu);
        QCOMPARE(command::kNew, 0x6E657720u);
        QCOMPARE(command::volumeLevel(7), fourCharCode("VOL7"));
        QCOMPARE(commandIDText(command::kWorldEditor), QStringLiteral("WEDT"));
    }

    void closingHidesAndShowBringsTheSameWindowBack()
    {
        GetInfoWindow info;
        QVERIFY(!info.isVisible());
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(info.widget()));
        QVERIFY(info.isVisible());
        QMainWindow* const widget = info.widget();
        QSignalSpy closed(&info, &MyCarbonWindow::closedByUser);

        // QWidget::close() returns false when the close event was ignored; the QMainWindow lives
        // on and fromWidget can still find its wrapper.
        QVERIFY(!widget->close());  // the close is turned into a hide
        QVERIFY(!info.isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(MyCarbonWindow::fromWidget(widget), &info);

        info.show();
        QVERIFY(info.isVisible());
        QCOMPARE(info.widget(), widget);
    }

    void showOnAVisibleWindowBringsItToTheFront()
    {
        GetInfoWindow info;
        AboutWindow about;
        info.show();
        QVERIFY(QTest::qWaitForWindowActive(info.widget()));
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(about.widget()));
        info.show();
        QVERIFY(QTest::qWaitForWindowActive(info.widget()));
        QVERIFY(about.isVisible());
    }

    void controlsAreFoundByControlID()
    {
        GetInfoWindow info;
        QWidget* view = info.myGetControlByID("INFO", 1);
        QVERIFY(view && view->inherits("InfoImageView"));
        QCOMPARE(MyCarbonWindow::myGetControlID(view), 1);
        QCOMPARE(info.myGetControlByID("INFO", 99), nullptr);
        QCOMPARE(info.myGetControlByID("ABOU", 1), nullptr);
        QCOMPARE(MyCarbonWindow::myGetControlID(info.widget()), 0);
        QCOMPARE(MyCarbonWindow::myGetControlID(nullptr), 0);

        AlertRecorder alerts;
        WorldEditorWindow editor(alerts);
        QVERIFY(qobject_cast<QTabWidget*>(editor.myGetControlByID("WERT", 1)));
        for (CommandID pane : {fourCharCode("WET1"), fourCharCode("WET2"), fourCharCode("WET3"), fourCharCode("WET4")})
            QVERIFY2(editor.myGetControlByID(pane, 0), qPrintable(commandIDText(pane)));
    }

    void commandsGoToTheActiveWindowFirst()
    {
        RecordingHandler app;
        setApplicationCommandHandler(&app);
        TestWindow window(fourCharCode("mine"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(window.widget()));

        QVERIFY(dispatchCommand(fourCharCode("mine")));
        QVERIFY(app.asked.empty());

        // The window records kOpen but returns false, since its own command is 'mine', and so the
        // application handler gets its turn.
        QVERIFY(dispatchCommand(command::kOpen));
        QCOMPARE(window.asked.back(), command::kOpen);
        QCOMPARE(app.asked, std::vector<CommandID>{command::kOpen});

        QVERIFY(!dispatchCommand(fourCharCode("none")));

        window.hide();
        // Deactivation arrives through the event loop. A command sent too early would still go to
        // the window.
        QTRY_VERIFY(QApplication::activeWindow() == nullptr);
        window.asked.clear();
        QVERIFY(dispatchCommand(fourCharCode("mine")));  // no active window: the application's
        QVERIFY(window.asked.empty());
    }

    void actionsCarryTheirCommand()
    {
        RecordingHandler app;
        setApplicationCommandHandler(&app);
        QAction action;
        setCommandID(&action, command::kAbout);
        QCOMPARE(commandIDOf(&action), command::kAbout);
        QCOMPARE(commandIDOf(nullptr), 0u);
        connectCommandAction(&action);
        action.trigger();
        QCOMPARE(app.asked, std::vector<CommandID>{command::kAbout});
    }

    void theCloseCommandClosesTheActiveWindow()
    {
        RecordingHandler app;
        setApplicationCommandHandler(&app);
        // With 0 as its own command the window declines kClose, yet app.asked stays empty below:
        // the close is carried out before the application handler would be asked.
        TestWindow window(0);
        QSignalSpy closed(&window, &MyCarbonWindow::closedByUser);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(window.widget()));
        QVERIFY(dispatchCommand(command::kClose));
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(app.asked.empty());
    }

    void theEditorStartsPlaybackWhenShownAndHidden()
    {
        AlertRecorder alerts;
        WorldEditorWindow editor(alerts);
        QVERIFY(!gCurrentWorld->isPlaying());
        editor.startEditing();
        QVERIFY(editor.isVisible());
        QVERIFY(gCurrentWorld->isPlaying());
        // Stopped by hand, so that the last check passes only if closing the editor started the
        // playback again.
        gCurrentWorld->stop();
        editor.widget()->close();
        QVERIFY(!editor.isVisible());
        QVERIFY(gCurrentWorld->isPlaying());
    }
};

QTEST_MAIN(TestMyCarbonWindow)
#include "tst_mycarbonwindow.moc"
