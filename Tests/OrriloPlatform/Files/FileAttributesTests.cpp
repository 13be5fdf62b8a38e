#include "OrriloPlatform/Files/FileAttributes.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool setModificationTime(const QString& path, const QDateTime& when)
{
    const timespec stamp{when.toSecsSinceEpoch(), 0};
    const timespec times[2] = {stamp, stamp};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// A file's creation date is when its contents came into being: a copy that kept its modification
// time, or one moved from another file system, is as old as that time says, though it was born
// just now; a file whose modification time lies ahead is as old as its birth. Where the file system
// records no birth, the modification time tells.
TEST(FileAttributes, TheCreationDateIsTheOlderOfBirthAndModification)
{
    TestEnvironment environment;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime old = QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
    const QDateTime ahead = now.addDays(1);
    const struct
    {
        const char* name;
        std::optional<QDateTime> modified;
    } cases[] = {
        {"written now", std::nullopt},
        {"an old modification time", old},
        {"a modification time ahead", ahead},
    };
    int index = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = writeFile(environment.path(QStringLiteral("file-%1.png").arg(index++)), "image");
        if (testCase.modified) {
            ASSERT_TRUE(setModificationTime(path, *testCase.modified));
        }
        const QDateTime born = QFileInfo(path).birthTime().toUTC();
        ASSERT_TRUE(born.isValid()) << "the test folder's file system records no birth";
        const auto attributes = FileAttributes::read(path);
        ASSERT_TRUE(attributes && attributes->creationDate);
        const QDateTime expected = testCase.modified ? std::min(born, *testCase.modified) : born;
        EXPECT_EQ(attributes->creationDate->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }

    // The kernel's files record no birth.
    const QString unborn = QStringLiteral("/proc/version");
    ASSERT_FALSE(QFileInfo(unborn).birthTime().isValid());
    const auto attributes = FileAttributes::read(unborn);
    ASSERT_TRUE(attributes && attributes->creationDate);
    EXPECT_EQ(attributes->creationDate->toMSecsSinceEpoch(), QFileInfo(unborn).lastModified().toMSecsSinceEpoch());
}
