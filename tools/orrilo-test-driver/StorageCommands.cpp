/*
 * Carries out the storage commands. Each one reads the release-test configuration that Orrilo
 * would build from this process's environment, optionally with a diagnostics folder taken from the
 * command line. reset() hands the actual removal to the state controller, then checks each target
 * itself: the defaults file is gone, each folder is present and empty, and the keychain item is
 * not found. What it prints therefore comes from what it finds afterwards. The other commands seed
 * the onboarding step, read or store the installation identifier through the remote harness, and
 * print the persisted state as sorted, indented JSON.
 */
#include "StorageCommands.h"

#include "DriverExit.h"
#include "OrriloPlatform/Runtime/JSONEncoder.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "OrriloSupport/OrriloReleaseTestRemoteHarness.h"
#include "OrriloSupport/OrriloReleaseTestResetSafety.h"
#include "OrriloSupport/OrriloReleaseTestStateController.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace StorageCommands {
namespace {

// The configuration Orrilo builds from this environment, with the folder from the command line.
OrriloReleaseTestConfiguration configurationFor(
    const std::optional<QString>& diagnosticsDirectory,
    OrriloReleaseTestConfiguration::Environment environment = OrriloReleaseTestConfiguration::processEnvironment())
{
    // The command-line folder replaces any ORRILO_TEST_DIAGNOSTICS_DIR from the environment. The
    // default argument is evaluated on each call, so the environment is read at that time.
    if (diagnosticsDirectory)
        environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), *diagnosticsDirectory);
    return OrriloReleaseTestConfiguration(environment);
}

bool isEmptyFolder(const QString& path)
{
    // isDir follows links, so the isSymLink test is what keeps a link to an empty folder from
    // counting. Hidden and system entries count as content, and a missing path is not empty.
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink()
           && QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

int reset(const std::optional<QString>& diagnosticsDirectory)
{
    OrriloReleaseTestConfiguration::Environment environment = OrriloReleaseTestConfiguration::processEnvironment();
    if (diagnosticsDirectory)
        environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), *diagnosticsDirectory);
    // Orrilo would take a relative folder against its own working folder, which is not known here:
    // such a folder is refused rather than guessed.
    QStringList refusals;
    const QStringList folderVariables{QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"),
                                      QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"),
                                      QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR")};
    for (const QString& variable : folderVariables) {
        const QString value = environment.value(variable).trimmed();
        // A blank value is left alone; only a non-blank relative path is refused and removed, so
        // the configuration built below never sees it.
        if (!value.isEmpty() && !QDir::isAbsolutePath(value)) {
            // For example "ORRILO_TEST_SCREENSHOT_DIR shots: the path is relative"; refused()
            // below matches it by the variable name followed by a space.
            refusals.append(QStringLiteral("%1 %2: the path is relative").arg(variable, value));
            environment.remove(variable);
        }
    }
    const OrriloReleaseTestConfiguration configuration(environment);
    // Nothing configured and nothing refused is wrong usage. A refusal on its own still carries
    // on, so that it gets reported and the command exits 1.
    if (!configuration.defaultsSuiteName() && !configuration.appSupportDirectory()
        && !configuration.diagnosticsDirectory() && !configuration.screenshotDirectory()
        && !configuration.keychainServiceName() && refusals.isEmpty())
        return fail(misuse, QStringLiteral("nothing to reset: no ORRILO_TEST_DEFAULTS_SUITE, ORRILO_TEST_*_DIR or "
                                           "ORRILO_TEST_KEYCHAIN_SERVICE is set"));

    const Keychain keychain = Keychain::standard();
    // The controller's refusal lines are matched by refused() in the same way, by their leading
    // variable name and a space.
    refusals += OrriloReleaseTestStateController::reset(
        configuration, OrriloReleaseTestResetSafety::currentProtectedFolders(), keychain);
    // The name plus a space has to start the line, so one variable never matches another variable
    // whose name merely begins with it.
    const auto refused = [&refusals](const QString& what) {
        return std::any_of(refusals.cbegin(), refusals.cend(),
                           [&what](const QString& line) { return line.startsWith(what + QLatin1Char(' ')); });
    };

    QTextStream out(stdout);
    QStringList failures;
    if (const auto suite = configuration.defaultsSuiteName();
        suite && !refused(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"))) {
        const auto defaults = UserDefaults::suite(*suite);
        // Success is judged by the suite's file being gone afterwards. A suite that cannot be
        // built at all is reported as removed.
        if (defaults && QFileInfo::exists(defaults->filePath()))
            failures.append(
                QStringLiteral("could not remove the defaults suite %1 (%2)").arg(*suite, defaults->filePath()));
        else
            out << "Removed the defaults suite " << *suite << '\n';
    }
    // The three folders checked after the reset, each paired with the variable that named it so
    // refusals and messages can cite it.
    const struct
    {
        QString variable;
        std::optional<QString> path;
    } folders[] = {
        {QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), configuration.appSupportDirectory()},
        {QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), configuration.diagnosticsDirectory()},
        {QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), configuration.screenshotDirectory()},
    };
    for (const auto& folder : folders) {
        if (!folder.path || refused(folder.variable))
            continue;
        // A folder that is missing, is a link, or still has entries is reported as a failure.
        if (isEmptyFolder(*folder.path))
            out << "Emptied " << *folder.path << " (" << folder.variable << ")\n";
        else
            failures.append(QStringLiteral("could not empty %1 (%2)").arg(*folder.path, folder.variable));
    }
    if (const auto service = configuration.keychainServiceName();
        service && !refused(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"))) {
        const auto status = keychain.load(*service, OrriloReleaseTestRemoteHarness::installationIDAccount()).status;
        // Only itemNotFound counts as deleted; any other status, including a found item, is a
        // failure that carries that status number.
        if (status == Keychain::itemNotFound)
            out << "Deleted the installation identifier of the keychain service " << *service << '\n';
        else
            failures.append(QStringLiteral("could not delete the installation identifier of the keychain service %1 "
                                           "(status %2)")
                                .arg(*service, QString::number(status)));
    }
    // Standard output is flushed before the standard error lines are written, so the order holds
    // when both go to one terminal.
    out.flush();

    QTextStream error(stderr);
    for (const QString& refusal : refusals)
        error << programName << ": refused to reset " << refusal << '\n';
    for (const QString& failure : failures)
        error << programName << ": " << failure << '\n';
    // Any refusal or failure gives 1, even when everything else was reset.
    return refusals.isEmpty() && failures.isEmpty() ? success : ExitCode::failure;
}

