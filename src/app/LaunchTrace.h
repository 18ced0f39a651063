#pragma once

class QCoreApplication;

// When VELLISCA_TRACE_LAUNCH is set, tells on standard error when each top-level window was
// first painted: "vellisca-trace: first-paint <ns> <window name>", nanoseconds of
// CLOCK_MONOTONIC, for the launch benchmark. Does nothing otherwise.
void installLaunchTrace(QCoreApplication* app);

// When the launch is traced, tells that a step of it has ended: "vellisca-trace: step <ns>
// <what>", so that the benchmark can say where the time to the first sound goes.
void traceLaunchStep(const char* what);
