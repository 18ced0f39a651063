#include "ui/AlertTexts.h"

#include "platform/LocalizedStrings.h"
#include "platform/StatusWords.h"
#include "world/World.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("AlertTexts", text);
}

Alert make(Alert::Kind kind, const QString& message, const QString& secondaryText = QString())
{
    Alert alert;
    alert.kind = kind;
    alert.message = message;
    alert.secondaryText = secondaryText;
    return alert;
}

Alert failure(const char* errorsKey, Status error, const QString& detail = QString())
{
    return make(Alert::Kind::Failure, localizedString(ERRORS_STRINGS_FILE, errorsKey),
                alerttext::secondaryText(error, detail));
}

Alert savingFailed(Status error, const QString& detail)
{
    return failure(UNKNOWN_ERROR_SAVING_WORLD, error, detail);
}

QString copyKeptAt(const QString& path)
{
    return tr("A complete copy of the world was kept at “%1”.").arg(path);
}

QString reasonText(RefusedFile::Reason reason)
{
    switch (reason) {
    case RefusedFile::Reason::NotFound: return tr("the file cannot be found");
    case RefusedFile::Reason::NotASound: return tr("it is not a sound file");
    case RefusedFile::Reason::Unreadable: return tr("the file cannot be read");
    case RefusedFile::Reason::AlreadyALoopSound: return tr("it is already one of the loop sounds");
    case RefusedFile::Reason::LoopSoundsFull:
        return tr("a world holds at most %1 loop sounds").arg(World::MAX_LOOP_SOUNDS);
    case RefusedFile::Reason::EnvironmentSoundsFull:
        return tr("a world holds at most %1 environment sounds").arg(World::MAX_ENVIRONMENT_SOUNDS);
    case RefusedFile::Reason::NotPlayable: return tr("it cannot be played as a sound");
    case RefusedFile::Reason::NotAPicture: return tr("it is not a picture file");
    }
    return QString();
}

}  // namespace

namespace alerttext {

QString secondaryText(Status error, const QString& detail)
{
    QString text;
    if (error != status::kOK) {
        QString words = status::plainWords(error);
        if (!words.isEmpty())
            words[0] = words[0].toUpper();
        text = QStringLiteral("%1 (%2)").arg(words).arg(error);
    }
    if (!detail.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + detail;
    return text;
}

Alert openingFailed(Status error)
{
    return failure(UNKNOWN_ERROR_OPENING_WORLD, error);
}

Alert packageNotOpened(Status error, const QString& path)
{
    return failure(UNKNOWN_ERROR_OPENING_WORLD, error, tr("“%1” could not be opened as a world.").arg(path));
}

Alert noWorldAmong(Status error, const QStringList& paths)
{
    return failure(UNKNOWN_ERROR_OPENING_WORLD, error,
                   paths.size() == 1 ? tr("“%1” is not a world.").arg(QFileInfo(paths.constFirst()).fileName())
                                     : tr("None of the items is a world."));
}

Alert keptChangesNotRestored(Status error)
{
    return failure(UNKNOWN_ERROR_OPENING_WORLD, error, tr("The kept changes could not be restored."));
}

Alert soundsRefused(const RefusedSounds& refused)
{
    const qsizetype count = refused.notFound.count + refused.notPlayable.count + refused.beyondCapacity.count;
    const QString message = count == 1 ? tr("A sound of the world could not be loaded.")
                                       : tr("%1 sounds of the world could not be loaded.").arg(count);
    // The first names of each kind, and how many more there are.
    const auto names = [](const RefusedSounds::Names& names) {
        QString text = names.first.join(QStringLiteral(", "));
        if (names.count > names.first.size())
            text = tr("%1 and %2 more").arg(text).arg(names.count - names.first.size());
        return text;
    };
    QStringList parts;
    if (refused.notFound.count > 0) {
        parts << (refused.notFound.count == 1
                      ? tr("A sound could not be found: %1.").arg(names(refused.notFound))
                      : tr("%1 sounds could not be found: %2.").arg(refused.notFound.count).arg(names(refused.notFound)));
    }
    if (refused.notPlayable.count > 0) {
        parts << tr("Not playable as sound (not a sound format Vellisca reads, damaged, or not readable in time): %1.")
                     .arg(names(refused.notPlayable));
    }
    if (refused.notFound.count + refused.notPlayable.count > 0)
        parts << tr("They stay in the world's lists and are kept when it is saved.");
    if (refused.beyondCapacity.count > 0) {
        parts << tr("Not loaded, beyond the %1 sounds a list holds: %2.")
                     .arg(World::MAX_LOOP_SOUNDS)
                     .arg(names(refused.beyondCapacity));
    }
    parts << tr("The rest of the world plays.");
    return make(Alert::Kind::Failure, message, secondaryText(status::kOK, parts.join(QLatin1Char(' '))));
}

Alert saveFailed(const SaveResult& result)
{
    return savingFailed(result.status, result.recoveryPath.isNull()
                                           ? tr("The world on disk is as it was before this save.")
                                           : copyKeptAt(result.recoveryPath));
}

Alert saveAsFailed(const SaveResult& result)
{
    return savingFailed(result.status, result.recoveryPath.isNull() ? QString() : copyKeptAt(result.recoveryPath));
}

Alert packageNotWritable(Status error)
{
    return savingFailed(error, tr("The world's package cannot be changed where it is. Choose another place to save it."));
}

Alert noSoundOutput()
{
    return make(Alert::Kind::Notice, tr("No sound output could be opened, so Vellisca plays in silence. "
                                        "Check the sound settings of the desktop, then start Vellisca again."));
}

Alert changesNotKept(const QString& folder)
{
    return make(Alert::Kind::Notice, tr("Vellisca cannot keep a copy of your unsaved changes in “%1”, so they would "
                                        "be lost if it ended unexpectedly. Save the world to keep them.")
                                         .arg(folder));
}

Alert filesNotAdded(const QList<RefusedFile>& files)
{
    QString text = files.size() == 1 ? tr("This file was not added:") : tr("These files were not added:");
    for (const RefusedFile& file : files)
        text += QStringLiteral("\n%1: %2").arg(QFileInfo(file.path).fileName(), reasonText(file.reason));
    return make(Alert::Kind::Refusal, text);
}

Alert groupsFull()
{
    return make(Alert::Kind::Refusal,
                tr("A world holds at most %1 groups. Remove a group to make room for a new one.").arg(World::MAX_GROUPS));
}

}  // namespace alerttext
