#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"
#include "OrriloPlatform/Files/FileRemoval.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "ProgramRun.h"
#include "Services/ScreenshotLocationResolver.h"
#include "Services/ScreenshotWatcher.h"
#include "TestEnvironment.h"
#include "WatcherFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

TEST(ScreenshotWatcher, ReportsEachFileOnceInOneSpellingHoweverTheFolderIsWritten)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const struct
    {
        const char* folder;
        const char* spelling;
    } cases[] = {
        {"parent", "parent/x/../Screenshots"},
        {"current", "current/./Screenshots/"},
        {"doubled", "doubled//Screenshots"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.spelling);
        const QString folder = environment.path(QLatin1String(testCase.folder) + QStringLiteral("/Screenshots"));
        QDir().mkpath(folder);
        QDir().mkpath(environment.path(QLatin1String(testCase.folder) + QStringLiteral("/x")));
        const QString spelling = environment.root() + QLatin1Char('/') + QLatin1String(testCase.spelling);
        ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(),
                                  [spelling] { return spelling; });
        QStringList reports;
        QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                         [&](const QString& path, std::optional<quint32>) { reports.append(path); });
        watcher.restartWatcher(false);
        EXPECT_EQ(watcher.watchedFolder(), folder);

        const QString shot = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 09.00.00.png"), "image");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 10000));
        // A rescan lists the folder again; it must find the file it already reported.
        watcher.scanDirectoryForNewScreenshots();
        // Reports come in the order the watcher looked at the files, so once a file written after
        // the rescan has been reported, a second report of the first one would have come too.
        const QString later = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 09.00.01.png"), "image");
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(later); }, 10000));
        EXPECT_EQ(reports, (QStringList{shot, later}));
    }
}

TEST(ScreenshotWatcher, AFolderDeletedAndCreatedAgainIsWatchedAgain)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    // No polling: only the folder's change events can report a file.
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), folder);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QDir().mkpath(folder);
    // The stream may see the folder back after the file is written: either way it is reported.
    const QString shot = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 09.30.00.png"), "image");
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
}

// A fresh account's screenshot folder appears with its first screenshot. From then on the folder's
// own events report each screenshot (no location check runs here), a screenshot it already held
// when it came into being is new too, and it stays watched when it goes and comes back.
TEST(ScreenshotWatcher, AFolderThatAppearsAfterTheStartIsWatchedAtOnce)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const struct
    {
        const char* name;
        // Brings the folder into being; returns the screenshots it holds by then.
        std::function<QStringList(const QString& root, const QString& folder)> bring;
    } cases[] = {
        {"made", [](const QString&, const QString& f) { return QDir().mkpath(f) ? QStringList{} : QStringList{f}; }},
        {"moved into place holding a screenshot",
         [](const QString& r, const QString& f) {
             writeFile(r + QStringLiteral("/staging/Screenshot 2026-12-15 at 08.59.59.png"), "image");
             if (!QDir().rename(r + QStringLiteral("/staging"), f))
                 return QStringList{f};
             return QStringList{f + QStringLiteral("/Screenshot 2026-12-15 at 08.59.59.png")};
         }},
        {"a link that starts to resolve",
         [](const QString& r, const QString& f) {
             if (!QFile::link(r + QStringLiteral("/Shots"), f) || !QDir().mkpath(r + QStringLiteral("/Shots")))
                 return QStringList{f};
             return QStringList{};
         }},
    };
    int index = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString root = environment.path(QStringLiteral("case-%1").arg(index++));
        const QString folder = root + QStringLiteral("/Pictures/Screenshots");
        QDir().mkpath(root + QStringLiteral("/Pictures"));
        ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; });
        QStringList reports;
        QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                         [&](const QString& path, std::optional<quint32>) { reports.append(path); });
        watcher.restartWatcher(false);
        ASSERT_EQ(watcher.watchedFolder(), folder);

        QStringList expected = testCase.bring(root, folder);
        ASSERT_FALSE(expected.contains(folder)) << "the folder did not come into being";
        expected.append(writeFile(folder + QStringLiteral("/Screenshot 2026-12-15 at 09.00.00.png"), "image"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() >= expected.size(); }, 10000))
            << reports.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QSet<QString>(reports.begin(), reports.end()), QSet<QString>(expected.begin(), expected.end()));

        // Gone and back: the folder itself, or the folder the link leads to.
        const QString real = QFileInfo(folder).canonicalFilePath();
        ASSERT_TRUE(QDir(real).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(real));
        const QString again = writeFile(folder + QStringLiteral("/Screenshot 2026-12-15 at 09.00.01.png"), "image");
        EXPECT_TRUE(QTest::qWaitFor([&] { return reports.contains(again); }, 10000));
    }
}

