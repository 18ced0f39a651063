// The dialogs on screen, driven as a user drives them: a world package is one item to open,
// and naming an existing one in Save As asks before replacing it.

#include "AppTestSupport.h"

#include "app/Application.h"
#include "app/ExportAudioDialog.h"
#include "app/ShellDialogs.h"
#include "app/playback/SleepTimer.h"
#include "app/playback/SleepTimerMenu.h"
#include "ui/DialogLooks.h"
#include "world/World.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Finds a dialog by its type among the application's top-level windows, since the cases get no
// pointer to what the shell dialogs put up. Hidden ones are passed over, so a dialog that is
// closed but not yet deleted is not taken for the new one. The first match wins, which is why
// cleanup() closes leftovers between cases. Null when none is up.
template <typename T>
T* shownTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// The dialog's Open or Save button.
QPushButton* acceptButton(QFileDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    if (!buttons)
        return nullptr;
    // The button is picked by its role and not by its label, because the label is itself under
    // test and differs between opening and saving.
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Pressed as a user would.
void pressAccept(QFileDialog* dialog)
{
    // QVERIFY returns from this helper only: a failure is recorded, but the calling case runs on
    // with the dialog unpressed.
    QPushButton* accept = acceptButton(dialog);
    QVERIFY(accept);
    QVERIFY(accept->isEnabled());
    // click() emits its signals before it returns. The callers rely on this and compare the answer
    // on the next line, without waiting.
    accept->click();
}

// The label without its shortcut marker, so "&Save" reads "Save". Without an accept button it is
// empty, which makes the caller's comparison fail instead of dereferencing null.
QString acceptText(QFileDialog* dialog)
{
    const QPushButton* accept = acceptButton(dialog);
    return accept ? accept->text().remove(QLatin1Char('&')) : QString();
}

// The text has to match exactly, a shortcut marker included, unlike in acceptText(). The loop ends
// right after the click, as the click can close the box whose buttons are being walked. Reaching
// the end means that no button matched, and fails the case.
void clickButton(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable("no button " + text));
}

// Wraps the default style and answers a single hint itself. It gives the no-icon check in
// theDialogsLookAlike() something to catch: under a style that adds no icons anyway, that check
// would pass whatever the program did.
class IconsOnStandardButtonsStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

