/*
 * Reads the release-test settings from a map of variable names to values. Each value is trimmed,
 * and a blank value counts as missing. Folder values are made absolute. The harness is on when the
 * internal-testing flag is truthy or when any other test variable is present. current() builds one
 * instance from the process environment on its first call and keeps it. Diagnostics file paths
 * come from the diagnostics folder, and the interaction log path comes from XDG_STATE_HOME or
 * HOME.
 */
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"

#include "OrriloPlatform/Runtime/UserAccount.h"

#include <QDir>
#include <QProcessEnvironment>

namespace {

// Any of these except the internal-testing flag turns the harness on just by being present with a
// non-blank value, whatever that value says.
const QString internalTestingVariable = QStringLiteral("ORRILO_INTERNAL_TESTING");
const QString runIDVariable = QStringLiteral("ORRILO_TEST_RUN_ID");
const QString defaultsSuiteVariable = QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE");
const QString appSupportVariable = QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR");
const QString screenshotVariable = QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR");
const QString keychainServiceVariable = QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE");
const QString diagnosticsVariable = QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR");
const QString installPromptVariable = QStringLiteral("ORRILO_TEST_ENABLE_INSTALL_PROMPT");

// The trimmed value; none when missing or blank.
std::optional<QString> presentValue(const OrriloReleaseTestConfiguration::Environment& environment, const QString& name)
{
    // A missing variable, an empty one and one of only spaces all end up as none.
    auto it = environment.constFind(name);
    if (it == environment.cend())
        return std::nullopt;
    const QString trimmed = it->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Case-insensitive match after trimming: " TRUE " becomes "true" and counts; "0", "no" or any
// other text is false.
bool isTruthy(const std::optional<QString>& value)
{
    if (!value)
        return false;
    const QString lower = value->toLower();
    return lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("yes")
           || lower == QLatin1String("on");
}

// A folder path as given, made absolute against the current folder; ".." stays as written.
std::optional<QString> directoryPath(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    // A relative value is joined to the current folder at construction time. For example, "out/"
    // read in /tmp becomes "/tmp/out/", and the loop below turns that into "/tmp/out".
    QString path = QDir::isAbsolutePath(*value) ? *value : QDir::currentPath() + QLatin1Char('/') + *value;
    // Trailing slashes are dropped so that appending "/name" later gives a single slash; the size
    // check keeps the root, so "///" becomes "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

OrriloReleaseTestConfiguration::OrriloReleaseTestConfiguration(const Environment& environment)
{
    const auto internalTesting = presentValue(environment, internalTestingVariable);
    const auto runID = presentValue(environment, runIDVariable);
    const auto suite = presentValue(environment, defaultsSuiteVariable);
    const auto appSupport = presentValue(environment, appSupportVariable);
    const auto screenshots = presentValue(environment, screenshotVariable);
    const auto keychain = presentValue(environment, keychainServiceVariable);
    const auto diagnostics = presentValue(environment, diagnosticsVariable);
    const auto installPrompt = presentValue(environment, installPromptVariable);

    // The install-prompt variable enables the harness by being present alone. For example,
    // ORRILO_TEST_ENABLE_INSTALL_PROMPT=0 turns the harness on but leaves the prompt off below.
    m_isEnabled = isTruthy(internalTesting) || runID || suite || appSupport || screenshots || keychain || diagnostics
                  || installPrompt;
    // Without a run ID, the run is called "local".
    m_runID = runID.value_or(QStringLiteral("local"));
    // Suite and keychain names are kept trimmed but otherwise as given; only folder values are
    // made absolute.
    m_defaultsSuiteName = suite;
    m_appSupportDirectory = directoryPath(appSupport);
    m_screenshotDirectory = directoryPath(screenshots);
    m_keychainServiceName = keychain;
    m_diagnosticsDirectory = directoryPath(diagnostics);
    m_enableInstallPrompt = isTruthy(installPrompt);

    // A missing or relative XDG_STATE_HOME fails the absolute check and falls back to HOME.
    QString logs = environment.value(QStringLiteral("XDG_STATE_HOME"));
    if (!QDir::isAbsolutePath(logs)) {
        QString home = environment.value(QStringLiteral("HOME"));
        // A missing or relative HOME gives way to the account's home folder.
        if (!QDir::isAbsolutePath(home))
            home = UserAccount::homeFolder();
        logs = home + QStringLiteral("/.local/state");
    }
    // Unlike directoryPath, this collapses "." and ".." segments: "/home/a/../b/.local/state"
    // becomes "/home/b/.local/state".
    m_logFolder = QDir::cleanPath(logs);
}

// Every variable is copied into a plain hash, so the constructor reads the same type that a test
// driver builds itself.
OrriloReleaseTestConfiguration::Environment OrriloReleaseTestConfiguration::processEnvironment()
{
    Environment environment;
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    for (const QString& name : process.keys())
        environment.insert(name, process.value(name));
    return environment;
}

const OrriloReleaseTestConfiguration& OrriloReleaseTestConfiguration::current()
{
    // The instance is built on the first call; changes to the environment after that are never
    // seen.
    static const OrriloReleaseTestConfiguration configuration(processEnvironment());
    return configuration;
}

QStringList OrriloReleaseTestConfiguration::knownKeychainAccounts() { return {QStringLiteral("installation-id")}; }

std::optional<UserDefaults> OrriloReleaseTestConfiguration::userDefaults() const
{
    if (!m_defaultsSuiteName)
        return std::nullopt;
    return UserDefaults::suite(*m_defaultsSuiteName);
}

// None without a diagnostics folder; otherwise the name is joined with one slash, since
// directoryPath stripped any trailing slashes.
std::optional<QString> OrriloReleaseTestConfiguration::fileInDiagnosticsDirectory(const QString& fileName) const
{
    if (!m_diagnosticsDirectory)
        return std::nullopt;
    return *m_diagnosticsDirectory + QLatin1Char('/') + fileName;
}

// Despite the name, this returns a file path, not a URL, as do its siblings below.
std::optional<QString> OrriloReleaseTestConfiguration::stateFileURL() const
{
    return fileInDiagnosticsDirectory(QStringLiteral("state.json"));
}

std::optional<QString> OrriloReleaseTestConfiguration::eventsFileURL() const
{
    return fileInDiagnosticsDirectory(QStringLiteral("events.jsonl"));
}

std::optional<QString> OrriloReleaseTestConfiguration::screenshotIngestRequestFileURL() const
{
    return fileInDiagnosticsDirectory(QStringLiteral("ingest-screenshot-request.txt"));
}

// Gives a path even when the harness is off, built from the log folder fixed at construction.
QString OrriloReleaseTestConfiguration::editorInteractionLogFileURL() const
{
    return m_logFolder + QStringLiteral("/Orrilo/editor-interactions.log");
}
