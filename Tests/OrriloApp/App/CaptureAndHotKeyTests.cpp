/*
 * Tests the interactive screenshot path of the app delegate and its launcher: which way a capture
 * was started, how the new file is named, how a region tool that has not ended is reported, and
 * what is logged when the island hotkey cannot be registered. Fake region tools are small shell
 * scripts in a private bin folder, and PATH is pointed at that folder, so the capture code can
 * only find the tools the test wrote. The fixture gives the delegate release-test diagnostics
 * whose persisted state records the trigger mode, which the tests read back after each trigger.
 */
#include "App/AppDelegate.h"
#include "App/InteractiveScreenshotLauncher.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "OrriloPlatform/Desktop/InteractiveCapture.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/QuickLookPreviewController.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "Utilities/AppVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// A delegate of a harness that watches its own screenshot folder and keeps its own diagnostics.
struct DelegateFixture
{
    // Declared first because the members below build their paths from it; members are initialized
    // in declaration order, so moving this lower would use it before it exists.
    TestEnvironment environment;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    // The three variables turn on internal testing and send screenshots and diagnostics into the
    // environment's own folders.
    OrriloReleaseTestConfiguration configuration{
        {{QStringLiteral("ORRILO_INTERNAL_TESTING"), QStringLiteral("1")},
         {QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder},
         {QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), environment.path(QStringLiteral("diagnostics"))}}};
    OrriloReleaseTestDiagnostics diagnostics{configuration};
    AnalyticsTracker tracker{BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("capture-tests"); }};
    EditorInteractionLogger editorLogger{environment.path(QStringLiteral("logs/editor.log")),
                                         environment.path(QStringLiteral("logs/editor-fallback.log"))};
    ScreenshotEditorManager editorManager{DesktopEditorServices::make(
        editorLogger, tracker, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))};
    QuickLookPreviewController quickLook;
    // Receives the members above, so it is declared last: each of them is constructed before it
    // and destroyed after it.
    AppDelegate delegate{configuration, diagnostics, tracker, editorManager, quickLook};

    // The folder must exist before a capture, because the fake tool only redirects into the path
    // it is given and makes no folders.
    DelegateFixture() { QDir().mkpath(folder); }

    std::optional<QString> recordedTrigger()
    {
        // Call only after a trigger has been persisted; the loaded state is dereferenced without a
        // check.
        return diagnostics.loadPersistedState()->lastInteractiveScreenshotTrigger;
    }
};

} // namespace

