#include "AppTestSupport.h"
#include "../world/WorldTestSupport.h"

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "platform/SystemBeep.h"
#include "ui/CommandDispatch.h"
#include "ui/Globals.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/editor/SoundListModel.h"
#include "ui/editor/SoundListView.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/liveview/LiveTimelineView.h"
#include "ui/liveview/LiveViewWindow.h"
#include "world/World.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>

using apptest::ScriptedDialogs;

namespace {

// The letter after the single "&" of a text, lower case; null when it has none.
QChar mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

}  // namespace

// The editor inside the whole shell, with its menu bar: what its title says of the world, the
// keyboard, and what a save leaves of its lists.
class TestEditorShell final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setQuitOnLastWindowClosed(false);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellisca"));
    }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        dialogs = std::make_unique<ScriptedDialogs>();
        alerts = std::make_unique<AlertRecorder>();
        AppShellOptions options;
        options.preferencesPath = dir->filePath(QStringLiteral("preferences.plist"));
        options.dialogs = dialogs.get();
        options.alerts = alerts.get();
        shell = std::make_unique<AppShell>(options);
        shell->startUp();
        setSystemBeepHandler([] {});
    }
    void cleanup()
    {
        shell.reset();
        alerts.reset();
        dialogs.reset();
        dir.reset();
    }

    void theTitleNamesTheWorldAndItsUnsavedChanges()
    {
        openRain();
        QVERIFY(dispatchCommand(command::kWorldEditor));
        QMainWindow* editor = gWorldEditorWindow->widget();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Rain[*] — World Editor — Vellisca"));
        QCOMPARE(shownTitle(), QStringLiteral("Rain — World Editor — Vellisca"));

        // An edit marks it; the name typed is the name shown.
        gWorldEditorWindow->showTab(WorldEditorWindow::WORLD_INFO_TAB);
        auto* name = editor->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral(" at Dusk"));
        QTRY_COMPARE(gCurrentWorld->getName(), QStringLiteral("Rain at Dusk"));
        QVERIFY(gCurrentWorld->getModified());
        QCOMPARE(shownTitle(), QStringLiteral("Rain at Dusk* — World Editor — Vellisca"));

        // Saved: no mark. The editor, filled again, leaves the focus where it was.
        auto* author = editor->findChild<QLineEdit*>(QStringLiteral("authorField"));
        author->setFocus();
        QVERIFY(dispatchCommand(command::kSave));
        QVERIFY(!gCurrentWorld->getModified());
        QCOMPARE(shownTitle(), QStringLiteral("Rain at Dusk — World Editor — Vellisca"));
        QCOMPARE(QApplication::focusWidget(), author);
        QVERIFY(alerts->alerts.isEmpty());

        // Back to the saved state by undo and redo: the mark follows.
        QVERIFY(dispatchCommand(command::kUndo));
        QCOMPARE(shownTitle(), QStringLiteral("Rain* — World Editor — Vellisca"));
        QVERIFY(dispatchCommand(command::kRedo));
        QCOMPARE(shownTitle(), QStringLiteral("Rain at Dusk — World Editor — Vellisca"));

        // A world without a name goes by its package's; a new one is untitled.
        gWorldEditorWindow->showTab(WorldEditorWindow::WORLD_INFO_TAB);
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTRY_COMPARE(shownTitle(), QStringLiteral("Rain* — World Editor — Vellisca"));
        QCOMPARE(gCurrentWorld->getName(), QString());
        QVERIFY(dispatchCommand(command::kNew));
        QVERIFY(dialogs->answerAsk(ShellDialogs::SaveChangesAnswer::DontSave));
        QTRY_COMPARE(shownTitle(), QStringLiteral("Untitled World — World Editor — Vellisca"));
    }

    // The question before another world is opened, or the application quits, names the world
    // by its own name, not by its package's.
    void theAskSaveChangesDialogNamesTheWorld()
    {
        openRain();
        gCurrentWorld->setName(QStringLiteral("Test Rain"));
        QCOMPARE(shell->doOpenDocsEvent({dir->filePath(QStringLiteral("Other.vellisca"))}), status::kOK);
        QVERIFY(dialogs->askIsUp());
        QCOMPARE(dialogs->askWorldName, QStringLiteral("Test Rain"));
        QVERIFY(dialogs->answerAsk(ShellDialogs::SaveChangesAnswer::Cancel));
        QVERIFY(dispatchCommand(command::kQuit));
        QVERIFY(dialogs->askIsUp());
        QCOMPARE(dialogs->askWorldName, QStringLiteral("Test Rain"));
        QVERIFY(dialogs->answerAsk(ShellDialogs::SaveChangesAnswer::Cancel));
    }

    void newWorldFocusesTheFirstField_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("focused");
        QTest::newRow("loop sounds") << int(WorldEditorWindow::LOOP_SOUNDS_TAB) << "loopSoundList";
        QTest::newRow("environment sounds") << int(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB) << "environmentList";
        QTest::newRow("world info") << int(WorldEditorWindow::WORLD_INFO_TAB) << "nameField";
    }
    void newWorldFocusesTheFirstField()
    {
        QFETCH(int, tab);
        QFETCH(QString, focused);
        openRain();
        QVERIFY(dispatchCommand(command::kWorldEditor));
        gWorldEditorWindow->showTab(WorldEditorWindow::WorldEditorTabs(tab));
        // Closed, then New World from the info window.
        gWorldEditorWindow->close();
        gGetInfoWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(gGetInfoWindow->widget()));
        QVERIFY(dispatchCommand(command::kNew));
        QVERIFY(QTest::qWaitForWindowActive(gWorldEditorWindow->widget()));
        QCOMPARE(int(gWorldEditorWindow->currentTab()), tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), focused);
        if (tab == WorldEditorWindow::WORLD_INFO_TAB) {
            QTest::keyClicks(focus, QStringLiteral("Dawn"));
            QTRY_COMPARE(gCurrentWorld->getName(), QStringLiteral("Dawn"));
        }
    }

    // In each tab every Alt letter is taken once, by the menus, the tabs, the Help button and
    // World > Live View shows the live view in its own window, following the playback while it
    // shows and the editor's lists as the editor's tab does; closing it stops it.
    void theLiveViewWindowFollowsThePlaybackAndTheLists()
    {
        openRain();
        QVERIFY(dispatchCommand(command::kLiveView));
        QVERIFY(QTest::qWaitForWindowExposed(gLiveViewWindow->widget()));
        LiveTimelineView* view = gLiveViewWindow->view();
        const quint64 frames = view->framesTaken();
        QTRY_VERIFY(view->framesTaken() > frames + 3);
        QVERIFY(!view->shownSnapshot().lanes.empty());

        QVERIFY(dispatchCommand(command::kWorldEditor));
        gWorldEditorWindow->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        auto* list = gWorldEditorWindow->widget()->findChild<SoundListView*>(QStringLiteral("environmentList"));
        QVERIFY(list && gCurrentWorld->getNumEnvironmentSounds() > 0);
        const quint32 sound = gCurrentWorld->getIndEnvironmentSoundID(0);
        list->selectOnly(sound);
        QCOMPARE(view->selectedLane(), laneOfSound(*gCurrentWorld, false, sound));

        gLiveViewWindow->close();
        QCoreApplication::processEvents();
        const quint64 closed = view->framesTaken();
        QTest::qWait(300);
        QCOMPARE(view->framesTaken(), closed);
    }

    // the tab's own buttons and field labels; a label's letter goes to its field.
    void mnemonicsAreUniqueInEachTab()
    {
        openRain();
        QVERIFY(dispatchCommand(command::kWorldEditor));
        QMainWindow* editor = gWorldEditorWindow->widget();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        auto* tabs = editor->findChild<QTabWidget*>(QStringLiteral("tabs"));
        for (int tab = WorldEditorWindow::LOOP_SOUNDS_TAB; tab <= WorldEditorWindow::LIVE_VIEW_TAB; ++tab) {
            gWorldEditorWindow->showTab(WorldEditorWindow::WorldEditorTabs(tab));
            QStringList owners;
            QHash<QChar, QString> taken;
            const auto take = [&](const QString& text, const QString& owner) {
                const QChar letter = mnemonicOf(text);
                QVERIFY2(!letter.isNull(), qPrintable(owner + QStringLiteral(" has no Alt letter: ") + text));
                QVERIFY2(!taken.contains(letter),
                         qPrintable(QStringLiteral("%1 and %2 share Alt+%3").arg(taken.value(letter), owner, letter)));
                taken.insert(letter, owner);
            };
            for (const QAction* menu : editor->menuBar()->actions())
                take(menu->text(), QStringLiteral("menu ") + menu->text());
            for (int i = 0; i < tabs->count(); ++i)
                take(tabs->tabText(i), QStringLiteral("tab ") + tabs->tabText(i));
            for (QAbstractButton* button : editor->findChildren<QAbstractButton*>()) {
                if (button->isVisible() && !button->text().isEmpty() && !qobject_cast<QTabBar*>(button->parent()))
                    take(button->text(), QStringLiteral("button ") + button->text());
            }
            int labelled = 0;
            for (QLabel* label : editor->findChildren<QLabel*>()) {
                if (!label->isVisible() || !label->buddy())
                    continue;
                take(label->text(), QStringLiteral("label ") + label->text());
                ++labelled;
            }
            // Every field of the tab has its label.
            int fields = 0;
            for (QWidget* widget : editor->findChildren<QWidget*>()) {
                if (widget->isVisible() && (qobject_cast<QLineEdit*>(widget) || widget->inherits("QPlainTextEdit")))
                    ++fields;
            }
            QCOMPARE(labelled, fields);
            if (QTest::currentTestFailed())
                return;  // a check inside `take` ends only `take`
        }

        // Alt+letter of a label: its field takes the focus.
        gWorldEditorWindow->showTab(WorldEditorWindow::WORLD_INFO_TAB);
        auto* author = editor->findChild<QLabel*>(QStringLiteral("authorLabel"));
        QTest::keyClick(editor, mnemonicOf(author->text()).toLatin1(), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), author->buddy());
        // Alt+letter of a tab shows it.
        QTest::keyClick(editor, mnemonicOf(tabs->tabText(0)).toLatin1(), Qt::AltModifier);
        QCOMPARE(gWorldEditorWindow->currentTab(), WorldEditorWindow::LOOP_SOUNDS_TAB);
    }

    // A save reads the world back from its package, with new item IDs: the open group and the
    // selected sound are still open and selected.
    void aSaveKeepsTheTreeAsItWas()
    {
        openRain();
        World& world = *gCurrentWorld;
        const quint32 birds = world.getIndGroupID(0);
        const QString wren = dir->filePath(QStringLiteral("Wren.wav"));
        QVERIFY(worldtest::writeToneWav(wren, 12000, 6000));
        QVERIFY(dispatchCommand(command::kWorldEditor));
        gWorldEditorWindow->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        auto* list = gWorldEditorWindow->widget()->findChild<SoundListView*>(QStringLiteral("environmentList"));
        gWorldEditorWindow->addSoundFilesToList(list, {wren}, birds);  // as a drop on Birds does
        const quint32 added = gWorldEditorWindow->getSelectedEnvironmentSoundID();
        QCOMPARE(world.getEnvironmentSoundGroupID(added), birds);
        QVERIFY(list->isExpanded(list->soundModel()->indexOfItem(birds)));
        QVERIFY(gCurrentWorld->getModified());

        QVERIFY(dispatchCommand(command::kSave));
        QVERIFY(alerts->alerts.isEmpty());
        QVERIFY(!gCurrentWorld->getModified());
        const quint32 birdsNow = world.getIndGroupID(0);
        QVERIFY(birdsNow != birds);  // read back: new IDs
        QVERIFY(list->isExpanded(list->soundModel()->indexOfItem(birdsNow)));
        const quint32 selected = gWorldEditorWindow->getSelectedEnvironmentSoundID();
        QVERIFY(selected != 0 && selected != added);
        QCOMPARE(world.getEnvironmentSoundFilename(selected), QStringLiteral("Wren.wav"));
        QCOMPARE(list->selectedItemIDs(), QList<quint32>{selected});
    }

    // A world opened makes its info window and no other: the sound has started by the time
    // that window shows. The editor, made when its command first comes, shows the world as it
    // is then, carries the menu bar, and what is done in it reaches the running playback and
    // the undo history.
    void theEditorIsMadeOnFirstUse()
    {
        bool playingWhenInfoShowed = false;
        ShowWatcher watcher(QStringLiteral("GetInfoWindow"), [&] { playingWhenInfoShowed = gCurrentWorld->isPlaying(); });
        openRain();
        QVERIFY(gGetInfoWindow.isShown());
        QVERIFY(playingWhenInfoShowed);
        QVERIFY(!gWorldEditorWindow.ifBuilt());
        QVERIFY(!gAboutWindow.ifBuilt());
        QVERIFY(!gHelpWindow.ifBuilt());
        gCurrentWorld->setName(QStringLiteral("Rain at Night"));

        QVERIFY(dispatchCommand(command::kWorldEditor));
        QVERIFY(gWorldEditorWindow.ifBuilt());
        QMainWindow* editor = gWorldEditorWindow->widget();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("nameField"))->text(), QStringLiteral("Rain at Night"));
        auto* loops = editor->findChild<SoundListView*>(QStringLiteral("loopSoundList"));
        QCOMPARE(loops->model()->rowCount(), 1);
        QCOMPARE(loops->soundModel()->indexOfItem(gCurrentWorld->getIndLoopSoundID(0)).data().toString(),
                 QStringLiteral("Brook.wav"));
        QCOMPARE(editor->menuBar()->actions().size(), 5);

        // A new lone sound joins the schedule at once, and its undo takes it out again.
        const qint32 sounds = gCurrentWorld->getNumEnvironmentSounds();
        const QString wren = dir->filePath(QStringLiteral("Wren.wav"));
        QVERIFY(worldtest::writeToneWav(wren, 12000, 6000));
        gWorldEditorWindow->showTab(WorldEditorWindow::ENVIRONMENT_SOUNDS_TAB);
        auto* list = editor->findChild<SoundListView*>(QStringLiteral("environmentList"));
        gWorldEditorWindow->addSoundFilesToList(list, {wren}, 0);
        const quint32 added = gWorldEditorWindow->getSelectedEnvironmentSoundID();
        QVERIFY(added != 0);
        QVERIFY(scheduled(added));
        QVERIFY(shell->menus()->action(command::kUndo)->isEnabled());
        QVERIFY(dispatchCommand(command::kUndo));
        QCOMPARE(gCurrentWorld->getNumEnvironmentSounds(), sounds);
        QVERIFY(!scheduled(added));
        QVERIFY(alerts->alerts.isEmpty());
    }

