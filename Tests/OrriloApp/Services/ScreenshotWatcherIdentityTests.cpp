#include "OrriloPlatform/Files/Trash.h"
#include "WatcherFixture.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray picture(QColor color) { return TestPictures::solidPng(color, QSize(320, 200)); }

bool removeFile(const QString& path) { return std::remove(QFile::encodeName(path).constData()) == 0; }

// How a screenshot leaves its name, just before a new one is saved under it.
struct Departure
{
    const char* name;
    std::function<bool(const QString& shot, const QString& elsewhere)> leave;
    // The name it goes to within the folder, when it stays there.
    QString renamedTo;
};

} // namespace

// However a screenshot leaves its name (deleted, put in the Trash by Orrilo, moved out of the
// folder, renamed within it by another program), a screenshot saved under that name right after is
// a new one, never a rewrite of the old. The renamed file is reported as renamed, not as new. With
// the folder's events, and without them, where the next listing tells it by the files' identities
// alone (a file system such as ext4 hands the new file the deleted one's inode).
TEST(ScreenshotWatcherIdentity, AScreenshotSavedUnderANameJustLeftIsNew)
{
    const Departure departures[] = {
        {"deleted", [](const QString& shot, const QString&) { return removeFile(shot); }, {}},
        {"put in the Trash by Orrilo",
         [](const QString& shot, const QString&) { return Trash::moveToTrash(shot, nullptr).has_value(); },
         {}},
        {"moved out of the folder",
         [](const QString& shot, const QString& elsewhere) {
             return QFile::rename(shot, elsewhere + QLatin1Char('/') + QFileInfo(shot).fileName());
         },
         {}},
        {"renamed within the folder",
         [](const QString& shot, const QString&) {
             return QFile::rename(shot, QFileInfo(shot).path() + QStringLiteral("/Kept.png"));
         },
         QStringLiteral("Kept.png")},
    };
    for (const bool withEvents : {true, false}) {
        SCOPED_TRACE(withEvents ? "with events" : "without events");
        WatcherFixture fixture;
        const QString elsewhere = fixture.environment.path(QStringLiteral("Elsewhere"));
        QDir().mkpath(elsewhere);
        if (!withEvents)
            fixture.makeStream = [](const QString&, FileEventStream::Callback, QString*) {
                return std::unique_ptr<FileEventStream>();
            };
        fixture.watch();
        // Without events only the location poll looks at the folder.
        const auto settle = [&] {
            if (!withEvents)
                fixture.tick();
        };
        int index = 0;
        for (const Departure& departure : departures) {
            SCOPED_TRACE(departure.name);
            const QString name =
                QStringLiteral("Screenshot 2026-12-18 at 10.00.%1.png").arg(index++, 2, 10, QLatin1Char('0'));
            const QString shot = writeFile(fixture.folder + QLatin1Char('/') + name, picture(Qt::darkRed));
            settle();
            ASSERT_TRUE(fixture.waitForReport(shot));
            const qsizetype reportsBefore = fixture.reports.size();

            ASSERT_TRUE(departure.leave(shot, elsewhere));
            writeFile(shot, picture(Qt::darkGreen));
            settle();
            EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.reports.count(shot) == 2; }, 10000))
                << fixture.reports.join(QLatin1Char(' ')).toStdString();
            // Reports come in the order the watcher saw the changes: once a later screenshot is in,
            // a rename or rewrite would have been told.
            const QString marker = writeFile(
                fixture.folder
                    + QStringLiteral("/Screenshot 2026-12-18 at 11.00.%1.png").arg(index, 2, 10, QLatin1Char('0')),
                picture(Qt::darkBlue));
            settle();
            ASSERT_TRUE(fixture.waitForReport(marker));
            EXPECT_EQ(fixture.reports.mid(reportsBefore), (QStringList{shot, marker}));
            EXPECT_FALSE(fixture.rewrites.contains(shot));
            if (departure.renamedTo.isEmpty()) {
                EXPECT_TRUE(fixture.renames.isEmpty());
            } else {
                const QString renamed = fixture.folder + QLatin1Char('/') + departure.renamedTo;
                EXPECT_EQ(fixture.renames, (QList<std::pair<QString, QString>>{{shot, renamed}}));
                ASSERT_TRUE(removeFile(renamed));
                fixture.renames.clear();
            }
        }
    }
}

// A new file under a known name that the library holds no screenshot of is handed back to the
// watcher, which looks at it as at any new file: a screenshot is reported, another picture is not.
TEST(ScreenshotWatcherIdentity, AFileHandedBackIsLookedAtAsNew)
{
    WatcherFixture fixture;
    const QString old =
        writeFile(fixture.folder + QStringLiteral("/Screenshot 2026-12-01 at 09.00.00.png"), picture(Qt::darkGray));
    const QString holiday = writeFile(fixture.folder + QStringLiteral("/holiday.png"), picture(Qt::darkGray));
    ScreenshotWatcher& watcher = fixture.watch();
    // Saved over by a rename: another file.
    for (const QString& path : {old, holiday}) {
        const QString temporary = writeFile(fixture.folder + QStringLiteral("/.save-1"), picture(Qt::darkCyan));
        ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.replacements.size() == 2; }, 10000));
    EXPECT_EQ(fixture.replacements, (QStringList{old, holiday}));
    EXPECT_TRUE(fixture.reports.isEmpty());
    watcher.examineAsNew(old);
    watcher.examineAsNew(holiday);
    EXPECT_TRUE(fixture.waitForReport(old));
    const QString marker =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-18 at 12.00.00.png"));
    ASSERT_FALSE(marker.isEmpty());
    EXPECT_EQ(fixture.reports, (QStringList{old, marker}));
}
