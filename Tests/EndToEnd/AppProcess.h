#pragma once

#include "NamespaceLaunch.h"
#include "OrriloSupport/OrriloReleaseTestState.h"
#include "TestEnvironment.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>
#include <optional>

// The real Orrilo.app started in a test's private home with the release-test harness on, observed
// through its diagnostics files.
class AppProcess
{
public:
    explicit AppProcess(const TestEnvironment& environment);
    ~AppProcess();

    QString diagnosticsFolder() const { return m_diagnostics; }
    QString defaultsSuite() const { return QStringLiteral("orrilo.e2e"); }
    // Variables given to the application; tests may add or remove some before start().
    QProcessEnvironment environment;
    // The bundle's executable to start; a test may point it at a copy of the bundle.
    QString executable = QStringLiteral(ORRILO_BUNDLE_EXECUTABLE);
    // When set, the application starts in a namespace of its own (no file events, small file
    // systems); seenByApp() reaches what it sees there.
    std::optional<NamespaceLaunch> isolation;

    // The application on a desktop session's display (given by `displayEnvironment`) and bus, in
    // its own configuration: no test folder, so it watches where that desktop's screenshots go.
    // `desktop` names the desktop (XDG_CURRENT_DESKTOP); none when empty.
    void useDesktopSession(const QProcessEnvironment& displayEnvironment, const QString& busAddress,
                           const QString& desktop = QString());
    void start(const QStringList& arguments = {});
    // Waits until the first launch phase has reported the onboarding state.
    bool waitUntilLaunched(int timeoutMilliseconds = 60000);
    // Waits until the second launch phase has finished (its request check is recorded).
    bool waitUntilReady(int timeoutMilliseconds = 60000);
    bool waitFor(const std::function<bool()>& condition, int timeoutMilliseconds = 30000);
    // Sends the signal and waits for the process to end; the exit code, or -1 when it crashed or hung.
    int stop(int signal);
    // Waits for the process to end on its own; the exit code, or -1 when it crashed or did not end.
    int waitForExit(int timeoutMilliseconds = 15000);
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // Hands a path to the running application through the request file.
    void requestIngest(const QString& path) const;
    // The shared libraries the application has mapped, one path per line of its memory map.
    QByteArray mappedLibraries() const;
    // Process ids of the application's child processes.
    QList<qint64> childProcesses() const;
    // A path as the running application sees it (in its namespace, when it has one).
    QString seenByApp(const QString& path) const;

    std::optional<OrriloReleaseTestState> state() const;
    QList<QJsonObject> events() const;
    QList<QJsonObject> events(const QString& name) const;
    // The "path" metadata of every event of that name.
    QStringList eventPaths(const QString& name) const;
    QByteArray standardError();

private:
    QString m_diagnostics;
    QProcess m_process;
    QByteArray m_standardError;
    qsizetype m_launchesBefore = 0;
    qsizetype m_checksBefore = 0;
};
