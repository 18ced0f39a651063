/*
 * Shows the shell's file dialogs and questions without blocking, and hands each answer to a
 * callback. openModal() opens them and returns at once, so callers go on before the user has
 * answered. The two file dialogs extend QFileDialog because a world package is a folder that has
 * to be picked like a file: their accept() and the directoryEntered signal lead to choose(), and
 * finish() passes the result on at most once. The message boxes translate the clicked button when
 * finished arrives, and closing one counts as the answer that loses nothing.
 */
#include "app/ShellDialogs.h"

#include "app/WorldPaths.h"
#include "ui/AlertPresenter.h"
#include "ui/DialogLooks.h"
#include "world/WorldArchive.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <utility>


namespace {

// The dialogs are modal to the window in front, or to the application when no window shows.
void openModal(QDialog* dialog)
{
    // The callers keep no pointer to the dialog, so closing it is what frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
}

QString startFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QString worldsFilter()
{
    return QApplication::translate("ShellDialogs", "Worlds (*.%1 *.%2)")
        .arg(QLatin1String("vellisca"), QLatin1String(worldarchive::ARCHIVE_EXTENSION));
}

// Asks whether the package at `path` may be replaced; `done` gets the answer.
void confirmReplace(QWidget* parent, const QString& path, std::function<void(bool)> done)
{
    auto* box = new QMessageBox(QMessageBox::Warning, copyApplicationNameCFString(),
                                QApplication::translate("ShellDialogs", "“%1” already exists. Do you want to replace it?")
                                    .arg(QFileInfo(path).fileName()),
                                QMessageBox::NoButton, parent);
    box->setInformativeText(QApplication::translate(
        "ShellDialogs", "A world with the same name already exists in “%1”. Replacing it will overwrite its contents.")
                                .arg(QFileInfo(path).absolutePath()));
    QPushButton* replace = box->addButton(QApplication::translate("ShellDialogs", "Replace"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Enter and Escape both land on Cancel, so a package is overwritten only when Replace itself
    // is chosen.
    box->setDefaultButton(QMessageBox::Cancel);
    // The box is still alive when finished arrives, as its deletion waits for the event loop, so
    // clickedButton() can be read. Anything but Replace, closing included, gives false.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, replace, done = std::move(done)](int) { done(box->clickedButton() == replace); });
    openModal(box);
}

}  // namespace

namespace {

// The open dialog: folders and world packages, one item. A world package is a folder that the
// user chooses rather than enters: entering it (a double click), or naming it, chooses it.
class WorldOpenDialog final : public QFileDialog {
public:
    using Done = std::function<void(const QString& chosen)>;

    WorldOpenDialog(QWidget* parent, Done done)
        : QFileDialog(parent, QApplication::translate("ShellDialogs", "Open World"), startFolder(), worldsFilter()),
          m_done(std::move(done))
    {
        // A native dialog would handle its clicks itself and not go through accept() below.
        setOption(QFileDialog::DontUseNativeDialog);
        fitFileDialog(this);
        setFileMode(QFileDialog::ExistingFile);
        setAcceptMode(QFileDialog::AcceptOpen);
        // A double click makes the dialog enter a package like any folder; this turns the entering
        // into a choice.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isWorldPackagePath(folder))
                choose(QDir::cleanPath(folder));
        });
        // This runs after a choice too, but finish() has let go of the callback by then, so the
        // null string reaches the caller only when nothing was chosen.
        connect(this, &QDialog::finished, this, [this](int) { finish(QString()); });
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        // A null string means that the selection belongs to no world package; the two branches
        // after it then tell a file from a folder.
        const QString package = files.size() == 1 ? worldPackageForPath(files.first()) : QString();
        if (!package.isNull())
            choose(package);
        else if (files.size() == 1 && QFileInfo(files.first()).isFile())
            choose(files.first());  // not a world: opening it says so
        else
            QFileDialog::accept();  // a plain folder is entered
    }

private:
    void choose(const QString& package)
    {
        // Before done(), because done() emits finished, whose handler would otherwise report that
        // nothing was chosen.
        finish(package);
        done(QDialog::Accepted);
    }

    void finish(const QString& chosen)
    {
        // The member is emptied before the call, so the callback cannot run twice, even if it
        // leads back here.
        if (m_done)
            std::exchange(m_done, nullptr)(chosen);
    }

    Done m_done;
};

}  // namespace

// The callback gets a null string when the dialog is closed without a choice.
void QtShellDialogs::chooseWorldToOpen(std::function<void(const QString& chosen)> done)
{
    openModal(new WorldOpenDialog(QApplication::activeWindow(), std::move(done)));
}

