#pragma once

#include <QIcon>

// The application's icon: the installed theme icon "vellisca", else one drawn here, so that the
// tray shows something even when the program runs from its build folder.
QIcon applicationIcon();
