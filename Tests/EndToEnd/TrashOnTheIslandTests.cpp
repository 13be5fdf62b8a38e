#include "DesktopRun.h"
#include "NamespaceLaunch.h"
#include "OrriloPlatform/Files/ScreenCaptureMetadata.h"
#include "WindowManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

// Delete on the island, on the real bundle under openbox: every name and every file system goes
// through Orrilo's own Trash. A file that cannot be moved stays, with one line in the log, and the
// island goes on answering; the Trash's records name their files so that other programs find them.

namespace {

// The original path a record names, its URL escapes undone; empty without a Path line.
QByteArray recordedPath(const QByteArray& record)
{
    for (const QByteArray& line : record.split('\n'))
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5));
    return {};
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QColor colourFor(int index) { return QColor::fromHsv((index * 67) % 360, 255, 200); }

// The island under openbox, the pointer away from it, its preview's centre on the screen.
struct TrashRun
{
    DesktopRun run;
    WindowManager manager{run.display, run.environment, WindowManager::Program::openbox, run.bus.address()};

    bool start()
    {
        if (!manager.isRunning() || !run.start())
            return false;
        return true;
    }

    // A screenshot with that name and colour, once the island shows its picture.
    QString shoot(const QString& name, const QColor& colour)
    {
        const QString shot = run.shoot(name, colour);
        if (shot.isEmpty())
            return {};
        return run.pointAt(QPoint(40, 40)) && run.islandPreviewShows(colour) ? shot : QString();
    }

    qsizetype failuresLogged() { return run.app.standardError().count("Failed to move file to trash: "); }
};

// A screenshot name of exactly `bytes` bytes.
QString nameOfLength(int index, int bytes)
{
    const QString start = QStringLiteral("Screenshot 2026-12-20 at 10.00.%1 ").arg(index, 2, 10, QLatin1Char('0'));
    return start + QString(bytes - start.size() - 4, QLatin1Char('x')) + QStringLiteral(".png");
}

} // namespace