// Qt Test runs initTestCase() once, then init() before and cleanup() after each data row. The rows
// share one temporary folder, and each must leave no dialog up, for the next one searches all
// top-level windows.
class TestShellDialogs final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setApplicationIdentity();
        // As a desktop whose theme puts icons on standard dialog buttons (OK, Cancel, Save)
        // and on no others.
        QApplication::setStyle(new IconsOnStandardButtonsStyle);
        // Proves that the style took effect: a standard OK button does get an icon. This has to be
        // checked before the icons are turned off below, or the later checks could pass for the
        // wrong reason.
        QDialogButtonBox themed(QDialogButtonBox::Ok);
        QVERIFY(!themed.button(QDialogButtonBox::Ok)->icon().isNull());
        useDialogButtonsWithoutIcons();
    }

    void cleanup()
    {
        // What a failed case left up goes, so that the next finds its own dialog.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                widget->close();
        }
        // A widget marked for deletion goes only when its deferred-delete event is handled,
        // normally back in the event loop. Sending these events here, for every receiver, removes
        // the closed dialogs before the next row starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Repeated for each row in the same folder, so both steps must succeed over what an earlier
    // row left. mkpath() does, as it returns true for a folder that already exists.
    void init()
    {
        QVERIFY(dir.isValid());
        QVERIFY(apptest::writeWorldPackage(dir.filePath("Rain.vellisca"), "Rain"));
        QVERIFY(QDir().mkpath(dir.filePath("Folder")));
    }

    void openChoosesAPackageAsOneItem_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("chosen");  // empty: the dialog stays up
        QTest::newRow("the package") << "Rain.vellisca" << "Rain.vellisca";
        QTest::newRow("its data.plist") << "Rain.vellisca/data.plist" << "Rain.vellisca";
        QTest::newRow("a plain folder is entered") << "Folder" << "";
    }

    // The starting text tells three outcomes apart: "unanswered" while the callback has not run,
    // an empty path after a cancel, and otherwise the chosen path.
    void openChoosesAPackageAsOneItem()
    {
        QFETCH(QString, named);
        QFETCH(QString, chosen);
        QtShellDialogs dialogs;
        QString answer = QStringLiteral("unanswered");
        dialogs.chooseWorldToOpen([&](const QString& path) { answer = path; });
        auto* dialog = shownTopLevel<QFileDialog>();
        QVERIFY(dialog);
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.filePath(named));
        pressAccept(dialog);
        // With "Folder", accepting moves the dialog into that folder and calls nothing back. Only
        // the reject() that follows delivers an answer, the empty path.
        if (chosen.isEmpty()) {
            QCOMPARE(answer, QStringLiteral("unanswered"));
            QCOMPARE(dialog->directory().absolutePath(), dir.filePath(named));
            dialog->reject();
            QCOMPARE(answer, QString());
        } else {
            QCOMPARE(answer, dir.filePath(chosen));
        }
    }

    // init() has made Rain.vellisca but no Wind.vellisca. "Wind" therefore becomes a free name and
    // is saved unasked, while "Rain" gains the extension first, meets the existing package and has
    // to ask.
    void saveAsAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("answer");  // the button pressed in the question
        QTest::addColumn<QString>("saved");   // the package name handed on; empty: none yet
        QTest::newRow("a new name gets the extension") << "Wind" << false << "" << "Wind.vellisca";
        QTest::newRow("an existing package, replaced") << "Rain.vellisca" << true << "Replace" << "Rain.vellisca";
        QTest::newRow("an existing package without extension") << "Rain" << true << "Replace" << "Rain.vellisca";
        QTest::newRow("an existing package, not replaced") << "Rain.vellisca" << true << "Cancel" << "";
    }

    void saveAsAsksBeforeReplacing()
    {
        QFETCH(QString, named);
        QFETCH(bool, asked);
        QFETCH(QString, answer);
        QFETCH(QString, saved);
        QtShellDialogs dialogs;
        QString folder = QStringLiteral("unanswered"), name;
        dialogs.chooseWhereToSave(dir.path(), QStringLiteral("Rain.vellisca"), [&](const QString& f, const QString& n) {
            folder = f;
            name = n;
        });
        auto* dialog = shownTopLevel<QFileDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), dir.path());
        // value(0) gives an empty string when nothing is selected, so the comparison fails cleanly
        // where an index would run past the list.
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Rain.vellisca"));
        // A package is a folder, yet naming one is saving, not entering it.
        QCOMPARE(acceptText(dialog), QStringLiteral("Save"));
        dialog->selectFile(named);
        // Checked again after naming, because QFileDialog can relabel its accept button once the
        // name it holds is that of a folder.
        QCOMPARE(acceptText(dialog), QStringLiteral("Save"));
        pressAccept(dialog);
        QMessageBox* question = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                question = box;
        }
        // Fails both ways: when a needed question is missing and when a new name is questioned.
        QCOMPARE(question != nullptr, asked);
        if (question) {
            QVERIFY(question->text().contains("Rain.vellisca"));
            QCOMPARE(folder, QStringLiteral("unanswered"));  // nothing chosen while it asks
            // Cancel is a standard button whose label comes from Qt's own translations, so it is
            // looked up there. "Replace" is matched as written in the row.
            clickButton(question, answer == "Cancel" ? QApplication::translate("QPlatformTheme", "Cancel") : answer);
        }
        // Cancelling the question returns to the save dialog, still up and with no answer given.
        // Rejecting that dialog then reports an empty folder.
        if (saved.isEmpty()) {
            QCOMPARE(folder, QStringLiteral("unanswered"));
            QVERIFY(dialog->isVisible());
            dialog->reject();
            QCOMPARE(folder, QString());
        } else {
            QCOMPARE(folder, dir.path());
            QCOMPARE(name, saved);
        }
    }

    void askSaveChangesAnswers_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("Save") << int(QMessageBox::Save) << int(ShellDialogs::SaveChangesAnswer::Save);
        QTest::newRow("Don't Save") << int(QMessageBox::Discard) << int(ShellDialogs::SaveChangesAnswer::DontSave);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << int(ShellDialogs::SaveChangesAnswer::Cancel);
    }

    void askSaveChangesAnswers()
    {
        QFETCH(int, button);
        QFETCH(int, answer);
        QtShellDialogs dialogs;
        // Stands for no answer yet, so a callback that never runs fails the comparison.
        int got = -1;
        dialogs.askSaveChanges(QStringLiteral("Rain"), true,
                               [&](ShellDialogs::SaveChangesAnswer a) { got = int(a); });
        auto* box = shownTopLevel<QMessageBox>();
        QVERIFY(box);
        QVERIFY(box->text().contains("Rain"));
        // The label has a typographic apostrophe; a straight one, as in the row's name, would not
        // match.
        QCOMPARE(box->button(QMessageBox::Discard)->text(), QStringLiteral("Don’t Save"));
        box->button(QMessageBox::StandardButton(button))->click();
        QCOMPARE(got, answer);
    }

    void interruptedSaveAnswers_data()
    {
        QTest::addColumn<QString>("button");  // empty: the box is closed with Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("Open") << "Open" << int(ShellDialogs::InterruptedSaveAnswer::Open);
        QTest::newRow("Keep") << "Keep" << int(ShellDialogs::InterruptedSaveAnswer::Keep);
        // Escape must count as Keep, so dismissing the box never opens anything.
        QTest::newRow("Escape") << "" << int(ShellDialogs::InterruptedSaveAnswer::Keep);
    }

    void interruptedSaveAnswers()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QtShellDialogs dialogs;
        int got = -1;
        dialogs.offerInterruptedSave(QStringLiteral("Rain"), QStringLiteral("/worlds/.Rain.save-h-1-2.vellisca"),
                                     [&](ShellDialogs::InterruptedSaveAnswer a) { got = int(a); });
        auto* box = shownTopLevel<QMessageBox>();
        QVERIFY(box);
        QVERIFY(box->text().contains("Rain"));
        QVERIFY(box->informativeText().contains("/worlds/.Rain.save-h-1-2.vellisca"));
        if (button.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else
            clickButton(box, button);
        // Waits while events are handled, as the answer may come after the key press or click has
        // returned.
        QTRY_COMPARE(got, answer);
    }

    // Every dialog of ours, as it first shows: its title, its buttons, its file list.
    void theDialogsLookAlike_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        QTest::newRow("open") << "open" << "Open World";
        QTest::newRow("save as") << "save" << "Save World As";
        QTest::newRow("ask save changes") << "ask" << "Vellisca";
        QTest::newRow("sleep timer") << "sleep" << "Sleep Timer";
        QTest::newRow("export") << "export" << "Export Audio";
        QTest::newRow("export's file") << "exportFile" << "Export Audio";
    }

    void theDialogsLookAlike()
    {
        QFETCH(QString, which);
        QFETCH(QString, title);
        useDialogButtonsWithoutIcons();
        // A larger font than the toolkit's own, as many users set: the columns grow with it.
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * 1.4);
        QApplication::setFont(font);
        // A failed check returns early, so the font is reset by a guard. Left in place, it would
        // grow with each row: 10 points, then 14, then 19.6.
        const auto restoreFont = qScopeGuard([] { QApplication::setFont(QFont()); });
        QtShellDialogs dialogs;
        // Declared before the menu that holds its address, so that it is destroyed after it.
        SleepTimer timer;
        SleepTimerMenu timerMenu(&timer);
        World world;
        world.setName(QStringLiteral("Rain"));
        std::unique_ptr<ExportAudioDialog> exportDialog;
        // Gives the file list a real row to measure: a long name competing for width with the
        // other columns, and a size of 57 KB.
        QVERIFY(apptest::writeFile(dir.filePath("Folder/A rather long file name for a sound.wav"),
                                   QByteArray(57 * 1024, '\0')));
        if (which == "open") {
            dialogs.chooseWorldToOpen([](const QString&) {});
        } else if (which == "save") {
            dialogs.chooseWhereToSave(dir.path(), QStringLiteral("Rain"), [](const QString&, const QString&) {});
        } else if (which == "ask") {
            dialogs.askSaveChanges(QStringLiteral("Rain"), false, [](ShellDialogs::SaveChangesAnswer) {});
        } else if (which == "sleep") {
            timerMenu.customAction()->trigger();
        } else {
            exportDialog = std::make_unique<ExportAudioDialog>(world);
            exportDialog->show();
            if (which == "exportFile")
                exportDialog->findChild<QPushButton*>(QStringLiteral("choose"))->click();
        }
        // The branches yield different pointer types, so each is cast to QWidget. A dialog that
        // was not found comes out null and is caught by the check below.
        QWidget* dialog = which == "ask"          ? static_cast<QWidget*>(shownTopLevel<QMessageBox>())
                          : which == "sleep"      ? static_cast<QWidget*>(shownTopLevel<QInputDialog>())
                          : which == "export"     ? static_cast<QWidget*>(exportDialog.get())
                          : which == "exportFile" ? static_cast<QWidget*>(exportDialog->findChild<QFileDialog*>())
                                                  : static_cast<QWidget*>(shownTopLevel<QFileDialog>());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), title);

        // No button carries an icon, the standard ones (OK, Cancel, Save) as the others.
        const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            // Only buttons placed directly in a button box count; a file dialog's navigation
            // buttons may keep their icons.
            if (qobject_cast<QDialogButtonBox*>(button->parentWidget()))
                QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
        }
        // Without a button box the loop above would have checked nothing.
        QVERIFY(!dialog->findChildren<QDialogButtonBox*>().isEmpty());

        // The title with the application's name fits beside a window manager's buttons.
        QFont titleFont = dialog->font();
        titleFont.setBold(true);
        // The window system adds the application's name to a title that is not that name.
        const QString shownTitle = dialog->windowTitle() == QStringLiteral("Vellisca")
            ? dialog->windowTitle()
            : dialog->windowTitle() + QStringLiteral(" — Vellisca");
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(shownTitle);
        // Leaves 120 pixels for the window's own buttons: a title 200 wide needs a dialog of at
        // least 320.
        QVERIFY2(dialog->width() >= titleWidth + 120,
                 qPrintable(QStringLiteral("%1 < %2").arg(dialog->width()).arg(titleWidth + 120)));

        // A file list shows its columns whole: the size, the kind and the date.
        if (auto* fileDialog = qobject_cast<QFileDialog*>(dialog)) {
            fileDialog->setViewMode(QFileDialog::Detail);
            fileDialog->setDirectory(dir.filePath("Folder"));
            // Widened so that the .wav file is listed whatever filter the dialog came with.
            fileDialog->setNameFilter(QStringLiteral("All (*)"));
            auto* details = fileDialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(details);
            // The file model reads folders in the background, so the rows appear some time after
            // the folder is set.
            QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
            QCoreApplication::processEvents();
            const QModelIndex root = details->rootIndex();
            for (int row = 0; row < details->model()->rowCount(root); ++row) {
                for (int column = 1; column < 4; ++column) {
                    const QString text = details->model()->index(row, column, root).data().toString();
                    // As the view's items draw it: the text within a margin at each side.
                    const int margin = details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1;
                    // A text 60 wide with a margin of 3 needs a column of 66.
                    const int needed = details->fontMetrics().horizontalAdvance(text) + 2 * margin;
                    QVERIFY2(details->columnWidth(column) >= needed,
                             qPrintable(QStringLiteral("“%1”: %2 < %3").arg(text).arg(details->columnWidth(column)).arg(needed)));
                }
            }
            QVERIFY(details->columnWidth(0) > 0);  // the name takes what is left
        }
        dialog->close();
    }

private:
    QTemporaryDir dir;
};

// Creates a QApplication, which the widgets need, before running the cases.
QTEST_MAIN(TestShellDialogs)
#include "tst_shelldialogs.moc"
