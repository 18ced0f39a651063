/*
 * Shows the stored preferences in a dialog and writes each edit back as it is made. Loading goes
 * through refresh, which blocks the controls' signals, so that filling a box never counts as an
 * edit; the handlers store the new value before they emit their signal. The login box mirrors the
 * autostart entry instead, and its preference is stored only once that entry was written or
 * removed. While the dialog shows, a timer asks for the sound devices and the list is rebuilt only
 * when they differ.
 */
#include "ui/prefs/PreferencesWindow.h"

#include "platform/AutostartEntry.h"
#include "prefs/Preferences.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The box holds 0 to max with one decimal, so a stored value that is finer or larger is rounded or
// clamped in what it shows.
QDoubleSpinBox* secondsBox(double max, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0.0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(PreferencesWindow::tr(" s"));
    box->setAccelerated(true);
    return box;
}

}  // namespace

PreferencesWindow::PreferencesWindow(Preferences& prefs, AlertPresenter& alerts, Setup setup, QWidget* parent)
    : QDialog(parent), m_prefs(prefs), m_alerts(alerts), m_setup(std::move(setup))
{
    setWindowTitle(tr("Preferences"));
    setObjectName(QStringLiteral("PreferencesWindow"));

    auto* sound = new QGroupBox(tr("Sound"), this);
    auto* soundForm = new QFormLayout(sound);
    m_device = new QComboBox(sound);
    m_device->setObjectName(QStringLiteral("outputDevice"));
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    soundForm->addRow(tr("&Output device:"), m_device);

    auto* fades = new QGroupBox(tr("Fades"), this);
    auto* fadeForm = new QFormLayout(fades);
    m_fadeIn = secondsBox(Preferences::MAX_WORLD_FADE_SECONDS, fades);
    m_fadeIn->setObjectName(QStringLiteral("worldFadeIn"));
    m_fadeOut = secondsBox(Preferences::MAX_WORLD_FADE_SECONDS, fades);
    m_fadeOut->setObjectName(QStringLiteral("worldFadeOut"));
    m_sleepFade = secondsBox(Preferences::MAX_SLEEP_FADE_SECONDS, fades);
    m_sleepFade->setObjectName(QStringLiteral("sleepFade"));
    fadeForm->addRow(tr("World fades &in over:"), m_fadeIn);
    fadeForm->addRow(tr("World fades o&ut over:"), m_fadeOut);
    fadeForm->addRow(tr("&Sleep timer fades over:"), m_sleepFade);

    auto* launch = new QGroupBox(tr("Starting"), this);
    auto* launchLayout = new QVBoxLayout(launch);
    m_lastWorld = new QCheckBox(tr("Play the &last world when Vellisca starts"), launch);
    m_lastWorld->setObjectName(QStringLiteral("startWithLastWorld"));
    m_infoAtLaunch = new QCheckBox(tr("Show the world’s info &window when Vellisca starts"), launch);
    m_infoAtLaunch->setObjectName(QStringLiteral("infoAtLaunch"));
    m_login = new QCheckBox(tr("Start Vellisca when I log i&n"), launch);
    m_login->setObjectName(QStringLiteral("startAtLogin"));
    launchLayout->addWidget(m_lastWorld);
    launchLayout->addWidget(m_infoAtLaunch);
    launchLayout->addWidget(m_login);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sound);
    layout->addWidget(fades);
    layout->addWidget(launch);
    layout->addWidget(buttons);
    // Keeps the dialog at its layout's size hint, so it cannot be resized by hand and follows the
    // device box when a longer name widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only made here; showEvent starts it and hideEvent stops it.
    m_deviceLook = new QTimer(this);
    m_deviceLook->setInterval(DEVICE_LOOK_MS);
    connect(m_deviceLook, &QTimer::timeout, this, &PreferencesWindow::refreshDevices);

    // Every control must exist by now, as refresh writes to all of them.
    refresh();
    for (QDoubleSpinBox* box : {m_fadeIn, m_fadeOut, m_sleepFade})
        connect(box, &QDoubleSpinBox::valueChanged, this, &PreferencesWindow::fadeEdited);
    // activated comes only from a choice by the user, not from setCurrentIndex, while valueChanged
    // and toggled also fire when the program sets a value.
    connect(m_device, &QComboBox::activated, this, &PreferencesWindow::deviceChosen);
    connect(m_lastWorld, &QCheckBox::toggled, this, [this](bool on) { m_prefs.setStartWithLastWorld(on); });
    connect(m_infoAtLaunch, &QCheckBox::toggled, this, [this](bool on) { m_prefs.setShowInfoAtLaunch(on); });
    connect(m_login, &QCheckBox::toggled, this, &PreferencesWindow::loginToggled);
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::refresh()
{
    // Held to the end of the function. Without them the first setValue would run fadeEdited, which
    // would store the old values of the other two boxes over the preferences, and setting the
    // login box would write or remove the entry.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_fadeIn), QSignalBlocker(m_fadeOut), QSignalBlocker(m_sleepFade),
                                       QSignalBlocker(m_lastWorld), QSignalBlocker(m_infoAtLaunch), QSignalBlocker(m_login)};
    const Preferences::FadeTimes& times = m_prefs.getFadeTimes();
    m_fadeIn->setValue(times.worldFadeIn);
    m_fadeOut->setValue(times.worldFadeOut);
    m_sleepFade->setValue(times.sleepFade);
    m_lastWorld->setChecked(m_prefs.getStartWithLastWorld());
    m_infoAtLaunch->setChecked(m_prefs.getShowInfoAtLaunch());
    // What the desktop will do: the entry, which its own settings may have removed.
    m_login->setChecked(autostart::entryExists(m_setup.autostartEntry));
    // With no listDevices function the list is empty and the box offers the system default, plus
    // the stored choice if there is one.
    fillDevices(m_setup.listDevices ? m_setup.listDevices() : QStringList());
}

