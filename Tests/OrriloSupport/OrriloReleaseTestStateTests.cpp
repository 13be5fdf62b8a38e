/*
 * Tests the JSON form of OrriloReleaseTestState, the snapshot a release-test run reports. toJson
 * writes the required members for a fresh state and adds optional ones once they are set.
 * JSONEncoder, pretty-printed with sorted keys, gives text stable enough to compare byte for byte.
 * fromJson returns std::nullopt when a required member is missing or a date cannot be parsed, and
 * it skips unknown members.
 */
#include "OrriloPlatform/Runtime/JSONEncoder.h"
#include "OrriloSupport/OrriloReleaseTestState.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QByteArray encode(const OrriloReleaseTestState& state)
{
    // Sorted keys fix the member order, so the whole output can be compared as a literal.
    return JSONEncoder(JSONEncoder::prettyPrinted | JSONEncoder::sortedKeys).encode(state.toJson());
}

} // namespace

TEST(OrriloReleaseTestState, AFreshStateWritesOnlyItsRequiredMembers)
{
    OrriloReleaseTestState state;
    state.runID = QStringLiteral("local");
    // Defaults are false, 0 and a permissionState object with two false flags. Unset strings and
    // dates do not appear at all.
    EXPECT_EQ(encode(state), QByteArray("{\n"
                                        "  \"floatingThumbnailDisabledRequested\" : false,\n"
                                        "  \"installPromptVisible\" : false,\n"
                                        "  \"onboardingVisible\" : false,\n"
                                        "  \"permissionState\" : {\n"
                                        "    \"desktopFolderReadable\" : false,\n"
                                        "    \"screenRecordingGranted\" : false\n"
                                        "  },\n"
                                        "  \"runID\" : \"local\",\n"
                                        "  \"screenshotCount\" : 0,\n"
                                        "  \"statusItemVisible\" : false\n"
                                        "}"));
}

TEST(OrriloReleaseTestState, AFullStateRoundTripsWithSortedMembersAndEscapedPaths)
{
    OrriloReleaseTestState state;
    state.runID = QStringLiteral("run");
    state.appVersion = QStringLiteral("1.0.0");
    // Built in UTC, so the encoded time ends with "Z" and no offset.
    state.launchedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    state.lastUpdatedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), Qt::UTC);
    state.onboardingVisible = true;
    state.onboardingState = QStringLiteral("pending");
    state.onboardingCurrentStep = QStringLiteral("demo");
    state.installPromptVisible = true;
    state.screenshotCount = 3;
    state.latestScreenshotPath = QStringLiteral("/home/u/Desktop/a.png");
    state.selectedScreenshotPath = QStringLiteral("/home/u/Desktop/b.png");
    state.floatingThumbnailDisabledRequested = true;
    state.statusItemVisible = true;
    state.lastInteractiveScreenshotTrigger = QStringLiteral("native_interactive_capture");
    state.permissionState = {true, false};

    const QByteArray json = encode(state);
    // Forward slashes in strings are written escaped as "\/".
    EXPECT_TRUE(json.contains("\"latestScreenshotPath\" : \"\\/home\\/u\\/Desktop\\/a.png\""));
    // Dates are written as ISO 8601 text in UTC.
    EXPECT_TRUE(json.contains("\"launchedAt\" : \"2026-01-02T03:04:05Z\""));
    QList<QByteArray> names;
    // In the pretty-printed output, top-level names are the lines starting with two spaces and a
    // quote. permissionState's own members are indented four spaces and left out.
    for (const QByteArray& line : json.split('\n'))
        if (line.startsWith("  \""))
            names.append(line.mid(3, line.indexOf('"', 3) - 3));
    // The order is by bytes: "lastUpdatedAt", "latestScreenshotPath" and "launchedAt" sort by
    // their third letter, s, t and u.
    EXPECT_EQ(names, (QList<QByteArray>{"appVersion", "floatingThumbnailDisabledRequested", "installPromptVisible",
                                        "lastInteractiveScreenshotTrigger", "lastUpdatedAt", "latestScreenshotPath",
                                        "launchedAt", "onboardingCurrentStep", "onboardingState", "onboardingVisible",
                                        "permissionState", "runID", "screenshotCount", "selectedScreenshotPath",
                                        "statusItemVisible"}));

    // Decodes Qt's parse of the encoder's own text, so escaped paths and dates must read back
    // equal to what was encoded.
    const auto decoded = OrriloReleaseTestState::fromJson(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, state);
}

TEST(OrriloReleaseTestState, DecodingNeedsEveryRequiredMemberAndIgnoresOthers)
{
    OrriloReleaseTestState state;
    state.runID = QStringLiteral("local");
    QJsonObject object = state.toJson();
    object.insert(QStringLiteral("somethingElse"), 42);
    // An unknown member does not stop decoding.
    EXPECT_TRUE(OrriloReleaseTestState::fromJson(object).has_value());

    // Each of the five required members is removed on its own, and each removal must make decoding
    // fail.
    for (const char* required :
         {"runID", "screenshotCount", "permissionState", "statusItemVisible", "onboardingVisible"}) {
        SCOPED_TRACE(required);
        QJsonObject missing = state.toJson();
        missing.remove(QLatin1String(required));
        EXPECT_FALSE(OrriloReleaseTestState::fromJson(missing).has_value());
    }
    QJsonObject badDate = state.toJson();
    // Text that is not a valid date makes decoding fail, even though launchedAt is absent from a
    // fresh state.
    badDate.insert(QStringLiteral("launchedAt"), QStringLiteral("last week"));
    EXPECT_FALSE(OrriloReleaseTestState::fromJson(badDate).has_value());
}
