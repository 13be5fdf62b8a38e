/*
 * Tests that InteractiveCapture starts the first region-capture tool it finds in the given
 * folders, gives a reason when none is installed, and asks a desktop portal on a bus for an
 * interactive screenshot. installTool writes shell scripts under tool names; each script records
 * its name and arguments and writes a picture to its last argument. The portal tests run a private
 * bus with FakeDesktopPortal, and drop their named connection only after the capture object in the
 * inner block has been destroyed.
 */
#include "DBusDaemon.h"
#include "FakeDesktopPortal.h"
#include "OrriloPlatform/Desktop/InteractiveCapture.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A capture tool of that name in `folder`: it records its arguments and writes a small picture to
// the last one, as a tool does once the user has chosen a region.
void installTool(const QString& folder, const QString& name)
{
    // The script bears the tool's name, and basename "$0" makes that name the first line of
    // arguments.txt.
    const QString script = folder + QLatin1Char('/') + name;
    // Each value is printed on its own line, ending in a newline, and the loop leaves the last
    // argument in $last, which is the path the picture goes to.
    writeFile(script, "#!/bin/sh\n"
                      "printf '%s\\n' \"$(basename \"$0\")\" \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n"
                      "for last in \"$@\"; do :; done\n"
                      "printf 'picture' > \"$last\"\n");
    // Owner-only read, write and execute. The execute bit is what makes the file count as a tool,
    // as the file named maim in the next test shows.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

TEST(InteractiveCapture, TheFirstInstalledToolCapturesIntoTheFile)
{
    TestEnvironment environment;
    const QString tools = environment.path(QStringLiteral("bin"));
    QDir().mkpath(tools);
    // Both flameshot and scrot are present, and flameshot is expected to win because it comes
    // earlier in the list of tools the error message names.
    installTool(tools, QStringLiteral("flameshot"));
    installTool(tools, QStringLiteral("scrot"));
    InteractiveCapture capture({tools});
    const QString target = environment.path(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"));

    QString error;
    ASSERT_TRUE(capture.startRegionCapture(target, &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tools + QStringLiteral("/arguments.txt")); }));
    // Expected lines: the tool's name, "gui", "-p", the target, and an empty string left by the
    // split after the final newline.
    EXPECT_EQ(
        QString::fromUtf8(readFile(tools + QStringLiteral("/arguments.txt"))).split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("flameshot"), QStringLiteral("gui"), QStringLiteral("-p"), target, QString()}));

    // The list's order decides, not the folder's.
    installTool(tools, QStringLiteral("gnome-screenshot"));
    // Removing the old record means the wait below can only be satisfied by the second run.
    QFile::remove(tools + QStringLiteral("/arguments.txt"));
    const QString second = environment.path(QStringLiteral("second.png"));
    ASSERT_TRUE(capture.startRegionCapture(second, &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(second); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tools + QStringLiteral("/arguments.txt")); }));
    // gnome-screenshot heads the list of tools, so once it is installed it is chosen over
    // flameshot even though it was added last; only the start is checked, since the target path
    // follows.
    EXPECT_TRUE(readFile(tools + QStringLiteral("/arguments.txt")).startsWith("gnome-screenshot\n-a\n-f\n"));
}

TEST(InteractiveCapture, WithoutAToolNothingStartsAndTheReasonIsGiven)
{
    TestEnvironment environment;
    const QString empty = environment.path(QStringLiteral("bin"));
    QDir().mkpath(empty);
    // A file of a tool's name that is not executable is not a tool.
    writeFile(empty + QStringLiteral("/maim"), "not a program");
    InteractiveCapture capture({empty});
    QString error;
    EXPECT_FALSE(capture.startRegionCapture(environment.path(QStringLiteral("shot.png")), &error));
    // The names appear in the same order as the preference the first test shows.
    EXPECT_EQ(error, QStringLiteral("No region-capture tool is installed (gnome-screenshot, spectacle, flameshot, "
                                    "xfce4-screenshooter, maim, scrot)"));
}

TEST(InteractiveCapture, TheDesktopScreenshotDialogsPictureIsCopiedIntoTheFile)
{
    TestEnvironment environment;
    DBusDaemon daemon;
    ASSERT_FALSE(daemon.address().isEmpty());
    FakeDesktopPortal portal(daemon.address());
    ASSERT_TRUE(portal.isRegistered());
    // The file the portal reports as the screenshot; the capture is expected to copy it to the
    // target.
    portal.pictureFile = environment.path(QStringLiteral("Pictures/Screenshot from portal.png"));
    // A solid dark green picture lets one pixel of the copy show that the contents came across.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QDir().mkpath(environment.path(QStringLiteral("Pictures")));
    ASSERT_TRUE(picture.save(portal.pictureFile));

    QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("capture-tests"));
    {
        // No tool folders, so the portal on this bus is the only way to a screenshot.
        InteractiveCapture capture({}, bus);
        const QString target = environment.path(QStringLiteral("Screenshots/Screenshot 2026-12-14 at 10.00.00.png"));
        QDir().mkpath(environment.path(QStringLiteral("Screenshots")));
        QStringList failures;
        capture.openScreenshotApplication(target, [&](const QString& error) { failures.append(error); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }));
        EXPECT_EQ(QImage(target).pixelColor(0, 0), QColor(Qt::darkGreen));
        ASSERT_EQ(portal.screenshotRequests.size(), 1);
        // The request sent to the portal must ask for the interactive dialog.
        EXPECT_EQ(portal.screenshotRequests.first().value(QStringLiteral("interactive")), QVariant(true));

        // Cancelled: no file and no failure; a failure would have come before this second answer.
        portal.screenshotResponses = {1, 0};
        const QString cancelled = environment.path(QStringLiteral("Screenshots/cancelled.png"));
        capture.openScreenshotApplication(cancelled, [&](const QString& error) { failures.append(error); });
        const QString marker = environment.path(QStringLiteral("Screenshots/after.png"));
        // Requests are answered in turn, so once this third file exists the cancelled request has
        // already been answered, and any failure it caused would already be in failures.
        capture.openScreenshotApplication(marker, [&](const QString& error) { failures.append(error); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }));
        EXPECT_FALSE(QFile::exists(cancelled));
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    }
    // Disconnecting only after the block has closed keeps the connection alive for as long as the
    // capture object exists.
    QDBusConnection::disconnectFromBus(bus.name());
}

// On a bus that starts none of the machine's services: a portal installed here is no portal of
// this test's, and would take its time to start and fail.
TEST(InteractiveCapture, WithoutAPortalTheFailureIsReported)
{
    TestEnvironment environment;
    DBusDaemon daemon;
    ASSERT_FALSE(daemon.address().isEmpty());
    QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("capture-tests-no-portal"));
    {
        InteractiveCapture capture({}, bus);
        QStringList failures;
        capture.openScreenshotApplication(environment.path(QStringLiteral("shot.png")),
                                          [&](const QString& error) { failures.append(error); });
        // Up to 30 s, since the bus must first fail to find anyone serving the portal's name
        // before the failure comes back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 30000));
        // The reported reason names the portal service that could not be reached.
        EXPECT_TRUE(failures.first().contains(QStringLiteral("org.freedesktop.portal.Desktop")))
            << failures.first().toStdString();
        EXPECT_FALSE(QFile::exists(environment.path(QStringLiteral("shot.png"))));
    }
    QDBusConnection::disconnectFromBus(bus.name());
}
