// The Alt+letter keys in each shipped language: within a window, each key reaches one control,
// the menu bar's menus included, and within a menu each key reaches one item. When two share a
// key, Alt+letter only moves the focus between them and the user's key opens nothing.

#include "TranslationFile.h"

#include "../app/AppTestSupport.h"
#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/ExportAudioDialog.h"
#include "ui/CommandDispatch.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/about/AboutWindow.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/help/HelpWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/liveview/LiveViewWindow.h"
#include "ui/prefs/PreferencesWindow.h"
#include "world/World.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace i18ntest;

namespace {

// The controls of `top` that answer an Alt+letter now, by key: its visible buttons, labels
// with a buddy, group boxes, tabs and the menu bar's menus.
QMap<QKeySequence, QStringList> windowMnemonics(QWidget* top)
{
    // Each key maps to the texts that claim it, so a list longer than one is a clash and already
    // holds the names to report.
    QMap<QKeySequence, QStringList> keys;
    const auto add = [&keys](const QString& text) {
        // "&File" gives Alt+F. A text without a mark gives an empty sequence, which is left out,
        // or all unmarked texts would seem to share one key.
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            keys[key].append(text);
    };
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        // Pages behind the front tab are not visible to `top` and drop out here, while `top`
        // itself need not be on screen. Child windows, such as menus and dialogs, handle their
        // keys themselves.
        if (!widget->isVisibleTo(top) || widget->isWindow())
            continue;
        // The base class takes in push buttons, check boxes, radio buttons and tool buttons alike.
        // A label counts only with a buddy, since its key does no more than hand the focus to that
        // buddy.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            add(label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title());
        else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            // The tabs behind count as well, as their keys are what brings them to the front.
            for (int i = 0; i < bar->count(); ++i)
                add(bar->tabText(i));
        } else if (auto* menuBar = qobject_cast<QMenuBar*>(widget)) {
            // The titles in a menu bar are actions and not widgets, so the search through the
            // child widgets does not meet them.
            for (QAction* action : menuBar->actions()) {
                if (action->isVisible())
                    add(action->text());
            }
        }
    }
    return keys;
}

// Gives one line for each key with two or more texts: "&Save" and "&Stop" in the info window
// become "info window: Alt+S for &Save, &Stop".
QStringList clashes(const QMap<QKeySequence, QStringList>& keys, const QString& where)
{
    QStringList found;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.value().size() > 1)
            found << QStringLiteral("%1: %2 for %3").arg(where, it.key().toString(), it.value().join(QStringLiteral(", ")));
    }
    return found;
}

// The menu's items that share a key, and its submenus'.
QStringList menuClashes(QMenu* menu, const QString& where)
{
    // Each menu gets a map of its own, because an open submenu takes the keys in place of its
    // parent: the same letter in both is no clash.
    QMap<QKeySequence, QStringList> keys;
    QStringList found;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        if (const QKeySequence key = QKeySequence::mnemonic(action->text()); !key.isEmpty())
            keys[key].append(action->text());
        // The recursion carries the path along, so a clash in a submenu is reported under a name
        // such as "&File > &Export".
        if (action->menu())
            found << menuClashes(action->menu(), where + QStringLiteral(" > ") + action->text());
    }
    return found << clashes(keys, where);
}

}  // namespace

class TestMnemonics final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void oneControlPerKey_data();
    void oneControlPerKey();

private:
    // The shell is given a plain pointer to the dialogs and paths inside the directory, so it must
    // not outlive either. Being declared after them, it is also destroyed before them when cleanup
    // has not run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<QTranslator> m_translator;
};

void TestMnemonics::cleanup()
{
    // Runs after each row, a failed one included. The shell goes first, then what it was given,
    // and the translator last, so that no window is left to react to the change of language.
    m_shell.reset();
    m_dialogs.reset();
    m_dir.reset();
    // Null when the row stopped before it made a translator.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    QLocale::setDefault(QLocale::system());
}

