/*
 * Routes a command along a chain until one link takes it: the active window, the general close
 * command, then the application's handler.
 */
#include "ui/CommandDispatch.h"

#include "ui/MyCarbonWindow.h"

#include <QAction>
#include <QApplication>

namespace {
CommandHandler* applicationHandler = nullptr;
}

void setApplicationCommandHandler(CommandHandler* handler)
{
    applicationHandler = handler;
}

bool dispatchCommand(CommandID id)
{
    if (MyCarbonWindow* window = MyCarbonWindow::fromWidget(QApplication::activeWindow())) {
        if (window->handleCommand(id))
            return true;
        // Every window closes the same way, whatever else it handles.
        if (id == command::kClose) {
            window->close();
            return true;
        }
    }
    return applicationHandler && applicationHandler->handleCommand(id);
}

void connectCommandAction(QAction* action)
{
    // The ID is read when the action fires, so one set or changed after connecting still counts.
    QObject::connect(action, &QAction::triggered, action, [action] { dispatchCommand(commandIDOf(action)); });
}
