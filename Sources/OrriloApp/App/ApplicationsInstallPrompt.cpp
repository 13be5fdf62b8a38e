/*
 * Offers to move the running application bundle into an Applications folder and carries out the
 * move. Everything outside the class comes through Environment: paths, names, destinations,
 * harness switches, the alert runner, the visibility callback and the terminate hook.
 * handleApplicationsInstallPromptIfNeeded decides whether to ask and records the outcome to
 * diagnostics and analytics. It then calls moveAppToApplications, which tries each destination in
 * turn, and relaunchInstalledApplication, which starts the copy and queues this instance's
 * termination.
 */
#include "App/ApplicationsInstallPrompt.h"

#include "OrriloPlatform/Files/FileCopy.h"
#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cerrno>
#include <cstring>

ApplicationsInstallPrompt::ApplicationsInstallPrompt(Environment environment,
                                                     OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                                                     AnalyticsTracker& tracker)
    : m_environment(std::move(environment)), m_releaseTestDiagnostics(releaseTestDiagnostics), m_tracker(tracker)
{
}

Alert ApplicationsInstallPrompt::promptAlert() const
{
    Alert alert;
    alert.messageText = QStringLiteral("Move ") + m_environment.appName() + QStringLiteral(" to Applications?");
    alert.informativeText = m_environment.appName()
                            + QStringLiteral(" works best from your Applications folder. Move it there now so "
                                             "onboarding and future launches behave normally.");
    alert.style = Alert::Style::informational;
    alert.buttons = {QStringLiteral("Move to Applications"), QStringLiteral("Not Now")};
    return alert;
}

Alert ApplicationsInstallPrompt::failureAlert() const
{
    Alert alert;
    alert.messageText = QStringLiteral("Could not move ") + m_environment.appName();
    alert.informativeText = QStringLiteral("We couldn't move the app into Applications automatically. You can keep "
                                           "using it for now and try again later.");
    alert.style = Alert::Style::warning;
    alert.buttons = {QStringLiteral("Continue")};
    return alert;
}

bool ApplicationsInstallPrompt::handleApplicationsInstallPromptIfNeeded()
{
    // With the harness on, the prompt appears only when the harness explicitly enables it.
    if (m_environment.harnessEnabled && !m_environment.harnessEnablesPrompt)
        return false;
    // Only a bundle whose path ends in ".app" is offered the move, so a bare executable never sees
    // the prompt.
    if (QFileInfo(m_environment.bundlePath).suffix() != QLatin1String("app"))
        return false;
    if (m_environment.isInstalledInApplications)
        return false;

    // The visible flag is set only for the duration of the modal alert, so diagnostics see it
    // while the question is open.
    m_environment.setPromptVisible(true);
    const QMap<QString, QString> shown{{QStringLiteral("bundlePath"), m_environment.bundlePath}};
    m_releaseTestDiagnostics.record(QStringLiteral("install_prompt_shown"), shown);
    m_tracker.track(AnalyticsEventName::installPromptShown, shown);
    const int answer = m_environment.runAlert(promptAlert());
    m_environment.setPromptVisible(false);
    // Any answer other than 0 is treated as deferring and leaves the bundle where it is.
    if (answer != 0) {
        m_releaseTestDiagnostics.record(QStringLiteral("install_prompt_deferred"));
        return false;
    }

    const std::optional<QString> copy = moveAppToApplications();
    // A failure to copy or to launch the copy leads to the same failure alert and a false result.
    if (copy && relaunchInstalledApplication(*copy)) {
        const QMap<QString, QString> moved{{QStringLiteral("destinationPath"), *copy}};
        m_releaseTestDiagnostics.record(QStringLiteral("install_prompt_move_succeeded"), moved);
        m_tracker.track(AnalyticsEventName::installPromptMoveSucceeded, moved);
        return true;
    }
    m_releaseTestDiagnostics.record(QStringLiteral("install_prompt_move_failed"));
    m_environment.runAlert(failureAlert());
    return false;
}

std::optional<QString> ApplicationsInstallPrompt::moveAppToApplications()
{
    const QString source = QDir::cleanPath(QFileInfo(m_environment.bundlePath).absoluteFilePath());
    for (const QString& destination : m_environment.installDestinations) {
        const QFileInfo target(destination);
        QString error;
        // errno is cleared first so a stale value is not reported; a failure without errno is
        // reported as EACCES.
        errno = 0;
        if (!UserFolder::make(target.absolutePath())) {
            error = QString::fromLocal8Bit(std::strerror(errno ? errno : EACCES));
        } else {
            // The new copy is made beside the destination and swapped in only when complete, so a
            // failed copy never costs the user an earlier installed copy.
            const QString incoming = target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                     + QStringLiteral(".incoming-") + QUuid::createUuid().toString(QUuid::Id128);
            QString ignored;
            if (FileCopy::copyItem(source, incoming, &error) && FileCopy::replaceItem(destination, incoming, &error))
                return destination;
            // A partial copy is removed and its errors are ignored; the loop then moves on to the
            // next destination.
            FileCopy::removeItem(incoming, &ignored);
        }
        // Each failed destination is logged with its own error text.
        SystemLog::log(QStringLiteral("Failed to copy app bundle to ") + destination + QStringLiteral(": ") + error);
    }
    return std::nullopt;
}

bool ApplicationsInstallPrompt::relaunchInstalledApplication(const QString& copyPath)
{
    // The copy's own executable, started directly: a failure to start it is a failure here.
    QProcess launcher;
    launcher.setProgram(copyPath + QStringLiteral("/Contents/MacOS/") + m_environment.executableName);
    launcher.setWorkingDirectory(QDir::homePath());
    // The copy lives on its own: it must not hang on to this instance's terminal or pipes.
    launcher.setStandardInputFile(QProcess::nullDevice());
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    // startDetached lets the copy outlive this process.
    if (!launcher.startDetached()) {
        SystemLog::log(QStringLiteral("Failed to relaunch installed app: ") + launcher.errorString());
        return false;
    }
    // Termination is queued, so this method returns true before the application begins to quit.
    if (m_environment.terminate)
        QMetaObject::invokeMethod(QCoreApplication::instance(), m_environment.terminate, Qt::QueuedConnection);
    return true;
}