// A file that Orrilo itself moves to a screenshot-like name (a rename in the editor or the island)
// is announced first and never reported as new, however quickly it moves there and back; a rename
// made by another program is reported as the rename of the same file.
TEST(ScreenshotWatcher, FilesMovedByOrriloItselfAreNotReportedAgain)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    QList<std::pair<QString, QString>> renames;
    QObject::connect(&watcher, &ScreenshotWatcher::onScreenshotRenamed, [&](const QString& from, const QString& to) {
        renames.append({from, to});
    });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), folder);

    const QString shot = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.00.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
    const QString renamed = folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.00 2.png");
    for (const auto& [from, to] : {std::pair{shot, renamed}, std::pair{renamed, shot}, std::pair{shot, renamed}}) {
        watcher.markPathKnown(to);
        ASSERT_TRUE(QFile::rename(from, to));
    }
    // Reports come in the order the watcher saw the files: once a file written after the renames is
    // reported, a report of the renamed one would have come too.
    const QString later = writeFile(folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.01.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(later); }, 10000));
    EXPECT_EQ(reports, (QStringList{shot, later}));

    EXPECT_TRUE(renames.isEmpty());

    const QString movedByAnother = folder + QStringLiteral("/Screenshot 2026-12-14 at 10.00.02.png");
    ASSERT_TRUE(QFile::rename(later, movedByAnother));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !renames.isEmpty(); }, 10000));
    EXPECT_EQ(renames, (QList<std::pair<QString, QString>>{{later, movedByAnother}}));
    EXPECT_EQ(reports, (QStringList{shot, later}));
}

namespace {

// How long before a change a file counts as saved with it.
constexpr qint64 recentTolerance = 4000;

// Waits until the file was made more than that long ago (its creation date is the kernel's).
bool waitUntilOlderThan(const QString& path, qint64 milliseconds)
{
    const QDateTime created = QFileInfo(path).birthTime();
    return created.isValid()
           && QTest::qWaitFor([&] { return created.msecsTo(QDateTime::currentDateTime()) > milliseconds + 500; },
                              20000);
}

} // namespace