namespace {

// The Save As dialog. A world package is a folder, and a file dialog enters a folder that is
// named as the place to save: here naming an existing package asks whether to replace it.
class WorldSaveDialog final : public QFileDialog {
public:
    using Done = std::function<void(const QString& folder, const QString& name)>;

    WorldSaveDialog(QWidget* parent, const QString& folder, const QString& name, Done done)
        : QFileDialog(parent, QApplication::translate("ShellDialogs", "Save World As"), folder, worldsFilter()),
          m_done(std::move(done))
    {
        // Qt's own dialog is needed for accept() to be called and for the child widgets looked up
        // below to exist.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite);  // asked here, for packages
        fitFileDialog(this);
        // Unlike the open dialog, this one has to take a name that does not exist yet.
        setFileMode(QFileDialog::AnyFile);
        setAcceptMode(QFileDialog::AcceptSave);
        selectFile(name);
        // The path is cleaned because QFileInfo gives an empty file name for one that ends in a
        // slash, and choose() needs that name.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& entered) {
            // A package double-clicked in the list: the one to replace.
            if (isWorldPackagePath(entered))
                choose(QFileInfo(QDir::cleanPath(entered)));
        });
        // Two null strings tell the caller that nothing is to be saved; after a choice the
        // callback is gone and this does nothing.
        connect(this, &QDialog::finished, this, [this](int) { finish(QString(), QString()); });
        // The dialog labels its button Open whenever a folder is named; a package is saved to.
        // These run after the dialog's own updates of the label, which are connected first.
        if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(nameEdit, &QLineEdit::textChanged, this, &WorldSaveDialog::keepSaveLabel);
        connect(this, &QFileDialog::currentChanged, this, &WorldSaveDialog::keepSaveLabel);
        connect(this, &QFileDialog::directoryEntered, this, &WorldSaveDialog::keepSaveLabel);
        // The object names looked up here are those inside Qt's dialog. If one is not found, its
        // connection is left out and the other signals still keep the label.
        if (auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel())
            connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &WorldSaveDialog::keepSaveLabel);
        // selectFile() ran before these connections, so the label is set once by hand for the name
        // offered at the start.
        keepSaveLabel();
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        // Without exactly one named item there is nothing to save to, and the base class deals
        // with the input.
        if (files.size() != 1 || QFileInfo(files.first()).fileName().isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo typed(files.first());
        if (typed.isDir() && !isWorldPackagePath(typed.filePath())) {
            QFileDialog::accept();  // a plain folder: the dialog goes into it
            return;
        }
        // The name passes through packageNameWithExtension() before choose() looks at the disk, so
        // the question about replacing is about the name that is handed to the caller, not the one
        // typed.
        choose(QFileInfo(QDir(typed.absolutePath()).filePath(packageNameWithExtension(typed.fileName()))));
    }

private:
    void keepSaveLabel()
    {
        // As accept() decides: only a plain folder is entered.
        const QStringList files = selectedFiles();
        if (files.size() != 1 || (QFileInfo(files.first()).isDir() && !isWorldPackagePath(files.first())))
            return;
        // Either lookup may find nothing; the label then stays as the dialog set it.
        auto* buttons = findChild<QDialogButtonBox*>();
        if (QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr)
            save->setText(QApplication::translate("ShellDialogs", "&Save"));
    }

    void choose(const QFileInfo& package)
    {
        // A free name is reported at once, an existing one only after confirmReplace(). The result
        // goes back in two parts: /worlds/Rain.vellisca becomes /worlds and Rain.vellisca.
        if (!package.exists()) {
            finish(package.absolutePath(), package.fileName());
            done(QDialog::Accepted);
            return;
        }
        // A second pick while the question is open is dropped, so no two boxes stand over each
        // other.
        if (m_asking)
            return;
        m_asking = true;
        // A double click has left the dialog inside the package. It goes back to the folder around
        // it and names the package, so that after a refusal the user can go on from there.
        setDirectory(package.absolutePath());
        selectFile(package.fileName());
        confirmReplace(this, package.absoluteFilePath(), [this, package](bool replace) {
            // Cleared for both answers; otherwise one refusal would make the dialog ignore later
            // picks of existing packages.
            m_asking = false;
            if (!replace)
                return;
            finish(package.absolutePath(), package.fileName());
            done(QDialog::Accepted);
        });
    }

    void finish(const QString& folder, const QString& name)
    {
        // As in the open dialog, the callback is dropped before it is called, so the finished
        // handler cannot answer again.
        if (m_done)
            std::exchange(m_done, nullptr)(folder, name);
    }

    Done m_done;
    bool m_asking = false;
};

}  // namespace

