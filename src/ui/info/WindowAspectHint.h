#pragma once

#include <QSize>

class QWidget;

// Asks the window manager to hold a top-level window at the proportions of `aspect` while the
// user resizes it (the X11 size hints). Qt rewrites those hints whenever the window's size
// limits or geometry change, so call it again after each such change. False where the window
// system has no such hint (Wayland, the offscreen platform) or the window is not created yet:
// the caller then applies its rule when a resize ends.
bool setWindowAspectHint(QWidget* window, const QSize& aspect);
