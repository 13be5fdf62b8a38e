#include "AppProcess.h"
#include "BusyLoad.h"
#include "DBusDaemon.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "ProgramRun.h"
#include "TestPictures.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString island = QStringLiteral("Island");

QByteArray picture(const QColor& color) { return TestPictures::solidPng(color, QSize(640, 400)); }

bool writeClosed(const QString& path, const QByteArray& bytes, int flags = O_WRONLY | O_CREAT | O_TRUNC)
{
    QFile file;
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (descriptor < 0 || !file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

// A fresh user on an X server and a session bus of this test alone, with the folders a desktop
// session makes at the first login, and the real bundle in its own configuration (no test folder:
// it watches where this desktop's screenshots go), with a busy loop on every processor beside it.
struct WriterRun
{
    explicit WriterRun(QSize screen = QSize(1280, 800)) : display(screen) {}

    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    AppProcess app{environment};
    QString pictures = environment.home() + QStringLiteral("/Pictures");
    std::optional<BusyLoad> load;

    QProcessEnvironment session() const
    {
        QProcessEnvironment variables = display.environment(app.environment);
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return variables;
    }

    // The user's folders made, Orrilo launched on a returning user's settings (no onboarding
    // window over the screen) and every processor loaded; ready unless `waitUntilReady` is false.
    ::testing::AssertionResult start(const QString& desktop = QString(), bool waitUntilReady = true)
    {
        if (display.name().isEmpty() || bus.address().isEmpty())
            return ::testing::AssertionFailure() << "no private display or bus";
        const ProgramRun folders = runProgram(QStringLiteral("xdg-user-dirs-update"), {}, session());
        if (folders.exitCode != 0 || !QFileInfo(pictures).isDir())
            return ::testing::AssertionFailure() << "xdg-user-dirs-update: " << folders.standardError.toStdString();
        UserDefaults::suite(app.defaultsSuite())
            ->set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
        app.useDesktopSession(display.environment(app.environment), bus.address(), desktop);
        load.emplace(true);
        app.start();
        if (waitUntilReady && !app.waitUntilReady())
            return ::testing::AssertionFailure() << app.standardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The screenshot reported once, and the island showing its picture: in the preview, which
    // takes most of the island, and in the strip's newest cell below it (the other cells show the
    // earlier screenshots, in colours of their own).
    ::testing::AssertionResult shows(const QString& path, const QColor& color)
    {
        if (!app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).contains(path); }, 30000))
            return ::testing::AssertionFailure()
                   << "not reported: " << path.toStdString() << "; reported: "
                   << app.eventPaths(QStringLiteral("screenshot_detected")).join(QStringLiteral(", ")).toStdString();
        IslandColor seen;
        const bool shown = app.waitFor(
            [&] {
                seen = islandColor(color);
                return seen.whole >= 0.25 && seen.strip >= 0.01;
            },
            15000);
        if (!shown)
            return ::testing::AssertionFailure()
                   << "the island shows " << color.name().toStdString() << " on " << int(seen.whole * 100)
                   << "% of itself and " << int(seen.strip * 100) << "% of its strip";
        const qsizetype reports = app.eventPaths(QStringLiteral("screenshot_detected")).count(path);
        if (reports != 1)
            return ::testing::AssertionFailure() << path.toStdString() << " reported " << reports << " times";
        return ::testing::AssertionSuccess();
    }

    // The shares of the island's pixels near the colour: of the whole island, and of its strip (its
    // lowest quarter); none without one island.
    struct IslandColor
    {
        double whole = 0;
        double strip = 0;
    };
    IslandColor islandColor(const QColor& color) const
    {
        const QStringList windows = display.visibleWindows(island);
        if (windows.size() != 1)
            return {};
        const QImage shot = QImage::fromData(display.runRaw(
            QStringLiteral("import"), {QStringLiteral("-window"), windows.first(), QStringLiteral("png:-")}));
        const auto share = [&](int top) {
            qint64 near = 0;
            qint64 all = 0;
            for (int y = top; y < shot.height(); y += 2) {
                for (int x = 0; x < shot.width(); x += 2, ++all) {
                    const QColor pixel = shot.pixelColor(x, y);
                    if (std::abs(pixel.red() - color.red()) <= 24 && std::abs(pixel.green() - color.green()) <= 24
                        && std::abs(pixel.blue() - color.blue()) <= 24)
                        ++near;
                }
            }
            return all > 0 ? double(near) / double(all) : 0.0;
        };
        return {share(0), share(shot.height() * 3 / 4)};
    }
};