void TestMnemonics::oneControlPerKey_data()
{
    QTest::addColumn<QString>("language");
    // English is not among kLanguages, yet its keys can clash too, so it gets a row by hand.
    QTest::newRow("en") << QStringLiteral("en");
    for (const Language& language : kLanguages)
        QTest::newRow(language.code) << QString::fromLatin1(language.code);
}

void TestMnemonics::oneControlPerKey()
{
    QFETCH(QString, language);
    // Locale and translator must be in place before the shell is made, as a text is translated at
    // the moment it is asked for and menus built earlier would keep the old language.
    QLocale::setDefault(QLocale(language));
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(m_translator->load(QStringLiteral(":/i18n/vellisca_%1.qm").arg(language)));
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));

    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
    AppShellOptions options;
    // The preferences and the autostart entry lie in the temporary directory, so the user's own
    // are left as they are.
    options.preferencesPath = m_dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = m_dialogs.get();
    options.trayAvailable = true;
    options.realtimeOutput = false;
    options.autostartEntry = m_dir->filePath(QStringLiteral("autostart/vellisca.desktop"));
    options.listOutputDevices = [] { return QStringList(); };
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    // A world with groups, so that the editor's group controls show.
    const QString world = m_dir->filePath(QStringLiteral("Demo.vellisca"));
    // The shell opens a copy of the demo world. The listing does not descend into folders, so each
    // one is named, "." being the top, and each is made first because QFile::copy creates no
    // directories.
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("Loop Sounds"), QStringLiteral("Environment Sounds")}) {
        const QDir from(QDir(QStringLiteral(VELLISCA_DEMO_WORLD)).filePath(folder));
        const QDir to(QDir(world).filePath(folder));
        QVERIFY(to.mkpath(QStringLiteral(".")));
        for (const QString& file : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(file), to.filePath(file)));
    }
    QCOMPARE(m_shell->doOpenDocsEvent({world}), status::kOK);
    for (CommandID command : {command::kWorldEditor, command::kWorldInfo, command::kAbout, command::kHelp,
                              command::kLiveView, command::kPreferences, command::kExportAudio})
        QVERIFY(dispatchCommand(command));
    // Lets the pending show and layout events run before anything is asked for its visibility.
    QCoreApplication::processEvents();

    QStringList found;
    // The editor with each of its tabs in front, as only the page in front takes keys.
    QWidget* editor = gWorldEditorWindow->widget();
    const QList<QTabWidget*> tabs = editor->findChildren<QTabWidget*>();
    // Without this, an editor that had no tab widget would skip the loop and pass unchecked.
    QVERIFY(!tabs.isEmpty());
    for (QTabWidget* tab : tabs) {
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            QCoreApplication::processEvents();
            found << clashes(windowMnemonics(editor), QStringLiteral("editor, tab ") + tab->tabText(i));
        }
    }
    const QList<std::pair<QWidget*, QString>> windows = {
        {gGetInfoWindow->widget(), QStringLiteral("info window")},
        {gAboutWindow->widget(), QStringLiteral("about window")},
        {gHelpWindow->widget(), QStringLiteral("help window")},
        {gLiveViewWindow->widget(), QStringLiteral("live view")},
        {m_shell->preferencesWindow(), QStringLiteral("preferences")},
        {m_shell->exportAudioDialog(), QStringLiteral("export dialog")},
    };
    for (const auto& [window, where] : windows) {
        // A window that did not open would have no clashes to find, so this fails by name instead
        // of passing.
        QVERIFY2(window && window->isVisible(), qPrintable(where));
        found << clashes(windowMnemonics(window), where);
    }

    AppMenus* menus = m_shell->menus();
    for (QMenu* menu : {menus->fileMenu(), menus->editMenu(), menus->worldMenu(), menus->volumeMenu(),
                        menus->helpMenu(), menus->applicationMenu()})
        found << menuClashes(menu, menu->title());
    // The tray menu is filled on request, so this has to come before its items are read.
    menus->populateTrayMenu();
    found << menuClashes(menus->trayMenu(), QStringLiteral("tray"));
    // Clashes are gathered from all the windows and menus and reported together, so one run shows
    // the whole list.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
