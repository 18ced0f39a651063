/*
 * Keeps a menu of checkable times in step with a sleep timer that can also be started from
 * elsewhere. A click goes to choose(), which starts or cancels the timer; the timer's signals come
 * back to refresh(), which rewrites the labels, the check mark and the status text. m_chosen holds
 * the item that stands for the running time and is null while the timer is off, so refresh()
 * settles it against the timer before it draws anything.
 */
#include "app/playback/SleepTimerMenu.h"

#include "app/playback/SleepTimer.h"
#include "ui/DialogLooks.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>

#include <cmath>

namespace {

QString minutesText(int minutes)
{
    return minutes == 1 ? QApplication::translate("SleepTimerMenu", "1 Minute")
                        : QApplication::translate("SleepTimerMenu", "%n Minutes", nullptr, minutes);
}

// Shown with open(), which returns at once, so the dialog lives on the heap and deletes itself
// when closed; `done` is copied into the handler and runs when the dialog finishes. The range
// starts at 1, so the 0 passed on a dismissal can't be mistaken for an accepted answer.
void askWithDialog(int lastMinutes, std::function<void(int)> done)
{
    auto* dialog = new QInputDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QApplication::translate("SleepTimerMenu", "Sleep Timer"));
    dialog->setLabelText(QApplication::translate("SleepTimerMenu", "Stop playing after this many minutes:"));
    dialog->setInputMode(QInputDialog::IntInput);
    dialog->setIntRange(1, SleepTimerMenu::kMaxCustomMinutes);
    dialog->setIntValue(lastMinutes);
    makeRoomForTitle(dialog);
    QObject::connect(dialog, &QInputDialog::finished, dialog, [dialog, done](int result) {
        done(result == QDialog::Accepted ? dialog->intValue() : 0);
    });
    dialog->open();
}

}  // namespace

SleepTimerMenu::SleepTimerMenu(SleepTimer* timer, QObject* parent)
    : QObject(parent)
    , m_timer(timer)
    , m_menu(std::make_unique<QMenu>(tr("Sleep &Timer")))
    , m_askCustom(&askWithDialog)
{
    m_menu->setObjectName(QStringLiteral("SleepTimerMenu"));
    m_group = new QActionGroup(this);
    auto add = [this](const QString& text) {
        QAction* action = m_menu->addAction(text);
        action->setCheckable(true);
        m_group->addAction(action);
        return action;
    };
    m_off = add(tr("Off"));
    connect(m_off, &QAction::triggered, this, [this] { choose(m_off, 0); });
    m_menu->addSeparator();
    for (int minutes : SleepTimer::kPresetMinutes) {
        QAction* action = add(minutesText(minutes));
        m_presets.emplace_back(minutes, action);
        connect(action, &QAction::triggered, this, [this, action, minutes] { choose(action, minutes); });
    }
    m_custom = add(tr("Custom…"));
    connect(m_custom, &QAction::triggered, this, [this] {
        // Until the answer comes the menu shows what runs now.
        refresh();
        m_askCustom(m_customMinutes, [this](int minutes) {
            if (minutes <= 0)
                return;
            // An asker set through setCustomTimeAsker() need not keep to the dialog's range.
            m_customMinutes = std::min(minutes, kMaxCustomMinutes);
            choose(m_custom, m_customMinutes);
        });
    });
    connect(m_timer, &SleepTimer::remainingTextChanged, this, &SleepTimerMenu::refresh);
    connect(m_timer, &SleepTimer::runningChanged, this, &SleepTimerMenu::refresh);
    refresh();
}

// Defaulted here, where QMenu is a complete type: the header only declares it, and unique_ptr
// needs the whole type to delete the menu.
SleepTimerMenu::~SleepTimerMenu() = default;

QAction* SleepTimerMenu::presetAction(int minutes) const
{
    for (const auto& [value, action] : m_presets) {
        if (value == minutes)
            return action;
    }
    return nullptr;
}

void SleepTimerMenu::choose(QAction* action, int minutes)
{
    // Set before the timer is touched, so a refresh() set off by its signals already finds the
    // right item.
    m_chosen = minutes > 0 ? action : nullptr;
    if (minutes > 0)
        m_timer->start(minutes * 60.0);
    else
        m_timer->cancel();
    refresh();
}

void SleepTimerMenu::refresh()
{
    if (!m_timer->isRunning())
        m_chosen = nullptr;
    else
        followRunningTime();
    const QString left = m_timer->remainingText();
    for (const auto& [minutes, action] : m_presets) {
        const QString text = minutesText(minutes);
        action->setText(action == m_chosen ? tr("%1 (%2 left)").arg(text, left) : text);
    }
    m_custom->setText(m_custom == m_chosen ? tr("Custom: %1 (%2 left)").arg(minutesText(m_customMinutes), left)
                                           : tr("Custom…"));
    (m_chosen != nullptr ? m_chosen : m_off)->setChecked(true);
    emit statusTextChanged(m_chosen != nullptr ? tr("Sleep timer: %1 left").arg(left) : QString());
}

void SleepTimerMenu::followRunningTime()
{
    // A time chosen elsewhere (the command line) is checked here as if chosen from the menu.
    const int minutes = int(std::lround(m_timer->chosenSeconds() / 60.0));
    // Nothing to do while the chosen item already stands for the timer's length; a custom 30 thus
    // stays on Custom although a preset is as long. Otherwise 2700 s gives the preset for 45, and
    // 3000 s, which has none, gives Custom with 50.
    if (m_chosen == m_custom ? m_customMinutes == minutes : (m_chosen && presetAction(minutes) == m_chosen))
        return;
    m_chosen = presetAction(minutes);
    if (!m_chosen) {
        m_customMinutes = minutes;
        m_chosen = m_custom;
    }
}