void QtShellDialogs::chooseWhereToSave(const QString& folder, const QString& defaultName,
                                       std::function<void(const QString& folder, const QString& name)> done)
{
    // With no folder from the caller, the dialog starts in the home folder.
    openModal(new WorldSaveDialog(QApplication::activeWindow(), folder.isEmpty() ? startFolder() : folder, defaultName,
                                  std::move(done)));
}

void QtShellDialogs::askSaveChanges(const QString& worldName, bool quitting, std::function<void(SaveChangesAnswer)> done)
{
    const QString question = quitting
        ? QApplication::translate("ShellDialogs", "Do you want to save the changes you made in “%1” before quitting?")
        : QApplication::translate("ShellDialogs", "Do you want to save the changes you made in “%1”?");
    auto* box = new QMessageBox(QMessageBox::Warning, copyApplicationNameCFString(), question.arg(worldName),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QApplication::activeWindow());
    box->setInformativeText(QApplication::translate("ShellDialogs", "Your changes will be lost if you don’t save them."));
    // Only the label changes; the handler below still recognizes the button as Discard.
    box->button(QMessageBox::Discard)->setText(QApplication::translate("ShellDialogs", "Don’t Save"));
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        // With no clicked button, standardButton() gives NoButton. That falls through to Cancel,
        // so changes are dropped only when Discard itself was clicked.
        const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
        done(clicked == QMessageBox::Save      ? SaveChangesAnswer::Save
             : clicked == QMessageBox::Discard ? SaveChangesAnswer::DontSave
                                               : SaveChangesAnswer::Cancel);
    });
    openModal(box);
}

void QtShellDialogs::offerRecovery(const QString& worldName, const QDateTime& keptAt,
                                   std::function<void(RecoveryAnswer)> done)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, copyApplicationNameCFString(),
        QApplication::translate("ShellDialogs", "Vellisca ended without saving the changes you made in “%1”.").arg(worldName),
        QMessageBox::NoButton, QApplication::activeWindow());
    box->setInformativeText(
        QApplication::translate("ShellDialogs",
                                "The changes were kept on %1. Restore them to go on with them as unsaved changes, "
                                "or discard them.")
            .arg(QLocale().toString(keptAt, QLocale::ShortFormat)));
    QPushButton* restore = box->addButton(QApplication::translate("ShellDialogs", "Restore"), QMessageBox::AcceptRole);
    box->addButton(QApplication::translate("ShellDialogs", "Discard"), QMessageBox::DestructiveRole);
    box->setDefaultButton(restore);
    // Closing the box loses nothing: the changes come back, unsaved, and can still be let go.
    box->setEscapeButton(restore);
    QObject::connect(box, &QMessageBox::finished, box, [box, restore, done = std::move(done)](int) {
        // The null test covers a box that was finished without a button. Only a click on Discard
        // lets the kept changes go.
        done(box->clickedButton() == restore || box->clickedButton() == nullptr ? RecoveryAnswer::Restore
                                                                                : RecoveryAnswer::Discard);
    });
    openModal(box);
}

void QtShellDialogs::offerInterruptedSave(const QString& worldName, const QString& copyPath,
                                          std::function<void(InterruptedSaveAnswer)> done)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, copyApplicationNameCFString(),
        QApplication::translate("ShellDialogs", "A newer copy of “%1” was found, left by a save that was cut short.")
            .arg(worldName),
        QMessageBox::NoButton, QApplication::activeWindow());
    box->setInformativeText(QApplication::translate("ShellDialogs",
                                                    "The copy is at “%1”. Open it to put it in the world's place, or "
                                                    "keep the world as it is; the copy then stays where it is.")
                                .arg(copyPath));
    QPushButton* open = box->addButton(QApplication::translate("ShellDialogs", "Open"), QMessageBox::AcceptRole);
    QPushButton* keep = box->addButton(QApplication::translate("ShellDialogs", "Keep"), QMessageBox::RejectRole);
    // Enter keeps the world as well, so putting the copy in its place takes choosing Open.
    box->setDefaultButton(keep);
    // Closing the box changes nothing on disk.
    box->setEscapeButton(keep);
    QObject::connect(box, &QMessageBox::finished, box, [box, open, done = std::move(done)](int) {
        // Here a box finished without a click means Keep, whereas in offerRecovery() it means
        // Restore: in both, the answer that gives nothing up.
        done(box->clickedButton() == open ? InterruptedSaveAnswer::Open : InterruptedSaveAnswer::Keep);
    });
    openModal(box);
}
