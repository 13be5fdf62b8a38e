// orrilo-test-driver: asks a running Orrilo, started with the release-test environment, to ingest
// a file or to check for updates, and prepares the storage such a run uses (reset, a seeded
// onboarding, the installation identifier, the recorded state).

#include "DriverExit.h"
#include "OrriloPlatform/Storage/BundlePlugins.h"
#include "OrriloSupport/OrriloReleaseTestNotifications.h"
#include "OrriloSupport/OrriloReleaseTestRequests.h"
#include "RequestCommands.h"
#include "StorageCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace {

// The help text fills in the notification name, the check-for-updates request text and Qt's
// temporary folder, so the help shows the values this build uses.
QString usage()
{
    return QStringLiteral(
               "Usage: %1 [--diagnostics-dir <dir>] <command> [<argument>...]\n"
               "\n"
               "Steers a running Orrilo that was started with the release-test environment, and prepares\n"
               "the storage such a run uses, named by the same ORRILO_TEST_* variables.\n"
               "\n"
               "Commands:\n"
               "  post-ingest <path>   Post the ingest notification \"%2\"\n"
               "                       with {\"path\": <path>} on the D-Bus session bus.\n"
               "  request <text>       Write <text> as the request file \"ingest-screenshot-request.txt\" in\n"
               "                       the diagnostics folder (atomically): the path of a file to ingest.\n"
               "  check-for-updates    Write the request \"%3\" the same way.\n"
               "  reset                Remove the defaults suite (ORRILO_TEST_DEFAULTS_SUITE), empty the\n"
               "                       folders ORRILO_TEST_APP_SUPPORT_DIR, ORRILO_TEST_DIAGNOSTICS_DIR and\n"
               "                       ORRILO_TEST_SCREENSHOT_DIR, and delete the installation identifier of\n"
               "                       ORRILO_TEST_KEYCHAIN_SERVICE. A folder is emptied only when, with\n"
               "                       every link in its path resolved, it lies strictly below the\n"
               "                       temporary folder (%4), not inside a hidden entry of it, and\n"
               "                       is none of the user's own (home, Desktop, Pictures, ..., Orrilo's\n"
               "                       own data). A path naming a symbolic link (link, link/ or link/.)\n"
               "                       has only the link replaced. Orrilo's own and the global settings\n"
               "                       domains and the release build's keychain service are refused too.\n"
               "                       Each refusal is one line on standard error; everything else is\n"
               "                       still reset, and the exit status is 1.\n"
               "  seed-onboarding <step>\n"
               "                       Make the next launch resume a pending onboarding at <step>\n"
               "                       (welcome, permissions, demo, firstScreenshot; stored unchecked).\n"
               "                       Refuses the settings domains that reset refuses.\n"
               "  installation-id      Print the installation identifier of the test keychain service.\n"
               "  installation-id set <id>\n"
               "                       Store <id> (without surrounding white space) as that identifier.\n"
               "  load-state           Print the state Orrilo last recorded in state.json.\n"
               "\n"
               "Options:\n"
               "  --diagnostics-dir <dir>  The diagnostics folder (default: $ORRILO_TEST_DIAGNOSTICS_DIR).\n"
               "  -h, --help               Show this help.\n"
               "  --                       End of options; the rest are arguments.\n"
               "\n"
               "Paths are passed on as written; Orrilo resolves a relative path against its own working\n"
               "folder. Exit status: 0 done, 1 the action failed or was refused, 2 wrong usage.\n")
        .arg(programName, OrriloReleaseTestNotifications::ingestScreenshot(),
             OrriloReleaseTestRequests::checkForUpdates, QDir::tempPath());
}

// The parsed command line. positionals holds the command first and its arguments after it, in
// order.
struct Invocation
{
    bool help = false;
    std::optional<QString> diagnosticsDirectory;
    QStringList positionals;
};