TEST(ScreenshotWatcher, FollowsTheScreenshotToolsSettingAndReportsItsFilesButNoPhotos)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    const QString shots = environment.home() + QStringLiteral("/Shots");
    QDir().mkpath(pictures);
    QDir().mkpath(shots);
    ScreenshotSaveLocation location(
        {DesktopEnvironment::other, nullptr, [](const QString& program) { return program == "flameshot"; }});
    const OrriloReleaseTestConfiguration configuration({});
    ScreenshotWatcher watcher(settings, configuration, pictures, [&] {
        return ScreenshotLocationResolver::resolveFolder(settings, configuration, location);
    });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    watcher.restartWatcher(false);
    EXPECT_EQ(watcher.watchedFolder(), pictures);

    // The user points Flameshot at another folder: the next tick watches it. What was saved there
    // long before the change stays known.
    const QString old = writeFile(shots + QStringLiteral("/2026-12-15_04-30.png"), "image");
    ASSERT_TRUE(waitUntilOlderThan(old, recentTolerance));
    writeFile(environment.configHome() + QStringLiteral("/flameshot/flameshot.ini"),
              "[General]\nsavePath=" + shots.toUtf8() + "\n");
    watcher.restartWatcher(false);
    watcher.scanDirectoryForNewScreenshots();
    EXPECT_EQ(watcher.watchedFolder(), shots);

    // A photo saved there stays undecided; Flameshot's next screenshot is reported, and only it.
    const QString photo = writeFile(shots + QStringLiteral("/holiday.png"), "image");
    const QString shot = writeFile(shots + QStringLiteral("/2026-12-15_04-36.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
    EXPECT_EQ(reports, QStringList{shot});
    EXPECT_FALSE(reports.contains(old));
    EXPECT_FALSE(reports.contains(photo));
}

// xfce4-screenshooter, told in its dialog to save into another folder, saves the screenshot there and
// then writes that folder into its settings. The screenshot came with the change and is reported;
// what the folder held long before stays known. A settings file whose modification time lies
// before the previous check did not move the folder just now: everything there stays known.
TEST(ScreenshotWatcher, AFolderChangedByTheToolsSettingsKeepsTheScreenshotThatCameWithIt)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    const QString shots = environment.home() + QStringLiteral("/Shots");
    const QString restored = environment.home() + QStringLiteral("/Restored");
    for (const QString& folder : {pictures, shots, restored})
        QDir().mkpath(folder);
    const QString old = writeFile(shots + QStringLiteral("/Screenshot_2026-12-15_07-00-00.png"), "image");
    ScreenshotSaveLocation location({DesktopEnvironment::xfce, nullptr, [](const QString&) { return false; }});
    const OrriloReleaseTestConfiguration configuration({});
    ScreenshotWatcher watcher(settings, configuration, pictures,
                              [&] { return ScreenshotLocationResolver::resolve(settings, configuration, location); });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), pictures);
    ASSERT_TRUE(waitUntilOlderThan(old, recentTolerance));

    const QString rc = environment.configHome() + QStringLiteral("/xfce4/xfce4-screenshooter");
    const QString shot = writeFile(shots + QStringLiteral("/Screenshot_2026-12-15_09-00-00.png"), "image");
    writeFile(rc, "last_extension=png\nscreenshot_dir=file:" + shots.toUtf8() + "\n");
    watcher.checkForLocationChanges();
    EXPECT_EQ(watcher.watchedFolder(), shots);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
    // Reports come in the order the watcher looked at the files: once a later screenshot is
    // reported, a report of the old one would have come before it.
    const QString later = writeFile(shots + QStringLiteral("/Screenshot_2026-12-15_09-00-05.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(later); }, 10000));
    EXPECT_EQ(reports, (QStringList{shot, later}));

    const QString unannounced = writeFile(restored + QStringLiteral("/Screenshot_2026-12-15_09-01-00.png"), "image");
    writeFile(rc, "screenshot_dir=file:" + restored.toUtf8() + "\n");
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(rc).constData(), times, 0), 0);
    watcher.checkForLocationChanges();
    EXPECT_EQ(watcher.watchedFolder(), restored);
    const QString next = writeFile(restored + QStringLiteral("/Screenshot_2026-12-15_09-01-05.png"), "image");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(next); }, 10000));
    EXPECT_FALSE(reports.contains(unannounced));
}

