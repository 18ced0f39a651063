// The media controls hear of a change when it happens, from the shell and the editor: a world
// opened, a volume level chosen from the menu, the world renamed in the editor. The shell and
// the service run in this process, on a session bus of the test's own.

#include "../app/AppTestSupport.h"
#include "../world/WorldTestSupport.h"

#include "app/AppShell.h"
#include "app/desktop/MprisService.h"
#include "app/playback/PlaybackControl.h"
#include "app/playback/VolumeLevels.h"
#include "ui/CommandDispatch.h"
#include "ui/CommandID.h"
#include "ui/Globals.h"
#include "ui/editor/WorldEditorWindow.h"
#include "world/World.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLineEdit>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Every PropertiesChanged the service sends, as the bus hands it back.
class ChangeRecorder final : public QObject {
    Q_OBJECT

public:
    // In order of arrival, oldest first; the test clears it before each step.
    QList<QVariantMap> changes;

public slots:
    // The parameters follow the signal's three arguments: interface, changed properties with their
    // values, and invalidated names. Only the values are kept, so a property that is merely listed
    // as invalidated would not count as told.
    void changed(const QString&, const QVariantMap& properties, const QStringList&) { changes.append(properties); }
};

class TestMprisChanges final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void changesAreToldWhenTheyHappen();
};

void TestMprisChanges::initTestCase()
{
    // Sends the standard locations to Qt's test folders, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    // Closing the last window must not end the application in mid-test.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (the test runs under dbus-run-session)");
}

void TestMprisChanges::changesAreToldWhenTheyHappen()
{
    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.wav"), chirp = dir.filePath("chirp.wav");
    QVERIFY(worldtest::writeToneWav(tone, 48000, 48000));
    QVERIFY(worldtest::writeToneWav(chirp, 48000, 4800, 880.0));
    const QString package = dir.filePath("Rain.vellisca");
    QVERIFY(worldtest::writeSimplePackage(package, tone, chirp));

    // Declared before the shell, which gets a pointer to it, so that it is destroyed after the
    // shell.
    apptest::ScriptedDialogs dialogs;
    AppShellOptions options;
    options.preferencesPath = dir.filePath("preferences.plist");
    options.dialogs = &dialogs;
    options.trayAvailable = true;
    options.realtimeOutput = false;
    AppShell shell(options);
    shell.startUp();
    PlaybackControl playback(shell);
    shell.attachPlaybackControl(&playback);
    MprisService mpris(shell, playback);
    QVERIFY(mpris.isRegistered());
    ChangeRecorder recorder;
    // Connected before any world is opened, so the first change is not missed. The empty service
    // name accepts any sender on this path, and the SLOT text must match the signature of changed
    // or the connection fails.
    QVERIFY(QDBusConnection::sessionBus().connect(QString(), QLatin1String(MprisService::OBJECT_PATH),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("PropertiesChanged"), &recorder,
                                                  SLOT(changed(QString, QVariantMap, QStringList))));
    // Gives the oldest recorded value of a property, or an invalid QVariant while none has come,
    // which is what the waits test. Without the clear() before each step, an earlier signal would
    // pass for the new one.
    const auto told = [&recorder](const QString& property) {
        for (const QVariantMap& change : recorder.changes) {
            if (change.contains(property))
                return change.value(property);
        }
        return QVariant();
    };

    QCOMPARE(shell.doOpenDocsEvent({package}), status::kOK);
    // The waiting runs the event loop, through which the signals arrive. PlaybackStatus is then
    // read without a wait, so it has to be told no later than Metadata.
    QTRY_VERIFY(told("Metadata").isValid());
    QCOMPARE(told("PlaybackStatus").toString(), QStringLiteral("Playing"));

    recorder.changes.clear();
    QVERIFY(dispatchCommand(command::volumeLevel(2)));
    QTRY_VERIFY(told("Volume").isValid());
    // The index counts from zero, so level 2 is the third entry of the table.
    QCOMPARE(told("Volume").toDouble(), VOLUME_LEVEL_VALUES[2]);

    recorder.changes.clear();
    gWorldEditorWindow->startEditing();
    auto* name = gWorldEditorWindow->widget()->findChild<QLineEdit*>(QStringLiteral("nameField"));
    QVERIFY(name != nullptr);
    name->setFocus();
    // The keys go in at the cursor, which has to stand behind "Rain" with nothing selected to give
    // "Rain Storm".
    QTest::keyClicks(name, QStringLiteral(" Storm"));
    QTRY_COMPARE(gCurrentWorld->getName(), QStringLiteral("Rain Storm"));
    QTRY_VERIFY(told("Metadata").isValid());
    // Takes the same arguments as the connection above, or it would not be found.
    QVERIFY(QDBusConnection::sessionBus().disconnect(QString(), QLatin1String(MprisService::OBJECT_PATH),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"), &recorder,
                                                     SLOT(changed(QString, QVariantMap, QStringList))));
    // Called while playback and mpris, which refer to the shell, still exist; they are destroyed
    // before it.
    shell.shutDown();
}

QTEST_MAIN(TestMprisChanges)
#include "tst_mprischanges.moc"
