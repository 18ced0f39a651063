#pragma once

#include "platform/Status.h"

#include <QString>

#include <functional>

// What a stop alert shows: the message, and as secondary text the status in plain words with
// its number (none for status 0), followed by `detail` when there is one.
QString errorAlertSecondaryText(Status error, const QString& detail = QString());

// Tells the user that opening or saving a world failed: a stop alert with `message` (a text of
// the "Errors" table) and the secondary text above. The alert does not block: `dismissed`, when
// given, runs once the user has closed it. Main thread only.
void showErrorAlert(const QString& message, Status error, const QString& detail = QString(),
                    std::function<void()> dismissed = {});

// Who shows the alerts: by default a warning box, modal to the active window and opened
// without a nested event loop. Tests put in their own. An empty presenter restores the default.
using AlertPresenter = std::function<void(const QString& message, const QString& secondaryText,
                                          std::function<void()> dismissed)>;
void setAlertPresenter(AlertPresenter presenter);

// The name under which the running application is known, for dialog titles.
QString copyApplicationNameCFString();
