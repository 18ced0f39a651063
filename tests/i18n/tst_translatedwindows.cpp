// Every window, menu, dialog and alert in each shipped language: no text the user reads comes
// out untranslated, and the German windows, the longest, clip nothing at their smallest.

#include "TextWalk.h"
#include "TranslationFile.h"

#include "../app/AppTestSupport.h"
#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/ExportAudioDialog.h"
#include "app/playback/SleepTimerMenu.h"
#include "platform/ImageLoading.h"
#include "platform/LocalizedStrings.h"
#include "ui/AlertTexts.h"
#include "ui/CommandDispatch.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/about/AboutWindow.h"
#include "ui/editor/WorldEditorWindow.h"
#include "ui/help/HelpWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/liveview/LiveViewWindow.h"
#include "ui/prefs/PreferencesWindow.h"
#include "world/LiveWorld.h"
#include "world/World.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace i18ntest;

namespace {

// Qt's own texts that our windows show: the standard buttons and the message box's.
const char* const kQtTexts[][2] = {
    {"QPlatformTheme", "OK"},     {"QPlatformTheme", "Cancel"},  {"QPlatformTheme", "Save"},
    {"QPlatformTheme", "Open"},   {"QPlatformTheme", "Close"},   {"QPlatformTheme", "Discard"},
    {"QPlatformTheme", "Don't Save"}, {"QPlatformTheme", "&Yes"}, {"QPlatformTheme", "&No"},
    {"QPlatformTheme", "Apply"},  {"QPlatformTheme", "Reset"},   {"QPlatformTheme", "Help"},
    {"QMessageBox", "Show Details..."}, {"QMessageBox", "Hide Details..."},
};

// The <title> of the help page in `language`; empty when there is none.
QString helpPageTitle(const QString& language)
{
    // Each language has a folder of its own below the help directory, so "de" leads to
    // de/CreatingAWorld.html.
    QFile page(QStringLiteral(VELLISCA_HELP_DIR "/%1/CreatingAWorld.html").arg(language));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    // The capture stops at the next '<'. A page without a title gives no match, and captured(1) is
    // then an empty string, the same result as for a missing page.
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    return title.match(QString::fromUtf8(page.readAll())).captured(1);
}

// Collects the visible top-level widgets of type T. The result is a list of its own, so a caller
// may close the widgets while going through it; hidden ones are left out, as a closed dialog can
// linger among the top-level widgets until it is deleted.
template <typename T>
QList<T*> shownTopLevels()
{
    QList<T*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            shown.append(found);
    }
    return shown;
}

// Rejects the open dialogs as if the user had cancelled them. The preferences and the export
// dialog are QDialogs too, but they are the shell's own windows and stay open.
void closeShownDialogs()
{
    for (QDialog* dialog : shownTopLevels<QDialog>()) {
        if (!qobject_cast<PreferencesWindow*>(dialog) && !qobject_cast<ExportAudioDialog*>(dialog))
            dialog->reject();
    }
    // Lets the events that the closing posted run, so that the next search starts from a settled
    // screen.
    QCoreApplication::processEvents();
}

// Why a widget's text does not fit in it, or an empty string.
QString clipping(QWidget* widget)
{
    // The size a widget has is held against the size it asks for. Labels, group boxes, buttons and
    // combo boxes are judged; other kinds come out as fitting.
    const QSize has = widget->size();
    const QSize wants = widget->sizeHint();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return QString();
        // A wrapping label has no single size it needs: the narrower it is, the taller it gets. So
        // the height is asked for at its present width: 48 px needed in a label 32 px high gives
        // "needs 48 px of height, has 32".
        if (label->wordWrap()) {
            const int height = label->heightForWidth(has.width());
            return height > has.height() ? QStringLiteral("needs %1 px of height, has %2").arg(height).arg(has.height())
                                         : QString();
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // Its contents have a layout of their own: the title is what it shows itself.
        const int title = group->fontMetrics().horizontalAdvance(withoutMarks(group->title()));
        // Only the width counts here, and the title was measured without its mnemonic mark, which
        // is not drawn as a character.
        return title > has.width() ? QStringLiteral("its title needs %1 px, has %2").arg(title).arg(has.width()) : QString();
    } else if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QComboBox*>(widget)) {
        return QString();
    }
    // A button that shows only an icon has no text to lose, however small it is.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->text().isEmpty())
        return QString();
    // Having exactly the wanted size is enough. A button that wants 120×30 and has 118×30 gives
    // "needs 120×30, has 118×30".
    if (has.width() < wants.width() || has.height() < wants.height())
        return QStringLiteral("needs %1×%2, has %3×%4").arg(wants.width()).arg(wants.height()).arg(has.width()).arg(has.height());
    return QString();
}

}  // namespace

