// The Preferences window: each of its controls changes its key at once, the device list follows
// the devices that come and go, and the login entry is written and removed.

#include "AlertRecorder.h"

#include "platform/AutostartEntry.h"
#include "platform/PreferencesDomain.h"
#include "prefs/Preferences.h"
#include "ui/prefs/PreferencesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets a PlistValue travel in a QVariant, which the "stored" column and its QFETCH need.
Q_DECLARE_METATYPE(PlistValue)

namespace {

// Replaces what a spin box holds as the user types it.
void typeInto(QDoubleSpinBox* box, const QString& text)
{
    // With the old text selected the first key replaces it; otherwise "12" would be inserted into
    // the number already there. The keys go to the QLineEdit inside the box, which is the widget
    // that takes typing.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box->findChild<QLineEdit*>(), text);
}

// Chooses an item of the box as the user does, by its text.
bool choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a text not in the list. The caller gets false and the box keeps its
    // choice.
    const int index = box->findText(text);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to complete the imitation.
    emit box->activated(index);
    return true;
}

}  // namespace

// Drives a real PreferencesWindow over a preferences file in a temporary folder and compares the
// controls, the Preferences object and the file itself. The folder and the preferences are made
// anew for each test, and makeWindow is called only once a test has arranged what the window
// should find.
class TestPreferencesWindow final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachControlChangesItsKey_data();
    void eachControlChangesItsKey();
    void showsWhatIsStored();
    void devicesComeAndGo();
    void loginEntryThatCannotBeWritten();

private:
    PreferencesWindow* makeWindow();
    PlistValue storedValue(const char* key);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<PreferencesWindow> m_window;
    AlertRecorder m_alerts;
    // What the window is told when it asks for the devices. A test plugs a device in or out by
    // editing this list.
    QStringList m_devices;
    QString m_entry;
};

void TestPreferencesWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_prefs = std::make_unique<Preferences>(m_dir->filePath(QStringLiteral("preferences.plist")));
    // The new folder holds no such file yet, so a test starts from the defaults; the expected
    // values of the click rows rest on them.
    m_prefs->loadPreferences();
    m_devices = {QStringLiteral("Built-in Audio Analog Stereo"), QStringLiteral("USB Headset")};
    m_entry = m_dir->filePath(QStringLiteral("autostart/vellisca.desktop"));
    // The recorder is a member and outlives a single test, so alerts of the test before have to be
    // dropped.
    m_alerts.alerts.clear();
}

void TestPreferencesWindow::cleanup()
{
    // The window was built on *m_prefs and therefore goes first.
    m_window.reset();
    m_prefs.reset();
}

PreferencesWindow* TestPreferencesWindow::makeWindow()
{
    PreferencesWindow::Setup setup;
    setup.autostartEntry = m_entry;
    setup.program = QStringLiteral("/usr/bin/vellisca");
    // The callback reads m_devices when it is called, so the window sees later changes to the list
    // without being built again.
    setup.listDevices = [this] { return m_devices; };
    m_window = std::make_unique<PreferencesWindow>(*m_prefs, m_alerts, setup);
    m_window->show();
    return m_window.get();
}

// Saves, then reads the key through a PreferencesDomain of its own, so the answer comes from the
// file and not from what m_prefs holds in memory. A failed save yields the text "not saved", which
// equals none of the expected values.
PlistValue TestPreferencesWindow::storedValue(const char* key)
{
    if (!m_prefs->savePreferences())
        return PlistValue::fromString(QStringLiteral("not saved"));
    return PreferencesDomain(m_dir->filePath(QStringLiteral("preferences.plist"))).value(QLatin1String(key));
}

