/*
 * Tests how the analytics backend address is chosen from the ORRILO_API_BASE_URL variable, the
 * bundle value and a built-in default, how an event payload is encoded and decoded, and how the
 * tracker logs and posts events. Most tracker tests point the variable at a local
 * RecordingHttpServer, capture standard error, build a tracker with a fixed installation
 * identifier and call track. They then wait for the server's recorded requests or for an expected
 * log line. TestEnvironment scopes each environment change to its test. Trackers sit in an inner
 * block so they are destroyed before the failure lines are counted. LoopbackOnlyNetwork keeps a
 * list of stopped requests, which tests drain with takeAttempts.
 */
#include "LoopbackOnlyNetwork.h"
#include "OrriloPlatform/Runtime/ISO8601.h"
#include "RecordingHttpServer.h"
#include "Services/AnalyticsPayload.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"
#include "Utilities/AppVersion.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The default base URL, expected whenever neither the environment nor the bundle gives a usable
// http or https URL with a host.
const QString builtIn = QStringLiteral("https://api.orrilo.app");

// QTest::qWaitFor keeps the event loop running while it polls the captured text, so the tracker's
// network replies can still arrive. It returns false once the timeout passes, which is 15 s unless
// a caller passes another value.
bool logContains(const StandardErrorCapture& capture, const QByteArray& line, int timeoutMilliseconds = 15000)
{
    return QTest::qWaitFor([&] { return capture.text().contains(line); }, timeoutMilliseconds);
}

// Counts occurrences, not lines that merely match, across the three failure messages. A successful
// post should leave 0, and one failed post exactly 1, so a repeated or duplicated message shows up
// as 2.
qsizetype failureLines(const QByteArray& log)
{
    return log.count("Analytics event rejected by backend: ") + log.count("Failed to send analytics event ")
           + log.count("Unable to resolve analytics endpoint.");
}

} // namespace

// The environment value wins when it is usable, after surrounding whitespace is trimmed. A blank,
// scheme-less, non-http, host-less, relative or space-containing value falls through to the bundle
// value, and then to builtIn. For example, "localhost:8080" with a bundle URL gives the bundle
// URL, and without one gives builtIn.
TEST(BackendConfiguration, TakesTheFirstCandidateThatIsAWebURLWithAHost)
{
    const std::optional<QString> none;
    const struct
    {
        std::optional<QString> environment;
        std::optional<QString> bundle;
        QString expected;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("https://bundle.example"),
         QStringLiteral("http://127.0.0.1:8080")},
        {QStringLiteral(" \n https://env.example/some/base\t"), none, QStringLiteral("https://env.example/some/base")},
        {QStringLiteral("   "), QStringLiteral("https://bundle.example"), QStringLiteral("https://bundle.example")},
        {QString(), QStringLiteral(" https://bundle.example\n"), QStringLiteral("https://bundle.example")},
        {QStringLiteral("   "), QStringLiteral("\n"), builtIn},
        // Without a scheme this would read as scheme "localhost", and every post would fail.
        {QStringLiteral("localhost:8080"), none, builtIn},
        {QStringLiteral("localhost:8080"), QStringLiteral("https://bundle.example"),
         QStringLiteral("https://bundle.example")},
        {QStringLiteral("ftp://files.example"), none, builtIn},
        {QStringLiteral("http://"), none, builtIn},
        {QStringLiteral("/api/base"), none, builtIn},
        {QStringLiteral("http://exa mple.com"), none, builtIn},
        {none, none, builtIn},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.environment.value_or(QStringLiteral("<none>")).toStdString() + " / "
                     + testCase.bundle.value_or(QStringLiteral("<none>")).toStdString());
        // resolvedAPIBaseURL takes the bundle first and the environment second, the reverse of the
        // table's field order.
        EXPECT_EQ(BackendConfiguration::resolvedAPIBaseURL(testCase.bundle, testCase.environment),
                  QUrl(testCase.expected));
    }
}

// BackendConfiguration::current is read afresh each time, so unsetting the variable between the
// two calls switches the result back to builtIn.
TEST(BackendConfiguration, ReadsTheEnvironmentAtEveryCall)
{
    TestEnvironment environment;
    environment.set("ORRILO_API_BASE_URL", QStringLiteral(" http://127.0.0.1:1/base "));
    EXPECT_EQ(BackendConfiguration::current().apiBaseURL, QUrl(QStringLiteral("http://127.0.0.1:1/base")));
    environment.unset("ORRILO_API_BASE_URL");
    EXPECT_EQ(BackendConfiguration::current().apiBaseURL, QUrl(builtIn));
}