::testing::AssertionResult installed(const char* program)
{
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
        return ::testing::AssertionFailure() << program << " is missing: scripts/install-deps --tests installs it";
    return ::testing::AssertionSuccess();
}

} // namespace

// ImageMagick's import, as a window manager's key binding runs it, makes its file, closes it
// empty, grabs the screen and only then writes it: on a 3840x2160 screen, on a loaded machine,
// seconds later. Each of four shots shows once, with its own picture.
TEST(ScreenshotWriters, ImportOnALargeScreenShowsEachShotOnceWithItsPicture)
{
    ASSERT_TRUE(installed("import"));
    ASSERT_TRUE(installed("display"));
    WriterRun run(QSize(3840, 2160));
    ASSERT_TRUE(run.start());
    const QColor colors[] = {QColor(200, 40, 40), QColor(40, 170, 60), QColor(40, 80, 200), QColor(210, 160, 30)};
    int index = 0;
    for (const QColor& color : colors) {
        SCOPED_TRACE(color.name().toStdString());
        // The desktop shows the colour: ImageMagick paints the root window with it.
        const QString backdrop = writeFile(run.environment.path(QStringLiteral("backdrop.png")), picture(color));
        run.display.run(QStringLiteral("display"), {QStringLiteral("-window"), QStringLiteral("root"), backdrop});
        const QString shot = run.pictures + QStringLiteral("/Screenshot from 2026-12-15 14-00-0%1.png").arg(index++);
        const ProgramRun grab = runProgram(
            QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}, run.session(), 120000);
        ASSERT_EQ(grab.exitCode, 0) << grab.standardError.toStdString();
        EXPECT_TRUE(run.shows(shot, color));
    }
    EXPECT_EQ(run.app.eventPaths(QStringLiteral("screenshot_detected")).size(), 4);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Other writers' ways into a folder GNOME keeps for screenshots alone: a browser's download renamed