namespace {

// Sets a folder's modification time to an hour ago, as a folder left alone would have.
bool ageFolder(const QString& folder, qint64 secondsAgo = 3600)
{
    const timespec when{::time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

} // namespace

// At rest each location tick costs a few stat calls: the folder is listed again only when the
// folder, or the folder the settings name, has changed since its last listing, and such a change
// is noticed at the next tick.
TEST(ScreenshotWatcher, ALocationTickListsTheFolderOnlyWhenSomethingChanged)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    const QString shots = environment.home() + QStringLiteral("/Shots");
    QDir().mkpath(pictures);
    QDir().mkpath(shots);
    for (int index = 0; index < 20; ++index)
        writeFile(pictures + QStringLiteral("/Old %1.png").arg(index), "image");
    ASSERT_TRUE(ageFolder(pictures));
    ASSERT_TRUE(ageFolder(shots));
    ScreenshotSaveLocation location(
        {DesktopEnvironment::other, nullptr, [](const QString& program) { return program == "flameshot"; }});
    const OrriloReleaseTestConfiguration configuration({});
    // Listings happen on the watcher's queue.
    QMutex listingsLock;
    QStringList listings;
    ScreenshotWatcher watcher(
        settings, configuration, pictures,
        [&] { return ScreenshotLocationResolver::resolveFolder(settings, configuration, location); }, nullptr,
        [&](const QString& folder) {
            QMutexLocker locker(&listingsLock);
            listings.append(folder);
            return ScreenshotWatcher::existingImageFiles(folder);
        });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), pictures);
    // The listings a tick made; watchedFolder() returns once the queued check has run.
    const auto tick = [&] {
        listingsLock.lock();
        listings.clear();
        listingsLock.unlock();
        watcher.checkForLocationChanges();
        EXPECT_FALSE(watcher.watchedFolder().isEmpty());
        QMutexLocker locker(&listingsLock);
        return listings;
    };
    {
        QMutexLocker locker(&listingsLock);
        ASSERT_EQ(listings, QStringList{pictures});
    }
    const int resolutions = location.resolutionCount();
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(tick(), QStringList{}) << "tick " << index;
    EXPECT_EQ(location.resolutionCount(), resolutions);

    // A new entry changes the folder's modification time: the next tick lists it. Until the time is
    // old enough to be sure of, each tick lists it again.
    const QString shot = writeFile(pictures + QStringLiteral("/Screenshot 2026-12-16 at 08.00.00.png"), "image");
    EXPECT_EQ(tick(), QStringList{pictures});
    EXPECT_EQ(tick(), QStringList{pictures});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 10000));
    ASSERT_TRUE(ageFolder(pictures, 1800));
    EXPECT_EQ(tick(), QStringList{pictures});
    EXPECT_EQ(tick(), QStringList{});

    // The screenshot tool's settings now name another folder: the next tick watches and lists it.
    const int before = location.resolutionCount();
    writeFile(environment.configHome() + QStringLiteral("/flameshot/flameshot.ini"),
              "[General]\nsavePath=" + shots.toUtf8() + "\n");
    EXPECT_TRUE(tick().contains(shots));
    EXPECT_EQ(watcher.watchedFolder(), shots);
    EXPECT_EQ(location.resolutionCount(), before + 1);
    EXPECT_EQ(tick(), QStringList{});

    // Another folder put in its place with the same modification time is a different folder. The
    // watcher may see the move for itself before the tick does: either way the new folder is listed.
    listingsLock.lock();
    listings.clear();
    listingsLock.unlock();
    ASSERT_TRUE(QDir().rename(shots, environment.home() + QStringLiteral("/Shots.old")));
    QDir().mkpath(shots);
    const QString moved = writeFile(shots + QStringLiteral("/2026-12-16_08-00.png"), "image");
    ASSERT_TRUE(ageFolder(shots, 1800));
    watcher.checkForLocationChanges();
    EXPECT_FALSE(watcher.watchedFolder().isEmpty());
    {
        QMutexLocker locker(&listingsLock);
        EXPECT_TRUE(listings.contains(shots)) << listings.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.contains(moved); }, 10000));
}

