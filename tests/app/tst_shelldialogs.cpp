// The dialogs on screen, driven as a user drives them: a world package is one item to open,
// and naming an existing one in Save As asks before replacing it.

#include "AppTestSupport.h"

#include "app/ShellDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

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
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Pressed as a user would.
void pressAccept(QFileDialog* dialog)
{
    QPushButton* accept = acceptButton(dialog);
    QVERIFY(accept);
    QVERIFY(accept->isEnabled());
    accept->click();
}

QString acceptText(QFileDialog* dialog)
{
    const QPushButton* accept = acceptButton(dialog);
    return accept ? accept->text().remove(QLatin1Char('&')) : QString();
}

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

}  // namespace

class TestShellDialogs final : public QObject {
    Q_OBJECT

private slots:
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
        if (chosen.isEmpty()) {
            QCOMPARE(answer, QStringLiteral("unanswered"));
            QCOMPARE(dialog->directory().absolutePath(), dir.filePath(named));
            dialog->reject();
            QCOMPARE(answer, QString());
        } else {
            QCOMPARE(answer, dir.filePath(chosen));
        }
    }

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
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Rain.vellisca"));
        // A package is a folder, yet naming one is saving, not entering it.
        QCOMPARE(acceptText(dialog), QStringLiteral("Save"));
        dialog->selectFile(named);
        QCOMPARE(acceptText(dialog), QStringLiteral("Save"));
        pressAccept(dialog);
        QMessageBox* question = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                question = box;
        }
        QCOMPARE(question != nullptr, asked);
        if (question) {
            QVERIFY(question->text().contains("Rain.vellisca"));
            QCOMPARE(folder, QStringLiteral("unanswered"));  // nothing chosen while it asks
            clickButton(question, answer == "Cancel" ? QApplication::translate("QPlatformTheme", "Cancel") : answer);
        }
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
        int got = -1;
        dialogs.askSaveChanges(QStringLiteral("Rain"), true,
                               [&](ShellDialogs::SaveChangesAnswer a) { got = int(a); });
        auto* box = shownTopLevel<QMessageBox>();
        QVERIFY(box);
        QVERIFY(box->text().contains("Rain"));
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
        QTRY_COMPARE(got, answer);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TestShellDialogs)
#include "tst_shelldialogs.moc"
