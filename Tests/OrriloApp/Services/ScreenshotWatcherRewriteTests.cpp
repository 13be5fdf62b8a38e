#include "WatcherFixture.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray picture(QColor color) { return TestPictures::solidPng(color, QSize(320, 200)); }

} // namespace

// A screenshot written again after it was reported is no new screenshot: each rewrite is reported
// as one, whichever way the writer went: in place and closed (an image editor, a tool writing its
// own file again 0.4 s later), a temporary renamed over it (GIO's safe save), or the file moved
// aside and written anew (ImageMagick's mogrify). Orrilo's own rename over a file is none, nor is a
// file that merely changes its attributes.
TEST(ScreenshotWatcherRewrites, AKnownFileWrittenAgainIsReportedAsRewrittenNotNew)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& shot)> rewrite;
        // Whether the path comes to hold another file.
        bool replaced;
    } cases[] = {
        {"in place", [](const QString& shot) { writeFile(shot, picture(Qt::darkBlue)); }, false},
        {"in place twice, 0.4 s apart",
         [](const QString& shot) {
             writeFile(shot, picture(Qt::darkGreen));
             QTest::qWait(400);
             writeFile(shot, picture(Qt::darkYellow));
         },
         false},
        {"a hidden temporary renamed over it",
         [](const QString& shot) {
             const QString temporary =
                 writeFile(QFileInfo(shot).path() + QStringLiteral("/.goutputstream-X1Y2Z3"), picture(Qt::darkMagenta));
             std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(shot).constData());
         },
         true},
        {"moved aside and written anew",
         [](const QString& shot) {
             QFile::rename(shot, shot + QLatin1Char('~'));
             writeFile(shot, picture(Qt::darkCyan));
             QFile::remove(shot + QLatin1Char('~'));
         },
         true},
    };
    WatcherFixture fixture;
    fixture.watch();
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString shot = fixture.writeAndWaitForReport(
            fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 12.00.0%1.png").arg(index++));
        ASSERT_FALSE(shot.isEmpty());
        const qsizetype rewritesBefore = fixture.rewrites.size();
        const qsizetype replacementsBefore = fixture.replacements.size();
        row.rewrite(shot);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.rewrites.size() > rewritesBefore; }, 10000));
        // The watcher reports in the order it saw the changes: once a later screenshot is in, every
        // report of the rewrite has come.
        const QString marker = fixture.writeAndWaitForReport(
            fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 12.00.%1.png").arg(50 + index));
        ASSERT_FALSE(marker.isEmpty());
        const QStringList rewrites = fixture.rewrites.mid(rewritesBefore);
        EXPECT_FALSE(rewrites.isEmpty());
        EXPECT_EQ(rewrites.count(shot), rewrites.size()) << rewrites.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(fixture.replacements.mid(replacementsBefore).contains(shot), row.replaced);
        EXPECT_EQ(fixture.reports.count(shot), 1);
    }
    EXPECT_TRUE(fixture.renames.isEmpty());

    // Orrilo's own rename over a screenshot, and a change of a screenshot's attributes only.
    const QString own =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 13.00.00.png"));
    const QString touched =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 13.00.01.png"));
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(touched.isEmpty());
    const qsizetype rewritesBefore = fixture.rewrites.size();
    fixture.watcher->markPathKnown(own);
    const QString temporary = writeFile(fixture.folder + QStringLiteral("/.orrilo-edit-1.png"), picture(Qt::red));
    ASSERT_TRUE(QFile::rename(own, own + QStringLiteral(".gone")));
    ASSERT_TRUE(QFile::rename(temporary, own));
    ASSERT_TRUE(QFile::setPermissions(touched, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString marker =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 13.00.02.png"));
    ASSERT_FALSE(marker.isEmpty());
    EXPECT_EQ(fixture.rewrites.mid(rewritesBefore), QStringList());
    EXPECT_EQ(fixture.reports.count(own), 1);
}

// A file that was in the folder before the watcher started is known too: written again, it is
// reported as rewritten (the library decides whether it holds it), and not as new.
TEST(ScreenshotWatcherRewrites, AFileFromBeforeTheStartWrittenAgainIsRewrittenNotNew)
{
    WatcherFixture fixture;
    const QString old =
        writeFile(fixture.folder + QStringLiteral("/Screenshot 2026-12-01 at 09.00.00.png"), picture(Qt::darkGray));
    fixture.watch();
    writeFile(old, picture(Qt::darkCyan));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.rewrites.contains(old); }, 10000));
    const QString marker =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 14.00.00.png"));
    ASSERT_FALSE(marker.isEmpty());
    EXPECT_EQ(fixture.reports, QStringList{marker});
}

// A screenshot deleted and saved again under its name at once is a new screenshot, and so is one
// saved under the name of a screenshot moved away seconds before.
TEST(ScreenshotWatcherRewrites, AScreenshotSavedUnderTheNameOfOneDeletedOrMovedAwayEarlierIsNew)
{
    WatcherFixture fixture;
    fixture.watch();
    const QString shot =
        fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot 2026-12-17 at 15.00.00.png"));
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(QFile::remove(shot));
    writeFile(shot, picture(Qt::darkGreen));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.reports.count(shot) == 2; }, 10000));
    ASSERT_TRUE(QFile::rename(shot, shot + QStringLiteral(".kept")));
    QTest::qWait(2500);
    writeFile(shot, picture(Qt::darkBlue));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.reports.count(shot) == 3; }, 10000));
    EXPECT_EQ(fixture.rewrites, QStringList());
}