// Old screenshots brought back into the folder keep the modification time they were last written
// at, though a copy, or a move from another file system, is born anew: by any of the usual
// commands, they are not new screenshots.
TEST(ScreenshotWatcher, OldScreenshotsBroughtBackAreNotNew)
{
    WatcherFixture fixture;
    const QString folder = fixture.folder;
    // Another file system than the folder's: shared memory.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/orrilo-watcher-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_NE(FileChangeStamp::of(elsewhere.path()).device, FileChangeStamp::of(folder).device);
    const QString archive = fixture.environment.path(QStringLiteral("old.tar"));
    const auto old = [&](const QString& name) {
        const QString path = writeFile(elsewhere.filePath(name), TestPictures::solidPng());
        const timespec march{1709285400, 0};
        const timespec times[2] = {march, march};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        return path;
    };
    const QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    const auto run = [&](const char* program, const QStringList& arguments) {
        return runProgram(QString::fromLatin1(program), arguments, variables);
    };
    const struct
    {
        const char* name;
        std::function<ProgramRun(const QString& source, const QString& target)> bringIn;
    } cases[] = {
        {"cp -p",
         [&](const QString& source, const QString& target) {
             return run("cp", {"-p", source, target});
         }},
        {"mv from another file system",
         [&](const QString& source, const QString& target) {
             return run("mv", {source, target});
         }},
        {"rsync -a",
         [&](const QString& source, const QString&) {
             return run("rsync", {"-a", source, folder + "/"});
         }},
        {"tar -x",
         [&](const QString& source, const QString& target) {
             const ProgramRun packed =
                 run("tar", {"-cf", archive, "-C", QFileInfo(source).path(), QFileInfo(target).fileName()});
             return packed.exitCode != 0 ? packed : run("tar", {"-xf", archive, "-C", folder});
         }},
        // As cp -p copies a large file: the data first, its dates just before the close.
        {"a copy that sets its dates after its data",
         [&](const QString& source, const QString& target) {
             ProgramRun result;
             const int descriptor =
                 ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
             const QByteArray bytes = readFile(source);
             bool copied =
                 descriptor >= 0 && ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
             QTest::qWait(300);
             struct stat original = {};
             copied = copied && ::stat(QFile::encodeName(source).constData(), &original) == 0;
             const timespec times[2] = {original.st_atim, original.st_mtim};
             copied = copied && ::futimens(descriptor, times) == 0;
             result.exitCode = ::close(descriptor) == 0 && copied ? 0 : 1;
             return result;
         }},
    };
    fixture.watch();
    ASSERT_EQ(fixture.watcher->watchedFolder(), folder);

    int day = 1;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString name =
            QStringLiteral("Screenshot from 2024-03-%1 09-30-00.png").arg(day++, 2, 10, QLatin1Char('0'));
        const QString target = folder + QLatin1Char('/') + name;
        const ProgramRun brought = testCase.bringIn(old(name), target);
        ASSERT_EQ(brought.exitCode, 0) << brought.standardError.toStdString();
        ASSERT_TRUE(QFileInfo::exists(target));
    }
    const QString now =
        fixture.writeAndWaitForReport(folder, QStringLiteral("Screenshot from 2026-12-15 12-00-00.png"));
    ASSERT_FALSE(now.isEmpty());
    EXPECT_EQ(fixture.reports, QStringList{now});
}

// A screenshot tool that writes a whole picture under a hidden name and then renames it into place
// makes one screenshot, in a folder kept for screenshots too, where any image is one.
TEST(ScreenshotWatcher, AHiddenTemporaryRenamedIntoPlaceIsOneScreenshot)
{
    WatcherFixture fixture;
    const QString pictures = fixture.environment.home() + QStringLiteral("/Pictures");
    fixture.folder = pictures + QStringLiteral("/Screenshots");
    QDir().mkpath(fixture.folder);
    fixture.watch({}, pictures);
    ASSERT_EQ(fixture.watcher->watchedFolder(), fixture.folder);

    const QString temporary = writeFile(fixture.folder + QStringLiteral("/.tmp.png"), TestPictures::solidPng());
    QTest::qWait(300);
    const QString shot = fixture.folder + QStringLiteral("/Screenshot from 2026-12-15 12-30-00.png");
    ASSERT_TRUE(QFile::rename(temporary, shot));
    ASSERT_TRUE(fixture.waitForReport(shot));
    const QString later = fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("holiday.png"));
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(fixture.reports, (QStringList{shot, later}));
}