// Names whose Trash record would be longer than a name may be (246 bytes and more), and a home out
// of inodes or out of space once its Trash exists: Delete leaves the screenshot where it was, in the
// folder and in the island, leaves no record, empty or not, and logs one line with the reason; the
// island answers the next screenshot at once. A name of 245 bytes goes to the Trash.
TEST(DeleteOnTheIsland, AScreenshotThatCannotGoToTheTrashStaysAndTheIslandAnswers)
{
    if (!NamespaceLaunch::isAvailable())
        GTEST_SKIP() << "this machine makes no user namespaces";
    enum class Fill { nothing, inodes, space };
    const struct
    {
        const char* name;
        int nameBytes;
        Fill fill;
        // The reason logged; empty for a screenshot that goes to the Trash.
        QString reason;
    } cases[] = {
        {"a name of 245 bytes", 245, Fill::nothing, {}},
        {"a name of 246 bytes", 246, Fill::nothing, QStringLiteral("File name too long")},
        {"a name of 255 bytes", 255, Fill::nothing, QStringLiteral("File name too long")},
        {"a home out of inodes", 40, Fill::inodes, QStringLiteral("No space left on device")},
        {"a home out of space", 40, Fill::space, QStringLiteral("No space left on device")},
    };
    TrashRun fixture;
    DesktopRun& run = fixture.run;
    // The home's data folder (its Trash) and the screenshot folder on one small file system.
    const QString volume = run.environment.path(QStringLiteral("Volume"));
    QDir().mkpath(volume);
    run.app.isolation = NamespaceLaunch{};
    run.app.isolation->smallFileSystems = {
        {volume, 8 * 1024 * 1024, 512, {QStringLiteral("data"), QStringLiteral("Screenshots")}}};
    run.app.environment.insert(QStringLiteral("XDG_DATA_HOME"), volume + QStringLiteral("/data"));
    run.folder = volume + QStringLiteral("/Screenshots");
    ASSERT_TRUE(fixture.start()) << run.app.standardError().toStdString();
    const QString trash = volume + QStringLiteral("/data/Trash");

    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = nameOfLength(++index, row.nameBytes);
        ASSERT_EQ(name.toUtf8().size(), row.nameBytes);
        const QString shot = fixture.shoot(name, colourFor(2 * index));
        ASSERT_FALSE(shot.isEmpty()) << run.app.standardError().toStdString();

        // What is left of the file system is taken, by empty files or one large file.
        const QString filler = run.app.seenByApp(volume + QStringLiteral("/filler"));
        ASSERT_TRUE(QDir().mkpath(filler));
        if (row.fill == Fill::inodes) {
            for (int made = 0;; ++made) {
                QFile file(filler + QStringLiteral("/%1").arg(made));
                if (!file.open(QIODevice::WriteOnly))
                    break;
            }
        } else if (row.fill == Fill::space) {
            QFile file(filler + QStringLiteral("/large"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'x');
            while (file.write(block) == block.size() && file.flush()) {
            }
        }
        const QStringList recordsBefore = entriesOf(run.app.seenByApp(trash + QStringLiteral("/info")));
        const qsizetype failuresBefore = fixture.failuresLogged();
        const qint64 countBefore = run.app.state()->screenshotCount;

        ASSERT_TRUE(run.pressOnIsland(QStringLiteral("Delete")));
        if (row.reason.isEmpty()) {
            const QString trashed = run.app.seenByApp(trash + QStringLiteral("/files/") + name);
            ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(trashed); }));
            EXPECT_FALSE(QFileInfo::exists(run.app.seenByApp(shot)));
            EXPECT_EQ(recordedPath(readFile(
                          run.app.seenByApp(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")))),
                      shot.toUtf8());
            EXPECT_TRUE(run.app.waitFor([&] { return run.app.state()->screenshotCount == countBefore - 1; }));
        } else {
            ASSERT_TRUE(run.app.waitFor([&] { return fixture.failuresLogged() > failuresBefore; }))
                << run.app.standardError().toStdString();
            // One line, the fixed message and then the reason.
            EXPECT_EQ(fixture.failuresLogged(), failuresBefore + 1);
            QByteArray logged;
            for (const QByteArray& line : run.app.standardError().split('\n'))
                if (line.contains("Failed to move file to trash: "))
                    logged = line;
            EXPECT_TRUE(logged.startsWith("Failed to move file to trash: ")) << logged.toStdString();
            EXPECT_TRUE(logged.endsWith(": " + row.reason.toUtf8())) << logged.toStdString();
            EXPECT_EQ(readFile(run.app.seenByApp(shot)), solidPng(colourFor(2 * index)));
            EXPECT_EQ(entriesOf(run.app.seenByApp(trash + QStringLiteral("/info"))), recordsBefore);
            EXPECT_FALSE(QFileInfo::exists(run.app.seenByApp(trash + QStringLiteral("/files/") + name)));
            EXPECT_EQ(run.app.state()->screenshotCount, countBefore);
            EXPECT_EQ(run.app.state()->latestScreenshotPath, shot);
        }

        // The island answers: room again, and the next screenshot shows.
        ASSERT_TRUE(QDir(filler).removeRecursively());
        ASSERT_TRUE(run.pointAt(QPoint(40, 40)));
        const QString next =
            fixture.shoot(QStringLiteral("Screenshot 2026-12-20 at 11.00.%1.png").arg(index, 2, 10, QLatin1Char('0')),
                          colourFor(2 * index + 1));
        EXPECT_FALSE(next.isEmpty()) << "the island did not show the next screenshot";
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Names with "%41", spaces and a newline, deleted on the island: each record names its file's path
// URL-escaped, and trash-cli, reading the home Trash as a file manager does, finds each file where
// it was.
TEST(DeleteOnTheIsland, TheTrashsRecordsNameEachFileWhereItWas)
{
    TrashRun fixture;
    DesktopRun& run = fixture.run;
    ASSERT_TRUE(fixture.start()) << run.app.standardError().toStdString();
    const QStringList names{QStringLiteral("Screenshot 2026-12-20 at 12.00.00 100%41.png"),
                            QStringLiteral("Screenshot 2026-12-20 at 12.00.01 two  spaces.png"),
                            QStringLiteral("Screenshot 2026-12-20 at 12.00.02\nsecond line.png")};
    const QString trash = run.environment.dataHome() + QStringLiteral("/Trash");
    QStringList shots;
    int index = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ++index;
        // Marked as a screen capture before it takes its name, as a tool that marks its files does:
        // no name pattern reads a name over two lines.
        const QString staged = writeFile(run.folder + QStringLiteral("/.staged.png"), solidPng(colourFor(index)));
        ASSERT_TRUE(ScreenCaptureMetadata::setScreenCapture(staged, true));
        const QString shot = run.folder + QLatin1Char('/') + name;
        ASSERT_TRUE(QFile::rename(staged, shot));
        ASSERT_TRUE(
            run.app.waitFor([&] { return run.app.eventPaths(QStringLiteral("screenshot_detected")).contains(shot); }));
        ASSERT_TRUE(run.pointAt(QPoint(40, 40)));
        ASSERT_TRUE(run.islandPreviewShows(colourFor(index)));

        ASSERT_TRUE(run.pressOnIsland(QStringLiteral("Delete")));
        const QString trashed = trash + QStringLiteral("/files/") + name;
        ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(trashed) && !QFileInfo::exists(shot); }));
        const QByteArray record = readFile(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        EXPECT_EQ(recordedPath(record), QFile::encodeName(shot)) << record.toStdString();
        EXPECT_FALSE(record.split('\n').value(1).contains(' ')) << record.toStdString();
        shots.append(shot);
        ASSERT_TRUE(run.pointAt(QPoint(40, 40)));
    }

    const QString trashList = QStandardPaths::findExecutable(QStringLiteral("trash-list"));
    ASSERT_FALSE(trashList.isEmpty()) << "trash-cli is one of the test packages";
    QProcess list;
    list.setProcessEnvironment(run.app.environment);
    list.start(trashList, {});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listed = QString::fromUtf8(list.readAllStandardOutput());
    for (const QString& shot : std::as_const(shots))
        EXPECT_TRUE(listed.contains(shot)) << listed.toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// A screenshot folder on a file system of its own (a second disk): Delete puts the screenshot in
