#pragma once

#include <QStringList>

// The command-line requests (--pause, --play, --toggle, --volume N, --volume-up, --volume-down,
// --sleep MINUTES, --status [--json], --quit, --open WORLD) and the exit statuses a script
// reads from them. Read before any application object exists: a request needs no display.
namespace commandline {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;          // could not be carried out; a message says why
inline constexpr int EXIT_USAGE = 2;           // bad arguments; the usage follows
inline constexpr int EXIT_NOT_RUNNING = 3;     // no Vellisca runs to ask
inline constexpr int EXIT_OLDER_INSTANCE = 4;  // the running Vellisca does not know the request

enum class LaunchMode {
    Desktop,   // the application with its windows
    Request,   // a request to the running Vellisca
    Headless,  // --headless: a player without windows
};

// Which of the three the arguments ask for, by the names of the options alone.
LaunchMode launchModeOf(int argc, char** argv);

struct RequestResult {
    int exitCode = EXIT_DONE;
    // --open found no Vellisca running: this launch becomes it, with these worlds.
    bool startDesktop = false;
    QStringList paths;
};

// Reads the request from `arguments` (the program's name first), sends it to the running
// Vellisca and prints what it answers.
RequestResult runRequest(const QStringList& arguments);

}  // namespace commandline
