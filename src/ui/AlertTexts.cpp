/*
 * Words the alerts: the functions take a status, a path or a list of files and return a finished
 * Alert, which the caller has to present. Failed opens and saves look the status up in a table,
 * then notOpened or notSaved joins the row's words to what became of the world and puts the status
 * in the details. The tables hold untranslated literals, which are translated when an alert is
 * built. Nothing is remembered between calls, but whyNotOpened looks at the disk to say what is
 * missing.
 */
#include "ui/AlertTexts.h"

#include "platform/LocalizedStrings.h"
#include "platform/StatusWords.h"
#include "world/World.h"
#include "world/WorldArchive.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The texts of this file, under one name in the translations.
struct AlertTexts {
    // Gives tr the context "AlertTexts", the same that QT_TRANSLATE_NOOP names in the tables. The
    // two must stay equal, or the rows of the tables are not found in the translations.
    Q_DECLARE_TR_FUNCTIONS(AlertTexts)
};

// The window stays null here. A refusal needs it set before it is presented, or the presenter
// gives the box no parent and finds no earlier refusal to replace.
Alert make(Alert::Kind kind, const QString& message, const QString& secondaryText = QString(),
           const QString& details = QString())
{
    Alert alert;
    alert.kind = kind;
    alert.message = message;
    alert.secondaryText = secondaryText;
    alert.details = details;
    return alert;
}

// What a failed open or save says: why, in words that need no knowledge of the status, and
// what to do about it. A status without a row says that something unexpected happened; its
// words and number are always in the details.
struct StatusText {
    Status status;
    const char* why;
    const char* whatToDo;
};

// Each reason is a clause in lower case, because notOpened puts it after "cannot be opened:". A
// new row must read well there. The %1 of the size row is filled in by words().
constexpr StatusText kOpeningTexts[] = {
    {status::kNotPropertyList, QT_TRANSLATE_NOOP("AlertTexts", "its data.plist is not a readable world description."),
     QT_TRANSLATE_NOOP("AlertTexts", "The file is damaged. Open a copy of the world saved earlier, if there is one.")},
    {status::kNotFound, QT_TRANSLATE_NOOP("AlertTexts", "a file it needs cannot be found."),
     QT_TRANSLATE_NOOP("AlertTexts", "If the world is on a disk that is not mounted, mount the disk and open the world again.")},
    {status::kFileTooLarge, QT_TRANSLATE_NOOP("AlertTexts", "its data.plist is larger than a world description can be (%1 MB)."),
     QT_TRANSLATE_NOOP("AlertTexts", "The file is not one Vellisca wrote. Open a copy of the world saved earlier, if there is one.")},
    {status::kPermissionDenied, QT_TRANSLATE_NOOP("AlertTexts", "you are not allowed to read it."),
     QT_TRANSLATE_NOOP("AlertTexts", "Ask the owner of the world to let you read it, or open a copy of it.")},
    {status::kIOError, QT_TRANSLATE_NOOP("AlertTexts", "the disk could not be read."),
     QT_TRANSLATE_NOOP("AlertTexts", "Check the disk, then open the world again.")},
    {status::kNotADirectory, QT_TRANSLATE_NOOP("AlertTexts", "it is not a world package."),
     QT_TRANSLATE_NOOP("AlertTexts", "A world is a folder whose name ends in “.vellisca”. Choose such a folder.")},
    {status::kNotAFile, QT_TRANSLATE_NOOP("AlertTexts", "its data.plist is not a file."),
     QT_TRANSLATE_NOOP("AlertTexts", "Open a copy of the world saved earlier, if there is one.")},
    {status::kOutOfMemory, QT_TRANSLATE_NOOP("AlertTexts", "there is not enough memory."),
     QT_TRANSLATE_NOOP("AlertTexts", "Close other programs, then open the world again.")},
    {status::kBadName, QT_TRANSLATE_NOOP("AlertTexts", "its name cannot be used on this system."),
     QT_TRANSLATE_NOOP("AlertTexts", "Rename the world's folder, then open it again.")},
};

