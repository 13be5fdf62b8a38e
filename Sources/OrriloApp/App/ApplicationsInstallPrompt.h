#pragma once

#include "OrriloPlatform/Windows/Alert.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AnalyticsTracker;
class OrriloReleaseTestDiagnostics;

// Offers, at launch, to put the application into an Applications folder when it runs from
// anywhere else. On "Move to Applications" it copies the bundle into the first destination that
// accepts it (an earlier copy there is replaced only once the new one is complete), starts the
// copy and asks this instance to quit.
class ApplicationsInstallPrompt
{
public:
    struct Environment
    {
        QString bundlePath;
        QString executableName;
        // Already installed when true: the prompt stays away.
        bool isInstalledInApplications = false;
        // In order of preference.
        QStringList installDestinations;
        bool harnessEnabled = false;
        bool harnessEnablesPrompt = false;
        std::function<QString()> appName;
        // Told when the alert comes up and when it has been answered.
        std::function<void(bool visible)> setPromptVisible;
        // Ends this instance once the copy runs; called in a later turn of the event loop.
        std::function<void()> terminate;
        std::function<int(const Alert&)> runAlert = [](const Alert& alert) { return alert.runModal(); };
    };

    ApplicationsInstallPrompt(Environment environment, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                              AnalyticsTracker& tracker);

    // True only when the installed copy has been started and this instance is about to quit.
    bool handleApplicationsInstallPromptIfNeeded();
    std::optional<QString> moveAppToApplications();
    bool relaunchInstalledApplication(const QString& copyPath);

    Alert promptAlert() const;
    Alert failureAlert() const;

private:
    Environment m_environment;
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    AnalyticsTracker& m_tracker;
};