// Launched at login, Orrilo may take a few seconds under load before it looks at the folder: a
// screenshot saved meanwhile is new, and shows; what the folder held from before the launch does
// not. Only the first look after the launch counts so.
TEST(ScreenshotWatcher, TheFirstLookAfterLaunchTakesWhatWasSavedSinceAsNew)
{
    WatcherFixture fixture;
    const QString folder = fixture.folder;
    const QString other = fixture.environment.path(QStringLiteral("Other"));
    QDir().mkpath(other);
    const QString before =
        writeFile(folder + QStringLiteral("/Screenshot from 2026-12-15 13-00-00.png"), TestPictures::solidPng());
    // File times come from a coarser clock than the wall clock's.
    QTest::qWait(50);
    const QDateTime launchedAt = QDateTime::currentDateTimeUtc();
    QTest::qWait(50);
    const QString since =
        writeFile(folder + QStringLiteral("/Screenshot from 2026-12-15 13-00-01.png"), TestPictures::solidPng());
    const QString elsewhere =
        writeFile(other + QStringLiteral("/Screenshot from 2026-12-15 13-00-02.png"), TestPictures::solidPng());
    QString watched = folder;
    ScreenshotWatcher& watcher = fixture.watch(ScreenshotWatcherTiming{launchedAt}, QString(), [&] { return watched; });
    ASSERT_EQ(watcher.watchedFolder(), folder);
    ASSERT_TRUE(fixture.waitForReport(since));
    watcher.scanDirectoryForNewScreenshots();
    // Moving to another folder later is no launch: its files stay old.
    watched = other;
    watcher.restartWatcher(true);
    ASSERT_EQ(watcher.watchedFolder(), other);
    const QString later =
        fixture.writeAndWaitForReport(other, QStringLiteral("Screenshot from 2026-12-15 13-00-03.png"));
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(fixture.reports, (QStringList{since, later}));
    EXPECT_FALSE(fixture.reports.contains(before));
    EXPECT_FALSE(fixture.reports.contains(elsewhere));
}

// The kernel drops a folder's events once its queue is full, while the watcher is busy elsewhere.
// A removal lost that way must not keep the name known: a screenshot saved again under it shows.
TEST(ScreenshotWatcher, AScreenshotSavedAgainUnderItsNameShowsEvenWhenTheRemovalEventWasLost)
{
    WatcherFixture fixture;
    // Holds the watcher's queue inside a listing until the test lets it go.
    QSemaphore listingEntered;
    QSemaphore listingReleased;
    std::atomic<bool> holdNextListing = false;
    fixture.watcher = std::make_unique<ScreenshotWatcher>(
        fixture.settings, OrriloReleaseTestConfiguration({}), QString(), [&fixture] { return fixture.folder; }, nullptr,
        [&](const QString& folder) {
            if (holdNextListing.exchange(false)) {
                listingEntered.release();
                listingReleased.acquire();
            }
            return ScreenshotWatcher::existingImageFiles(folder);
        });
    QObject::connect(fixture.watcher.get(), &ScreenshotWatcher::onNewScreenshot,
                     [&fixture](const QString& path, std::optional<quint32>) { fixture.reports.append(path); });
    fixture.watcher->restartWatcher(false);
    // What the folder holds once the watcher has looked is old; what comes after is new.
    ASSERT_EQ(fixture.watcher->watchedFolder(), fixture.folder);
    const QString name = QStringLiteral("Screenshot 2026-12-16 at 09.00.00.png");
    const QString shot = fixture.writeAndWaitForReport(fixture.folder, name);
    ASSERT_FALSE(shot.isEmpty());

    holdNextListing = true;
    fixture.watcher->scanDirectoryForNewScreenshots();
    ASSERT_TRUE(listingEntered.tryAcquire(1, 10000));
    // More changes than the kernel queues for one watcher, on two files in turn so that none is
    // merged with the one before; then the removal, which finds the queue full.
    bool limitRead = false;
    const int queueLimit = QString::fromLatin1(readFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events")))
                               .trimmed()
                               .toInt(&limitRead);
    ASSERT_TRUE(limitRead);
    const QByteArray notes[] = {QFile::encodeName(fixture.folder + QStringLiteral("/a.txt")),
                                QFile::encodeName(fixture.folder + QStringLiteral("/b.txt"))};
    for (const QByteArray& note : notes)
        writeFile(QFile::decodeName(note), "note");
    for (int change = 0; change < queueLimit + 1000; ++change)
        ::utimensat(AT_FDCWD, notes[change % 2].constData(), nullptr, 0);
    ASSERT_TRUE(QFile::remove(shot));
    listingReleased.release();

    // The watcher has caught up once a later screenshot shows; then the name is saved again.
    ASSERT_FALSE(fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-16 at 09.00.01.png"))
                     .isEmpty());
    writeFile(shot, TestPictures::solidPng(Qt::darkRed));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.reports.count(shot) == 2; }, 10000))
        << fixture.reports.join(QLatin1Char(' ')).toStdString();
}