// Unlike the opening reasons, these are whole sentences: notSaved starts its message with one and
// may add another after it. worldNotShared takes the reason from here too, but not the advice.
constexpr StatusText kSavingTexts[] = {
    {status::kDiskFull, QT_TRANSLATE_NOOP("AlertTexts", "The disk is full."),
     QT_TRANSLATE_NOOP("AlertTexts", "Free some space and save again.")},
    {status::kWritePermission, QT_TRANSLATE_NOOP("AlertTexts", "The disk or the folder of the world is read-only."),
     QT_TRANSLATE_NOOP("AlertTexts", "Save the world in another place with Save As.")},
    {status::kPermissionDenied, QT_TRANSLATE_NOOP("AlertTexts", "You are not allowed to write in the folder of the world."),
     QT_TRANSLATE_NOOP("AlertTexts", "Save the world in another place with Save As.")},
    {status::kIOError, QT_TRANSLATE_NOOP("AlertTexts", "The disk could not be written."),
     QT_TRANSLATE_NOOP("AlertTexts", "Check the disk and save again, or save the world in another place with Save As.")},
    {status::kNotFound, QT_TRANSLATE_NOOP("AlertTexts", "The folder to save in, or a file of the world, cannot be found."),
     QT_TRANSLATE_NOOP("AlertTexts", "Check that the disk is mounted and save again, or save the world in another place with Save As.")},
    {status::kDuplicateName, QT_TRANSLATE_NOOP("AlertTexts", "An item of that name is already there."),
     QT_TRANSLATE_NOOP("AlertTexts", "Save again under another name.")},
    {status::kBadName, QT_TRANSLATE_NOOP("AlertTexts", "The name cannot be used on this system."),
     QT_TRANSLATE_NOOP("AlertTexts", "Save again under another name.")},
    {status::kFileBusy, QT_TRANSLATE_NOOP("AlertTexts", "An item in the way is in use."),
     QT_TRANSLATE_NOOP("AlertTexts", "Close what uses it and save again.")},
    {status::kFileTooLarge, QT_TRANSLATE_NOOP("AlertTexts", "The world's description would be larger than a world can hold (%1 MB)."),
     QT_TRANSLATE_NOOP("AlertTexts", "Shorten the world's description and save again.")},
    {status::kOutOfMemory, QT_TRANSLATE_NOOP("AlertTexts", "There is not enough memory."),
     QT_TRANSLATE_NOOP("AlertTexts", "Close other programs and save again.")},
};

// The 0 is never compared with anything: textFor returns this row only after no row of the table
// matched.
constexpr StatusText kUnexpectedOpening = {
    0, QT_TRANSLATE_NOOP("AlertTexts", "something unexpected went wrong."),
    QT_TRANSLATE_NOOP("AlertTexts", "Try again. If it keeps failing, please report it with the details below.")};
constexpr StatusText kUnexpectedSaving = {
    0, QT_TRANSLATE_NOOP("AlertTexts", "Something unexpected went wrong."),
    QT_TRANSLATE_NOOP("AlertTexts", "Save again. If it keeps failing, please report it with the details below.")};

// Taking the table as a reference to an array lets the compiler work out its length N. The first
// row with the status wins. The result refers to the table or to `unexpected` and is not a copy,
// so both must outlive its use; the constants above do.
template <std::size_t N>
const StatusText& textFor(const StatusText (&table)[N], Status error, const StatusText& unexpected)
{
    for (const StatusText& row : table) {
        if (row.status == error)
            return row;
    }
    return unexpected;
}

QString words(const char* text)
{
    // The text is translated first, so a translation can put the number where its grammar wants
    // it. replace is used because most rows have no %1, which arg would warn about. The number is
    // in whole megabytes, rounded down: a limit of 10,485,760 bytes would read 10.
    return AlertTexts::tr(text).replace(QStringLiteral("%1"), QString::number(World::MAX_DATA_FILE_BYTES / (1024 * 1024)));
}

// The details of a failure: the heading of the "Errors" table, the status in words and its number.
QString detailsOf(const char* errorsKey, Status error)
{
    // Both values go in through one arg call, so a percent sign in the heading is not taken for a
    // place to fill. For kOK the second line is empty, but the heading still makes the details
    // non-empty.
    return QStringLiteral("%1\n%2").arg(localizedString(ERRORS_STRINGS_FILE, errorsKey), alerttext::statusDetails(error));
}

QString worldNameOf(const QString& path)
{
    // The last part of the path, with its extension. A path that ends in a slash gives an empty
    // name.
    return QFileInfo(path).fileName();
}

