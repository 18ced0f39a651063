#pragma once

// What the tests put in place of the alerts on screen.

#include "ui/AlertPresenter.h"

#include <QList>

// Records every alert presented through it and dismisses it at once.
class AlertRecorder final : public AlertPresenter {
public:
    void present(const Alert& alert, std::function<void()> dismissed = {}) override
    {
        alerts.append(alert);
        if (dismissed)
            dismissed();
    }

    QList<Alert> alerts;
};