void TestPreferencesWindow::eachControlChangesItsKey_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("input");  // typed, or the item chosen; empty: a click
    QTest::addColumn<PlistValue>("stored");
    QTest::addColumn<QByteArray>("announced");  // the signal that tells the application
    QTest::newRow("world fade-in") << QByteArray(Preferences::PREF_KEY_WORLD_FADE_IN_SECONDS) << QStringLiteral("4.5")
                                   << PlistValue::fromReal(4.5) << QByteArray(SIGNAL(fadeTimesChanged()));
    QTest::newRow("world fade-out") << QByteArray(Preferences::PREF_KEY_WORLD_FADE_OUT_SECONDS) << QStringLiteral("12")
                                    << PlistValue::fromReal(12.0) << QByteArray(SIGNAL(fadeTimesChanged()));
    QTest::newRow("sleep fade") << QByteArray(Preferences::PREF_KEY_SLEEP_FADE_SECONDS) << QStringLiteral("240")
                                << PlistValue::fromReal(240.0) << QByteArray(SIGNAL(fadeTimesChanged()));
    // A click flips the default: this box and the next start out on and store false, while the
    // login box starts out off and stores true.
    QTest::newRow("start with the last world") << QByteArray(Preferences::PREF_KEY_START_WITH_LAST_WORLD) << QString()
                                               << PlistValue::fromBoolean(false) << QByteArray();
    QTest::newRow("info window at launch") << QByteArray(Preferences::PREF_KEY_INFO_AT_LAUNCH) << QString()
                                           << PlistValue::fromBoolean(false) << QByteArray();
    QTest::newRow("start at login") << QByteArray(Preferences::PREF_KEY_START_AT_LOGIN) << QString()
                                    << PlistValue::fromBoolean(true) << QByteArray();
    QTest::newRow("output device") << QByteArray(Preferences::PREF_KEY_OUTPUT_DEVICE) << QStringLiteral("USB Headset")
                                   << PlistValue::fromString(QStringLiteral("USB Headset"))
                                   << QByteArray(SIGNAL(outputDeviceChanged()));
}

void TestPreferencesWindow::eachControlChangesItsKey()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, input);
    QFETCH(PlistValue, stored);
    QFETCH(QByteArray, announced);
    PreferencesWindow* window = makeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    std::unique_ptr<QSignalSpy> spy;
    // The row names its signal as SIGNAL() text, the form that can be carried as data. Rows
    // without an announcement leave spy null, hence the test for it further down.
    if (!announced.isEmpty())
        spy = std::make_unique<QSignalSpy>(window, announced.constData());

    if (key == Preferences::PREF_KEY_WORLD_FADE_IN_SECONDS)
        typeInto(window->fadeInBox(), input);
    else if (key == Preferences::PREF_KEY_WORLD_FADE_OUT_SECONDS)
        typeInto(window->fadeOutBox(), input);
    else if (key == Preferences::PREF_KEY_SLEEP_FADE_SECONDS)
        typeInto(window->sleepFadeBox(), input);
    else if (key == Preferences::PREF_KEY_START_WITH_LAST_WORLD)
        window->lastWorldBox()->click();
    else if (key == Preferences::PREF_KEY_INFO_AT_LAUNCH)
        window->infoAtLaunchBox()->click();
    else if (key == Preferences::PREF_KEY_START_AT_LOGIN)
        window->loginBox()->click();
    else
        QVERIFY(choose(window->deviceBox(), input));

    // Typing 240 passes through 2 and 24. What counts is the value after the last key, and the
    // number of announcements is left open as long as there is one.
    QCOMPARE(storedValue(key.constData()), stored);
    if (spy)
        QVERIFY(!spy->isEmpty());
    if (key == Preferences::PREF_KEY_START_AT_LOGIN) {
        QVERIFY(autostart::entryExists(m_entry));
        // The second click undoes the first: the entry's file is removed and the key turns false.
        window->loginBox()->click();
        QVERIFY(!QFile::exists(m_entry));
        QCOMPARE(storedValue(key.constData()), PlistValue::fromBoolean(false));
    }
    if (key == Preferences::PREF_KEY_OUTPUT_DEVICE) {
        QVERIFY(choose(window->deviceBox(), QStringLiteral("Follow the system default")));
        // An empty name is how the preferences express the system default, and the key then reads
        // back as an empty PlistValue.
        QCOMPARE(m_prefs->getOutputDevice(), QString());
        QCOMPARE(storedValue(key.constData()), PlistValue());
        // One announcement for the headset and one for the return to the default. This row names a
        // signal, so spy is set.
        QCOMPARE(spy->size(), 2);
    }
    QVERIFY(m_alerts.alerts.isEmpty());
}

