/*
 * Checks how ReleaseTestHooks reads a request file from the diagnostics folder named by
 * ORRILO_TEST_DIAGNOSTICS_DIR. A file holding the update marker emits updateCheckRequested. A file
 * holding a path passes that file to NewScreenshotIntake, which adds it to the store and emits
 * screenshotHandled. A usable request is consumed by deleting the file. A request that is
 * unreadable, blank or not a regular file stays in place, and reading it must not block.
 */
#include "App/NewScreenshotIntake.h"
#include "App/ReleaseTestHooks.h"
#include "HostileFiles.h"
#include "JsonStream.h"
#include "LibraryFixture.h"

#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(ReleaseTestHooks, TheRequestFileIsConsumedOnceAsAnUpdateCheckOrAFileToIngest)
{
    LibraryFixture fixture;
    const QString diagnosticsFolder = fixture.environment.path(QStringLiteral("diagnostics"));
    const OrriloReleaseTestConfiguration configuration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnosticsFolder}});
    NewScreenshotIntake intake(fixture.makeStore(), fixture.diagnostics, fixture.tracker, fixture.defaults);
    ReleaseTestHooks hooks(configuration, fixture.diagnostics, *fixture.store, intake);
    QSignalSpy updateChecks(&hooks, &ReleaseTestHooks::updateCheckRequested);
    QSignalSpy handled(&intake, &NewScreenshotIntake::screenshotHandled);
    const QString requestFile = diagnosticsFolder + QStringLiteral("/ingest-screenshot-request.txt");

    // The leading spaces and trailing newline do not stop the marker from being recognized.
    writeFile(requestFile, "  __check_for_updates__\n");
    hooks.processPendingReleaseTestRequest();
    EXPECT_EQ(updateChecks.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(requestFile));

    // Text that is not UTF-8, or only white space, is left where it is.
    for (const QByteArray& unusable : {QByteArray("\xff\xfe"), QByteArray(" \n ")}) {
        // Neither invalid UTF-8 nor blank text counts as a request; the update-check count is
        // still 1 at the end.
        writeFile(requestFile, unusable);
        hooks.processPendingReleaseTestRequest();
        EXPECT_TRUE(QFileInfo::exists(requestFile));
    }

    // A relative path is taken against the current folder.
    const QString shot = fixture.makeImage(QStringLiteral("requested.png"));
    // The file holds a relative path. The path reported back is the current folder, a slash and
    // that same relative text, joined rather than canonicalized.
    writeFile(requestFile, QDir::current().relativeFilePath(shot).toUtf8());
    hooks.processPendingReleaseTestRequest();
    EXPECT_FALSE(QFileInfo::exists(requestFile));
    // Intake is awaited for up to 5000 ms while the event loop runs.
    ASSERT_TRUE(handled.wait(5000));
    EXPECT_EQ(handled.first().first().toString(),
              QDir::currentPath() + QLatin1Char('/') + QDir::current().relativeFilePath(shot));
    // Only the one valid path request added an item.
    EXPECT_EQ(fixture.store->items().size(), 1);
    EXPECT_EQ(updateChecks.count(), 1);
}

TEST(ReleaseTestHooks, ARequestFileThatIsNoRegularFileStaysAndNeverHoldsUpTheGuiThread)
{
    LibraryFixture fixture;
    const QString diagnosticsFolder = fixture.environment.path(QStringLiteral("diagnostics"));
    // Created up front because the hostile entries are made directly inside this folder.
    QDir().mkpath(diagnosticsFolder);
    const OrriloReleaseTestConfiguration configuration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnosticsFolder}});
    NewScreenshotIntake intake(fixture.makeStore(), fixture.diagnostics, fixture.tracker, fixture.defaults);
    ReleaseTestHooks hooks(configuration, fixture.diagnostics, *fixture.store, intake);
    QSignalSpy updateChecks(&hooks, &ReleaseTestHooks::updateCheckRequested);
    const QString requestFile = diagnosticsFolder + QStringLiteral("/ingest-screenshot-request.txt");
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { HostileFiles::fifo(requestFile); }},
        {"link to /dev/zero", [&] { HostileFiles::linkToDevZero(requestFile); }},
        {"huge", [&] { HostileFiles::sparseFile(requestFile, 120 * 1024 * 1024); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Removes the previous case's entry so that each case starts without a request file.
        QFile::remove(requestFile);
        testCase.make();
        EXPECT_TRUE(
            HostileFiles::returnsWithoutBlocking([&] { hooks.processPendingReleaseTestRequest(); }, {requestFile}));
        // The entry must remain; for the link case, isSymLink counts the link itself as present.
        EXPECT_TRUE(QFileInfo::exists(requestFile) || QFileInfo(requestFile).isSymLink());
    }
    // None of the hostile entries was taken as the update marker.
    EXPECT_EQ(updateChecks.count(), 0);
}