// that file system's Trash at its top, whose record names it from there, and Ctrl+Z brings it back.
TEST(DeleteOnTheIsland, AScreenshotOnAnotherFileSystemGoesToThatFileSystemsTrash)
{
    if (!NamespaceLaunch::isAvailable())
        GTEST_SKIP() << "this machine makes no user namespaces";
    TrashRun fixture;
    DesktopRun& run = fixture.run;
    const QString volume = run.environment.path(QStringLiteral("Volume"));
    QDir().mkpath(volume);
    run.app.isolation = NamespaceLaunch{};
    run.app.isolation->smallFileSystems = {{volume, 8 * 1024 * 1024, 512, {QStringLiteral("Screenshots")}}};
    run.folder = volume + QStringLiteral("/Screenshots");
    ASSERT_TRUE(fixture.start()) << run.app.standardError().toStdString();

    const QString name = QStringLiteral("Screenshot 2026-12-20 at 13.00.00 on the stick.png");
    const QString shot = fixture.shoot(name, colourFor(1));
    ASSERT_FALSE(shot.isEmpty()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.pressOnIsland(QStringLiteral("Delete")));
    const QString volumeTrash = volume + QStringLiteral("/.Trash-%1").arg(::geteuid());
    const QString trashed = run.app.seenByApp(volumeTrash + QStringLiteral("/files/") + name);
    ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(trashed); })) << run.app.standardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.app.seenByApp(shot)));
    EXPECT_FALSE(QFileInfo::exists(run.environment.dataHome() + QStringLiteral("/Trash/files/") + name));
    const QByteArray record =
        readFile(run.app.seenByApp(volumeTrash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")));
    EXPECT_EQ(recordedPath(record), QByteArray("Screenshots/") + name.toUtf8()) << record.toStdString();

    ASSERT_TRUE(run.pressOnIsland(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(run.app.seenByApp(shot)); }));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_EQ(entriesOf(run.app.seenByApp(volumeTrash + QStringLiteral("/info"))), QStringList());
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