// encoded writes the members in a fixed order: event, installationId, appVersion, metadata,
// occurredAt. The metadata keys come out sorted, so "from" precedes "to" although "to" is listed
// first. Slashes in values are written as "\/".
TEST(AnalyticsPayload, KeepsItsMemberOrderOnTheWire)
{
    AnalyticsPayload payload;
    payload.event = QStringLiteral("screenshot_renamed");
    payload.installationId = QStringLiteral("0f8e2c1a-1b2c-4d3e-8f90-a1b2c3d4e5f6");
    payload.appVersion = QStringLiteral("2.1");
    payload.metadata = {{QStringLiteral("to"), QStringLiteral("b.png")},
                        {QStringLiteral("from"), QStringLiteral("/x/a.png")}};
    payload.occurredAt = QStringLiteral("2026-01-02T03:04:05Z");
    EXPECT_EQ(payload.encoded(),
              QByteArray(R"({"event":"screenshot_renamed","installationId":"0f8e2c1a-1b2c-4d3e-8f90-a1b2c3d4e5f6",)"
                         R"("appVersion":"2.1","metadata":{"from":"\/x\/a.png","to":"b.png"},)"
                         R"("occurredAt":"2026-01-02T03:04:05Z"})"));
    // A decode of the encoding must compare equal to the original payload, metadata included.
    EXPECT_EQ(AnalyticsPayload::decoded(payload.encoded()), payload);

    // Empty metadata is still written as an empty object, not left out.
    payload.metadata.clear();
    EXPECT_TRUE(payload.encoded().contains(R"("metadata":{},"occurredAt")"));
    EXPECT_EQ(AnalyticsPayload::decoded(payload.encoded()), payload);

    // Every member is needed, with its type.
    EXPECT_FALSE(AnalyticsPayload::decoded(R"({"event":"e","installationId":"i","appVersion":"v","occurredAt":"t"})"));
    // A metadata value that is a number and not a string makes the whole payload fail to decode.
    EXPECT_FALSE(AnalyticsPayload::decoded(
        R"({"event":"e","installationId":"i","appVersion":"v","metadata":{"k":1},"occurredAt":"t"})"));
}

// logLine writes "Tracked event: " and the wire name, then a bracketed "key=value" list only when
// there is metadata. QMap orders the keys itself, so "displayVersion" comes before "version"
// whatever order the initializer uses.
TEST(AnalyticsTracker, LogLinesListTheMetadataSortedByKey)
{
    const struct
    {
        AnalyticsEventName event;
        QMap<QString, QString> metadata;
        QString expected;
    } cases[] = {
        {AnalyticsEventName::updateCheckRequested, {}, QStringLiteral("Tracked event: update_check_requested")},
        {AnalyticsEventName::screenshotRenamed,
         {{QStringLiteral("to"), QStringLiteral("b.png")}, {QStringLiteral("from"), QStringLiteral("a.png")}},
         QStringLiteral("Tracked event: screenshot_renamed [from=a.png, to=b.png]")},
        {AnalyticsEventName::updateFound,
         {{QStringLiteral("version"), QStringLiteral("42")}, {QStringLiteral("displayVersion"), QStringLiteral("1.2")}},
         QStringLiteral("Tracked event: update_found [displayVersion=1.2, version=42]")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected.toStdString());
        EXPECT_EQ(AnalyticsTracker::logLine(testCase.event, testCase.metadata), testCase.expected);
    }
}