void TestPreferencesWindow::showsWhatIsStored()
{
    m_prefs->setFadeTimes({3.5, 0.5, 90.0});
    m_prefs->setStartWithLastWorld(false);
    m_prefs->setOutputDevice(QStringLiteral("USB Headset"));
    // The entry, not the key: the desktop's own settings may have written or removed it.
    QCOMPARE(autostart::writeEntry(m_entry, QStringLiteral("/usr/bin/vellisca")), status::kOK);
    PreferencesWindow* window = makeWindow();
    QCOMPARE(window->fadeInBox()->value(), 3.5);
    QCOMPARE(window->fadeOutBox()->value(), 0.5);
    QCOMPARE(window->sleepFadeBox()->value(), 90.0);
    QVERIFY(!window->lastWorldBox()->isChecked());
    // This key was not set above, so the box shows its default, on.
    QVERIFY(window->infoAtLaunchBox()->isChecked());
    QVERIFY(window->loginBox()->isChecked());
    QCOMPARE(window->deviceBox()->currentText(), QStringLiteral("USB Headset"));
    QCOMPARE(window->deviceBox()->itemText(0), QStringLiteral("Follow the system default"));
    // The default entry comes first, followed by the two devices of m_devices.
    QCOMPARE(window->deviceBox()->count(), 3);
    QVERIFY(m_alerts.alerts.isEmpty());
}

void TestPreferencesWindow::devicesComeAndGo()
{
    PreferencesWindow* window = makeWindow();
    QVERIFY(choose(window->deviceBox(), QStringLiteral("USB Headset")));
    // Created after the choice, so the signal of that choice is not counted.
    QSignalSpy spy(window, &PreferencesWindow::outputDeviceChanged);

    // Unplugged: still the choice, shown as not there; the default plays meanwhile.
    m_devices.removeAll(QStringLiteral("USB Headset"));
    m_devices.append(QStringLiteral("HDMI Output"));
    // Nothing calls refreshDevices here: the window has to notice the change by looking for
    // itself. Three of its intervals leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(window->deviceBox()->findText(QStringLiteral("HDMI Output")) >= 0,
                             3 * PreferencesWindow::DEVICE_LOOK_MS);
    // The item's data keeps the plain device name, while its text gets a "not connected" remark;
    // the comparison therefore uses the data.
    QCOMPARE(window->deviceBox()->currentData().toString(), QStringLiteral("USB Headset"));
    QVERIFY2(window->deviceBox()->currentText().contains(QLatin1String("not connected")),
             qPrintable(window->deviceBox()->currentText()));
    QCOMPARE(m_prefs->getOutputDevice(), QStringLiteral("USB Headset"));

    // Plugged in again: shown as it is.
    m_devices.append(QStringLiteral("USB Headset"));
    window->refreshDevices();
    QCOMPARE(window->deviceBox()->currentText(), QStringLiteral("USB Headset"));
    // The default, the built-in device, the HDMI output and the headset. The returning headset
    // takes over its old item instead of adding a second one.
    QCOMPARE(window->deviceBox()->count(), 4);
    QVERIFY(spy.isEmpty());  // the list changed, not the choice

    // Another choice: the one not there any more leaves the list.
    m_devices.removeAll(QStringLiteral("USB Headset"));
    window->refreshDevices();
    QVERIFY(choose(window->deviceBox(), QStringLiteral("HDMI Output")));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(window->deviceBox()->findData(QStringLiteral("USB Headset")), -1);
    QCOMPARE(m_prefs->getOutputDevice(), QStringLiteral("HDMI Output"));
}

void TestPreferencesWindow::loginEntryThatCannotBeWritten()
{
    // Its folder would be below a file.
    QFile blocker(m_dir->filePath(QStringLiteral("autostart")));
    // A plain file now occupies the name of the folder that should hold the entry, so neither the
    // folder nor the entry can be made.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferencesWindow* window = makeWindow();
    window->loginBox()->click();
    // The click had switched the box on. The failed write switches it back, leaves the key false
    // and raises one alert that names the path.
    QVERIFY(!window->loginBox()->isChecked());
    QVERIFY(!m_prefs->getStartAtLogin());
    QCOMPARE(m_alerts.alerts.size(), 1);
    QVERIFY2(m_alerts.alerts[0].message.contains(m_entry), qPrintable(m_alerts.alerts[0].message));
}

QTEST_MAIN(TestPreferencesWindow)
#include "tst_preferenceswindow.moc"
