#pragma once

#include "ui/CommandID.h"

class QWidget;

// The edit commands (undo, redo, cut, copy, paste, clear, select all) on the focused text field, as
// the toolkit's standard handling does them. A focus that is no text field enables none.
bool textEditCommandEnabled(const QWidget* focus, CommandID id);
// True when the command was one of the seven and the field could carry it out.
bool performTextEditCommand(QWidget* focus, CommandID id);
