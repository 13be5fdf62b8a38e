/*
 * Tests UserFolder::make, which creates a folder together with any missing parents. The first test
 * runs a table of umask and requested mode, then reads the permission bits of the new parent and
 * the new leaf. The second test checks four things: folders already present keep their mode, a
 * symbolic link to a folder is followed, and a regular file in the path makes the call fail with
 * errno and the error text set.
 */
#include "OrriloPlatform/Files/UserFolder.h"
#include "QStringPrinter.h"
#include "UmaskScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Returns the permission, setuid, setgid and sticky bits (mask 07777) of the path, following
// links. It returns 0 when stat fails, so a missing folder never matches any expected mode here.
unsigned modeOf(const QString& path)
{
    struct stat status
    {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

TEST(UserFolder, FoldersItMakesAreNeverWritableByOthersWhateverTheUmask)
{
    // Worked cases: with umask 0 and mode 0700 the parent gets 0755 and only the leaf gets 0700. A
    // requested 0777 comes out as 0755, so write for group and others is dropped. A umask of 0077
    // narrows both the parent and the leaf to 0700.
    const struct
    {
        mode_t umask;
        unsigned mode;
        unsigned expectedParent;
        unsigned expectedLeaf;
    } cases[] = {
        {0000, 0755, 0755, 0755}, {0000, 0700, 0755, 0700}, {0000, 0777, 0755, 0755},
        {0002, 0755, 0755, 0755}, {0077, 0755, 0700, 0700},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << testCase.umask << " mode " << testCase.mode);
        // A fresh root for each case, so the folders are always created rather than found.
        QTemporaryDir root;
        // Declared after root, so the mask is restored before root is removed.
        const UmaskScope mask(testCase.umask);
        const QString leaf = root.filePath(QStringLiteral("config/autostart"));
        ASSERT_TRUE(UserFolder::make(leaf, testCase.mode));
        EXPECT_EQ(modeOf(root.filePath(QStringLiteral("config"))), testCase.expectedParent);
        EXPECT_EQ(modeOf(leaf), testCase.expectedLeaf);
    }
}

TEST(UserFolder, LeavesFoldersThatAreThereAsTheyAreAndReportsWhatStandsInTheWay)
{
    QTemporaryDir root;
    const UmaskScope mask(0);
    const QString existing = root.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(existing));
    // The sticky bit with write for all, a mode that make must leave untouched.
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 01777), 0);
    ASSERT_TRUE(UserFolder::make(existing));
    ASSERT_TRUE(UserFolder::make(existing + QStringLiteral("/mine")));
    EXPECT_EQ(modeOf(existing), 01777u);
    // The default mode gives 0755 under umask 0.
    EXPECT_EQ(modeOf(existing + QStringLiteral("/mine")), 0755u);

    // A link to a folder is the folder.
    ASSERT_TRUE(QFile::link(existing, root.filePath(QStringLiteral("link"))));
    // The new folder is created inside the linked folder, as the next check confirms.
    EXPECT_TRUE(UserFolder::make(root.filePath(QStringLiteral("link/deeper"))));
    EXPECT_TRUE(QFileInfo(existing + QStringLiteral("/deeper")).isDir());

    QFile file(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    // Cleared so that the check sees only what make set.
    errno = 0;
    // A regular file as a parent fails with ENOTDIR, and error receives Qt's message for that
    // code.
    EXPECT_FALSE(UserFolder::make(root.filePath(QStringLiteral("file/below")), 0755, &error));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(error, qt_error_string(ENOTDIR));
    // A file at the target path itself is not taken as an existing folder; the call fails with
    // EEXIST.
    EXPECT_FALSE(UserFolder::make(root.filePath(QStringLiteral("file")), 0755, &error));
    EXPECT_EQ(errno, EEXIST);
}