TEST(AnalyticsTracker, LogsAndPostsEachEventToTheRootEndpointOfTheBackend)
{
    TestEnvironment environment;
    RecordingHttpServer server;
    environment.set("ORRILO_API_BASE_URL", server.baseURL() + QStringLiteral("/some/base?x=1"));
    StandardErrorCapture capture;

    QMutex mutex;
    QList<QThread*> identityThreads;
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(), [&] {
        QMutexLocker lock(&mutex);
        identityThreads.append(QThread::currentThread());
        return QStringLiteral("fixed-installation");
    });
    // The window is widened by a second on each side so that a timestamp written to whole seconds
    // still falls inside it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    tracker.track(AnalyticsEventName::updateCheckRequested);
    tracker.track(AnalyticsEventName::screenshotRenamed,
                  {{QStringLiteral("to"), QStringLiteral("b.png")}, {QStringLiteral("from"), QStringLiteral("a.png")}});
    // The two posts may arrive in either order, so they are keyed by event name below instead of
    // by arrival index.
    ASSERT_TRUE(server.waitForRequests(2));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    QMap<QString, AnalyticsPayload> byEvent;
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/api/app/event");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        const auto payload = AnalyticsPayload::decoded(request.body);
        ASSERT_TRUE(payload.has_value()) << request.body.toStdString();
        byEvent.insert(payload->event, *payload);
    }
    const QStringList events{QStringLiteral("screenshot_renamed"), QStringLiteral("update_check_requested")};
    // QMap keys are sorted, so screenshot_renamed comes before update_check_requested. Equality
    // here also proves no third event was posted.
    ASSERT_EQ(byEvent.keys(), events);
    const AnalyticsPayload renamed = byEvent.value(QStringLiteral("screenshot_renamed"));
    EXPECT_EQ(renamed.installationId, QStringLiteral("fixed-installation"));
    EXPECT_EQ(renamed.appVersion, AppVersion::current());
    EXPECT_EQ(renamed.metadata.value(QStringLiteral("from")), QStringLiteral("a.png"));
    EXPECT_EQ(renamed.metadata.value(QStringLiteral("to")), QStringLiteral("b.png"));
    EXPECT_TRUE(byEvent.value(QStringLiteral("update_check_requested")).metadata.isEmpty());
    // Each occurredAt must parse as ISO 8601, be written in UTC with a trailing 'Z', and lie
    // between the two readings taken around the posts.
    for (const auto& payload : byEvent) {
        const auto occurredAt = ISO8601::parse(payload.occurredAt);
        ASSERT_TRUE(occurredAt.has_value()) << payload.occurredAt.toStdString();
        EXPECT_TRUE(payload.occurredAt.endsWith(QLatin1Char('Z')));
        EXPECT_GE(*occurredAt, before);
        EXPECT_LE(*occurredAt, after);
    }

    // The installation identifier is read off the calling thread.
    for (QThread* thread : identityThreads)
        EXPECT_NE(thread, QThread::currentThread());
    // Each event's log line ends with a newline, and a fully successful run leaves no failure
    // message.
    const QByteArray log = capture.text();
    EXPECT_TRUE(log.contains("Tracked event: update_check_requested\n"));
    EXPECT_TRUE(log.contains("Tracked event: screenshot_renamed [from=a.png, to=b.png]\n"));
    EXPECT_EQ(failureLines(log), 0);
}

TEST(AnalyticsTracker, PostsToTheBackendAndAsTheVersionItWasGivenWhateverTheProcessSays)
{
    TestEnvironment environment;
    RecordingHttpServer given;
    RecordingHttpServer named;
    environment.set("ORRILO_API_BASE_URL", named.baseURL());
    StandardErrorCapture capture;
    {
        // The configuration is built by hand with no ignored environment value. The posts must go
        // to this server with this version, while the environment names another server and
        // AppVersion::current would give another version.
        AnalyticsTracker tracker({QUrl(given.baseURL()), std::nullopt}, QStringLiteral("7.3-given"),
                                 [] { return QStringLiteral("id"); });
        tracker.track(AnalyticsEventName::appLaunched);
        ASSERT_TRUE(given.waitForRequests(1));
    }
    // If nothing was recorded, value(0) gives an empty request whose body fails to decode, and the
    // ASSERT below stops the test.
    const auto payload = AnalyticsPayload::decoded(given.requests().value(0).body);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->appVersion, QStringLiteral("7.3-given"));
    EXPECT_TRUE(named.requests().isEmpty());
    EXPECT_EQ(failureLines(capture.text()), 0) << capture.text().toStdString();
}

