// Share World as File…, and opening what it wrote: a world archive is unpacked into the worlds
// folder before it opens, whichever way it came.

#include "app/AppShell.h"

#include "app/WorldPaths.h"
#include "app/sharing/ArchiveUnpacking.h"
#include "app/sharing/WorldShare.h"
#include "platform/FileRef.h"
#include "platform/SystemBeep.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"
#include "ui/DialogLooks.h"
#include "ui/Globals.h"
#include "world/World.h"
#include "world/WorldArchive.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

namespace {

// The file dialog that asks where the archive goes.
void chooseShareFileOnScreen(const QString& proposed, std::function<void(const QString&)> done)
{
    // The function returns at once; `done` is called later, with a null string if the dialog is
    // dismissed.
    auto* dialog = new QFileDialog(QApplication::activeWindow(),
                                   QApplication::translate("AppShell", "Share World as File"), proposed,
                                   QApplication::translate("AppShell", "Shared worlds (*.%1)")
                                       .arg(QLatin1String(worldarchive::ARCHIVE_EXTENSION)));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QLatin1String(worldarchive::ARCHIVE_EXTENSION));
    dialog->selectFile(proposed);
    fitFileDialog(dialog);
    // Both handlers share one function and empty it before the call, so `done` runs once although
    // an accepted dialog sends both fileSelected and finished. This counts on fileSelected
    // arriving first; otherwise finished would report a dismissal.
    auto answer = std::make_shared<std::function<void(const QString&)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& file) {
        if (*answer)
            std::exchange(*answer, nullptr)(file);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int) {
        if (*answer)
            std::exchange(*answer, nullptr)(QString());
    });
    // Window modality blocks the parent's window, so without a parent the whole application is
    // blocked instead.
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
}

// A path that already counts as an archive is kept, so applying this to both the proposal and the
// chosen file does not double the extension.
QString withArchiveExtension(const QString& path)
{
    return worldarchive::isArchivePath(path) ? path
                                             : path + QLatin1Char('.') + QLatin1String(worldarchive::ARCHIVE_EXTENSION);
}

}  // namespace

// Only asks for the place; the writing begins in startShare(), which takes gCurrentWorld as it is
// when the dialog is answered.
void AppShell::shareWorldAsFile()
{
    if (m_share && m_share->isRunning()) {
        systemBeep();
        if (m_shareProgress)
            m_shareProgress->raise();
        return;
    }
    // Beside the world's package where that can be written (not beside the installed demo
    // world), else in the documents folder, under the world's name.
    QString folder;
    FileRef package, parent;
    if (gCurrentWorld->getPackageAlias().resolve(&package) == status::kOK && package.parent(&parent) == status::kOK &&
        QFileInfo(parent.path()).isWritable())
        folder = parent.path();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Home is the last resort, when there is no documents location or its folder does not exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString stem = worldarchive::safeWorldName(gCurrentWorld->getName(), gCurrentWorld->copyDefaultSaveAsFilename(false));
    const QString proposed = QDir(folder).filePath(withArchiveExtension(stem));
    auto chosen = [this](const QString& file) {
        if (!file.isNull())
            startShare(withArchiveExtension(file));
    };
    if (m_options.chooseShareFile)
        m_options.chooseShareFile(proposed, chosen);
    else
        chooseShareFileOnScreen(proposed, chosen);
}

void AppShell::startShare(const QString& output)
{
    if (!m_share) {
        // Made at the first share and kept, so finished is connected once; connecting at every
        // share would show the same alert several times.
        m_share = std::make_unique<WorldShare>();
        connect(m_share.get(), &WorldShare::finished, this, [this](Status err) {
            if (m_shareProgress) {
                m_shareProgress->disconnect(this);
                m_shareProgress->close();
                m_shareProgress->deleteLater();
            }
            if (err != status::kOK && err != status::kCancelled)
                m_alerts->present(alerttext::worldNotShared(err, m_share->outputPath()));
        });
    }
    // finished() does not follow a failed start, so its alert is given here.
    if (const Status err = m_share->start(*gCurrentWorld, output); err != status::kOK) {
        m_alerts->present(alerttext::worldNotShared(err, output));
        return;
    }
    // Shown only once the share has taken a moment: a small world is written before it would.
    auto* progress = new QProgressDialog(QApplication::translate("AppShell", "Sharing “%1”…")
                                             .arg(QFileInfo(output).fileName()),
                                         QApplication::translate("AppShell", "Cancel"), 0, 100,
                                         QApplication::activeWindow());
    progress->setObjectName(QStringLiteral("ShareProgress"));
    progress->setWindowTitle(QApplication::translate("AppShell", "Share World as File"));
    progress->setMinimumDuration(500);
    // By default the dialog resets and hides itself on reaching 100, but the thread may still be
    // at work then; this one stays until the finished handler closes it.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setValue(0);
    // Set in time even for a tiny world: the worker's finished signal is queued to this thread, so
    // the handler above cannot run until control is back in the event loop.
    m_shareProgress = progress;
    // The dialog is the receiver, so deleting it ends this connection and the next share's
    // progress goes to its own dialog.
    connect(m_share.get(), &WorldShare::progressChanged, progress, &QProgressDialog::setValue);
    connect(progress, &QProgressDialog::canceled, m_share.get(), &WorldShare::cancel);
}

bool AppShell::isUnpacking() const
{
    return m_unpacking && m_unpacking->isRunning();
}

// Three outcomes come with kOK: `package` set, to open now; `unpacking` true, when an archive is
// still being unpacked; neither, when the path is no world that can be opened. Any other status
// has already been shown in an alert.
Status AppShell::packageToOpen(const QString& path, QString* package, bool* unpacking)
{
    *unpacking = false;
    *package = worldPackageForPath(path);
    if (!package->isNull() || !worldarchive::isArchivePath(path) || !QFileInfo(path).isFile())
        return status::kOK;
    if (isUnpacking()) {
        systemBeep();  // one at a time; the one under way opens when it is done
        *unpacking = true;
        return status::kOK;
    }
    const QString folder = m_options.worldsFolder.isEmpty() ? worldsFolderForArchives() : m_options.worldsFolder;
    FileRef archive, worlds;
    Status err = FileRef::fromPath(path, &archive);
    if (err == status::kOK)
        err = QDir().mkpath(folder) ? FileRef::fromPath(folder, &worlds) : status::kPermissionDenied;
    if (!m_unpacking)
        m_unpacking = std::make_unique<ArchiveUnpacking>();
    if (err == status::kOK)
        err = m_unpacking->start(archive, worlds, [this, path](Status result, const FileRef& unpacked) {
            // Runs only if start() returned kOK, so a failure is shown either here or below, not
            // twice.
            if (result != status::kOK)
                m_alerts->present(alerttext::archiveNotOpened(result, path));
            else
                openRequestedFromOutside({unpacked.path()});
        });
    if (err != status::kOK) {
        m_alerts->present(alerttext::archiveNotOpened(err, path));
        return err;
    }
    *unpacking = true;
    return status::kOK;
}
