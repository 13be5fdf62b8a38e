/*
 * Tests the parts that decide whether a new file is a screenshot and which folder to watch. The
 * classifier works from file names and a screen-capture mark in extended attributes. The readiness
 * state waits until a file's size settles. The resolver chooses between the test harness folder, a
 * manual bookmark, the screen-capture location preference and the desktop.
 */
#include "Bookmark.h"
#include "Models/AppSettings.h"
#include "OrriloReleaseTestConfiguration.h"
#include "ScreenCaptureMetadata.h"
#include "ScreenCapturePreferences.h"
#include "Services/ScreenshotFileClassifier.h"
#include "Services/ScreenshotFileReadinessState.h"
#include "Services/ScreenshotLocationResolver.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ScreenshotFileClassifier, RecognisesScreenshotNamesWithoutMetadata)
{
    TestEnvironment environment;
    // Read from the cases: a Screenshot or screen shot prefix in any case, a space and a date,
    // with one image extension, is a screenshot. A double extension, a trailing copy, an
    // underscore instead of the space, or an unrelated name gives undecided, never notScreenshot;
    // that verdict comes from the capture mark tested next.
    const struct
    {
        const char* name;
        ScreenshotFileClassifier::Verdict verdict;
    } cases[] = {
        {"Screenshot 2024-05-01 at 10.15.30.png", ScreenshotFileClassifier::Verdict::screenshot},
        {"screen shot 2024-05-01.png", ScreenshotFileClassifier::Verdict::screenshot},
        {"SCREENSHOT 2024-05-01 at noon.jpeg", ScreenshotFileClassifier::Verdict::screenshot},
        {"Screenshot 2024-05-01.tar.png", ScreenshotFileClassifier::Verdict::undecided},
        {"Screenshot 2024-05-01 copy.png", ScreenshotFileClassifier::Verdict::undecided},
        {"Screenshot_2024-05-01.png", ScreenshotFileClassifier::Verdict::undecided},
        {"holiday.png", ScreenshotFileClassifier::Verdict::undecided},
        {"Screenshot \xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa4-05-01.png", ScreenshotFileClassifier::Verdict::screenshot},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every file holds the same content, so only the name differs between cases; the name
        // bytes are taken as UTF-8.
        const QString path = writeFile(environment.path(QString::fromUtf8(testCase.name)), "x");
        EXPECT_EQ(ScreenshotFileClassifier::classify(path), testCase.verdict);
    }
}

TEST(ScreenshotFileClassifier, TheScreenCaptureMarkOverridesTheName)
{
    // User attributes need a file system that has them; the build tree's usually does.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/xattr-XXXXXX"));
    const QString marked = writeFile(folder.filePath(QStringLiteral("holiday.png")), "x");
    const QString unmarked = writeFile(folder.filePath(QStringLiteral("Screenshot 2024-05-01.png")), "x");
    // Setting the attribute fails where the file system has no user attributes, and the test is
    // skipped.
    if (!ScreenCaptureMetadata::setScreenCapture(marked, true))
        GTEST_SKIP() << "no user extended attributes here";
    // An explicit false mark turns a screenshot-like name into notScreenshot.
    ScreenCaptureMetadata::setScreenCapture(unmarked, false);
    EXPECT_EQ(ScreenshotFileClassifier::classify(marked), ScreenshotFileClassifier::Verdict::screenshot);
    EXPECT_EQ(ScreenshotFileClassifier::classify(unmarked), ScreenshotFileClassifier::Verdict::notScreenshot);
}

TEST(ScreenshotFileReadinessState, ReadyAfterTwoEqualNonZeroReadings)
{
    using State = ScreenshotFileReadinessState;
    // Read from the cases: a positive reading equal to the last raises the stable count, and a
    // different one restarts it at 1. Zero or negative sizes reset it to 0, and ready needs a
    // count of 2. For example, 10, 20, 20 gives counts 1, 1, 2 and is ready, while 10, 10, 0 drops
    // back to 0.
    const struct
    {
        QList<qint64> sizes;
        int count;
        bool ready;
    } cases[] = {
        {{10}, 1, false},      {{10, 10}, 2, true},     {{10, 20}, 1, false}, {{10, 20, 20}, 2, true},
        {{0, 0, 0}, 0, false}, {{10, 10, 0}, 0, false}, {{-1}, 0, false},
    };
    for (const auto& testCase : cases) {
        // Empty before the first reading; observing takes the previous state and returns the next.
        std::optional<State> state;
        for (qint64 size : testCase.sizes)
            state = State::observing(state, size);
        EXPECT_EQ(state->stableObservationCount, testCase.count);
        EXPECT_EQ(state->isReady(), testCase.ready);
    }
}

TEST(ScreenshotLocationResolver, PicksTheFirstFolderThatApplies)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("resolver.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const OrriloReleaseTestConfiguration noHarness({});
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir().mkpath(environment.home() + QStringLiteral("/Pictures/Shots"));

    // Before any location preference is set, automatic mode resolves to the desktop.
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness), desktop);

    // The harness folder wins and is returned without checking that it exists.
    const OrriloReleaseTestConfiguration harness(
        {{QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), QStringLiteral("/not/checked")}});
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, harness), QStringLiteral("/not/checked"));

    // A tilde path is expanded against home when the folder exists. A missing folder, an empty
    // string or a non-string value falls back to the desktop.
    const struct
    {
        QVariant location;
        QString expected;
    } locations[] = {
        {QStringLiteral("~/Pictures/Shots"), environment.home() + QStringLiteral("/Pictures/Shots")},
        {QStringLiteral("~/Pictures/Missing"), desktop},
        {QString(), desktop},
        {qlonglong(3), desktop},
    };
    for (const auto& testCase : locations) {
        SCOPED_TRACE(testCase.location.toString().toStdString());
        ScreenCapturePreferences::setValue(QStringLiteral("location"), testCase.location);
        EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness), testCase.expected);
    }

    // A manual folder wins over the system location, also when its bookmark is stale; a broken
    // bookmark falls through.
    ScreenCapturePreferences::setValue(QStringLiteral("location"), QStringLiteral("~/Pictures/Shots"));
    const QString chosen = environment.path(QStringLiteral("Chosen"));
    QDir().mkpath(chosen);
    // While the mode is still automatic, a stored bookmark is ignored.
    settings.setManualScreenshotFolderBookmark(*Bookmark::create(chosen, nullptr));
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness),
              environment.home() + QStringLiteral("/Pictures/Shots"));
    settings.setDetectLocationMode(ScreenshotLocationMode::manual);
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness), chosen);
    // Renaming the folder and recreating one at the same path makes the bookmark stale; the
    // resolver still gives the recreated path, not the renamed original.
    QDir().rename(chosen, chosen + QStringLiteral(" old"));
    QDir().mkpath(chosen);
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness), chosen);
    // Data that is no bookmark falls back to the location preference.
    settings.setManualScreenshotFolderBookmark(QByteArray("garbage"));
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness),
              environment.home() + QStringLiteral("/Pictures/Shots"));
}