TEST(CaptureCommand, StartsTheRegionToolIntoTheScreenshotFolderAndRecordsHowItStarted)
{
    DelegateFixture fixture;
    // A region tool that "captures" as soon as it starts.
    const QString tools = fixture.environment.path(QStringLiteral("bin"));
    // The loop leaves $last holding the final argument, and the script writes there, so a file
    // lands in the folder only if the capture passes its output path as the last argument.
    writeFile(tools + QStringLiteral("/maim"), "#!/bin/sh\nfor last in \"$@\"; do :; done\nprintf 'png' > \"$last\"\n");
    // Without the owner execute bit the script could not be run as a tool.
    QFile::setPermissions(tools + QStringLiteral("/maim"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // PATH holds only the private bin folder, so no tool installed on the machine can be picked
    // instead.
    fixture.environment.set("PATH", tools);

    fixture.delegate.triggerInteractiveScreenshot();
    EXPECT_EQ(fixture.delegate.lastInteractiveScreenshotTrigger(),
              InteractiveScreenshotTriggerMode::nativeInteractiveCapture);
    EXPECT_EQ(fixture.recordedTrigger(), QStringLiteral("native_interactive_capture"));
    // The tool runs after the trigger has returned, so the test polls for up to 30 seconds until a
    // file appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(fixture.folder).isEmpty(); }, 30000));
    const QString name = QDir(fixture.folder).entryList(QDir::Files).value(0);
    // The name must be Screenshot, the date as 4-2-2 digits, the word at, the time as hours,
    // minutes and seconds joined by dots, then .png.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Screenshot \\d{4}-\\d{2}-\\d{2} at \\d{2}\\.\\d{2}\\.\\d{2}\\.png$"))
            .match(name)
            .hasMatch())
        << name.toStdString();

    // No tool at all: logged, and the desktop's screenshot dialog is asked for (there is none on the
    // test session's bus, which starts no portal the machine may have installed).
    StandardErrorCapture log;
    // With PATH pointing here, none of the region tools can be found.
    fixture.environment.set("PATH", fixture.environment.path(QStringLiteral("empty")));
    fixture.delegate.triggerInteractiveScreenshot();
    EXPECT_EQ(fixture.delegate.lastInteractiveScreenshotTrigger(),
              InteractiveScreenshotTriggerMode::screenshotAppFallback);
    EXPECT_EQ(fixture.recordedTrigger(), QStringLiteral("screenshot_app_fallback"));
    EXPECT_TRUE(log.text().contains("Failed to launch native interactive screenshot capture: No region-capture tool "
                                    "is installed"))
        << log.text().toStdString();
    // The fallback reports its failure later, so the log is polled rather than read once.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return log.text().contains("Failed to launch Screenshot app fallback: "); }, 30000))
        << log.text().toStdString();
}

// A tool still running a while after it started is reported, and the report goes once the tool
// ends; a tool that ends in time is not reported.
TEST(CaptureCommand, AToolThatHasNotFinishedIsReportedUntilItEnds)
{
    TestEnvironment environment;
    const QString tools = environment.path(QStringLiteral("bin"));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    // scrot hangs, as gnome-screenshot does without a session bus; maim captures at once.
    writeFile(tools + QStringLiteral("/scrot"),
              "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/scrot.pid\"\nexec sleep 600\n");
    writeFile(tools + QStringLiteral("/maim"), "#!/bin/sh\nfor last in \"$@\"; do :; done\nprintf 'png' > \"$last\"\n");
    for (const char* tool : {"scrot", "maim"})
        QFile::setPermissions(tools + QLatin1Char('/') + QLatin1String(tool),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Milliseconds before an unfinished tool is reported; 400 appears in the texts below as 0.4
    // seconds.
    constexpr int reportAfter = 400;

    // With maim renamed away, scrot is the only tool on the list this capture is given.
    QFile::rename(tools + QStringLiteral("/maim"), tools + QStringLiteral("/maim.off"));
    InteractiveCapture hanging({tools});
    InteractiveScreenshotLauncher launcher(hanging, reportAfter);
    StandardErrorCapture log;
    EXPECT_EQ(launcher.triggerInteractiveScreenshot(folder),
              InteractiveScreenshotTriggerMode::nativeInteractiveCapture);
    // The report appears only once reportAfter has passed, so it is polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.unfinishedToolReport() != nullptr; }, 30000));
    QMessageBox* report = launcher.unfinishedToolReport();
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->text(), QStringLiteral("scrot has not finished"));
    EXPECT_TRUE(report->informativeText().startsWith(QStringLiteral("The screenshot tool was started 0.4 seconds ago")))
        << report->informativeText().toStdString();
    EXPECT_TRUE(log.text().contains("Screenshot tool has not finished after 0.4 s: scrot\n"))
        << log.text().toStdString();
    // The script writes its pid only once it runs, so the file is awaited before the kill.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tools + QStringLiteral("/scrot.pid")); }));
    ::kill(pid_t(readFile(tools + QStringLiteral("/scrot.pid")).trimmed().toLongLong()), SIGTERM);
    // Ending the sleep ends the tool, after which the launcher is expected to drop its report.
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.unfinishedToolReport() == nullptr; }, 30000));

    // Second half: maim is back and scrot is gone, so the tool used finishes at once.
    QFile::rename(tools + QStringLiteral("/maim.off"), tools + QStringLiteral("/maim"));
    QFile::remove(tools + QStringLiteral("/scrot"));
    InteractiveCapture quick({tools});
    InteractiveScreenshotLauncher quickLauncher(quick, reportAfter);
    // The capture's own signal tells when the tool ended, independent of the launcher.
    QSignalSpy ended(&quick, &InteractiveCapture::regionCaptureEnded);
    EXPECT_EQ(quickLauncher.triggerInteractiveScreenshot(folder),
              InteractiveScreenshotTriggerMode::nativeInteractiveCapture);
    ASSERT_TRUE(ended.wait(30000));
    // Past the moment the report would have come.
    bool past = false;
    // Twice reportAfter, 800 ms, leaves any late report time to appear before its absence is
    // checked.
    QTimer::singleShot(2 * reportAfter, [&] { past = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return past; }, 30000));
    EXPECT_EQ(quickLauncher.unfinishedToolReport(), nullptr);
}

TEST(CaptureCommand, NamesTheScreenshotLikeTheSystemAndNeverReplacesAFile)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    // A fixed time shows the zero padding: hour 9, minute 5 and second 7 become 09.05.07 in the
    // name.
    const QDateTime time(QDate(2026, 12, 14), QTime(9, 5, 7));
    const QString first = InteractiveScreenshotLauncher::newScreenshotPath(folder, time);
    EXPECT_EQ(first, folder + QStringLiteral("/Screenshot 2026-12-14 at 09.05.07.png"));
    writeFile(first, "taken");
    // The first name is now taken, so the next call adds (2) before the extension instead of
    // returning the existing path.
    EXPECT_EQ(InteractiveScreenshotLauncher::newScreenshotPath(folder, time),
              folder + QStringLiteral("/Screenshot 2026-12-14 at 09.05.07 (2).png"));
}

TEST(IslandHotKeyRegistration, WithoutX11TheFailureIsLoggedAndTheAppRunsOn)
{
    // The test needs registration to fail, which only a session without an X connection gives.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs without an X connection";
    DelegateFixture fixture;
    StandardErrorCapture log;
    fixture.delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(fixture.delegate.hasCompletedInitialLaunch());
    EXPECT_FALSE(fixture.delegate.isIslandHotKeyRegistered());
    EXPECT_TRUE(log.text().contains("Failed to register Cmd+Shift+2 island hotkey: -9868\n"))
        << log.text().toStdString();
    // Shuts the delegate down as at quit, after a launch whose hotkey step failed.
    fixture.delegate.applicationWillTerminate();
}
