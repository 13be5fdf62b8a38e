// The process-wide instances the application hands to its parts, composed from this process's
// configuration at their first use. Only the composition root calls these.
#include "Models/AppSettings.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Utilities/AppDefaults.h"
#include "Utilities/AppVersion.h"
#include "Utilities/LegacyIdentifiers.h"

#include <QCoreApplication>

AppSettings& AppSettings::shared()
{
    static auto* settings =
        new AppSettings(AppDefaults::current(), UserDefaults::suite(LegacyIdentifiers::previousDefaultsSuiteName()),
                        MainBundle::main());
    return *settings;
}

OrriloReleaseTestDiagnostics& OrriloReleaseTestDiagnostics::shared()
{
    static auto* recorder = new OrriloReleaseTestDiagnostics(OrriloReleaseTestConfiguration::current());
    return *recorder;
}

AnalyticsTracker& AnalyticsTracker::shared(std::function<QString()> installationIdentifier)
{
    static AnalyticsTracker* tracker = [&installationIdentifier] {
        // Posts still in flight are dropped as the application object goes away, before the process
        // tears down the network stack under them.
        qAddPostRoutine([] { tracker->stopPosting(); });
        return new AnalyticsTracker(BackendConfiguration::current(), AppVersion::current(),
                                    std::move(installationIdentifier));
    }();
    return *tracker;
}
