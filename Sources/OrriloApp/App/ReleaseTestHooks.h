#pragma once

#include "OrriloSupport/OrriloReleaseTestConfiguration.h"

#include <QObject>
#include <QString>
#include <memory>

class DispatchQueue;
class NewScreenshotIntake;
class OrriloReleaseTestDiagnostics;
class ScreenshotStore;

// The ways a test driver steers a running application under the release-test harness: files
// seeded in the test screenshot folder at launch, the launch argument "--release-test-ingest",
// the ingest notification, and the request file, polled every 0.5 s. Files handed in go to the
// intake with no display. Each hook does nothing unless the configuration asks for it. GUI thread
// only; the poll waits on its own queue.
class ReleaseTestHooks : public QObject
{
    Q_OBJECT

public:
    ReleaseTestHooks(OrriloReleaseTestConfiguration configuration, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                     ScreenshotStore& store, NewScreenshotIntake& intake, QObject* parent = nullptr);
    ~ReleaseTestHooks() override;

    // Adds the images of the test screenshot folder to the library, oldest first.
    void ingestSeededReleaseTestScreenshotsIfNeeded();
    void processReleaseTestLaunchArgumentsIfNeeded();
    void registerReleaseTestNotificationsIfNeeded();
    void unregisterReleaseTestNotifications();
    void startReleaseTestRequestPollingIfNeeded();
    // The poll stops re-arming.
    void stopReleaseTestRequestPolling() { m_isReleaseTestRequestPollingActive = false; }
    // Consumes a waiting request file: an update-check request or a file to ingest.
    void processPendingReleaseTestRequest();

    bool isReleaseTestRequestPollingActive() const { return m_isReleaseTestRequestPollingActive; }

signals:
    // The request file asked for an update check.
    void updateCheckRequested();

private:
    void scheduleNextReleaseTestRequestPoll();
    void runReleaseTestRequestPollTurn();

    const OrriloReleaseTestConfiguration m_configuration;
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    ScreenshotStore& m_store;
    NewScreenshotIntake& m_intake;
    quint64 m_releaseTestNotificationObserver = 0;
    bool m_hasLoggedRequestRemovalFailure = false;
    std::unique_ptr<DispatchQueue> m_releaseTestRequestPollQueue;
    bool m_isReleaseTestRequestPollingActive = false;
};