// Options may come before or after the command; "--" ends them.
std::optional<Invocation> parse(const QStringList& arguments, QString& error)
{
    Invocation invocation;
    const QString directoryOption = QStringLiteral("--diagnostics-dir");
    bool optionsEnded = false;
    // Starts at 1 to skip the program name.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        // A lone "-", anything after "--" and anything not starting with "-" is positional. For
        // example, "request -- -odd" gives the positionals "request" and "-odd".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            invocation.positionals.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            invocation.help = true;
        } else if (argument == directoryOption) {
            if (index + 1 >= arguments.size()) {
                error = QStringLiteral("option %1 needs a folder").arg(directoryOption);
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like: "--diagnostics-dir --help" sets the
            // folder to "--help". A later occurrence replaces an earlier one.
            invocation.diagnosticsDirectory = arguments.at(++index);
        } else if (argument.startsWith(directoryOption + QLatin1Char('='))) {
            // "--diagnostics-dir=/tmp/d" gives "/tmp/d": the offset skips the option name and the
            // "=".
            invocation.diagnosticsDirectory = argument.mid(directoryOption.size() + 1);
        } else {
            error = QStringLiteral("unknown option '%1'").arg(argument);
            return std::nullopt;
        }
    }
    // Checked after the loop, so both "--diagnostics-dir=" and a blank following argument are
    // refused with the same message.
    if (invocation.diagnosticsDirectory && invocation.diagnosticsDirectory->trimmed().isEmpty()) {
        error = QStringLiteral("option %1 needs a folder").arg(directoryOption);
        return std::nullopt;
    }
    return invocation;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The driver sits beside the bundle, not in it: the keychain's Secret Service client is the
    // bundle's plugin, and the identifier must land where Orrilo reads it.
    BundlePlugins::setFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/" ORRILO_DRIVER_TO_PLUGINS));
    QString error;
    const std::optional<Invocation> invocation = parse(QCoreApplication::arguments(), error);
    // Any parse error is wrong usage (2) and stops before help or a command is considered.
    if (!invocation)
        return fail(misuse, error);
    // Help is checked only after a successful parse. "--help --bogus" still fails on the unknown
    // option, while "--help anything" prints the help and exits 0.
    if (invocation->help) {
        QTextStream(stdout) << usage();
        return success;
    }
    if (invocation->positionals.isEmpty())
        return fail(misuse, QStringLiteral("no command given"));

    // The first positional is the command and the rest are its arguments, so options may sit
    // anywhere around them.
    const QString command = invocation->positionals.first();
    const QStringList arguments = invocation->positionals.mid(1);
    // Gives the exit code to leave with when the count is wrong, and none when it is exactly
    // right. For example, "reset extra" with a count of 0 prints "reset takes no argument, not
    // 'extra'" and returns 2.
    const auto expectArguments = [&](qsizetype count, const QString& what) -> std::optional<int> {
        if (arguments.size() < count)
            return fail(misuse, QStringLiteral("%1 needs %2").arg(command, what));
        if (arguments.size() > count)
            return fail(misuse, QStringLiteral("%1 takes %2, not '%3'")
                                    .arg(command, what, arguments.mid(count).join(QLatin1Char(' '))));
        return std::nullopt;
    };

    if (command == QLatin1String("post-ingest")) {
        if (const auto code = expectArguments(1, QStringLiteral("one path")))
            return *code;
        // The diagnostics option plays no part here: the notification goes over the bus, not into
        // a folder.
        return RequestCommands::postIngest(arguments.first());
    }
    if (command == QLatin1String("request")) {
        if (const auto code = expectArguments(1, QStringLiteral("one text")))
            return *code;
        // The text is passed on as written; writeRequest refuses one that is blank.
        return RequestCommands::writeRequest(arguments.first(), invocation->diagnosticsDirectory);
    }
    if (command == QLatin1String("check-for-updates")) {
        if (const auto code = expectArguments(0, QStringLiteral("no argument")))
            return *code;
        // Writes the fixed check-for-updates request through the same path, so the same folder
        // rules and atomic write apply.
        return RequestCommands::writeRequest(OrriloReleaseTestRequests::checkForUpdates,
                                             invocation->diagnosticsDirectory);
    }
    if (command == QLatin1String("reset")) {
        if (const auto code = expectArguments(0, QStringLiteral("no argument")))
            return *code;
        return StorageCommands::reset(invocation->diagnosticsDirectory);
    }
    if (command == QLatin1String("seed-onboarding")) {
        if (const auto code = expectArguments(1, QStringLiteral("one step")))
            return *code;
        // The diagnostics option is not passed on; seeding reads only the environment.
        return StorageCommands::seedOnboarding(arguments.first());
    }
    if (command == QLatin1String("installation-id")) {
        // These argument forms are handled here because expectArguments checks a single exact
        // count, while this command takes either none or two.
        if (arguments.isEmpty())
            return StorageCommands::printInstallationID();
        if (arguments.first() != QLatin1String("set"))
            return fail(misuse, QStringLiteral("installation-id takes no argument or 'set <id>', not '%1'")
                                    .arg(arguments.join(QLatin1Char(' '))));
        // "installation-id set" alone or with extra words is refused here, before the harness sees
        // it.
        if (arguments.size() != 2)
            return fail(misuse, QStringLiteral("installation-id set needs one identifier"));
        return StorageCommands::setInstallationID(arguments.at(1));
    }
    if (command == QLatin1String("load-state")) {
        if (const auto code = expectArguments(0, QStringLiteral("no argument")))
            return *code;
        return StorageCommands::loadState(invocation->diagnosticsDirectory);
    }
    // Reached only when no known command name matched the first positional.
    return fail(misuse, QStringLiteral("unknown command '%1'").arg(command));
}
