#pragma once

#include "platform/ImageLoading.h"
#include "platform/Status.h"
#include "ui/AlertPresenter.h"
#include "ui/editor/SoundFileAdder.h"
#include "world/WorldSaving.h"

#include <QList>
#include <QString>
#include <QStringList>

struct RefusedSounds;

// What every alert of the program says, in one place: each alert made from the status and what
// failed. A failure says in plain words what happened and to what, its secondary text what to
// do, and its details the heading of the "Errors" table with the status in words and its number,
// for reports. Main thread only.
namespace alerttext {

// The status in plain words with its number; empty for status 0.
QString statusDetails(Status error);

// Opening a world failed; `worldName` names it when it is known.
Alert openingFailed(Status error, const QString& worldName = QString());
// The package at `path` did not open as a world.
Alert packageNotOpened(Status error, const QString& path);
// None of the items handed over (`paths`, at least one) is a world.
Alert noWorldAmong(Status error, const QStringList& paths);
// The changes an earlier run kept could not be restored.
Alert keptChangesNotRestored(Status error);
// The world opened, but these of its sounds did not load: missing, not playable, or beyond a
// full list (the first names of each, and how many more).
Alert soundsRefused(const RefusedSounds& refused);

// A save succeeded, but these files of the world (their stored names) were not copied: they were
// no longer the files the world had loaded.
Alert filesLeftOutOfSave(const QStringList& fileNames);
// A newer copy left by a save cut short could not be put in the package's place.
Alert interruptedSaveNotPlaced(Status error, const QString& copyPath);
// A Save failed; it names where a complete copy was kept, if one was.
Alert saveFailed(const SaveResult& result);
// A Save As failed; the same.
Alert saveAsFailed(const SaveResult& result);
// The world's package cannot be written where it is: another place is asked for next.
Alert packageNotWritable(Status error);

// The world archive at `path` was not unpacked, so no world opened; nothing of it was kept.
Alert archiveNotOpened(Status error, const QString& path);
// Share World as File did not write the archive at `path`; there is no file.
Alert worldNotShared(Status error, const QString& path);

// No sound output could be opened: the world plays in silence.
Alert noSoundOutput();
// Copies of the unsaved changes cannot be kept in `folder`.
Alert changesNotKept(const QString& folder);
// The autostart entry at `path` could not be written (`starting`) or removed.
Alert loginStartNotChanged(Status error, const QString& path, bool starting);

// The editor's refusals; the editor sets their window.
Alert filesNotAdded(const QList<RefusedFile>& files);
Alert groupsFull();
// The picture file at `path` did not read as a picture, for the reason given; the world keeps
// the picture it had.
Alert pictureNotTaken(const QString& path, const PictureReading& reading);

}  // namespace alerttext
