/*
 * Turns a command line into one request for the running program, and the answer into output and an
 * exit code. launchModeOf() looks only at the raw argument names, so it can decide before any
 * application object exists; runRequest() parses in full, rejects bad combinations, sends the
 * request and maps the delivery and the outcome to a result. Failures go to stderr, which leaves
 * stdout for the status. Both stages read kRequestOptions, so a new request has to be in that list
 * to be noticed by either.
 */
#include "app/remote/CommandLine.h"

#include "app/Application.h"
#include "app/desktop/SingleInstance.h"
#include "app/remote/RemoteClient.h"
#include "platform/LocalizedStrings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace commandline {

namespace {

// The options that make a launch a request, as the user types them.
constexpr const char* kRequestOptions[] = {"pause", "play", "toggle", "volume", "volume-up", "volume-down",
                                           "sleep", "status", "json", "quit", "open"};

// The character after the name must end the argument, or be '=' for an option with a value:
// "--volume" and "--volume=40" match volume, while "--volume-up" doesn't, as '-' follows the
// shared beginning.
bool isOption(const char* argument, const char* name, bool takesValue)
{
    if (std::strncmp(argument, "--", 2) != 0)
        return false;
    const char* rest = argument + 2;
    const size_t length = std::strlen(name);
    if (std::strncmp(rest, name, length) != 0)
        return false;
    return rest[length] == '\0' || (takesValue && rest[length] == '=');
}

// A request with a value that is missing here is still recognised as "--name value", but not as
// "--name=value".
bool takesValue(const char* name)
{
    return std::strcmp(name, "volume") == 0 || std::strcmp(name, "sleep") == 0 || std::strcmp(name, "open") == 0;
}

RequestResult ended(int exitCode)
{
    RequestResult result;
    result.exitCode = exitCode;
    return result;
}

// Only here is startDesktop set; the exit code stays EXIT_DONE, as finding nothing running is no
// failure for --open.
RequestResult startDesktopWith(const QStringList& paths)
{
    RequestResult result;
    result.startDesktop = true;
    result.paths = paths;
    return result;
}

void printError(const QString& text)
{
    std::fprintf(stderr, "vellisca: %s\n", qPrintable(text));
}

QString programName = QStringLiteral("vellisca");

RequestResult usage(const QCommandLineParser& parser, const QString& why)
{
    printError(why);
    // Read without an application object, the parser does not know the program's name.
    std::fprintf(stderr, "\n%s", qPrintable(parser.helpText().replace(QLatin1String("<executable_name>"), programName)));
    return ended(EXIT_USAGE);
}

// A whole number in [low, high] written in plain decimal digits.
bool readWhole(const QString& text, int low, int high, int* value)
{
    // Six digits at most keep toInt() within an int, and the digit check leaves out signs, spaces
    // and the digits of other scripts: "040" reads as 40, "+40" fails.
    if (text.isEmpty() || text.size() > 6)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    *value = text.toInt();
    // The number is stored even when it is out of range, so callers use it only after a true.
    return *value >= low && *value <= high;
}

// Minutes are rounded up, so the time shown is never less than what is left: 61 s reads 2 min and
// 1500 s reads 25 min, while 60 s and below stay in seconds.
QString sleepText(int seconds)
{
    if (seconds > 60)
        return localized::translate("CommandLine", "sleep timer %1 min left").arg(int(std::ceil(seconds / 60.0)));
    return localized::translate("CommandLine", "sleep timer %1 s left").arg(seconds);
}

QString statusLine(const QVariantMap& values)
{
    const QString world = values.contains(QStringLiteral("world")) ? values.value(QStringLiteral("world")).toString()
                                                                     : localized::translate("CommandLine", "No world");
    const QString sleep = values.contains(QStringLiteral("sleepSeconds"))
                              ? sleepText(values.value(QStringLiteral("sleepSeconds")).toInt())
                              : localized::translate("CommandLine", "sleep timer off");
    return localized::translate("CommandLine", "%1: %2, volume %3, %4")
        .arg(world, values.value(QStringLiteral("state")).toString())
        .arg(values.value(QStringLiteral("volume")).toInt())
        .arg(sleep);
}

// The five keys are there in every answer, with null for a world, package or sleep time that the
// values don't hold, so a script need not test whether a key exists.
QByteArray statusJson(const QVariantMap& values)
{
    QJsonObject object;
    for (const char* key : {"world", "package"})
        object.insert(QLatin1String(key), values.contains(QLatin1String(key)) ? QJsonValue(values.value(QLatin1String(key)).toString())
                                                                           : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("state"), values.value(QStringLiteral("state")).toString());
    object.insert(QStringLiteral("volume"), values.value(QStringLiteral("volume")).toInt());
    object.insert(QStringLiteral("sleepSeconds"), values.contains(QStringLiteral("sleepSeconds"))
                                                      ? QJsonValue(values.value(QStringLiteral("sleepSeconds")).toInt())
                                                      : QJsonValue(QJsonValue::Null));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reached in two ways: the instance dropped the connection without an answer, or it answered that
// the verb is unknown to it.
RequestResult olderInstance(const QString& option)
{
    printError(localized::translate("CommandLine", "the running Vellisca does not know --%1: restart the running Vellisca.").arg(option));
    return ended(EXIT_OLDER_INSTANCE);
}

RequestResult notRunning()
{
    printError(localized::translate("CommandLine", "no Vellisca is running."));
    return ended(EXIT_NOT_RUNNING);
}

}  // namespace

// A request option wins over --headless whatever their order, since it returns at once while
// --headless is only remembered; runRequest() then refuses the pair. "--json" counts as a request
// too, so on its own it gets a usage message and not a window.
LaunchMode launchModeOf(int argc, char** argv)
{
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        // What follows "--" is a world's path, whatever its name.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        for (const char* name : kRequestOptions) {
            if (isOption(argv[i], name, takesValue(name)))
                return LaunchMode::Request;
        }
        headless = headless || isOption(argv[i], "headless", false);
    }
    return headless ? LaunchMode::Headless : LaunchMode::Desktop;
}

