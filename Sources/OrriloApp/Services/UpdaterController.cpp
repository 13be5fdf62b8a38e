/*
 * Forwards update checks to a SoftwareUpdater it owns and turns each callback from that updater
 * and its user driver into a release-test diagnostics record, so a test can follow an update
 * session step by step. A check request is recorded and tracked before it is handed to the
 * updater. Among the callbacks, only a found update also goes to the analytics tracker, and only
 * with its two version strings. The controller passes itself as both delegates when it builds the
 * updater, so every callback lands on this same object.
 */
#include "Services/UpdaterController.h"

#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"

namespace {

// Booleans are recorded as the text "true" or "false" so they can sit beside the other string
// values in a record's pairs.
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

UpdaterController::UpdaterController(OrriloReleaseTestDiagnostics& releaseTestDiagnostics, AnalyticsTracker& tracker,
                                     UpdaterFactory makeUpdater, QObject* parent)
    : QObject(parent), m_releaseTestDiagnostics(releaseTestDiagnostics), m_tracker(tracker)
{
    // A null factory, the default {}, falls back to the platform SoftwareUpdater. Either way this
    // object is both the updater delegate and the user-driver delegate, and the updater is owned
    // through the unique_ptr.
    if (makeUpdater)
        m_updaterController = makeUpdater(this, this);
    else
        m_updaterController = std::make_unique<SoftwareUpdater>(true, this, this);
}

UpdaterController::~UpdaterController() = default;

void UpdaterController::checkForUpdates()
{
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_update_check_requested"));
    m_tracker.track(AnalyticsEventName::updateCheckRequested);
    // A factory may hand back null; the request then ends at the record and the tracking above,
    // which happen either way.
    if (m_updaterController)
        m_updaterController->checkForUpdates();
}

void UpdaterController::updaterDidFinishLoadingAppcast()
{
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_appcast_loaded"));
}

void UpdaterController::updaterDidFindValidUpdate(const SoftwareUpdateItem& item)
{
    // Absent optional fields become empty strings, so the record carries all four keys every time.
    // A present file URL goes in as its string form.
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_update_found"),
                                    {{QStringLiteral("version"), item.versionString},
                                     {QStringLiteral("displayVersion"), item.displayVersionString},
                                     {QStringLiteral("title"), item.title.value_or(QString())},
                                     {QStringLiteral("fileURL"), item.fileURL ? item.fileURL->toString() : QString()}});
    // Only the two version strings reach the usage tracker; the title and file URL stay in the
    // release-test record.
    m_tracker.track(AnalyticsEventName::updateFound, {{QStringLiteral("version"), item.versionString},
                                                      {QStringLiteral("displayVersion"), item.displayVersionString}});
}

void UpdaterController::updaterDidNotFindUpdate(const QString& errorDescription)
{
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_no_update_found"),
                                    {{QStringLiteral("error"), errorDescription}});
}

void UpdaterController::userDriverWillShowModalAlert()
{
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_modal_alert_will_show"));
}

void UpdaterController::userDriverDidShowModalAlert()
{
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_modal_alert_did_show"));
}

void UpdaterController::userDriverWillHandleShowingUpdate(bool handleShowingUpdate, const SoftwareUpdateItem& item,
                                                          bool userInitiated)
{
    // Both flags go in as text through flag(), next to the item's version strings.
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_showing_update"),
                                    {{QStringLiteral("handleShowingUpdate"), flag(handleShowingUpdate)},
                                     {QStringLiteral("userInitiated"), flag(userInitiated)},
                                     {QStringLiteral("version"), item.versionString},
                                     {QStringLiteral("displayVersion"), item.displayVersionString}});
}

void UpdaterController::userDriverWillFinishUpdateSession()
{
    m_releaseTestDiagnostics.record(QStringLiteral("brisel_update_session_finished"));
}
