// orrilo-test-driver: asks a running Orrilo, started with the release-test environment, to ingest
// a file or to check for updates.

#include "DistributedNotificationCenter.h"
#include "OrriloReleaseTestConfiguration.h"
#include "OrriloReleaseTestNotifications.h"
#include "OrriloReleaseTestRequests.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace {

enum ExitCode { success = 0, failure = 1, misuse = 2 };

const QString programName = QStringLiteral("orrilo-test-driver");

QString usage()
{
    return QStringLiteral(
               "Usage: %1 [--diagnostics-dir <dir>] <command> [<argument>]\n"
               "\n"
               "Steers a running Orrilo that was started with the release-test environment.\n"
               "\n"
               "Commands:\n"
               "  post-ingest <path>   Post the ingest notification \"%2\"\n"
               "                       with {\"path\": <path>} on the D-Bus session bus.\n"
               "  request <text>       Write <text> as the request file \"ingest-screenshot-request.txt\" in\n"
               "                       the diagnostics folder (atomically): the path of a file to ingest.\n"
               "  check-for-updates    Write the request \"%3\" the same way.\n"
               "\n"
               "Options:\n"
               "  --diagnostics-dir <dir>  The diagnostics folder (default: $ORRILO_TEST_DIAGNOSTICS_DIR).\n"
               "  -h, --help               Show this help.\n"
               "  --                       End of options; the rest are arguments.\n"
               "\n"
               "Paths are passed on as written; Orrilo resolves a relative path against its own working\n"
               "folder. Exit status: 0 done, 1 the action failed, 2 wrong usage.\n")
        .arg(programName, OrriloReleaseTestNotifications::ingestScreenshot(),
             OrriloReleaseTestRequests::checkForUpdates);
}

int fail(ExitCode code, const QString& message)
{
    QTextStream error(stderr);
    error << programName << ": " << message << '\n';
    if (code == misuse)
        error << "Try '" << programName << " --help'.\n";
    return code;
}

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
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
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
            invocation.diagnosticsDirectory = arguments.at(++index);
        } else if (argument.startsWith(directoryOption + QLatin1Char('='))) {
            invocation.diagnosticsDirectory = argument.mid(directoryOption.size() + 1);
        } else {
            error = QStringLiteral("unknown option '%1'").arg(argument);
            return std::nullopt;
        }
    }
    if (invocation.diagnosticsDirectory && invocation.diagnosticsDirectory->trimmed().isEmpty()) {
        error = QStringLiteral("option %1 needs a folder").arg(directoryOption);
        return std::nullopt;
    }
    return invocation;
}

int postIngest(const QString& path)
{
    if (path.isEmpty())
        return fail(misuse, QStringLiteral("post-ingest needs a non-empty path"));
    if (!QDBusConnection::sessionBus().isConnected())
        return fail(failure,
                    QStringLiteral("no D-Bus session bus: ") + QDBusConnection::sessionBus().lastError().message());
    const QString name = OrriloReleaseTestNotifications::ingestScreenshot();
    if (!DistributedNotificationCenter::post(name, {{QStringLiteral("path"), path}}))
        return fail(failure, QStringLiteral("could not post %1 on the session bus").arg(name));
    QTextStream(stdout) << "Posted " << name << " with path " << path << '\n';
    return success;
}

int writeRequest(const QString& text, const std::optional<QString>& diagnosticsDirectory)
{
    if (text.trimmed().isEmpty())
        return fail(misuse, QStringLiteral("the request is empty (Orrilo leaves a blank request file alone)"));
    // The same naming as the application: the configuration built from the environment, with the
    // folder from the command line when one is given.
    OrriloReleaseTestConfiguration::Environment environment = OrriloReleaseTestConfiguration::processEnvironment();
    if (diagnosticsDirectory)
        environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), *diagnosticsDirectory);
    const std::optional<QString> requestFile =
        OrriloReleaseTestConfiguration(environment).screenshotIngestRequestFileURL();
    if (!requestFile)
        return fail(misuse,
                    QStringLiteral("no diagnostics folder: give --diagnostics-dir or set ORRILO_TEST_DIAGNOSTICS_DIR"));

    const QString folder = QFileInfo(*requestFile).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(failure, QStringLiteral("cannot create the diagnostics folder %1").arg(folder));
    // Written beside the request file and renamed into place: the application never reads half a request.
    QSaveFile file(*requestFile);
    if (!file.open(QIODevice::WriteOnly))
        return fail(failure, QStringLiteral("cannot write %1: %2").arg(*requestFile, file.errorString()));
    const QByteArray contents = text.toUtf8();
    if (file.write(contents) != contents.size() || !file.commit())
        return fail(failure, QStringLiteral("cannot write %1: %2").arg(*requestFile, file.errorString()));
    QTextStream(stdout) << "Wrote " << *requestFile << '\n';
    return success;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<Invocation> invocation = parse(QCoreApplication::arguments(), error);
    if (!invocation)
        return fail(misuse, error);
    if (invocation->help) {
        QTextStream(stdout) << usage();
        return success;
    }
    if (invocation->positionals.isEmpty())
        return fail(misuse, QStringLiteral("no command given"));

    const QString command = invocation->positionals.first();
    const QStringList arguments = invocation->positionals.mid(1);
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
        return postIngest(arguments.first());
    }
    if (command == QLatin1String("request")) {
        if (const auto code = expectArguments(1, QStringLiteral("one text")))
            return *code;
        return writeRequest(arguments.first(), invocation->diagnosticsDirectory);
    }
    if (command == QLatin1String("check-for-updates")) {
        if (const auto code = expectArguments(0, QStringLiteral("no argument")))
            return *code;
        return writeRequest(OrriloReleaseTestRequests::checkForUpdates, invocation->diagnosticsDirectory);
    }
    return fail(misuse, QStringLiteral("unknown command '%1'").arg(command));
}