RequestResult runRequest(const QStringList& arguments)
{
    if (!arguments.isEmpty())
        programName = arguments.constFirst();
    QCommandLineParser parser;
    describeCommandLine(parser);
    // parse() and not process(): it needs no application object, and it returns on a mistake
    // instead of ending the program.
    if (!parser.parse(arguments))
        return usage(parser, parser.errorText());

    // --json is left out of the count because it only changes how --status prints: "--status
    // --json" is one request, "--json" alone is none.
    QStringList given;
    for (const char* name : kRequestOptions) {
        if (std::strcmp(name, "json") != 0 && parser.isSet(QLatin1String(name)))
            given.append(QLatin1String(name));
    }
    if (parser.isSet(QStringLiteral("headless")))
        return usage(parser, localized::translate("CommandLine", "--headless takes no request: it starts a player of its own."));
    if (given.isEmpty())
        return usage(parser, localized::translate("CommandLine", "--json goes with --status."));
    if (given.size() > 1)
        return usage(parser, localized::translate("CommandLine", "one request at a time: %1.").arg(QStringLiteral("--") + given.join(QStringLiteral(", --"))));
    const QString option = given.constFirst();
    if (parser.isSet(QStringLiteral("json")) && option != QLatin1String("status"))
        return usage(parser, localized::translate("CommandLine", "--json goes with --status."));

    const remote::Endpoint endpoint = remote::endpointIn(SingleInstance::defaultFolder());
    QString error;
    if (option == QLatin1String("open")) {
        QStringList paths;
        // Made absolute here, because a relative path holds for this process's working directory
        // and not for the running instance's. Bare arguments follow the values of --open, so
        // "--open a b" hands over both.
        for (const QString& path : parser.values(QStringLiteral("open")) + parser.positionalArguments())
            paths.append(QFileInfo(path).absoluteFilePath());
        switch (remote::handOver(endpoint, paths, &error)) {
        case remote::Delivery::Answered: return ended(EXIT_DONE);
        case remote::Delivery::NoInstance: return startDesktopWith(paths);
        case remote::Delivery::OlderInstance: return olderInstance(option);
        case remote::Delivery::NotThisUser:
        case remote::Delivery::NoAnswer: break;
        }
        // Both deliveries that get here have filled in `error`; the ones handled above leave it
        // empty, so they bring their own message or need none.
        printError(error);
        return ended(EXIT_FAILED);
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(parser, localized::translate("CommandLine", "--%1 takes no world: “%2”.").arg(option, parser.positionalArguments().constFirst()));

    remote::Request request;
    request.verb = option;
    if (option == QLatin1String("volume")) {
        int percent = 0;
        if (!readWhole(parser.value(option), 0, 100, &percent))
            return usage(parser, localized::translate("CommandLine", "--volume takes a whole number from 0 to 100, not “%1”.").arg(parser.value(option)));
        request.arguments.insert(QStringLiteral("percent"), percent);
    } else if (option == QLatin1String("sleep")) {
        int minutes = 0;
        if (!readWhole(parser.value(option), 0, remote::MAX_SLEEP_MINUTES, &minutes))
            return usage(parser, localized::translate("CommandLine", "--sleep takes a whole number of minutes from 0 (off) to %1, not “%2”.")
                                     .arg(remote::MAX_SLEEP_MINUTES)
                                     .arg(parser.value(option)));
        request.arguments.insert(QStringLiteral("minutes"), minutes);
    }

    remote::Answer answer;
    switch (remote::ask(endpoint, request, &answer, &error)) {
    case remote::Delivery::Answered: break;
    case remote::Delivery::NoInstance: return notRunning();
    case remote::Delivery::OlderInstance: return olderInstance(option);
    case remote::Delivery::NotThisUser:
    case remote::Delivery::NoAnswer: printError(error); return ended(EXIT_FAILED);
    }
    // Delivered isn't done: the instance may still not know the verb, or refuse it, and then its
    // own message tells why.
    switch (answer.outcome) {
    case remote::Answer::Outcome::Done: break;
    case remote::Answer::Outcome::Unknown: return olderInstance(option);
    case remote::Answer::Outcome::Refused: printError(answer.message); return ended(EXIT_FAILED);
    }
    if (option == QLatin1String("status")) {
        const QByteArray out = parser.isSet(QStringLiteral("json")) ? statusJson(answer.values) : statusLine(answer.values).toUtf8();
        std::fprintf(stdout, "%s\n", out.constData());
    }
    return ended(EXIT_DONE);
}

}  // namespace commandline