// Each row of a test makes its own translators, directory and shell through useLanguage and
// startShell, in that order, and cleanup takes them down again. What initTestCase sets up stays
// for the whole run.
class TestTranslatedWindows final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyTextTranslated_data();
    void everyTextTranslated();
    void germanClipsNothing_data();
    void germanClipsNothing();

private:
    void useLanguage(const QString& language);
    void startShell();
    TranslatedTexts translatedTexts(const QString& language) const;
    void walkAlerts(TextWalk& walk);

    // The shell holds a plain pointer to the dialogs and works with files below the directory, so
    // it has to go before both.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<apptest::ScriptedDialogs> m_dialogs;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

void TestTranslatedWindows::initTestCase()
{
    // Turns the standard paths to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // The rows close their last window again and again, and by default that would tell the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program's own English first, so that the language under test is asked before it.
    installTranslations();
}

// Runs after a failed or skipped row too, so each of the pointers may still be null here.
void TestTranslatedWindows::cleanup()
{
    // The dialogs go while the shell that opened some of them is still alive.
    closeShownDialogs();
    if (m_shell)
        m_shell->shutDown();
    m_shell.reset();
    m_dialogs.reset();
    m_dir.reset();
    // The translators are removed only once the shell is gone: removing one sends a language
    // change to the windows that exist.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_translator.reset();
    m_qtTranslator.reset();
    // The next row, or a later test, must not inherit this row's number and date formats.
    QLocale::setDefault(QLocale::system());
}

// Must run before startShell, so that the windows are built in this language. A failed QVERIFY
// leaves only this function, so the caller has to ask currentTestFailed before it goes on.
void TestTranslatedWindows::useLanguage(const QString& language)
{
    QLocale::setDefault(QLocale(language));
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(m_translator->load(QStringLiteral(":/i18n/vellisca_%1.qm").arg(language)));
    // Qt asks the translator installed last first, so this one comes before the English of
    // initTestCase, which still answers for a text that has no translation here.
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));
    m_qtTranslator = std::make_unique<QTranslator>();
    // This file comes from the Qt installation and not from the program's resources, so it may be
    // missing on a machine where the program itself is complete.
    QVERIFY2(m_qtTranslator->load(QStringLiteral("qtbase_%1").arg(language),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
             "Qt's own translations are missing (package qt6-translations-l10n)");
    QVERIFY(QCoreApplication::installTranslator(m_qtTranslator.get()));
}

// Brings up a shell with its files below a new temporary directory and opens a copy of the demo
// world in it. As in useLanguage, a failed check returns from here alone.
void TestTranslatedWindows::startShell()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<apptest::ScriptedDialogs>();
    AppShellOptions options;
    options.preferencesPath = m_dir->filePath(QStringLiteral("preferences.plist"));
    options.dialogs = m_dialogs.get();
    options.trayAvailable = true;
    options.realtimeOutput = false;
    options.autostartEntry = m_dir->filePath(QStringLiteral("autostart/vellisca.desktop"));
    // A fixed, empty answer keeps the names of this machine's sound devices, which no translation
    // covers, out of the windows.
    options.listOutputDevices = [] { return QStringList(); };
    m_shell = std::make_unique<AppShell>(options);
    m_shell->startUp();
    // The demo world: loop sounds, groups, environment sounds and a picture.
    const QString world = m_dir->filePath(QStringLiteral("Demo.vellisca"));
    QVERIFY(QDir().mkpath(world));
    // The listing gives the files of one folder only, so the two subfolders are named beside ".",
    // the top of the package.
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("Loop Sounds"), QStringLiteral("Environment Sounds")}) {
        const QDir from(QDir(QStringLiteral(VELLISCA_DEMO_WORLD)).filePath(folder));
        const QDir to(QDir(world).filePath(folder));
        QVERIFY(to.mkpath(QStringLiteral(".")));
        for (const QString& file : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(file), to.filePath(file)));
    }
    // Later steps read gCurrentWorld without a check, so the world has to be open before the test
    // goes on.
    QCOMPARE(m_shell->doOpenDocsEvent({world}), status::kOK);
}

