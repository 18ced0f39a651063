#pragma once

#include <QStringList>

class QCommandLineParser;

// Runs Vellisca in a QApplication that exists: becomes the running instance (or hands `paths`
// to the one that runs), starts the shell, opens the first world from inside the event loop,
// runs the loop and shuts down. The process's exit status.
int runVellisca(const QStringList& paths);

// The application's names and version, set before anything reads them, and its translations
// (once there is an application object).
void setApplicationIdentity();

// The command line: --help, --version and the worlds to open.
void describeCommandLine(QCommandLineParser& parser);