// Why an open failed. Not found says what was not found where that can be seen.
QString whyNotOpened(Status error, const QString& path, QString* whatToDo)
{
    // Only a missing file is looked into, and only when the path is known. The package is tested
    // first, then its data.plist. If both exist by now, the missing file is some other one and the
    // general row of the table is used.
    if (error == status::kNotFound && !path.isEmpty()) {
        const QFileInfo package(path);
        if (!package.exists()) {
            *whatToDo = AlertTexts::tr("If it is on a disk that is not mounted, mount the disk; if it was moved, open it "
                           "where it is now.");
            // absolutePath is the folder that held the package, not the package itself: for
            // /worlds/Rain.vellisca the message names /worlds.
            return AlertTexts::tr("it is no longer at “%1”.").arg(package.absolutePath());
        }
        // A package path that leads to a plain file is not caught here and falls through to the
        // table.
        if (package.isDir() && !QFileInfo::exists(package.filePath() + QStringLiteral("/data.plist"))) {
            *whatToDo = AlertTexts::tr("A world is a folder whose name ends in “.vellisca” and holds a data.plist. "
                           "Choose such a folder.");
            return AlertTexts::tr("it holds no data.plist, the file that describes a world.");
        }
    }
    // Every way out of this function sets *whatToDo, so the caller may use it without a test.
    const StatusText& text = textFor(kOpeningTexts, error, kUnexpectedOpening);
    *whatToDo = words(text.whatToDo);
    return words(text.why);
}

// The subject arrives quoted or worded, ready to begin the sentence. The path serves only to find
// out what is missing and is not shown as such; without it kNotFound gets the general words.
Alert notOpened(const QString& subject, Status error, const QString& path = QString())
{
    QString whatToDo;
    // This stands in a statement of its own because the order in which arguments are evaluated is
    // not fixed, and whatToDo must be filled before make receives it.
    const QString why = whyNotOpened(error, path, &whatToDo);
    return make(Alert::Kind::Failure, AlertTexts::tr("%1 cannot be opened: %2").arg(subject, why), whatToDo,
                detailsOf(UNKNOWN_ERROR_OPENING_WORLD, error));
}

QString quoted(const QString& name)
{
    // The quotation marks are part of the translated text, so each language can bring its own.
    return AlertTexts::tr("“%1”").arg(name);
}

// A failed save: why, what became of the world on disk, and what to do.
Alert notSaved(Status error, const QString& whatBecame, const QString& extraToDo = QString())
{
    const StatusText& text = textFor(kSavingTexts, error, kUnexpectedSaving);
    QString message = words(text.why);
    if (!whatBecame.isEmpty())
        message += QLatin1Char(' ') + whatBecame;
    // extraToDo replaces the advice of the table; it is not added to it.
    return make(Alert::Kind::Failure, message, extraToDo.isEmpty() ? words(text.whatToDo) : extraToDo,
                detailsOf(UNKNOWN_ERROR_SAVING_WORLD, error));
}

QString copyKeptAt(const QString& path)
{
    return AlertTexts::tr("The world was not saved; a complete copy of it was kept at “%1”.").arg(path);
}

QString reasonText(RefusedFile::Reason reason)
{
    // There is no default case, so a compiler that checks enum switches can point out a reason
    // that was added without words. A value without a case ends in the null string below.
    switch (reason) {
    case RefusedFile::Reason::NotFound: return AlertTexts::tr("the file cannot be found");
    case RefusedFile::Reason::NotASound: return AlertTexts::tr("it is not a sound file");
    case RefusedFile::Reason::Unreadable: return AlertTexts::tr("the file cannot be read");
    case RefusedFile::Reason::AlreadyALoopSound: return AlertTexts::tr("it is already one of the loop sounds");
    case RefusedFile::Reason::LoopSoundsFull:
        // tr puts the limit in place of %n and also uses it to choose the plural form of the
        // translation.
        return AlertTexts::tr("a world holds at most %n loop sounds", nullptr, World::MAX_LOOP_SOUNDS);
    case RefusedFile::Reason::EnvironmentSoundsFull:
        return AlertTexts::tr("a world holds at most %n environment sounds", nullptr, World::MAX_ENVIRONMENT_SOUNDS);
    case RefusedFile::Reason::NotPlayable: return AlertTexts::tr("it cannot be played as a sound");
    case RefusedFile::Reason::NotAPicture: return AlertTexts::tr("it is not a picture file");
    }
    return QString();
}

}  // namespace