private:
    // Calls `shown` when a window of that name first shows, made before or after it was set up.
    class ShowWatcher final : public QObject {
    public:
        ShowWatcher(const QString& window, std::function<void()> shown) : m_window(window), m_shown(std::move(shown))
        {
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == m_window && m_shown)
                std::exchange(m_shown, nullptr)();
            return false;
        }

    private:
        QString m_window;
        std::function<void()> m_shown;
    };

    // The playback has an entry of the sound pending or playing.
    static bool scheduled(quint32 soundID)
    {
        for (qint32 i = 0; i < gCurrentWorld->getNumMovies(); ++i) {
            const MovieSlot& slot = gCurrentWorld->getMovieSlot(i);
            if (slot.itemID == soundID && slot.scheduledTime > 0.0)
                return true;
        }
        return false;
    }

    // The package "Rain" (group Birds, a loop sound and a lone sound) beside another world,
    // and Rain opened.
    void openRain()
    {
        const QString loop = dir->filePath(QStringLiteral("Brook.wav"));
        const QString bell = dir->filePath(QStringLiteral("Bell.wav"));
        QVERIFY(worldtest::writeToneWav(loop, 12000, 24000));
        QVERIFY(worldtest::writeToneWav(bell, 12000, 6000));
        QVERIFY(worldtest::writeSimplePackage(dir->filePath(QStringLiteral("Rain.vellisca")), loop, bell));
        QVERIFY(apptest::writeWorldPackage(dir->filePath(QStringLiteral("Other.vellisca")), QStringLiteral("Other")));
        QCOMPARE(shell->doOpenDocsEvent({dir->filePath(QStringLiteral("Rain.vellisca"))}), status::kOK);
        QCOMPARE(gCurrentWorld->getName(), QStringLiteral("Rain"));
        QVERIFY(!gCurrentWorld->getModified());
    }
    // The title as the window system shows it, the modified mark put in.
    QString shownTitle() const { return gWorldEditorWindow->widget()->windowHandle()->title(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<AlertRecorder> alerts;
    std::unique_ptr<AppShell> shell;
};

QTEST_MAIN(TestEditorShell)
#include "tst_editorshell.moc"
