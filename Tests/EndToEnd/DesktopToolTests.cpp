#include "DesktopToolRun.h"

#include <QImage>
#include <functional>

TEST(DesktopTools, GnomeScreenshotSavesIntoPicturesUnderItsOwnName)
{
    ASSERT_TRUE(installed("gnome-screenshot"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("gnome-screenshot"), {});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(
        run.waitForScreenshot(run.pictures, anchored("Screenshot from \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, GnomeScreenshotsFolderSettingIsReadFromTheSettingsDatabase)
{
    ASSERT_TRUE(installed("gnome-screenshot"));
    ASSERT_TRUE(installed("gsettings"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    const QString shots = run.environment.home() + QStringLiteral("/Shots");
    QDir().mkpath(shots);
    const ProgramRun set = run.setGnomeScreenshotFolder(shots);
    ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(run.environment.configHome() + QStringLiteral("/dconf/user")); }, 10000));
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("gnome-screenshot"), {});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(run.waitForScreenshot(shots, anchored("Screenshot from \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, FlameshotSavesIntoItsSavePath)
{
    ASSERT_TRUE(installed("flameshot"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    const QString shots = run.environment.home() + QStringLiteral("/Flameshot");
    QDir().mkpath(shots);
    // As Flameshot's settings dialog writes a fixed save path.
    writeFile(run.environment.configHome() + QStringLiteral("/flameshot/flameshot.ini"),
              "[General]\nsavePath=" + shots.toUtf8() + "\nsavePathFixed=true\n");
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("flameshot"), {QStringLiteral("full")});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(run.waitForScreenshot(shots, anchored("\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}(_\\d+)?")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, ScrotSavesWhereItRunsUnderItsOwnName)
{
    ASSERT_TRUE(installed("scrot"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    ASSERT_TRUE(run.start());
    const ProgramRun tool = run.runTool(QStringLiteral("scrot"), {}, run.pictures);
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    EXPECT_TRUE(run.waitForScreenshot(run.pictures, anchored("\\d{4}-\\d{2}-\\d{2}-\\d{6}_\\d+x\\d+_scrot")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(DesktopTools, XfceScreenshooterSavesIntoItsFolderOnXfce)
{
    ASSERT_TRUE(installed("xfce4-screenshooter"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    ASSERT_TRUE(run.start(QStringLiteral("XFCE")));
    // The tool offers its own name in its save dialog; the user accepts it with Return.
    ASSERT_TRUE(run.saveWithXfceScreenshooter(run.pictures));
    EXPECT_TRUE(run.waitForScreenshot(run.pictures, anchored("Screenshot_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Told in its dialog to save into another folder, xfce4-screenshooter saves the screenshot there at
// once and then keeps the folder in its settings file. Orrilo follows the folder, and the screenshot
// that came with the change shows; what the folder held from long before does not.
TEST(DesktopTools, XfceScreenshooterSavingIntoAnotherFolderShowsThatScreenshot)
{
    ASSERT_TRUE(installed("xfce4-screenshooter"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    const QString shots = run.environment.home() + QStringLiteral("/Shots");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString old = shots + QStringLiteral("/Screenshot_2026-12-14_08-00-00.png");
    ASSERT_TRUE(QDir().mkpath(shots) && image.save(old));
    ASSERT_TRUE(run.start(QStringLiteral("XFCE")));
    // Saved long before the change: more than the few seconds a tool takes to write its settings.
    const QDateTime created = QFileInfo(old).birthTime();
    ASSERT_TRUE(created.isValid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.msecsTo(QDateTime::currentDateTime()) > 4500; }, 20000));

    ASSERT_TRUE(run.saveWithXfceScreenshooter(shots));
    const QString settings = run.environment.configHome() + QStringLiteral("/xfce4/xfce4-screenshooter");
    ASSERT_TRUE(readFile(settings).contains("screenshot_dir=file:" + shots.toUtf8()));
    EXPECT_TRUE(run.waitForScreenshot(shots, anchored("Screenshot_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}")));
    // Reports come in the order Orrilo looked at the files: once the next screenshot is reported, a
    // report of the old file would have come before it.
    const QStringList first = run.app.eventPaths(QStringLiteral("screenshot_detected"));
    ASSERT_EQ(first.size(), 1);
    // The tool names its files by the second.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(first.first()).birthTime().secsTo(QDateTime::currentDateTime()) >= 1; }, 10000));
    ASSERT_TRUE(run.saveWithXfceScreenshooter(shots));
    ASSERT_TRUE(
        run.app.waitFor([&] { return run.app.eventPaths(QStringLiteral("screenshot_detected")).size() >= 2; }, 15000));
    const QStringList reported = run.app.eventPaths(QStringLiteral("screenshot_detected"));
    EXPECT_EQ(reported.size(), 2);
    EXPECT_FALSE(reported.contains(old));
    EXPECT_TRUE(run.waitForIsland(reported.last()));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// On a fresh GNOME account the Screenshots folder under Pictures is made by the first screenshot,
// after Orrilo started watching it. Whenever it comes into being (made, removed and made again, or
// reached through a link that starts to resolve) its own events carry each screenshot to the
// island: a screenshot removed and saved again under its name shows again, which only the folder's
// events can tell.
TEST(DesktopTools, AGnomeScreenshotsFolderThatAppearsAfterLaunchIsWatchedAtOnce)
{
    ASSERT_TRUE(installed("gnome-screenshot"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    const QString folder = run.pictures + QStringLiteral("/Screenshots");
    ASSERT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(run.start(QStringLiteral("GNOME")));

    // GNOME Shell saves there; gnome-screenshot stands in for it, writing the file where it is told,
    // as it does outside GNOME Shell (without it, under GNOME, it waits for the shell's portal).
    QProcessEnvironment outsideTheShell = run.session();
    outsideTheShell.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // No accessibility bus runs here: the tool would wait for it at every start.
    outsideTheShell.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    const QString linkTarget = run.environment.home() + QStringLiteral("/Shots");
    const struct
    {
        const char* name;
        std::function<bool()> bring;
    } cases[] = {
        {"made", [&] { return QDir().mkdir(folder); }},
        {"removed and made again", [&] { return QDir(folder).removeRecursively() && QDir().mkdir(folder); }},
        {"a link that starts to resolve",
         [&] {
             return QDir(folder).removeRecursively() && QFile::link(linkTarget, folder) && QDir().mkdir(linkTarget);
         }},
    };
    int index = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ASSERT_TRUE(testCase.bring());
        const QString shot = folder + QStringLiteral("/Screenshot from 2026-12-15 10-00-0%1.png").arg(index++);
        for (int count = 1; count <= 2; ++count) {
            QFile::remove(shot);
            // Its first start waits for the desktop portal's backends to fail, longer under load.
            const ProgramRun tool =
                runProgram(QStringLiteral("gnome-screenshot"), {QStringLiteral("-f"), shot}, outsideTheShell, 120000);
            ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
            ASSERT_TRUE(run.waitForIsland(shot, count)) << "shot " << count;
        }
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Spectacle with no folder of its own set saves into the Pictures folder, also beside a
// Pictures/Screenshots folder that another tool made.
TEST(DesktopTools, SpectacleSavesIntoItsFolderOnKde)
{
    // Spectacle brings much of KDE with it and is no test package; it runs here where installed.
    if (QStandardPaths::findExecutable(QStringLiteral("spectacle")).isEmpty())
        GTEST_SKIP() << "Spectacle (package kde-spectacle) is not installed";
    for (const bool screenshotsFolder : {false, true}) {
        SCOPED_TRACE(screenshotsFolder ? "with Pictures/Screenshots" : "without Pictures/Screenshots");
        DesktopToolRun run;
        ASSERT_TRUE(run.makeUserFolders());
        if (screenshotsFolder)
            ASSERT_TRUE(QDir().mkpath(run.pictures + QStringLiteral("/Screenshots")));
        ASSERT_TRUE(run.start(QStringLiteral("KDE")));
        const ProgramRun tool =
            run.runTool(QStringLiteral("spectacle"),
                        {QStringLiteral("--background"), QStringLiteral("--nonotify"), QStringLiteral("--fullscreen")});
        ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
        EXPECT_TRUE(run.waitForScreenshot(run.pictures, anchored("Screenshot_\\d{8}_\\d{6}")));
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}