namespace alerttext {

QString statusDetails(Status error)
{
    // With an empty text the presenter adds no details to the box. That matters to
    // loginStartNotChanged, which passes this on without a heading.
    return error == status::kOK ? QString() : status::describe(error);
}

Alert openingFailed(Status error, const QString& worldName)
{
    // No path is handed on, so a missing file is told in the table's words and the disk is not
    // looked at.
    return notOpened(worldName.isEmpty() ? AlertTexts::tr("The world") : quoted(worldName), error);
}

Alert packageNotOpened(Status error, const QString& path)
{
    // With the path, a missing package can be told apart from one that lacks its data.plist.
    return notOpened(quoted(worldNameOf(path)), error, path);
}

Alert noWorldAmong(Status error, const QStringList& paths)
{
    // A single item gets the full reason, as if it had been opened by itself. With several, the
    // message gives only their number, and the status appears in the details alone.
    if (paths.size() == 1)
        return notOpened(quoted(worldNameOf(paths.constFirst())), error, paths.constFirst());
    return make(Alert::Kind::Failure, AlertTexts::tr("None of the %n items is a world, so nothing was opened.", nullptr, int(paths.size())),
                AlertTexts::tr("A world is a folder whose name ends in “.vellisca”."), detailsOf(UNKNOWN_ERROR_OPENING_WORLD, error));
}

Alert keptChangesNotRestored(Status error)
{
    // These three are statuses about the data file itself: it is malformed, too large or not a
    // file. Every other status is worded as a copy that cannot be read; the exact one stays in the
    // details.
    const bool damaged = error == status::kNotPropertyList || error == status::kFileTooLarge || error == status::kNotAFile;
    return make(Alert::Kind::Failure,
                damaged ? AlertTexts::tr("The changes kept from the last session cannot be restored: the copy that holds them is "
                             "damaged.")
                        : AlertTexts::tr("The changes kept from the last session cannot be restored: the copy that holds them "
                             "cannot be read."),
                AlertTexts::tr("The world opens as it was last saved."), detailsOf(UNKNOWN_ERROR_OPENING_WORLD, error));
}

Alert soundsRefused(const RefusedSounds& refused)
{
    // The total covers all three kinds and decides between the singular and the plural message.
    // With 1 sound not found and 2 not playable it says 3 sounds, and the text below gets four
    // sentences: one for each of the two kinds, one that they stay in the lists, and the closing
    // one.
    const qsizetype count = refused.notFound.count + refused.notPlayable.count + refused.beyondCapacity.count;
    const QString message = count == 1 ? AlertTexts::tr("A sound of the world could not be loaded.")
                                       : AlertTexts::tr("%n sounds of the world could not be loaded.", nullptr, int(count));
    // The first names of each kind, and how many more there are.
    const auto names = [](const RefusedSounds::Names& names) {
        QString text = names.first.join(QStringLiteral(", "));
        // count is the full number while `first` may hold fewer names: with a count of 12 and 5
        // names, the list ends in "and 7 more".
        if (names.count > names.first.size())
            text = AlertTexts::tr("%1 and %n more", nullptr, int(names.count - names.first.size())).arg(text);
        return text;
    };
    QStringList parts;
    if (refused.notFound.count > 0) {
        // tr fills in %n and leaves %1, which arg then replaces with the names.
        parts << (refused.notFound.count == 1
                      ? AlertTexts::tr("A sound could not be found: %1.").arg(names(refused.notFound))
                      : AlertTexts::tr("%n sounds could not be found: %1.", nullptr, int(refused.notFound.count)).arg(names(refused.notFound)));
    }
    if (refused.notPlayable.count > 0) {
        parts << AlertTexts::tr("Not playable as sound (not a sound format Vellisca reads, damaged, or not readable in time): %1.")
                     .arg(names(refused.notPlayable));
    }
    // "They" means the sounds named so far. This sentence must stay ahead of the one on sounds
    // beyond the capacity, which it does not speak of.
    if (refused.notFound.count + refused.notPlayable.count > 0)
        parts << AlertTexts::tr("They stay in the world's lists and are kept when it is saved.");
    if (refused.beyondCapacity.count > 0) {
        parts << AlertTexts::tr("Not loaded, beyond the %n sounds a list holds: %1.", nullptr, World::MAX_LOOP_SOUNDS)
                     .arg(names(refused.beyondCapacity));
    }
    parts << AlertTexts::tr("The rest of the world plays.");
    // No status belongs to the whole set of sounds, so the details stay empty.
    return make(Alert::Kind::Failure, message, parts.join(QLatin1Char(' ')));
}

Alert filesLeftOutOfSave(const QStringList& fileNames)
{
    // A single name goes into the sentence itself, several follow it as a list. Though the save
    // went through, the alert is a Failure, so it is modal and not a mere notice.
    const QString message =
        fileNames.size() == 1
            ? AlertTexts::tr("“%1” was not copied into the world's package: since the world was opened, a link or another "
                 "file took its place.").arg(fileNames.constFirst())
            : AlertTexts::tr("%n files were not copied into the world's package: since the world was opened, links or other "
                 "files took their place: %1.", nullptr, int(fileNames.size())).arg(fileNames.join(QStringLiteral(", ")));
    return make(Alert::Kind::Failure, message,
                AlertTexts::tr("The rest of the world was saved, and it keeps their entries. Put the files back and save again."));
}

Alert interruptedSaveNotPlaced(Status error, const QString& copyPath)
{
    // The path is given in full because the advice below sends the user to that place.
    return make(Alert::Kind::Failure,
                AlertTexts::tr("The newer copy from an interrupted save could not take the world's place; it stays at “%1”.")
                    .arg(copyPath),
                AlertTexts::tr("Open it from there with Open World, or move it in place by hand."),
                detailsOf(UNKNOWN_ERROR_OPENING_WORLD, error));
}

Alert saveFailed(const SaveResult& result)
{
    // recoveryPath decides what is said, and the test is isNull, so a result without a kept copy
    // must leave it null and not merely empty. A full disk without a copy reads "The disk is full.
    // The world was not saved; the copy on disk is unchanged."
    return notSaved(result.status, result.recoveryPath.isNull()
                                       ? AlertTexts::tr("The world was not saved; the copy on disk is unchanged.")
                                       : copyKeptAt(result.recoveryPath));
}

Alert saveAsFailed(const SaveResult& result)
{
    // This says nothing of an unchanged copy, since the save was meant for another place.
    return notSaved(result.status, result.recoveryPath.isNull() ? AlertTexts::tr("The world was not saved there.")
                                                                : copyKeptAt(result.recoveryPath));
}

Alert archiveNotOpened(Status error, const QString& path)
{
    const QString subject = quoted(worldNameOf(path));
    // Captures by reference, which holds because it is called only within this function. It builds
    // the same sentence as notOpened, but with words given here instead of a row of the table.
    const auto refused = [&](const QString& why, const QString& whatToDo) {
        return make(Alert::Kind::Failure, AlertTexts::tr("%1 cannot be opened: %2").arg(subject, why), whatToDo,
                    detailsOf(UNKNOWN_ERROR_OPENING_WORLD, error));
    };
    const QString nothingKept = AlertTexts::tr("Nothing of it was unpacked. Ask whoever sent it to share the world again.");
    switch (error) {
    case status::kBadArchive:
        return refused(AlertTexts::tr("it is damaged, cut short, or holds no world."), nothingKept);
    case status::kUnsafeArchive:
        return refused(AlertTexts::tr("it holds what no world holds: a link, a device, or a path that leads out of the world."),
                       nothingKept);
    case status::kArchiveTooLarge:
        // tr fills %Ln with the number of files and arg fills %L1, both written in the manner of
        // the locale. The shift by 30 turns bytes into whole GB, rounded down: 3,221,225,472 bytes
        // would give 3.
        return refused(AlertTexts::tr("it unpacks to more than a world may hold (%L1 GB, %Ln files, and not much more than the "
                          "file itself).", nullptr, int(worldarchive::Limits().maxEntries))
                           .arg(worldarchive::Limits().maxWorldBytes >> 30),
                       nothingKept);
    // Unpacking writes to the disk, so it can fill up. The opening table has no row for that and
    // would call it unexpected.
    case status::kDiskFull:
        return refused(AlertTexts::tr("the disk is full."), AlertTexts::tr("Free some space and open it again."));
    default:
        // The path is left empty on purpose: it names an archive, and whyNotOpened would test it
        // as if it were a world package.
        return notOpened(subject, error, QString());
    }
}

Alert worldNotShared(Status error, const QString& path)
{
    const QString name = worldNameOf(path);
    // Handled before the lookup because the saving table has no row for this status and would
    // report something unexpected.
    if (error == status::kArchiveTooLarge)
        return make(Alert::Kind::Failure,
                    AlertTexts::tr("The world was not shared as “%1”: it is larger than a shared world may be (%2 GB).")
                        .arg(name)
                        .arg(worldarchive::Limits().maxWorldBytes >> 30),
                    AlertTexts::tr("Share a world with fewer or shorter sounds."), detailsOf(UNKNOWN_ERROR_SAVING_WORLD, error));
    // Only the reason is used. The advice in the table speaks of saving the world, so advice on
    // sharing takes its place.
    const StatusText& text = textFor(kSavingTexts, error, kUnexpectedSaving);
    return make(Alert::Kind::Failure, AlertTexts::tr("The world was not shared as “%1”. %2").arg(name, words(text.why)),
                AlertTexts::tr("Nothing was written. Choose another place and share it again."),
                detailsOf(UNKNOWN_ERROR_SAVING_WORLD, error));
}

Alert packageNotWritable(Status error)
{
    // Every reason ends in the same advice here, because saving again in the same place is not
    // what is offered.
    return notSaved(error, AlertTexts::tr("The world cannot be saved where it is; the copy on disk is unchanged."),
                    AlertTexts::tr("Choose another place to save it."));
}

Alert noSoundOutput()
{
    // The advice is part of the message, and there is no secondary text. As a Notice it holds up
    // no window.
    return make(Alert::Kind::Notice, AlertTexts::tr("No sound output could be opened, so Vellisca plays in silence. "
                                        "Check the sound settings of the desktop, then start Vellisca again."));
}

Alert changesNotKept(const QString& folder)
{
    return make(Alert::Kind::Notice, AlertTexts::tr("Vellisca cannot keep a copy of your unsaved changes in “%1”, so they would "
                                        "be lost if it ended unexpectedly. Save the world to keep them.")
                                         .arg(folder));
}

Alert loginStartNotChanged(Status error, const QString& path, bool starting)
{
    // Both texts have one %1, so the path can be filled in after the choice.
    const QString message = starting ? AlertTexts::tr("Vellisca cannot set itself to start at login: “%1” cannot be written.")
                                     : AlertTexts::tr("Vellisca cannot stop starting at login: “%1” cannot be removed.");
    return make(Alert::Kind::Notice, message.arg(path),
                AlertTexts::tr("Check that you may write to that folder, or change it in your desktop’s settings."),
                statusDetails(error));
}

Alert filesNotAdded(const QList<RefusedFile>& files)
{
    QString text = files.size() == 1 ? AlertTexts::tr("This file was not added:") : AlertTexts::tr("These files were not added:");
    // One alert covers all the files, with a line for each such as "notes.txt: it is not a sound
    // file". The folder is left out. An empty list would leave the heading alone.
    for (const RefusedFile& file : files)
        text += QStringLiteral("\n%1: %2").arg(QFileInfo(file.path).fileName(), reasonText(file.reason));
    return make(Alert::Kind::Refusal, text);
}

Alert groupsFull()
{
    return make(Alert::Kind::Refusal,
                AlertTexts::tr("A world holds at most %n groups. Remove a group to make room for a new one.", nullptr, World::MAX_GROUPS));
}

Alert pictureNotTaken(const QString& path, const PictureReading& reading)
{
    QString why;
    // `None` shares the words of Unreadable, so that a caller with no stated problem still gets a
    // whole sentence.
    switch (reading.problem) {
    case PictureReading::Problem::None:
    case PictureReading::Problem::Unreadable: why = AlertTexts::tr("the file cannot be read"); break;
    case PictureReading::Problem::Damaged: why = AlertTexts::tr("the file is damaged or incomplete"); break;
    case PictureReading::Problem::UnknownFormat:
        // The format is named only when the reading gives a name for it; otherwise the parentheses
        // would stand empty.
        why = reading.formatName.isEmpty() ? AlertTexts::tr("it is not a kind of picture Vellisca reads")
                                           : AlertTexts::tr("Vellisca cannot read this kind of picture (%1)").arg(reading.formatName);
        break;
    case PictureReading::Problem::TooLarge:
        // Each arg call fills the lowest number still open, so width, height and limit must come
        // in this order. The limit is cut to whole megapixels: 50,500,000 pixels would read 50.
        why = AlertTexts::tr("the picture is too large (%1 × %2 pixels; at most %3 megapixels are read in this format)")
                  .arg(reading.fileSize.width())
                  .arg(reading.fileSize.height())
                  .arg(kMaxWholeDecodedPixels / 1'000'000);
        break;
    }
    return make(Alert::Kind::Refusal, AlertTexts::tr("This picture was not used:\n%1: %2. The world’s picture is unchanged.")
                                          .arg(QFileInfo(path).fileName(), why));
}

}  // namespace alerttext