TEST(BackendConfiguration, ResolvesFromTheValuesItIsGiven)
{
    // A bundle whose info dictionary supplies the base URL, so resolved can be tested without
    // touching the real environment.
    const MainBundle bundle(QStringLiteral("/opt/Orrilo.app"), QStringLiteral("/opt/Orrilo.app/Contents/MacOS/orrilo"),
                            {{QStringLiteral("OrriloAPIBaseURL"), QStringLiteral("https://bundle.example")}});
    const struct
    {
        std::optional<QString> environment;
        QString expected;
        std::optional<QString> ignored;
    } cases[] = {
        {std::nullopt, QStringLiteral("https://bundle.example"), std::nullopt},
        {QStringLiteral("http://127.0.0.1:9/x"), QStringLiteral("http://127.0.0.1:9/x"), std::nullopt},
        {QStringLiteral("  "), QStringLiteral("https://bundle.example"), std::nullopt},
        {QStringLiteral("localhost:9"), QStringLiteral("https://bundle.example"), QStringLiteral("localhost:9")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.environment.value_or(QStringLiteral("<unset>")).toStdString());
        // A non-blank environment value that cannot be used is kept in ignoredEnvironmentValue,
        // while the bundle URL is chosen. A missing, usable or blank value leaves it empty.
        const auto destination = BackendConfiguration::resolved(testCase.environment, bundle);
        EXPECT_EQ(destination.apiBaseURL, QUrl(testCase.expected));
        // Presence is compared first, and the value only when both sides hold one, so a mismatch
        // never dereferences an empty optional.
        EXPECT_EQ(destination.ignoredEnvironmentValue.has_value(), testCase.ignored.has_value());
        if (destination.ignoredEnvironmentValue && testCase.ignored)
            EXPECT_EQ(destination.ignoredEnvironmentValue->value, *testCase.ignored);
    }
}

TEST(AnalyticsTracker, AFailedPostLeavesOneLogLine)
{
    // This server answers every request with a server error. It outlives the loop, so its URL in
    // the table stays reachable.
    RecordingHttpServer failing(RecordingHttpServer::Answer::serverError);
    const struct
    {
        QString base;
        QByteArray line;
    } cases[] = {
        {failing.baseURL(), "Analytics event rejected by backend: editor_shared\n"},
        {QStringLiteral("http://127.0.0.1:%1").arg(RecordingHttpServer::refusedPort()),
         "Failed to send analytics event editor_shared: Connection refused\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line.toStdString());
        // A fresh environment and capture for each case keep one case's log out of the other's
        // count.
        TestEnvironment environment;
        environment.set("ORRILO_API_BASE_URL", testCase.base);
        StandardErrorCapture capture;
        {
            AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                                     [] { return QStringLiteral("id"); });
            tracker.track(AnalyticsEventName::editorShared, {{QStringLiteral("path"), QStringLiteral("/tmp/a.png")}});
            EXPECT_TRUE(logContains(capture, testCase.line)) << capture.text().toStdString();
        }
        // Counted after the tracker is destroyed, so a late retry or second message during
        // teardown would raise the count above 1.
        EXPECT_EQ(failureLines(capture.text()), 1) << capture.text().toStdString();
    }
}

TEST(AnalyticsTracker, AnAnswerThatNeverEndsIsCutOffAndLogged)
{
    TestEnvironment environment;
    // This server sends an OK header and then body bytes without end.
    RecordingHttpServer streaming(RecordingHttpServer::Answer::okWithEndlessBody);
    environment.set("ORRILO_API_BASE_URL", streaming.baseURL());
    StandardErrorCapture capture;
    {
        AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                                 [] { return QStringLiteral("id"); });
        tracker.track(AnalyticsEventName::appLaunched, {{QStringLiteral("appVersion"), QStringLiteral("1")}});
        // Long before the 12 s time-out: the answer is dropped as it comes and cut off at the bound.
        EXPECT_TRUE(logContains(capture,
                                "Failed to send analytics event app_launched: The answer was longer than "
                                "65536 bytes.\n",
                                8000))
            << capture.text().toStdString();
    }
    // The cut-off answer is reported once and not again when the tracker goes away.
    EXPECT_EQ(failureLines(capture.text()), 1) << capture.text().toStdString();
}

TEST(AnalyticsTracker, ABaseURLInTheEnvironmentThatIsPassedOverIsNamedOnce)
{
    for (const QString& value :
         {QStringLiteral("localhost:9"), QStringLiteral("127.0.0.1:9"), QStringLiteral("file:///x")}) {
        SCOPED_TRACE(value.toStdString());
        TestEnvironment environment;
        environment.set("ORRILO_API_BASE_URL", value);
        StandardErrorCapture capture;
        {
            AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                                     [] { return QStringLiteral("id"); });
            tracker.track(AnalyticsEventName::appLaunched, {{QStringLiteral("appVersion"), QStringLiteral("1")}});
            // Two events are tracked so that the warning can be checked to appear once per
            // tracker, not once per post.
            tracker.track(AnalyticsEventName::updateCheckRequested);
            // The posts go to the built-in backend, as before (the test process sends them to a
            // closed loopback port).
            EXPECT_TRUE(logContains(capture, "Failed to send analytics event update_check_requested: "));
        }
        const QByteArray expected = "Ignoring ORRILO_API_BASE_URL \"" + value.toUtf8()
                                    + "\": not an absolute http or https URL with a host; posting to "
                                    + builtIn.toUtf8() + "\n";
        // Counted after the tracker is gone: exactly one "Ignoring" line naming the value and
        // builtIn.
        EXPECT_EQ(capture.text().count(expected), 1) << capture.text().toStdString();
        // One stopped request per track call. Taking them also empties the list before the next
        // value's case.
        EXPECT_EQ(LoopbackOnlyNetwork::takeAttempts().size(), 2);
    }
    // A blank value is no value at all: nothing to name.
    TestEnvironment environment;
    // Whitespace only is treated like an unset variable, so no ignored value is recorded and
    // nothing is named.
    environment.set("ORRILO_API_BASE_URL", QStringLiteral("  "));
    EXPECT_FALSE(BackendConfiguration::current().ignoredEnvironmentValue.has_value());
}

