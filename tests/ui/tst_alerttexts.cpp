// What the alerts of opening and saving say for every status the shell can meet: plain words of
// what happened and what to do, with the number kept for the details.

#include "ui/AlertTexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The table of common failures keeps finished alerts in a column, and QTest passes them through
// QVariant.
Q_DECLARE_METATYPE(Alert)

namespace {

// Every status of Status.h, and one no table names.
const QList<Status> kStatuses = {
    status::kNotPropertyList, status::kIOError,          status::kDiskFull,       status::kNotFound,
    status::kBadName,         status::kFileBusy,         status::kDuplicateName,  status::kParamError,
    status::kPermissionDenied, status::kWritePermission, status::kOutOfMemory,    status::kNotADirectory,
    status::kNotAFile,        status::kFileTooLarge,     status::kBadSoundFile,   status::kSoundTimeout,
    status::kMovieTableFull,  status::kBadArchive,       status::kUnsafeArchive,  status::kArchiveTooLarge,
    Status(-12345),
};

// No code, no jargon of the status words, in what the user reads first.
void checkPlainWords(const Alert& alert, Status error)
{
    // Both texts are searched as one string. A failing QVERIFY2 returns from this helper alone:
    // the test is marked as failed, but the caller goes on to its next alert.
    const QString shown = alert.message + QLatin1Char('\n') + alert.secondaryText;
    QVERIFY2(!shown.contains(QString::number(error)), qPrintable(shown));
    // Catches any bare number in parentheses, such as “(-36)”, not just the status at hand. Words
    // like “(2 GB, 256 files, ...” pass, because the digits are not followed at once by the
    // closing parenthesis.
    QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("\\(-?\\d+\\)"))), qPrintable(shown));
    QVERIFY2(!alert.secondaryText.isEmpty(), qPrintable(alert.message));
    QVERIFY2(alert.message.endsWith(QLatin1Char('.')), qPrintable(alert.message));
    // The number must survive here, for instance as “(status -12345)”, so that a report can still
    // name it.
    QVERIFY2(alert.details.contains(QStringLiteral("(status %1)").arg(error)), qPrintable(alert.details));
}

}  // namespace

// Two tables check the texts from two sides: one runs all statuses through all the alert functions
// and looks at form, the other pins the exact words for chosen cases.
class TestAlertTexts final : public QObject {
    Q_OBJECT

private slots:
    void everyStatusInPlainWords_data()
    {
        QTest::addColumn<Status>("error");
        // The number is the row's name, so a failure shows which status has the bad text.
        for (Status error : kStatuses)
            QTest::newRow(qPrintable(QString::number(error))) << error;
    }

