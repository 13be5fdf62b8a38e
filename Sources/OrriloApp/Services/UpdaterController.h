#pragma once

#include "OrriloPlatform/Windows/SoftwareUpdater.h"

#include <QObject>
#include <functional>
#include <memory>

class AnalyticsTracker;
class OrriloReleaseTestDiagnostics;

// Owns the software updater and listens to it: each of the updater's reports becomes a
// release-test event, and a found update is also reported as a usage event. It adds no behaviour
// of its own; created at the first update request of a run.
class UpdaterController : public QObject, public SoftwareUpdaterDelegate, public SoftwareUpdaterUserDriverDelegate
{
    Q_OBJECT

public:
    using UpdaterFactory = std::function<std::unique_ptr<SoftwareUpdater>(
        SoftwareUpdaterDelegate* updaterDelegate, SoftwareUpdaterUserDriverDelegate* userDriverDelegate)>;

    // `makeUpdater` builds the updater (the platform's by default), started at once.
    UpdaterController(OrriloReleaseTestDiagnostics& releaseTestDiagnostics, AnalyticsTracker& tracker,
                      UpdaterFactory makeUpdater = {}, QObject* parent = nullptr);
    ~UpdaterController() override;

    OrriloReleaseTestDiagnostics& releaseTestDiagnostics() const { return m_releaseTestDiagnostics; }
    SoftwareUpdater* updaterController() const { return m_updaterController.get(); }

    // An update check on the user's or the test driver's request.
    void checkForUpdates();

    void updaterDidFinishLoadingAppcast() override;
    void updaterDidFindValidUpdate(const SoftwareUpdateItem& item) override;
    void updaterDidNotFindUpdate(const QString& errorDescription) override;
    void userDriverWillShowModalAlert() override;
    void userDriverDidShowModalAlert() override;
    void userDriverWillHandleShowingUpdate(bool handleShowingUpdate, const SoftwareUpdateItem& item,
                                           bool userInitiated) override;
    void userDriverWillFinishUpdateSession() override;

private:
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    AnalyticsTracker& m_tracker;
    std::unique_ptr<SoftwareUpdater> m_updaterController;
};