int seedOnboarding(const QString& step)
{
    if (step.isEmpty())
        return fail(misuse, QStringLiteral("seed-onboarding needs a non-empty step"));
    const OrriloReleaseTestConfiguration configuration = configurationFor(std::nullopt);
    const std::optional<QString> suite = configuration.defaultsSuiteName();
    if (!suite)
        return fail(misuse, QStringLiteral("seed-onboarding needs ORRILO_TEST_DEFAULTS_SUITE"));
    // The refusal is checked before anything is written, so a refused suite is never touched.
    if (const auto refusal = OrriloReleaseTestResetSafety::refusalForDefaultsSuite(*suite))
        return fail(failure, QStringLiteral("refused to seed ORRILO_TEST_DEFAULTS_SUITE %1: %2").arg(*suite, *refusal));
    // Without defaults, the name cannot name a suite; this is checked before seeding so the later
    // dereference has a value.
    if (!configuration.userDefaults())
        return fail(failure, QStringLiteral("'%1' cannot name a defaults suite").arg(*suite));
    OrriloReleaseTestStateController::seedPendingOnboardingResumeStep(step, configuration);
    UserDefaults defaults = *configuration.userDefaults();
    defaults.synchronize();
    // The value is read back after synchronize; anything but the step counts as a failed write of
    // the suite file.
    if (defaults.stringForKey(QStringLiteral("onboarding.autoResumeStep")) != step)
        return fail(failure,
                    QStringLiteral("could not write the defaults suite %1 (%2)").arg(*suite, defaults.filePath()));
    QTextStream(stdout) << "Seeded a pending onboarding resuming at " << step << " in the defaults suite " << *suite
                        << '\n';
    return success;
}

int printInstallationID()
{
    const OrriloReleaseTestConfiguration configuration = configurationFor(std::nullopt);
    // Without a test service the library makes up an identifier that no application would use.
    if (!configuration.keychainServiceName())
        return fail(misuse, OrriloReleaseTestRemoteHarnessError::missingKeychainService().description());
    QTextStream(stdout) << OrriloReleaseTestRemoteHarness::currentInstallationID(configuration) << '\n';
    return success;
}

int setInstallationID(const QString& identifier)
{
    const auto error = OrriloReleaseTestRemoteHarness::setInstallationID(identifier, configurationFor(std::nullopt));
    if (!error) {
        // Printed trimmed, as the help text says the identifier is stored without surrounding
        // white space.
        QTextStream(stdout) << "Stored the installation identifier " << identifier.trimmed() << '\n';
        return success;
    }
    // A keychain error is a failure (1); every other kind of harness error is treated as wrong
    // usage (2).
    return fail(error->kind == OrriloReleaseTestRemoteHarnessError::Kind::keychain ? failure : misuse,
                error->description());
}

int loadState(const std::optional<QString>& diagnosticsDirectory)
{
    const OrriloReleaseTestConfiguration configuration = configurationFor(diagnosticsDirectory);
    const std::optional<QString> stateFile = configuration.stateFileURL();
    if (!stateFile)
        return fail(misuse,
                    QStringLiteral("no diagnostics folder: give --diagnostics-dir or set ORRILO_TEST_DIAGNOSTICS_DIR"));
    // Checked apart from loading, so a missing file and an unreadable one get different messages.
    if (!QFileInfo::exists(*stateFile))
        return fail(failure,
                    QStringLiteral("there is no %1 (has Orrilo run with this diagnostics folder?)").arg(*stateFile));
    const std::optional<OrriloReleaseTestState> state =
        OrriloReleaseTestDiagnostics(configuration).loadPersistedState();
    if (!state)
        return fail(failure, QStringLiteral("%1 holds no readable state").arg(*stateFile));
    // Sorted keys keep the printed state in one order from run to run, so two runs can be compared
    // line by line.
    const QByteArray text = JSONEncoder(JSONEncoder::prettyPrinted | JSONEncoder::sortedKeys).encode(state->toJson());
    QTextStream(stdout) << QString::fromUtf8(text) << '\n';
    return success;
}

} // namespace StorageCommands
