#pragma once

#include "ui/CommandID.h"

class QAction;

// Who carries out a command: a window for its own commands, the application for the rest.
class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    // True when the command was carried out here and goes no further.
    virtual bool handleCommand(CommandID id) = 0;
};

// The application's handler, asked after the active window's; not owned. Main thread only.
void setApplicationCommandHandler(CommandHandler* handler);

// Sends a command to the active window's handler first, then to the application's.
// True when one of them handled it.
bool dispatchCommand(CommandID id);

// Makes a triggered action send its command ID through dispatchCommand.
void connectCommandAction(QAction* action);
