#pragma once

#include "platform/Status.h"
#include "ui/AlertPresenter.h"
#include "ui/editor/SoundFileAdder.h"
#include "world/WorldSaving.h"

#include <QList>
#include <QString>
#include <QStringList>

struct RefusedSounds;

// What every alert of the program says, in one place: each alert made from the status and the
// detail of what failed. A failure's message is a text of the "Errors" table; its secondary
// text is the status in plain words with its number (none for status 0), followed by the
// detail. Main thread only.
namespace alerttext {

// The status in plain words with its number, then `detail`; either may be missing.
QString secondaryText(Status error, const QString& detail = QString());

// Opening a world failed.
Alert openingFailed(Status error);
// The package at `path` did not open as a world.
Alert packageNotOpened(Status error, const QString& path);
// None of the items handed over (`paths`, at least one) is a world.
Alert noWorldAmong(Status error, const QStringList& paths);
// The changes an earlier run kept could not be restored.
Alert keptChangesNotRestored(Status error);
// The world opened, but these of its sounds did not load: missing, not playable, or beyond a
// full list (the first names of each, and how many more).
Alert soundsRefused(const RefusedSounds& refused);

// A Save failed; it names where a complete copy was kept, if one was.
Alert saveFailed(const SaveResult& result);
// A Save As failed; the same.
Alert saveAsFailed(const SaveResult& result);
// The world's package cannot be written where it is: another place is asked for next.
Alert packageNotWritable(Status error);

// No sound output could be opened: the world plays in silence.
Alert noSoundOutput();
// Copies of the unsaved changes cannot be kept in `folder`.
Alert changesNotKept(const QString& folder);

// The editor's refusals; the editor sets their window.
Alert filesNotAdded(const QList<RefusedFile>& files);
Alert groupsFull();

}  // namespace alerttext
