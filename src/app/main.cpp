/*
 * Chooses from the arguments how the program runs, and creates the application object that fits.
 * Help, version and the headless player use a QCoreApplication and return from their own branches,
 * while a request starts without one. A desktop launch, or a request that turns into one, goes on
 * to the QApplication at the end.
 */
#include "app/Application.h"
#include "app/LaunchTrace.h"
#include "app/headless/HeadlessShell.h"
#include "app/remote/CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>

namespace {
// --help and --version answer without a display.
bool asksOnlyForInformation(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            // The whole argument has to match, so combined short options such as -hv are not
            // caught here.
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

QStringList argumentList(int argc, char** argv)
{
    // Built from argv because QCoreApplication::arguments needs an application object, which a
    // request does not have.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Bad arguments: what is wrong and the usage, with the status a script can tell.
int usageError(const QCommandLineParser& parser)
{
    std::fprintf(stderr, "vellisca: %s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return commandline::EXIT_USAGE;
}
}  // namespace

int main(int argc, char** argv)
{
    traceLaunchStep("main");
    if (asksOnlyForInformation(argc, argv)) {
        QCoreApplication app(argc, argv);
        setApplicationIdentity();
        QCommandLineParser parser;
        describeCommandLine(parser);
        // process exits by itself after a built-in help or version option and on a parse error;
        // the return covers what is left.
        parser.process(app);
        return 0;
    }
    QStringList paths;
    switch (commandline::launchModeOf(argc, argv)) {
    case commandline::LaunchMode::Request: {
        // No application object: a request needs no display, and takes a moment.
        setApplicationIdentity();
        const commandline::RequestResult result = commandline::runRequest(argumentList(argc, argv));
        if (!result.startDesktop)
            return result.exitCode;
        paths = result.paths;
        break;
    }
    case commandline::LaunchMode::Headless: {
        // Lives only in this branch, which returns: Qt allows one application object at a time.
        QCoreApplication app(argc, argv);
        setApplicationIdentity();
        QCommandLineParser parser;
        describeCommandLine(parser);
        // parse reports an error instead of exiting as process would, so usageError can choose the
        // exit status.
        if (!parser.parse(QCoreApplication::arguments()))
            return usageError(parser);
        return runHeadless(parser.positionalArguments());
    }
    case commandline::LaunchMode::Desktop:
        break;
    }
    QApplication app(argc, argv);
    installLaunchTrace(&app);
    traceLaunchStep("application");
    setApplicationIdentity();
    QCommandLineParser parser;
    describeCommandLine(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser);
    return runVellisca(paths.isEmpty() ? parser.positionalArguments() : paths);
}