// Gathers what a window may show in `language`. It needs the open world and the Qt translator of
// useLanguage, and takes the world's names as they are at the time of the call.
TranslatedTexts TestTranslatedWindows::translatedTexts(const QString& language) const
{
    TranslatedTexts texts;
    for (const Message& message : readTranslationFile(translationFilePath(language))) {
        // Each plural form is a text of its own, since a window shows whichever one its number
        // calls for.
        for (const QString& form : message.forms)
            texts.addTranslation(form);
    }
    // Asks this one translator directly. QCoreApplication::translate would hand back the English
    // source for a text that is missing, and English would then pass as a translation.
    for (const auto& qt : kQtTexts)
        texts.addTranslation(m_qtTranslator->translate(qt[0], qt[1]));
    // The title is read from the page's HTML, not from the .ts file, so it is added separately.
    texts.addTranslation(helpPageTitle(language));
    // The world's own texts and files, and the program's name.
    texts.allow(QApplication::applicationDisplayName());
    texts.allow(QStringLiteral("Vellisca"));
    texts.allow(gCurrentWorld->getName());
    texts.allow(gCurrentWorld->getAuthor());
    texts.allow(gCurrentWorld->getDescription());
    // Names are reached through IDs, so each position is first turned into its ID; the two loops
    // below do the same for the sounds.
    for (qint32 i = 0; i < gCurrentWorld->getNumGroups(); ++i)
        texts.allow(gCurrentWorld->getGroupName(gCurrentWorld->getIndGroupID(i)));
    for (qint32 i = 0; i < gCurrentWorld->getNumLoopSounds(); ++i)
        texts.allow(gCurrentWorld->getLoopSoundFilename(gCurrentWorld->getIndLoopSoundID(i)));
    for (qint32 i = 0; i < gCurrentWorld->getNumEnvironmentSounds(); ++i)
        texts.allow(gCurrentWorld->getEnvironmentSoundFilename(gCurrentWorld->getIndEnvironmentSoundID(i)));
    // Comes after the last text is added and before the caller's first question to covers.
    texts.finish();
    return texts;
}

