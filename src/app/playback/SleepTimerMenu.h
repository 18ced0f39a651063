#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class SleepTimer;

// The "Sleep Timer" submenu, shared by the application's menu and the tray menu: Off, the
// preset times and a custom time. The chosen item is checked and shows the time left beside
// it; choosing a time again starts it over.
class SleepTimerMenu final : public QObject {
    Q_OBJECT
public:
    // Asks for a custom time in minutes; calls `done` with it, or with 0 when cancelled.
    using CustomTimeAsker = std::function<void(int lastMinutes, std::function<void(int minutes)> done)>;

    SleepTimerMenu(SleepTimer* timer, QObject* parent = nullptr);
    ~SleepTimerMenu() override;
    SleepTimerMenu(const SleepTimerMenu&) = delete;
    SleepTimerMenu& operator=(const SleepTimerMenu&) = delete;

    QMenu* menu() const { return m_menu.get(); }
    void setCustomTimeAsker(CustomTimeAsker asker) { m_askCustom = std::move(asker); }

    QAction* offAction() const { return m_off; }
    QAction* presetAction(int minutes) const;
    QAction* customAction() const { return m_custom; }

    static constexpr int kMaxCustomMinutes = 24 * 60;

signals:
    // The tooltip's line for the timer: "Sleep timer: 25 min left", or empty when off.
    void statusTextChanged(const QString& text);

private:
    void choose(QAction* action, int minutes);
    void refresh();
    void followRunningTime();

    SleepTimer* m_timer;
    std::unique_ptr<QMenu> m_menu;
    QActionGroup* m_group = nullptr;
    QAction* m_off = nullptr;
    QAction* m_custom = nullptr;
    std::vector<std::pair<int, QAction*>> m_presets;
    QAction* m_chosen = nullptr;
    int m_customMinutes = 120;
    CustomTimeAsker m_askCustom;
};
