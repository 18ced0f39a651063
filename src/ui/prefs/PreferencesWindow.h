#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class AlertPresenter;
class Preferences;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTimer;

// Edit ▸ Preferences…: the fades, what a launch does, starting at login and the sound device.
// Every change is stored in the preferences at once (they write themselves soon after) and
// announced, so that the application applies it at once; there is nothing to apply or cancel.
// Main thread only.
class PreferencesWindow final : public QDialog {
    Q_OBJECT

public:
    struct Setup {
        QString autostartEntry;  // where the login entry goes
        QString program;         // what it starts
        // The sound system's devices now; the window asks again while it shows, so that
        // devices that come and go appear and disappear.
        std::function<QStringList()> listDevices;
    };
    // Asks again this often while the window shows.
    static constexpr int DEVICE_LOOK_MS = 1000;

    PreferencesWindow(Preferences& prefs, AlertPresenter& alerts, Setup setup, QWidget* parent = nullptr);
    ~PreferencesWindow() override;
    PreferencesWindow(const PreferencesWindow&) = delete;
    PreferencesWindow& operator=(const PreferencesWindow&) = delete;

    // Shows what the preferences and the login entry hold now, as showing does.
    void refresh();
    // Asks for the devices again; the choice stays.
    void refreshDevices();

    QComboBox* deviceBox() const { return m_device; }
    QDoubleSpinBox* fadeInBox() const { return m_fadeIn; }
    QDoubleSpinBox* fadeOutBox() const { return m_fadeOut; }
    QDoubleSpinBox* sleepFadeBox() const { return m_sleepFade; }
    QCheckBox* lastWorldBox() const { return m_lastWorld; }
    QCheckBox* infoAtLaunchBox() const { return m_infoAtLaunch; }
    QCheckBox* loginBox() const { return m_login; }

signals:
    void fadeTimesChanged();
    void outputDeviceChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fadeEdited();
    void deviceChosen(int index);
    void loginToggled(bool on);
    // The device box's items for these devices, with the choice selected; a chosen device that
    // is not there now stays in the list, marked so.
    void fillDevices(const QStringList& devices);

    Preferences& m_prefs;
    AlertPresenter& m_alerts;
    Setup m_setup;
    QStringList m_devicesShown;
    QComboBox* m_device;
    QDoubleSpinBox* m_fadeIn;
    QDoubleSpinBox* m_fadeOut;
    QDoubleSpinBox* m_sleepFade;
    QCheckBox* m_lastWorld;
    QCheckBox* m_infoAtLaunch;
    QCheckBox* m_login;
    QTimer* m_deviceLook;
};
