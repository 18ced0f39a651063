#pragma once

#include <functional>

// The system beep. The core cannot reach the windowing system, so the application installs
// the real beep at start-up; until then a beep does nothing. Tests install a counter.
// Main thread only.
void systemBeep();
void setSystemBeepHandler(std::function<void()> handler);
