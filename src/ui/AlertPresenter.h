#pragma once

#include <QString>

#include <functional>

class QWidget;

// One alert: what it says and how it stands among the windows. Its words come from
// AlertTexts.h.
struct Alert {
    enum class Kind {
        // A stop alert: opening or saving a world failed. Modal to the window in front, or to
        // the application when no window is in front.
        Failure,
        // Something to know that holds nothing up: a window of its own, modal to nothing.
        Notice,
        // What a window did not do (files not added, a full table): modal to `window`; the
        // next refusal for that window takes the place of one still shown.
        Refusal,
    };

    Kind kind = Kind::Failure;
    QString message;
    QString secondaryText;      // empty: none
    QString details;            // for reports: the status and its number; empty: none
    QWidget* window = nullptr;  // a refusal's window, set by that window
};

// The one way every alert of the shell and the windows takes. Nothing is asked of the user: an
// alert only tells, and `dismissed`, when given, runs once the user has closed it. Tests put
// in a recorder. Main thread only.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void present(const Alert& alert, std::function<void()> dismissed = {}) = 0;
};

// The alerts on screen: message boxes opened without a nested event loop.
class QtAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert& alert, std::function<void()> dismissed = {}) override;
};

// The name under which the running application is known, for the titles of alerts and dialogs.
QString copyApplicationNameCFString();