TEST(AnalyticsTracker, GoingAwayDropsAPostThatIsStillWaiting)
{
    TestEnvironment environment;
    // This server records the request but never answers, so the post is still waiting when the
    // tracker is destroyed.
    RecordingHttpServer silent(RecordingHttpServer::Answer::none);
    environment.set("ORRILO_API_BASE_URL", silent.baseURL());
    StandardErrorCapture capture;
    {
        AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                                 [] { return QStringLiteral("id"); });
        tracker.track(AnalyticsEventName::appLaunched, {{QStringLiteral("appVersion"), QStringLiteral("1")}});
        // Waiting until the request has reached the server ensures that destroying the tracker
        // cuts off a post already under way.
        ASSERT_TRUE(silent.waitForRequests(1));
    }
    // The tracker's queue ended with it: nothing can be logged for the post any more.
    EXPECT_EQ(failureLines(capture.text()), 0) << capture.text().toStdString();
}

TEST(TestProcess, RequestsToOtherHostsThanLoopbackAreStoppedAndNoted)
{
    // A name that never resolves, so nothing could leave the machine even without the guard.
    TestEnvironment environment;
    // The .invalid top-level domain is reserved and never resolves.
    environment.set("ORRILO_API_BASE_URL", QStringLiteral("http://orrilo-backend.invalid"));
    StandardErrorCapture capture;
    {
        AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                                 [] { return QStringLiteral("id"); });
        tracker.track(AnalyticsEventName::appLaunched, {{QStringLiteral("appVersion"), QStringLiteral("1")}});
        EXPECT_TRUE(logContains(capture, "Failed to send analytics event app_launched: "));
    }
    // Taken here, so this test does not fail for it.
    EXPECT_EQ(LoopbackOnlyNetwork::takeAttempts(),
              QList<QUrl>{QUrl(QStringLiteral("http://orrilo-backend.invalid/api/app/event"))});
}

// Posts held during the launch go out when released, or once the hold's time is up
// without a release; the events are logged at once all the same.
TEST(AnalyticsTracker, HeldPostsGoOutWhenReleasedOrWhenTheHoldRunsOut)
{
    const struct
    {
        const char* name;
        int holdMilliseconds;
        bool released;
    } cases[] = {{"released", 60000, true}, {"run out", 1500, false}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Built afresh per case, in this order, so the tracker is destroyed first and the capture
        // only sees this case's output.
        RecordingHttpServer server;
        StandardErrorCapture capture;
        AnalyticsTracker tracker({QUrl(server.baseURL()), std::nullopt}, QStringLiteral("1.0"),
                                 [] { return QStringLiteral("id"); });
        tracker.holdPosts(testCase.holdMilliseconds);
        tracker.track(AnalyticsEventName::appLaunched);
        tracker.track(AnalyticsEventName::updateCheckRequested);
        // The log line is written at track time, even while the post is held.
        EXPECT_TRUE(capture.text().contains("Tracked event: app_launched"));
        // 500 ms is shorter than either hold, so the server must still have nothing at this point.
        QTest::qWait(500);
        EXPECT_TRUE(server.requests().isEmpty());
        if (testCase.released)
            tracker.releasePosts();
        ASSERT_TRUE(server.waitForRequests(2));
        QStringList events;
        for (const auto& request : server.requests())
            events.append(AnalyticsPayload::decoded(request.body).value_or(AnalyticsPayload()).event);
        // Two connections may deliver them in either order.
        events.sort();
        EXPECT_EQ(events, (QStringList{QStringLiteral("app_launched"), QStringLiteral("update_check_requested")}));
    }
}