// Makes the alerts from invented errors, shows them one by one as real message boxes and walks
// each. Nothing has to go wrong for this: the statuses, file names and picture problems are filled
// in by hand.
void TestTranslatedWindows::walkAlerts(TextWalk& walk)
{
    // This record holds four files under three headings, two of them not found; `one` below holds
    // a single file. The pair reaches the wording for several files and for one.
    RefusedSounds refused;
    for (const char* name : {"a.ogg", "b.ogg"})
        refused.notFound.add(QString::fromLatin1(name));
    refused.notPlayable.add(QStringLiteral("c.ogg"));
    refused.beyondCapacity.add(QStringLiteral("d.ogg"));
    RefusedSounds one;
    one.notFound.add(QStringLiteral("a.ogg"));
    PictureReading tooLarge;
    tooLarge.problem = PictureReading::Problem::TooLarge;
    // A size far beyond a usual picture, for the alert about a picture that is too large; the
    // other two problems are set without one.
    tooLarge.fileSize = QSize(40000, 30000);
    PictureReading unknown;
    unknown.problem = PictureReading::Problem::UnknownFormat;
    PictureReading damaged;
    damaged.problem = PictureReading::Problem::Damaged;
    const QString path = m_dir->filePath(QStringLiteral("Rain.vellisca"));
    // One entry for each of eight reasons, all with the same path, so that the reason alone
    // changes the wording. The list is used whole and, cut to its first entry, as the case of a
    // single file.
    QList<RefusedFile> files;
    for (RefusedFile::Reason reason :
         {RefusedFile::Reason::NotFound, RefusedFile::Reason::NotASound, RefusedFile::Reason::Unreadable,
          RefusedFile::Reason::AlreadyALoopSound, RefusedFile::Reason::LoopSoundsFull,
          RefusedFile::Reason::EnvironmentSoundsFull, RefusedFile::Reason::NotPlayable, RefusedFile::Reason::NotAPicture}) {
        RefusedFile file;
        file.path = m_dir->filePath(QStringLiteral("x.ogg"));
        file.reason = reason;
        files.append(file);
    }
    // Some functions stand here several times because a status, a count or a flag may choose
    // another sentence: filesLeftOutOfSave gets one name and then two, loginStartNotChanged gets
    // true and then false.
    QList<Alert> alerts = {
        alerttext::openingFailed(status::kIOError),
        alerttext::packageNotOpened(status::kNotFound, path),
        alerttext::noWorldAmong(status::kNotFound, {path, path + QLatin1Char('2')}),
        alerttext::keptChangesNotRestored(status::kNotPropertyList),
        alerttext::keptChangesNotRestored(status::kIOError),
        alerttext::soundsRefused(refused),
        alerttext::soundsRefused(one),
        alerttext::filesLeftOutOfSave({QStringLiteral("a.ogg")}),
        alerttext::filesLeftOutOfSave({QStringLiteral("a.ogg"), QStringLiteral("b.ogg")}),
        alerttext::interruptedSaveNotPlaced(status::kIOError, path),
        alerttext::saveFailed(SaveResult(status::kDiskFull)),
        alerttext::saveFailed(SaveResult(status::kIOError, path)),
        alerttext::saveAsFailed(SaveResult(status::kWritePermission)),
        alerttext::packageNotWritable(status::kWritePermission),
        alerttext::archiveNotOpened(status::kBadArchive, path),
        alerttext::archiveNotOpened(status::kUnsafeArchive, path),
        alerttext::archiveNotOpened(status::kArchiveTooLarge, path),
        alerttext::archiveNotOpened(status::kDiskFull, path),
        alerttext::worldNotShared(status::kArchiveTooLarge, path),
        alerttext::worldNotShared(status::kIOError, path),
        alerttext::noSoundOutput(),
        alerttext::changesNotKept(m_dir->path()),
        alerttext::loginStartNotChanged(status::kPermissionDenied, path, true),
        alerttext::loginStartNotChanged(status::kPermissionDenied, path, false),
        alerttext::filesNotAdded(files),
        alerttext::filesNotAdded(files.mid(0, 1)),
        alerttext::groupsFull(),
        alerttext::pictureNotTaken(path, tooLarge),
        alerttext::pictureNotTaken(path, unknown),
        alerttext::pictureNotTaken(path, damaged),
    };
    // Goes through the errors of opening a world by name. The last is a bare number and not a
    // named status, so the wording for such a code is read as well.
    for (Status error : {status::kNotPropertyList, status::kNotFound, status::kFileTooLarge, status::kPermissionDenied,
                         status::kIOError, status::kNotADirectory, status::kNotAFile, status::kOutOfMemory, status::kBadName,
                         status::kParamError, Status(-12345)})
        alerts << alerttext::openingFailed(error, QStringLiteral("Rain"));
    // The same for saving, with its own set of errors; a status that is in both lists can be
    // worded differently here.
    for (Status error : {status::kDiskFull, status::kWritePermission, status::kPermissionDenied, status::kIOError,
                         status::kNotFound, status::kDuplicateName, status::kBadName, status::kFileBusy,
                         status::kFileTooLarge, status::kOutOfMemory, Status(-12345)})
        alerts << alerttext::saveFailed(SaveResult(error));
    QtAlertPresenter presenter;
    // as_const keeps the loop from detaching, and so copying, the list.
    for (const Alert& alert : std::as_const(alerts)) {
        presenter.present(alert);
        QCoreApplication::processEvents();
        const QList<QMessageBox*> boxes = shownTopLevels<QMessageBox>();
        // Exactly one box must be up: none means that the alert did not appear, two that the one
        // before it did not close.
        QCOMPARE(boxes.size(), 1);
        walk.walkWindow(boxes.constFirst(), QStringLiteral("alert"));
        // Closes the box without pressing a button, so that the next round again finds only its
        // own.
        boxes.constFirst()->done(0);
        QCoreApplication::processEvents();
    }
}

void TestTranslatedWindows::everyTextTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("mayBeUnfinished");
    for (const Language& language : kLanguages)
        QTest::newRow(language.code) << QString::fromLatin1(language.code) << language.mayBeUnfinished;
}