// Compares with the list last shown, so a tick without a change leaves the box alone, even while
// its popup is open. The order counts too: the same names in another order refill it.
void PreferencesWindow::refreshDevices()
{
    const QStringList devices = m_setup.listDevices ? m_setup.listDevices() : QStringList();
    if (devices != m_devicesShown)
        fillDevices(devices);
}

// Each row carries the device name as its data, apart from the text shown, since the first and the
// marked row have texts that are not device names.
void PreferencesWindow::fillDevices(const QStringList& devices)
{
    m_devicesShown = devices;
    const QSignalBlocker blocker(m_device);
    m_device->clear();
    m_device->addItem(tr("Follow the system default"), QString());
    for (const QString& name : devices)
        m_device->addItem(name, name);
    const QString chosen = m_prefs.getOutputDevice();
    if (chosen.isEmpty()) {
        m_device->setCurrentIndex(0);
        return;
    }
    // With devices A and B and the stored choice C, the rows are the default, A and B; C is not
    // found, is added as the fourth row, and index becomes 4 - 1 = 3.
    int index = m_device->findData(chosen);
    if (index < 0) {
        m_device->addItem(tr("%1 (not connected: the default plays)").arg(chosen), chosen);
        index = m_device->count() - 1;
    }
    m_device->setCurrentIndex(index);
}

// The three times are stored together, read from the boxes, so an edit of one also stores the
// other two as their boxes show them.
void PreferencesWindow::fadeEdited()
{
    m_prefs.setFadeTimes({m_fadeIn->value(), m_fadeOut->value(), m_sleepFade->value()});
    emit fadeTimesChanged();
}

void PreferencesWindow::deviceChosen(int index)
{
    // Read before the refill below, after which the index may belong to another row.
    const QString name = m_device->itemData(index).toString();
    // Choosing the current device again stores nothing and announces nothing.
    if (name == m_prefs.getOutputDevice())
        return;
    m_prefs.setOutputDevice(name);
    // A device no longer chosen and no longer there leaves the list.
    fillDevices(m_devicesShown);
    emit outputDeviceChanged();
}

// The entry is changed first and the preference follows only on success, so a failure leaves the
// preference as it was.
void PreferencesWindow::loginToggled(bool on)
{
    const Status err = on ? autostart::writeEntry(m_setup.autostartEntry, m_setup.program)
                          : autostart::removeEntry(m_setup.autostartEntry);
    if (err != status::kOK) {
        // Putting the box back would otherwise call this method again and try the opposite change.
        const QSignalBlocker blocker(m_login);
        m_login->setChecked(!on);
        m_alerts.present(alerttext::loginStartNotChanged(err, m_setup.autostartEntry, on));
        return;
    }
    m_prefs.setStartAtLogin(on);
}

void PreferencesWindow::showEvent(QShowEvent* event)
{
    // Fills the device list at once, since the timer's first tick comes only after a full
    // interval.
    refresh();
    m_deviceLook->start();
    QDialog::showEvent(event);
}

void PreferencesWindow::hideEvent(QHideEvent* event)
{
    m_deviceLook->stop();
    QDialog::hideEvent(event);
}