// Readying the checks ahead of the first screenshot looks at no file of the folder and reports
// nothing, and the screenshot that comes next is reported as ever.
TEST(ScreenshotWatcher, PreparingTheFirstCheckReportsNothingAndLeavesTheFolderAsItWas)
{
    WatcherFixture fixture;
    const QString pictures = fixture.environment.home() + QStringLiteral("/Pictures");
    QDir().mkpath(pictures);
    ScreenshotWatcher& watcher = fixture.watch({}, pictures);
    // Once the folder is listed, what is saved there is new.
    ASSERT_EQ(watcher.watchedFolder(), fixture.folder);
    watcher.prepareFirstCheck();
    // The queue runs its work in order: once the screenshot is reported, the preparation has run.
    const QString shot =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot from 2026-12-16 09-00-00.png"));
    ASSERT_FALSE(shot.isEmpty());
    EXPECT_EQ(fixture.reports, QStringList{shot});
    EXPECT_EQ(QDir(fixture.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(shot).fileName()});
    EXPECT_TRUE(QDir(pictures).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A screenshot whose name is no UTF-8 (Latin-1, from an old disk or another system's tool) is
// reported under a path that opens it, both from the folder's events and from a rescan.
TEST(ScreenshotWatcher, AScreenshotNamedInLatin1IsReportedUnderAPathThatOpensIt)
{
    WatcherFixture fixture;
    ScreenshotWatcher& watcher = fixture.watch();
    ASSERT_EQ(watcher.watchedFolder(), fixture.folder);
    const auto writeNamed = [&](const QByteArray& name) {
        const QByteArray path = QFile::encodeName(fixture.folder) + '/' + name;
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const QByteArray bytes = TestPictures::solidPng();
        const bool written =
            descriptor >= 0 && ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (descriptor >= 0)
            ::close(descriptor);
        return written ? path : QByteArray();
    };
    const QByteArray byEvents = writeNamed("Screenshot 2026-12-18 at 09.00.00 caf\xe9.png");
    ASSERT_FALSE(byEvents.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.reports.size() == 1; }, 10000));
    EXPECT_EQ(PathEncoding::encode(fixture.reports.first()), byEvents);

    // Without events, as when they are lost: the rescan lists it.
    fixture.watcher.reset();
    fixture.reports.clear();
    fixture.makeStream = [](const QString&, FileEventStream::Callback, QString*) {
        return std::unique_ptr<FileEventStream>();
    };
    fixture.watch();
    const QByteArray byRescan = writeNamed("Screenshot 2026-12-18 at 09.00.01 \xe0 la plage.png");
    ASSERT_FALSE(byRescan.isEmpty());
    fixture.tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.reports.size() == 1; }, 10000));
    EXPECT_EQ(PathEncoding::encode(fixture.reports.first()), byRescan);
    // Qt's own removal of the test's folder cannot reach these files.
    for (const QByteArray& made : {byEvents, byRescan})
        EXPECT_TRUE(FileRemoval::removeFile(PathEncoding::decode(made)));
}