    void everyStatusInPlainWords()
    {
        QFETCH(Status, error);
        QTemporaryDir dir;
        // The package is a real folder with an empty data.plist, so a text that looks at the path
        // finds something there. The file object is destroyed before the temporary folder, and so
        // is closed when the folder is removed.
        const QString package = dir.filePath(QStringLiteral("Evening Rain.vellisca"));
        QVERIFY(QDir().mkpath(package));
        QFile plist(package + QStringLiteral("/data.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));

        const Alert opened = alerttext::packageNotOpened(error, package);
        // The part up to the colon is the same for all statuses; what follows gives the reason.
        QVERIFY2(opened.message.startsWith(QStringLiteral("“Evening Rain.vellisca” cannot be opened: ")),
                 qPrintable(opened.message));
        checkPlainWords(opened, error);
        checkPlainWords(alerttext::openingFailed(error, QStringLiteral("Evening Rain")), error);
        // The second value is the path of a kept copy. Empty means that none was kept.
        checkPlainWords(alerttext::saveFailed({error, QString()}), error);
        checkPlainWords(alerttext::saveAsFailed({error, QString()}), error);
        checkPlainWords(alerttext::packageNotWritable(error), error);
        checkPlainWords(alerttext::keptChangesNotRestored(error), error);
        checkPlainWords(alerttext::interruptedSaveNotPlaced(error, package), error);
        // Just a path: no such archive is written. The alert is expected to quote the file name
        // without its folder.
        const Alert archive = alerttext::archiveNotOpened(error, dir.filePath(QStringLiteral("Rain.vellisca-world")));
        QVERIFY2(archive.message.startsWith(QStringLiteral("“Rain.vellisca-world” cannot be opened: ")),
                 qPrintable(archive.message));
        checkPlainWords(archive, error);
        checkPlainWords(alerttext::worldNotShared(error, dir.filePath(QStringLiteral("Rain.vellisca-world"))), error);
    }

    void theWordsOfCommonFailures_data()
    {
        // The alerts are built while the table is filled, so the test itself has nothing left but
        // to compare.
        QTest::addColumn<Alert>("alert");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("whatToDo");
        // The name and the folder are both quoted in the “package gone” row, which shows that they
        // are taken from this path.
        const QString damaged = QStringLiteral("/nowhere/Damaged.vellisca");
        QTest::newRow("damaged data.plist")
            << alerttext::packageNotOpened(status::kNotPropertyList, damaged)
            << "“Damaged.vellisca” cannot be opened: its data.plist is not a readable world description."
            << "The file is damaged. Open a copy of the world saved earlier, if there is one.";
        QTest::newRow("package gone")
            << alerttext::packageNotOpened(status::kNotFound, damaged)
            << "“Damaged.vellisca” cannot be opened: it is no longer at “/nowhere”."
            << "If it is on a disk that is not mounted, mount the disk; if it was moved, open it where it is now.";
        // With no kept copy the message speaks of the unchanged copy on disk; the next row has a
        // path and must name it instead.
        QTest::newRow("disk full, nothing kept")
            << alerttext::saveFailed({status::kDiskFull, QString()})
            << "The disk is full. The world was not saved; the copy on disk is unchanged."
            << "Free some space and save again.";
        // The advice differs too: saving again would meet the same read-only place, so it points
        // to Save As.
        QTest::newRow("read-only, a copy kept")
            << alerttext::saveFailed({status::kWritePermission, QStringLiteral("/home/a/.Rain.vellisca-save")})
            << "The disk or the folder of the world is read-only. The world was not saved; a complete copy of it "
               "was kept at “/home/a/.Rain.vellisca-save”."
            << "Save the world in another place with Save As.";
        const QString shared = QStringLiteral("/home/a/Rain.vellisca-world");
        QTest::newRow("an archive that leads out")
            << alerttext::archiveNotOpened(status::kUnsafeArchive, shared)
            << "“Rain.vellisca-world” cannot be opened: it holds what no world holds: a link, a device, or a path "
               "that leads out of the world."
            << "Nothing of it was unpacked. Ask whoever sent it to share the world again.";
        // The limits are part of the expected words. If they change in the text, this row has to
        // change with them.
        QTest::newRow("an archive bomb")
            << alerttext::archiveNotOpened(status::kArchiveTooLarge, shared)
            << "“Rain.vellisca-world” cannot be opened: it unpacks to more than a world may hold (2 GB, 256 files, "
               "and not much more than the file itself)."
            << "Nothing of it was unpacked. Ask whoever sent it to share the world again.";
        // The same status as in the disk-full save above, but with other words around it: the
        // advice depends on the operation as well as on the status.
        QTest::newRow("a share on a full disk")
            << alerttext::worldNotShared(status::kDiskFull, shared)
            << "The world was not shared as “Rain.vellisca-world”. The disk is full."
            << "Nothing was written. Choose another place and share it again.";
        // No table names -12345, so this row pins the fallback words.
        QTest::newRow("unexpected")
            << alerttext::saveAsFailed({Status(-12345), QString()})
            << "Something unexpected went wrong. The world was not saved there."
            << "Save again. If it keeps failing, please report it with the details below.";
    }

    void theWordsOfCommonFailures()
    {
        QFETCH(Alert, alert);
        QFETCH(QString, message);
        QFETCH(QString, whatToDo);
        // Compared whole, so even a changed quotation mark or full stop fails.
        QCOMPARE(alert.message, message);
        QCOMPARE(alert.secondaryText, whatToDo);
        // The contents of the details are checked in everyStatusInPlainWords.
        QVERIFY(!alert.details.isEmpty());
    }
};

QTEST_MAIN(TestAlertTexts)
#include "tst_alerttexts.moc"
