/*
 * Runs the built application as a child process, with its home, config, data, state and cache
 * folders inside a TestEnvironment. It watches the run through the diagnostics folder the
 * application writes: events.jsonl lines and a persisted release-test state. start records how
 * many launch and request-check events already exist, so the waits count only this run's events.
 * stop, waitForExit and standardError all append to one buffer of standard error output. The
 * destructor kills a process that is still running.
 */
#include "AppProcess.h"

#include "JsonStream.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"

#include <QDir>
#include <QTest>

#include <csignal>

// environment is public and is read only by start, so callers adjust it between construction and
// start.
AppProcess::AppProcess(const TestEnvironment& testEnvironment)
    : environment(QProcessEnvironment::systemEnvironment()),
      m_diagnostics(testEnvironment.path(QStringLiteral("diagnostics")))
{
    environment.insert(QStringLiteral("HOME"), testEnvironment.home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), testEnvironment.configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), testEnvironment.dataHome());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), testEnvironment.home() + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), testEnvironment.home() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), m_diagnostics);
    environment.insert(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), defaultsSuite());
    environment.insert(QStringLiteral("ORRILO_TEST_RUN_ID"), QStringLiteral("e2e"));
    // Analytics posts must never leave the machine.
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
}

AppProcess::~AppProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// The whole environment is replaced, so variables set by the constructor survive only if
// displayEnvironment already carries them.
void AppProcess::useDesktopSession(const QProcessEnvironment& displayEnvironment, const QString& busAddress,
                                   const QString& desktop)
{
    environment = displayEnvironment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
    // An empty desktop removes the variable rather than setting it to an empty value.
    if (desktop.isEmpty())
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    else
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
}

void AppProcess::start(const QStringList& arguments)
{
    // Taken before the process starts, so events written by earlier runs into the same diagnostics
    // folder are not counted.
    m_launchesBefore = events(QStringLiteral("app_launched")).size();
    m_checksBefore = events(QStringLiteral("release_test_request_check")).size();
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // With isolation, the launcher runs the executable and isolation supplies the arguments for
    // both.
    if (isolation)
        m_process.start(isolation->launcher(), isolation->arguments(executable, arguments));
    else
        m_process.start(executable, arguments);
    // The result is ignored; a failed start shows up later as a failed wait.
    m_process.waitForStarted(10000);
}

QString AppProcess::seenByApp(const QString& path) const
{
    // Under isolation, a path is translated through the child's process id into what the
    // application sees; otherwise it is returned unchanged.
    return isolation ? NamespaceLaunch::seenBy(m_process.processId(), path) : path;
}

bool AppProcess::waitFor(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    return QTest::qWaitFor(condition, timeoutMilliseconds);
}

bool AppProcess::waitUntilLaunched(int timeoutMilliseconds)
{
    // Launches of earlier runs left their records and state behind: wait for this run's.
    return waitFor(
        [this] {
            if (events(QStringLiteral("app_launched")).size() <= m_launchesBefore)
                return false;
            // A new launch event is not enough: the persisted state must also hold an onboarding
            // state.
            const auto current = state();
            return current && current->onboardingState.has_value();
        },
        timeoutMilliseconds);
}

bool AppProcess::waitUntilReady(int timeoutMilliseconds)
{
    // Each wait gets the full timeout, so the whole call can take up to twice timeoutMilliseconds.
    return waitUntilLaunched(timeoutMilliseconds)
           && waitFor([this] { return events(QStringLiteral("release_test_request_check")).size() > m_checksBefore; },
                      timeoutMilliseconds);
}

QStringList AppProcess::eventPaths(const QString& name) const
{
    QStringList paths;
    for (const QJsonObject& event : events(name))
        paths.append(event.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("path")).toString());
    return paths;
}

int AppProcess::stop(int signal)
{
    // A process that has ended has no id: a signal to id 0 would go to the test's whole group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), signal);
    // A stop that takes longer than 15 seconds returns -1; so does a process that did not exit
    // normally.
    if (!m_process.waitForFinished(15000))
        return -1;
    // Appended, so output already read by standardError is kept.
    m_standardError += m_process.readAllStandardError();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int AppProcess::waitForExit(int timeoutMilliseconds)
{
    if (!waitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMilliseconds))
        return -1;
    m_standardError += m_process.readAllStandardError();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

std::optional<OrriloReleaseTestState> AppProcess::state() const
{
    // A configuration holding only the diagnostics folder is enough to load the state this run
    // persisted.
    const OrriloReleaseTestConfiguration configuration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), m_diagnostics}});
    return OrriloReleaseTestDiagnostics(configuration).loadPersistedState();
}

QList<QJsonObject> AppProcess::events() const
{
    // The whole file is read and parsed on every call, which the waits do repeatedly while
    // polling.
    return parseJsonObjectStream(readFile(m_diagnostics + QStringLiteral("/events.jsonl")));
}

QList<QJsonObject> AppProcess::events(const QString& name) const
{
    QList<QJsonObject> matching;
    for (const QJsonObject& event : events())
        if (event.value(QStringLiteral("name")).toString() == name)
            matching.append(event);
    return matching;
}

QByteArray AppProcess::standardError()
{
    m_standardError += m_process.readAllStandardError();
    return m_standardError;
}

void AppProcess::requestIngest(const QString& path) const
{
    // Overwrites the request file with one path and a newline, the same form the alert test writes
    // for its update check.
    writeFile(m_diagnostics + QStringLiteral("/ingest-screenshot-request.txt"), path.toUtf8() + '\n');
}

QByteArray AppProcess::mappedLibraries() const
{
    // Reads /proc for the current process id, so it only means something while the process runs.
    return readFile(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
}

QList<qint64> AppProcess::childProcesses() const
{
    QList<qint64> children;
    const QByteArray pid = QByteArray::number(m_process.processId());
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(m_process.processId()));
    // Each thread of the process lists its own children in /proc/<pid>/task/<tid>/children,
    // separated by spaces. Entries are trimmed and empty ones skipped, so a trailing space or
    // newline adds no bogus id.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QByteArray& child : readFile(tasks.filePath(task) + QStringLiteral("/children")).split(' '))
            if (!child.trimmed().isEmpty())
                children.append(child.trimmed().toLongLong());
    return children;
}
