/*
 * Drives UpdaterController through a check for updates and reads back what it records: diagnostics
 * events written as JSON lines under the test environment's diagnostics folder, and analytics
 * events posted to a RecordingHttpServer. One test keeps the build's default updater, whose check
 * ends with no update and a modal alert that must be accepted before the session finishes. The
 * other injects OfferingUpdater, which reports one update synchronously. Each test builds a fresh
 * UpdaterFixture, so events and requests start empty.
 */
#include "JsonStream.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "RecordingHttpServer.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/UpdaterController.h"
#include "TestEnvironment.h"
#include "Utilities/AppVersion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An update feed that offers one update, standing in for the platform's updater.
class OfferingUpdater : public SoftwareUpdater
{
public:
    using SoftwareUpdater::SoftwareUpdater;
    // Calls the delegates in the order a real check reports them: appcast loaded, valid update
    // found, showing decided, session finishing. All of them run before checkForUpdates returns,
    // which is why the second test reads its events without waiting.
    void checkForUpdates() override
    {
        updaterDelegate()->updaterDidFinishLoadingAppcast();
        // Title and file URL are left as nullopt so the test can check that they are recorded as
        // empty strings.
        const SoftwareUpdateItem item{QStringLiteral("212"), QStringLiteral("2.1"), std::nullopt, std::nullopt};
        updaterDelegate()->updaterDidFindValidUpdate(item);
        userDriverDelegate()->userDriverWillHandleShowingUpdate(false, item, true);
        userDriverDelegate()->userDriverWillFinishUpdateSession();
    }
};

// Members are built in declaration order and later ones use earlier ones: diagnostics takes its
// folder from environment, and tracker takes its URL from server. Moving a member up would read
// one that is not yet constructed.
struct UpdaterFixture
{
    TestEnvironment environment;
    RecordingHttpServer server;
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), environment.path(QStringLiteral("diagnostics"))}})};
    // A fixed identifier keeps the tracker's posted requests independent of any generated one.
    AnalyticsTracker tracker{{QUrl(server.baseURL()), std::nullopt}, AppVersion::current(), [] {
                                 return QStringLiteral("00000000-0000-4000-8000-000000000000");
                             }};

    // Re-reads the whole events file on each call, so the list holds every event written so far,
    // in the order written; tests index into it by that order.
    QList<QJsonObject> events() const
    {
        return parseJsonObjectStream(readFile(environment.path(QStringLiteral("diagnostics/events.jsonl"))));
    }
    QStringList eventNames() const
    {
        QStringList names;
        for (const QJsonObject& event : events())
            names << event.value(QStringLiteral("name")).toString();
        return names;
    }
    // Takes each recorded request body's "event" field; a body that is not a JSON object yields an
    // empty string.
    QStringList postedEvents() const
    {
        QStringList names;
        for (const auto& request : server.requests())
            names << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("event")).toString();
        return names;
    }
};

} // namespace

TEST(UpdaterController, ACheckEndsInTheNoUpdatePathOfThisBuild)
{
    UpdaterFixture fixture;
    UpdaterController controller(fixture.diagnostics, fixture.tracker);
    ASSERT_NE(controller.updaterController(), nullptr);
    EXPECT_TRUE(controller.updaterController()->isStarted());
    controller.checkForUpdates();
    // The no-update path completes asynchronously, so this waits up to 3000 ms for exactly four
    // events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.eventNames().size() == 4; }, 3000));
    EXPECT_EQ(fixture.eventNames(), (QStringList{"brisel_update_check_requested", "brisel_no_update_found",
                                                 "brisel_modal_alert_will_show", "brisel_modal_alert_did_show"}));
    EXPECT_EQ(
        fixture.events()[1].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("error")).toString(),
        SoftwareUpdater::noUpdateReason());
    // Accepting the alert ends the session, which appends the session-finished event after the
    // four above.
    controller.updaterController()->currentAlert()->accept();
    EXPECT_EQ(fixture.eventNames().last(), QStringLiteral("brisel_update_session_finished"));
    // Posting is asynchronous; of all the recorded events, only the check request is expected at
    // the server.
    ASSERT_TRUE(fixture.server.waitForRequests(1));
    EXPECT_EQ(fixture.postedEvents(), QStringList{QStringLiteral("update_check_requested")});
}

TEST(UpdaterController, AFoundUpdateIsRecordedWithEmptyTextsForWhatItLacksAndReported)
{
    UpdaterFixture fixture;
    // The factory replaces the default updater with one that offers an update, passing through the
    // controller's delegate and user driver.
    UpdaterController controller(fixture.diagnostics, fixture.tracker, [](auto* updaterDelegate, auto* userDriver) {
        return std::make_unique<OfferingUpdater>(true, updaterDelegate, userDriver);
    });
    controller.checkForUpdates();
    EXPECT_EQ(fixture.eventNames(),
              (QStringList{"brisel_update_check_requested", "brisel_appcast_loaded", "brisel_update_found",
                           "brisel_showing_update", "brisel_update_session_finished"}));
    // Index 2 is the update-found event in the order asserted above.
    const QJsonObject found = fixture.events()[2].value(QStringLiteral("metadata")).toObject();
    EXPECT_EQ(found, (QJsonObject{{"version", "212"}, {"displayVersion", "2.1"}, {"title", ""}, {"fileURL", ""}}));
    const QJsonObject showing = fixture.events()[3].value(QStringLiteral("metadata")).toObject();
    // Boolean flags are recorded as the strings "false" and "true", not as JSON booleans.
    EXPECT_EQ(showing, (QJsonObject{{"handleShowingUpdate", "false"},
                                    {"userInitiated", "true"},
                                    {"version", "212"},
                                    {"displayVersion", "2.1"}}));
    // Waits for both posts, since they arrive after checkForUpdates returns.
    ASSERT_TRUE(fixture.server.waitForRequests(2));
    EXPECT_EQ(fixture.postedEvents(), (QStringList{"update_check_requested", "update_found"}));
}