// over the empty file it made first, an empty file filled seconds later, and a picture written under
// a hidden name and renamed into place each show once, with its picture. Old screenshots brought
// back with their dates (cp -p, mv from another file system) show nothing.
TEST(ScreenshotWriters, EachWritersScreenshotShowsOnceAndOldOnesStayOut)
{
    WriterRun run;
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/orrilo-writers-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(run.start(QStringLiteral("GNOME")));
    const QString folder = run.pictures + QStringLiteral("/Screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NE(FileChangeStamp::of(elsewhere.path()).device, FileChangeStamp::of(folder).device);

    // A browser saving a download: an empty file at its name, the bytes arriving over three
    // seconds in NAME.part, then the rename over the empty file.
    const QString download = folder + QStringLiteral("/Screenshot from 2026-12-15 15-00-00.png");
    const QColor downloadColor(180, 50, 160);
    const QByteArray downloadBytes = picture(downloadColor);
    ASSERT_TRUE(writeClosed(download, {}));
    {
        QFile part(download + QStringLiteral(".part"));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        for (int third = 0; third < 3; ++third) {
            const qsizetype from = third * downloadBytes.size() / 3;
            part.write(downloadBytes.mid(from, (third + 1) * downloadBytes.size() / 3 - from));
            part.flush();
            QTest::qWait(1000);
        }
    }
    ASSERT_EQ(::rename(QFile::encodeName(download + QStringLiteral(".part")).constData(),
                       QFile::encodeName(download).constData()),
              0);
    EXPECT_TRUE(run.shows(download, downloadColor));

    // An empty file filled five seconds later.
    const QString late = folder + QStringLiteral("/Screenshot from 2026-12-15 15-00-01.png");
    const QColor lateColor(30, 150, 150);
    ASSERT_TRUE(writeClosed(late, {}));
    QTest::qWait(5000);
    ASSERT_TRUE(writeClosed(late, picture(lateColor)));
    EXPECT_TRUE(run.shows(late, lateColor));

    // Screenshots of 2024 brought back.
    QStringList old;
    for (const char* command : {"cp", "mv"}) {
        const QString name = QStringLiteral("Screenshot from 2024-03-01 09-30-0%1.png").arg(old.size());
        const QString source = writeFile(elsewhere.filePath(name), picture(Qt::black));
        const timespec march{1709285400, 0};
        const timespec times[2] = {march, march};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
        const QStringList arguments = QByteArray(command) == "cp" ? QStringList{QStringLiteral("-p"), source, folder}
                                                                  : QStringList{source, folder};
        const ProgramRun brought = runProgram(QString::fromLatin1(command), arguments, run.session());
        ASSERT_EQ(brought.exitCode, 0) << brought.standardError.toStdString();
        old.append(folder + QLatin1Char('/') + name);
    }

    // A picture written whole under a hidden name, renamed into place 0.3 s later. Orrilo looks at
    // the folder's files in the order they came: by the time it shows, the old ones were looked at.
    const QString hidden = folder + QStringLiteral("/.tmp.png");
    const QString renamed = folder + QStringLiteral("/Screenshot from 2026-12-15 15-00-02.png");
    const QColor renamedColor(120, 200, 40);
    ASSERT_TRUE(writeClosed(hidden, picture(renamedColor)));
    QTest::qWait(300);
    ASSERT_TRUE(QFile::rename(hidden, renamed));
    EXPECT_TRUE(run.shows(renamed, renamedColor));

    EXPECT_EQ(run.app.eventPaths(QStringLiteral("screenshot_detected")), (QStringList{download, late, renamed}));
    const auto state = run.app.state();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->screenshotCount, 3);
    for (const QJsonObject& event : run.app.events())
        EXPECT_FALSE(QJsonDocument(event).toJson().contains("/.tmp.png"))
            << QJsonDocument(event).toJson().toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Launched at login on a loaded machine, Orrilo takes a while before it looks at the folder: a
// screenshot saved 0.3 s after the launch shows, once.
TEST(ScreenshotWriters, AScreenshotSavedJustAfterLaunchShowsOnce)
{
    WriterRun run;
    QElapsedTimer sinceLaunch;
    ASSERT_TRUE(run.start(QString(), false));
    sinceLaunch.start();
    const QString shot = run.pictures + QStringLiteral("/Screenshot from 2026-12-15 16-00-00.png");
    const QColor color(90, 60, 190);
    QTest::qWait(int(std::max<qint64>(0, 300 - sinceLaunch.elapsed())));
    ASSERT_TRUE(writeClosed(shot, picture(color)));
    ASSERT_TRUE(run.app.waitUntilReady()) << run.app.standardError().toStdString();
    EXPECT_TRUE(run.shows(shot, color));
    // Reports come in the order Orrilo looked at the files: a second report of the first shot
    // would have come before the next shot's.
    const QString next = run.pictures + QStringLiteral("/Screenshot from 2026-12-15 16-00-01.png");
    const QColor nextColor(200, 120, 60);
    ASSERT_TRUE(writeClosed(next, picture(nextColor)));
    EXPECT_TRUE(run.shows(next, nextColor));
    EXPECT_EQ(run.app.eventPaths(QStringLiteral("screenshot_detected")), (QStringList{shot, next}));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// A screenshot that another program writes again after it showed: ImageMagick's mogrify in place,
// an image editor's temporary renamed over it (GIO's safe save), scrot writing its own file again
// 0.4 s later. The island shows the picture the file now holds, in its preview and its strip; the
// screenshot stays one item, keeps its place, and the selection stays where it was.
TEST(ScreenshotWriters, AScreenshotWrittenAgainShowsItsNewPictureAndStaysOneItem)
{
    ASSERT_TRUE(installed("mogrify"));
    ASSERT_TRUE(installed("scrot"));
    ASSERT_TRUE(installed("display"));
    WriterRun run;
    ASSERT_TRUE(run.start(QStringLiteral("GNOME")));
    const QString folder = run.pictures + QStringLiteral("/Screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList shots;
    // The island shows `color` in its preview; the library holds `shots`, the newest selected.
    const auto showsInPreview = [&](const QColor& color) -> ::testing::AssertionResult {
        WriterRun::IslandColor seen;
        if (!run.app.waitFor(
                [&] {
                    seen = run.islandColor(color);
                    return seen.whole >= 0.25;
                },
                15000))
            return ::testing::AssertionFailure()
                   << "the island shows " << color.name().toStdString() << " on " << int(seen.whole * 100) << "%";
        const auto state = run.app.state();
        if (!state || state->screenshotCount != shots.size() || state->latestScreenshotPath != shots.last()
            || state->selectedScreenshotPath != shots.last())
            return ::testing::AssertionFailure() << "the library does not hold " << shots.size() << " items, "
                                                 << shots.last().toStdString() << " selected";
        for (const QString& shot : shots)
            if (run.app.eventPaths(QStringLiteral("screenshot_detected")).count(shot) != 1)
                return ::testing::AssertionFailure() << shot.toStdString() << " is not reported once";
        return ::testing::AssertionSuccess();
    };

    // ImageMagick paints the picture over in place.
    shots.append(folder + QStringLiteral("/Screenshot from 2026-12-18 09-00-00.png"));
    ASSERT_TRUE(writeClosed(shots.last(), picture(QColor(200, 40, 40))));
    ASSERT_TRUE(run.shows(shots.last(), QColor(200, 40, 40)));
    const ProgramRun mogrify = runProgram(QStringLiteral("mogrify"),
                                          {QStringLiteral("-fill"), QStringLiteral("#2850c8"),
                                           QStringLiteral("-colorize"), QStringLiteral("100"), shots.last()},
                                          run.session(), 60000);
    ASSERT_EQ(mogrify.exitCode, 0) << mogrify.standardError.toStdString();
    EXPECT_TRUE(showsInPreview(QColor(0x28, 0x50, 0xc8)));

    // An editor's safe save: the new picture under a hidden name, renamed over the screenshot.
    shots.append(folder + QStringLiteral("/Screenshot from 2026-12-18 09-00-01.png"));
    ASSERT_TRUE(writeClosed(shots.last(), picture(QColor(40, 170, 60))));
    ASSERT_TRUE(run.shows(shots.last(), QColor(40, 170, 60)));
    const QString temporary = folder + QStringLiteral("/.goutputstream-5X2K9Q");
    ASSERT_TRUE(writeClosed(temporary, picture(QColor(230, 140, 20))));
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(shots.last()).constData()), 0);
    EXPECT_TRUE(showsInPreview(QColor(230, 140, 20)));

    // scrot grabs the screen twice into one file, 0.4 s apart, the desktop's colour changed between.
    const auto paintDesktop = [&](const QColor& color) {
        const QString backdrop = writeFile(run.environment.path(QStringLiteral("backdrop.png")), picture(color));
        run.display.run(QStringLiteral("display"), {QStringLiteral("-window"), QStringLiteral("root"), backdrop});
    };
    shots.append(folder + QStringLiteral("/Screenshot from 2026-12-18 09-00-02.png"));
    paintDesktop(QColor(150, 40, 170));
    const auto scrot = [&] {
        return runProgram(QStringLiteral("scrot"), {QStringLiteral("-o"), shots.last()}, run.session(), 60000).exitCode;
    };
    ASSERT_EQ(scrot(), 0);
    ASSERT_TRUE(run.shows(shots.last(), QColor(150, 40, 170)));
    paintDesktop(QColor(30, 150, 150));
    QTest::qWait(400);
    ASSERT_EQ(scrot(), 0);
    EXPECT_TRUE(showsInPreview(QColor(30, 150, 150)));

    // The oldest screenshot painted over again: its cell in the strip follows, while the preview
    // goes on showing the selected newest one.
    const QColor yellow(210, 190, 20);
    ASSERT_EQ(runProgram(QStringLiteral("mogrify"),
                         {QStringLiteral("-fill"), yellow.name(), QStringLiteral("-colorize"), QStringLiteral("100"),
                          shots.first()},
                         run.session(), 60000)
                  .exitCode,
              0);
    WriterRun::IslandColor seen;
    EXPECT_TRUE(run.app.waitFor(
        [&] {
            seen = run.islandColor(yellow);
            return seen.strip >= 0.01;
        },
        15000))
        << int(seen.strip * 100) << "% of the strip";
    EXPECT_LT(seen.whole, 0.25);
    EXPECT_TRUE(showsInPreview(QColor(30, 150, 150)));
    EXPECT_EQ(run.app.eventPaths(QStringLiteral("screenshot_detected")), shots);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// A screenshot whose name is no UTF-8 (a Latin-1 "café latin1.png", renamed into the folder beside
// four UTF-8 names) shows like the others.
TEST(ScreenshotWriters, AScreenshotNamedInLatin1ShowsLikeTheOthers)
{
    WriterRun run;
    ASSERT_TRUE(run.start(QStringLiteral("GNOME")));
    const QString folder = run.pictures + QStringLiteral("/Screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString staging = run.environment.path(QStringLiteral("staging"));
    ASSERT_TRUE(QDir().mkpath(staging));
    const QColor colors[] = {QColor(200, 40, 40), QColor(40, 170, 60), QColor(40, 80, 200), QColor(210, 160, 30),
                             QColor(150, 40, 170)};
    const QByteArray names[] = {"crème brûlée.png", "日本語.png", "naïve.png", "plain.png", "caf\xe9 latin1.png"};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(names[index].toHex().toStdString());
        const QByteArray from = QFile::encodeName(staging) + '/' + names[index];
        const QByteArray into = QFile::encodeName(folder) + '/' + names[index];
        const int descriptor = ::open(from.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        const QByteArray bytes = picture(colors[index]);
        ASSERT_EQ(::write(descriptor, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(descriptor);
        ASSERT_EQ(::rename(from.constData(), into.constData()), 0);
        // Reported under a name that ends as the file's does; the byte that is no UTF-8 is written
        // to the diagnostics as the replacement character.
        const QString tail = QString::fromUtf8(names[index].mid(names[index].indexOf(' ') + 1));
        EXPECT_TRUE(run.app.waitFor(
            [&] {
                const QStringList paths = run.app.eventPaths(QStringLiteral("screenshot_detected"));
                return std::any_of(paths.cbegin(), paths.cend(),
                                   [&](const QString& path) { return path.endsWith(tail); });
            },
            30000));
        WriterRun::IslandColor seen;
        EXPECT_TRUE(run.app.waitFor(
            [&] {
                seen = run.islandColor(colors[index]);
                return seen.whole >= 0.25 && seen.strip >= 0.01;
            },
            15000))
            << int(seen.whole * 100) << "% of the island";
    }
    const auto state = run.app.state();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->screenshotCount, 5);
    EXPECT_EQ(run.app.eventPaths(QStringLiteral("screenshot_detected")).size(), 5);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
    // Qt's own removal of the test's folder cannot reach the file.
    EXPECT_EQ(::unlink((QFile::encodeName(folder) + "/caf\xe9 latin1.png").constData()), 0);
}

// With every inotify instance of the user taken, Orrilo gets no change events for the folder: a
// screenshot shows all the same, found by the poll, and once instances are free again the events
// are asked for anew. The limit is lowered to none in a user namespace of the application's own,
// so nothing else on the machine feels it.
TEST(ScreenshotWriters, WithoutChangeEventsAScreenshotShowsByThePollAndTheEventsAreAskedForAgain)
{
    ASSERT_TRUE(installed("unshare"));
    ASSERT_TRUE(installed("nsenter"));
    const ProgramRun probe =
        runProgram(QStringLiteral("unshare"),
                   {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("sh"),
                    QStringLiteral("-c"), QStringLiteral("echo 0 > /proc/sys/user/max_inotify_instances")},
                   QProcessEnvironment::systemEnvironment());
    if (probe.exitCode != 0)
        GTEST_SKIP() << "no user namespace whose inotify limit can be set here: " << probe.standardError.toStdString();
    WriterRun run;
    const QString launcher = writeFile(run.environment.path(QStringLiteral("no-inotify.sh")),
                                       "#!/bin/sh\n"
                                       "exec unshare --user --map-root-user sh -c "
                                       "'echo 0 > /proc/sys/user/max_inotify_instances && exec \"$0\" \"$@\"' "
                                       "\"" ORRILO_BUNDLE_EXECUTABLE "\" \"$@\"\n");
    ASSERT_TRUE(QFile::setPermissions(launcher, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    run.app.executable = launcher;
    ASSERT_TRUE(run.start(QStringLiteral("GNOME")));
    const QString folder = run.pictures + QStringLiteral("/Screenshots");
    // The inotify instances the application holds, as its open descriptors name them.
    const auto inotifyInstances = [&] {
        int count = 0;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(run.app.processId());
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
            if (::readlink(link.constData(), target, sizeof target - 1) > 0
                && QByteArray(target) == "anon_inode:inotify")
                ++count;
        }
        return count;
    };
    ASSERT_TRUE(QDir().mkpath(folder));
    // As ImageMagick's import makes its file: closed empty first, written once the screen is grabbed.
    const QString first = folder + QStringLiteral("/Screenshot from 2026-12-18 10-00-00.png");
    ASSERT_TRUE(writeClosed(first, {}));
    QTest::qWait(5000);
    ASSERT_TRUE(writeClosed(first, picture(QColor(200, 40, 40))));
    EXPECT_TRUE(run.shows(first, QColor(200, 40, 40)));
    EXPECT_EQ(inotifyInstances(), 0);
    const QByteArray log = run.app.standardError();
    EXPECT_TRUE(log.contains("Failed to create FSEvent stream for ") && log.contains(": Too many open files"))
        << log.toStdString();

    // Instances are free again: at a later tick the watcher has its events.
    const ProgramRun raise = runProgram(
        QStringLiteral("nsenter"),
        {QStringLiteral("--user"), QStringLiteral("--target"), QString::number(run.app.processId()),
         QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo 128 > /proc/sys/user/max_inotify_instances")},
        QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(raise.exitCode, 0) << raise.standardError.toStdString();
    EXPECT_TRUE(run.app.waitFor([&] { return inotifyInstances() > 0; }, 30000));
    const QString second = folder + QStringLiteral("/Screenshot from 2026-12-18 10-00-01.png");
    ASSERT_TRUE(writeClosed(second, picture(QColor(40, 80, 200))));
    EXPECT_TRUE(run.shows(second, QColor(40, 80, 200)));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
