#include "DesktopToolRun.h"
#include "HostileFiles.h"

#include <QImage>
#include <cstdio>
#include <functional>

namespace {

const QString settingsChanged = QStringLiteral("screenshot_folder_settings_changed");

// The folders Orrilo moved to because settings changed, in order, as it recorded them the moment
// it saw the change: only a change of the settings records one, never the location poll.
QStringList foldersFollowed(const AppProcess& app)
{
    QStringList folders;
    for (const QJsonObject& event : app.events(settingsChanged))
        folders.append(event.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("folder")).toString());
    return folders;
}

// Waits until a change of settings after the first `before` moved Orrilo to `folder`.
::testing::AssertionResult followedTo(AppProcess& app, qsizetype before, const QString& folder)
{
    if (app.waitFor([&] { return foldersFollowed(app).mid(before).contains(folder); }, 15000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "followed: " << foldersFollowed(app).mid(before).join(u' ').toStdString();
}

} // namespace

// gnome-screenshot told to save into another folder, and a screenshot taken at once: Orrilo moves
// to the folder as soon as the settings database changes (it records the move then, which the
// location poll never does), and the screenshot shows in the island.
TEST(FolderSettings, AGnomeScreenshotFolderChangeIsFollowedAtOnceAndTheShotTakenThenShows)
{
    ASSERT_TRUE(installed("gnome-screenshot"));
    ASSERT_TRUE(installed("gsettings"));
    DesktopToolRun run;
    ASSERT_TRUE(run.makeUserFolders());
    const QString first = run.environment.home() + QStringLiteral("/Shots");
    const QString second = run.environment.home() + QStringLiteral("/Elsewhere");
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
    const ProgramRun set = run.setGnomeScreenshotFolder(first);
    ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
    ASSERT_TRUE(run.start());
    ProgramRun tool = run.runTool(QStringLiteral("gnome-screenshot"), {});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    ASSERT_TRUE(run.waitForScreenshot(first, anchored("Screenshot from .*")));

    const qsizetype before = foldersFollowed(run.app).size();
    const ProgramRun change = run.setGnomeScreenshotFolder(second);
    ASSERT_EQ(change.exitCode, 0) << change.standardError.toStdString();
    ASSERT_TRUE(followedTo(run.app, before, second));
    tool = run.runTool(QStringLiteral("gnome-screenshot"), {});
    ASSERT_EQ(tool.exitCode, 0) << tool.standardError.toStdString();
    const QStringList shots = QDir(second).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(shots.size(), 1);
    EXPECT_TRUE(run.waitForIsland(second + QLatin1Char('/') + shots.first()));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Flameshot's settings file, missing with its folder at the start, then written, replaced by
// another file moved over it, removed, made a FIFO and a file again; and, while it names no folder,
// a Screenshots folder made in Pictures: each change moves Orrilo at once to the folder the settings
// name now (else Pictures/Screenshots once it exists, else Pictures), nothing blocks, and a
// screenshot saved there next shows.
TEST(FolderSettings, ASettingsFileWrittenReplacedRemovedOrMadeAFifoIsFollowedWithoutBlocking)
{
    ASSERT_TRUE(installed("flameshot"));
    DesktopToolRun run;
    const QString settings = run.environment.configHome() + QStringLiteral("/flameshot/flameshot.ini");
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(settings).path()));
    const QString home = run.environment.home();
    const QString screenshots = run.pictures + QStringLiteral("/Screenshots");
    for (const QString& folder :
         {run.pictures, home + QStringLiteral("/One"), home + QStringLiteral("/Two"), home + QStringLiteral("/Three")})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(run.start());

    const auto savePath = [&](const QString& folder) { return "[General]\nsavePath=" + folder.toUtf8() + "\n"; };
    // As Flameshot saves its settings: a new file moved over the old one.
    const auto replaceSettings = [&](const QString& folder) {
        const QString staged = writeFile(settings + QStringLiteral(".lock"), savePath(folder));
        return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(settings).constData()) == 0;
    };
    const struct
    {
        const char* name;
        std::function<void()> change;
        QString folder;
    } steps[] = {
        {"written", [&] { writeFile(settings, savePath(home + QStringLiteral("/One"))); },
         home + QStringLiteral("/One")},
        {"replaced", [&] { ASSERT_TRUE(replaceSettings(home + QStringLiteral("/Two"))); },
         home + QStringLiteral("/Two")},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(settings)); }, run.pictures},
        {"made a FIFO", [&] { HostileFiles::fifo(settings); }, run.pictures},
        // Where screenshots go while no tool names a folder, once it is there.
        {"a Screenshots folder made in Pictures", [&] { ASSERT_TRUE(QDir().mkdir(screenshots)); }, screenshots},
        {"the FIFO replaced by a file", [&] { ASSERT_TRUE(replaceSettings(home + QStringLiteral("/Three"))); },
         home + QStringLiteral("/Three")},
    };
    int shot = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const qsizetype before = foldersFollowed(run.app).size();
        step.change();
        ASSERT_TRUE(followedTo(run.app, before, step.folder));
        const QString path =
            step.folder + QStringLiteral("/Screenshot from 2026-12-15 10-00-%1.png").arg(shot++, 2, 10, QChar(u'0'));
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        ASSERT_TRUE(image.save(path));
        EXPECT_TRUE(run.waitForIsland(path));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
