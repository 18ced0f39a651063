#include "app/Application.h"
#include "app/LaunchTrace.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>

namespace {
// --help and --version answer without a display.
bool asksOnlyForInformation(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    if (asksOnlyForInformation(argc, argv)) {
        QCoreApplication app(argc, argv);
        setApplicationIdentity();
        QCommandLineParser parser;
        describeCommandLine(parser);
        parser.process(app);
        return 0;
    }
    QApplication app(argc, argv);
    installLaunchTrace(&app);
    traceLaunchStep("application");
    setApplicationIdentity();
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(app);
    return runVellisca(parser.positionalArguments());
}
