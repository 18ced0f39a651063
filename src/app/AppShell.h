#pragma once

// Runs the application: start-up, the event loop, shut-down. The process's exit status.
int runVellisca(int argc, char** argv);