// First opens and walks all that can be shown, collecting the texts in `walk`; then gathers the
// translations and allowed names; last compares the two. Nothing is judged while walking, so one
// run names every text that is missing.
void TestTranslatedWindows::everyTextTranslated()
{
    QFETCH(QString, language);
    QFETCH(bool, mayBeUnfinished);
    const int unfinished = unfinishedCount(readTranslationFile(translationFilePath(language)));
    // Both conditions are needed. A language not marked as unfinished is never skipped, and its
    // gaps are left for the comparison at the end to find.
    if (mayBeUnfinished && unfinished > 0)
        QSKIP(qPrintable(QStringLiteral("vellisca_%1.ts is still being translated: %2 entries to go")
                             .arg(language)
                             .arg(unfinished)));
    useLanguage(language);
    startShell();
    // The checks inside the two helpers return only from the helpers. Without this line the test
    // would go on without a shell or an open world.
    if (QTest::currentTestFailed())
        return;

    TextWalk walk;
    // The windows, each made as the user would make it.
    for (CommandID command : {command::kWorldEditor, command::kWorldInfo, command::kAbout, command::kHelp,
                              command::kLiveView, command::kPreferences, command::kExportAudio})
        QVERIFY(dispatchCommand(command));
    // The windows have to be shown and laid out before the walk, which takes visible widgets only.
    QCoreApplication::processEvents();
    walk.walkWindow(gWorldEditorWindow->widget(), QStringLiteral("editor"));
    walk.walkWindow(gGetInfoWindow->widget(), QStringLiteral("info window"));
    walk.walkWindow(gAboutWindow->widget(), QStringLiteral("about window"));
    walk.walkWindow(gHelpWindow->widget(), QStringLiteral("help window"));
    walk.walkWindow(gLiveViewWindow->widget(), QStringLiteral("live view"));
    // Checked before they are walked, so a window that was not made fails here.
    QVERIFY(m_shell->preferencesWindow() && m_shell->exportAudioDialog());
    walk.walkWindow(m_shell->preferencesWindow(), QStringLiteral("preferences"));
    walk.walkWindow(m_shell->exportAudioDialog(), QStringLiteral("export dialog"));

    // The menus: the menu bar's, the context menu, the tray's and its tooltip.
    AppMenus* menus = m_shell->menus();
    for (QMenu* menu : {menus->fileMenu(), menus->editMenu(), menus->worldMenu(), menus->helpMenu(),
                        menus->applicationMenu()})
        walk.walkMenu(menu, QStringLiteral("menu bar"));
    // The tray menu is filled on request; read before this call, it could lack its items.
    menus->populateTrayMenu();
    walk.walkMenu(menus->trayMenu(), QStringLiteral("tray"));
    // Starts a timer, so that the menu is also read in its running state; the menus above were
    // read before that.
    m_shell->sleepTimerMenu()->presetAction(15)->trigger();
    walk.walkMenu(m_shell->sleepTimerMenu()->menu(), QStringLiteral("sleep timer running"));
    // A tray icon is no widget and no menu item, so its tooltip is added by hand, here with the
    // timer running.
    walk.add(QStringLiteral("tray tooltip"), menus->trayIcon()->toolTip());
    // The editor window has menu bars of its own, found by searching its children; an action
    // without a menu is passed over.
    for (QMenuBar* bar : gWorldEditorWindow->widget()->findChildren<QMenuBar*>()) {
        for (QAction* action : bar->actions()) {
            if (action->menu())
                walk.walkMenu(action->menu(), QStringLiteral("editor menu bar"));
        }
    }

    // The dialogs the shell asks with, on screen.
    QtShellDialogs dialogs;
    // Walks whatever dialog has just opened and closes it again, so that the next question finds
    // only its own. The preferences and the export dialog are still open from above and were
    // walked there, so they are left out.
    const auto walkDialogs = [&walk](const QString& where) {
        QCoreApplication::processEvents();
        const QList<QDialog*> shown = shownTopLevels<QDialog>();
        for (QDialog* dialog : shown) {
            if (!qobject_cast<PreferencesWindow*>(dialog) && !qobject_cast<ExportAudioDialog*>(dialog))
                walk.walkWindow(dialog, where);
        }
        closeShownDialogs();
    };
    // The answers go to empty functions: the texts are all that counts here, and walkDialogs
    // dismisses the dialog. The flag separates the question on quitting from the plain one below.
    dialogs.askSaveChanges(QStringLiteral("Rain"), true, [](ShellDialogs::SaveChangesAnswer) {});
    walkDialogs(QStringLiteral("save changes on quitting"));
    dialogs.askSaveChanges(QStringLiteral("Rain"), false, [](ShellDialogs::SaveChangesAnswer) {});
    walkDialogs(QStringLiteral("save changes"));
    dialogs.offerRecovery(QStringLiteral("Rain"), QDateTime::currentDateTime(), [](ShellDialogs::RecoveryAnswer) {});
    walkDialogs(QStringLiteral("recovery"));
    dialogs.offerInterruptedSave(QStringLiteral("Rain"), m_dir->filePath(QStringLiteral("Rain.vellisca.new")),
                                 [](ShellDialogs::InterruptedSaveAnswer) {});
    walkDialogs(QStringLiteral("interrupted save"));
    dialogs.chooseWorldToOpen([](const QString&) {});
    walkDialogs(QStringLiteral("open dialog"));
    dialogs.chooseWhereToSave(m_dir->path(), QStringLiteral("Rain"), [](const QString&, const QString&) {});
    walkDialogs(QStringLiteral("save dialog"));
    // This dialog is opened by the shell's own menu action and not through `dialogs`, but it is
    // found on screen in the same way.
    m_shell->sleepTimerMenu()->customAction()->trigger();
    walkDialogs(QStringLiteral("sleep timer dialog"));
    // A failed check in there ends walkAlerts alone. The rest of this test still runs, and the
    // test is reported as failed.
    walkAlerts(walk);

    // The live view's lanes, as it draws them: their names, and why one stays silent.
    const TranslatedTexts translated = translatedTexts(language);
    // Adds a group with an empty name, so that a lane without a name of its own is seen too. It
    // comes after the allowed names were gathered, so whatever the lane shows instead has to be a
    // translation.
    gCurrentWorld->addGroup(QString());
    LiveWorld live(*gCurrentWorld);
    // Painted text sits in no widget where walkWindow could find it, so the lanes are taken from
    // the model.
    for (const LiveWorld::Lane& lane : live.snapshot().lanes) {
        walk.add(QStringLiteral("live view lane"), lane.label);
        walk.add(QStringLiteral("live view lane"), lane.silentReason);
        for (const QString& note : lane.notes)
            walk.add(QStringLiteral("live view lane note"), note);
    }

    QStringList untranslated;
    for (const SeenText& seen : walk.texts()) {
        if (!translated.covers(seen.text))
            untranslated << seen.where + QLatin1String(": ") + seen.text;
    }
    // With nothing gathered, the list of untranslated texts would be empty as well and the test
    // would pass without having looked at anything.
    QVERIFY2(!walk.texts().isEmpty(), "no texts seen");
    for (const QString& text : std::as_const(untranslated))
        qWarning("not translated: %s", qPrintable(text));
    QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("not translated into %1:\n").arg(language) +
                                                untranslated.join(QLatin1Char('\n'))));
}

