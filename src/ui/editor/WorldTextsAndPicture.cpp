/*
 * Carries the world's texts and picture between the World and the editor's widgets. fill() and
 * showRestored() write the fields from the world, while handleEditTextChanged() stores typed text
 * in the world at once, without emitting edited, so recording it is up to the caller. Picture
 * files go through setPictureFromFiles(), which emits edited or refused. A stored change also
 * refreshes the info window.
 */
#include "ui/editor/WorldTextsAndPicture.h"

#include "platform/ContentType.h"
#include "platform/FileAlias.h"
#include "platform/FileRef.h"
#include "platform/ImageLoading.h"
#include "ui/AlertTexts.h"
#include "ui/Globals.h"
#include "ui/editor/PictureWell.h"
#include "ui/editor/SoundFileAdder.h"
#include "ui/info/GetInfoWindow.h"
#include "ui_WorldEditorWindow.h"
#include "world/World.h"

#include <QSignalBlocker>

WorldTextsAndPicture::WorldTextsAndPicture(World& world, Ui::WorldEditorWindow& ui, QObject* parent)
    : QObject(parent), m_world(world), ui(ui)
{
    connect(ui.pictureWell, &PictureWell::filesDropped, this, &WorldTextsAndPicture::setPictureFromFiles);
}

void WorldTextsAndPicture::fill()
{
    {
        // The blockers keep the fields from reporting text set here as if it were typed; they end
        // with this inner scope.
        const QSignalBlocker name(ui.nameField), author(ui.authorField), description(ui.descriptionField);
        ui.nameField->setText(m_world.getName());
        ui.authorField->setText(m_world.getAuthor());
        ui.descriptionField->setPlainText(m_world.getDescription());
    }
    updatePicture();
}

void WorldTextsAndPicture::showRestored()
{
    {
        const QSignalBlocker name(ui.nameField), author(ui.authorField), description(ui.descriptionField);
        if (ui.nameField->text() != m_world.getName())
            ui.nameField->setText(m_world.getName());
        if (ui.authorField->text() != m_world.getAuthor())
            ui.authorField->setText(m_world.getAuthor());
        if (ui.descriptionField->toPlainText() != m_world.getDescription())
            ui.descriptionField->setPlainText(m_world.getDescription());
    }
    updatePicture();
}

void WorldTextsAndPicture::updatePicture()
{
    ui.pictureWell->setPicture(m_world.getPicture());
    ui.pictureFileName->setText(m_world.copyPictureDisplayFilename());
    ui.pictureFileName->setEnabled(!m_world.getPictureFileAlias().isNull());
    refreshInfoWindow();
}

void WorldTextsAndPicture::setPictureFromFiles(const QStringList& paths)
{
    // The last file that reads as a picture is taken; the picture stays as it was until one does.
    QList<RefusedFile> notTaken;
    QString unreadPath;
    PictureReading unread;
    // Goes from the back: with a.png, b.png and notes.txt, the text file lands in notTaken, b.png
    // is tried next, and a.png is not looked at once b.png is taken.
    for (auto path = paths.crbegin(); path != paths.crend(); ++path) {
        FileRef file;
        FileAlias alias;
        if (FileRef::fromPath(*path, &file) != 0 || !conformsToImage(file) || FileAlias::make(file, &alias) != 0) {
            // Prepended because the walk is backwards, so the message lists the files in the order
            // they were given.
            notTaken.prepend({*path, RefusedFile::Reason::NotAPicture});
            continue;
        }
        PictureReading reading = readPictureFile(file, largestPictureSize());
        if (reading.image.isNull() || !m_world.setPicture(alias, reading.image)) {
            // Just the first failure met is kept, which is the one nearest the end of the list;
            // the message names that file.
            if (unreadPath.isNull()) {
                unreadPath = *path;
                unread = std::move(reading);
                // A file can read as an image and still be refused by setPicture(); its reading
                // then has no problem of its own, and the message needs one.
                if (unread.problem == PictureReading::Problem::None)
                    unread.problem = PictureReading::Problem::Unreadable;
            }
            continue;
        }
        updatePicture();
        emit edited(tr("Choose Picture"), 0);
        return;
    }
    // A picture that failed goes before files that are no pictures at all. With an empty list
    // neither is set and nothing is emitted.
    if (!unreadPath.isNull())
        emit refused(alerttext::pictureNotTaken(unreadPath, unread));
    else if (!notTaken.isEmpty())
        emit refused(alerttext::filesNotAdded(notTaken));
}

bool WorldTextsAndPicture::handleEditTextChanged(QWidget* field)
{
    // A field shows "" for a text the world does not have; reading that back changes nothing.
    // (QString's == takes none and "" as equal.)
    if (field == ui.nameField) {
        if (ui.nameField->text() == m_world.getName())
            return true;
        m_world.setName(ui.nameField->text());
    } else if (field == ui.authorField) {
        if (ui.authorField->text() == m_world.getAuthor())
            return true;
        m_world.setAuthor(ui.authorField->text());
    } else if (field == ui.descriptionField) {
        if (ui.descriptionField->toPlainText() == m_world.getDescription())
            return true;
        m_world.setDescription(ui.descriptionField->toPlainText());
    } else {
        return false;
    }
    refreshInfoWindow();
    return true;
}

void WorldTextsAndPicture::refreshInfoWindow()
{
    // One not yet made shows the world as it is when it is.
    if (GetInfoWindow* info = gGetInfoWindow.ifBuilt(); info && info->isVisible())
        info->updateDisplay();
}