void TestTranslatedWindows::germanClipsNothing_data()
{
    // The command travels as an int, a type Qt Test can store in a column as it is, and is turned
    // back into a CommandID in the test.
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("atMinimumSize");
    // The editor has two rows: squeezed to its smallest, and at the size it opens with. The other
    // windows are measured only as they open.
    QTest::newRow("editor at its minimum size") << int(command::kWorldEditor) << true;
    QTest::newRow("editor") << int(command::kWorldEditor) << false;
    QTest::newRow("info window") << int(command::kWorldInfo) << false;
    QTest::newRow("about window") << int(command::kAbout) << false;
    QTest::newRow("help window") << int(command::kHelp) << false;
    QTest::newRow("live view") << int(command::kLiveView) << false;
    QTest::newRow("preferences") << int(command::kPreferences) << false;
    QTest::newRow("export dialog") << int(command::kExportAudio) << false;
}

// Opens one window in German, shrinks it if the row asks for that, and measures the visible texts
// once as it stands and again with each tab in front. What is too small is collected and reported
// together.
void TestTranslatedWindows::germanClipsNothing()
{
    QFETCH(int, command);
    QFETCH(bool, atMinimumSize);
    useLanguage(QStringLiteral("de"));
    startShell();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(dispatchCommand(CommandID(command)));
    QCoreApplication::processEvents();
    QWidget* top = nullptr;
    // A command without a case leaves `top` null, and the check after the switch then fails the
    // row.
    switch (CommandID(command)) {
    case command::kWorldEditor: top = gWorldEditorWindow->widget(); break;
    case command::kWorldInfo: top = gGetInfoWindow->widget(); break;
    case command::kAbout: top = gAboutWindow->widget(); break;
    case command::kHelp: top = gHelpWindow->widget(); break;
    case command::kLiveView: top = gLiveViewWindow->widget(); break;
    case command::kPreferences: top = m_shell->preferencesWindow(); break;
    case command::kExportAudio: top = m_shell->exportAudioDialog(); break;
    }
    QVERIFY(top && top->isVisible());
    if (atMinimumSize) {
        // As small as the user can drag it: the layout holds the rest.
        top->resize(1, 1);
        // The new size reaches the child widgets through events; measured before them, they would
        // still have their old sizes.
        QCoreApplication::processEvents();
        // The request for 1×1 is raised to the window's minimum. If the width is still 1, nothing
        // holds the window open and measuring its texts would say nothing.
        QVERIFY2(top->width() > 1, "the window has no minimum size");
    }
    // Gives layout work posted during the earlier round a chance to finish before anything is
    // measured.
    QCoreApplication::processEvents();

    QStringList clipped;
    // Measures what is visible at the moment of the call and appends to `clipped`, so it has to be
    // called again after each change of tab.
    const auto check = [&clipped, top] {
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            // A page behind the front tab may not have been laid out for the present size, so its
            // widgets wait until their tab is raised.
            if (!widget->isVisibleTo(top) || widget->isWindow())
                continue;
            // Used only in the message, to tell the reader which widget is meant; kinds without a
            // text here get an empty one.
            const QString text = qobject_cast<QLabel*>(widget)            ? qobject_cast<QLabel*>(widget)->text()
                                 : qobject_cast<QAbstractButton*>(widget) ? qobject_cast<QAbstractButton*>(widget)->text()
                                 : qobject_cast<QGroupBox*>(widget)       ? qobject_cast<QGroupBox*>(widget)->title()
                                 : qobject_cast<QComboBox*>(widget)       ? qobject_cast<QComboBox*>(widget)->currentText()
                                                                          : QString();
            // A finding reads like: QLabel titleLabel “Titel”: needs 60×16, has 52×16. All four
            // parts go into one arg call, so a percent sign within a shown text is not taken for a
            // placeholder.
            if (const QString why = clipping(widget); !why.isEmpty())
                clipped << QStringLiteral("%1 %2 “%3”: %4")
                               .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text, why);
            // A tab bar passes `clipping` unjudged, as it is none of the kinds measured there, so
            // its tabs are measured one by one here.
            if (auto* bar = qobject_cast<QTabBar*>(widget)) {
                for (int i = 0; i < bar->count(); ++i) {
                    // Whole, and wide enough for its text not to be elided.
                    const QRect tab = bar->tabRect(i);
                    // The mnemonic mark is taken off first, since it is not drawn as a character
                    // and would make the text seem wider.
                    const int text = bar->fontMetrics().horizontalAdvance(withoutMarks(bar->tabText(i)));
                    // A tab has to be wider than its text: for a text of 80 px, a tab of 80 px is
                    // reported and one of 81 px passes. A tab that reaches out of its bar is
                    // reported whatever its width.
                    if (!bar->rect().contains(tab) || tab.width() <= text)
                        clipped << QStringLiteral("tab “%1”: %2 px wide for a text of %3, in a bar %4 px wide")
                                       .arg(bar->tabText(i))
                                       .arg(tab.width())
                                       .arg(text)
                                       .arg(bar->width());
                }
            }
        }
    };
    const QList<QTabWidget*> tabs = top->findChildren<QTabWidget*>();
    // A window without tabs is measured only here; one with tabs is measured on the page it opens
    // with.
    check();
    for (QTabWidget* tab : tabs) {
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            // The page just raised gets its layout through events, so they have to run before it
            // is measured.
            QCoreApplication::processEvents();
            check();
        }
    }
    // Widgets outside the pages are measured again for each tab, so the same finding can turn up
    // many times.
    clipped.removeDuplicates();
    // The window's size is part of the message, because the findings hold for that size alone.
    QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("at %1×%2:\n").arg(top->width()).arg(top->height()) +
                                           clipped.join(QLatin1Char('\n'))));
}

// Provides a main that makes a QApplication, which the widgets need, and runs the test slots.
QTEST_MAIN(TestTranslatedWindows)
#include "tst_translatedwindows.moc"
