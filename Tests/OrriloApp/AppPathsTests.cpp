/*
 * Tests for support-folder resolution. Calling appSupportDirectoryURL returns the current folder
 * under the data home and deals with the former folder on the way. When only the former folder
 * exists it is moved whole, hidden files in subfolders included. When both exist, files the
 * current folder lacks are copied in, files it already has are kept, symbolic links are recreated
 * as links, the former folder is left in place, and the merge runs again on every call. Entries
 * that are not regular files are skipped without blocking, and the private fallback folder must be
 * a real directory closed to group and others.
 */
#include "HostileFiles.h"
#include "TestEnvironment.h"
#include "Utilities/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AppPaths, MovesTheFormerFolderWhenItIsTheOnlyOne)
{
    TestEnvironment environment;
    // Only the former folder exists in this test.
    const QString former = environment.dataHome() + QStringLiteral("/Velmora");
    writeFile(former + QStringLiteral("/pinned.json"), "[]");
    writeFile(former + QStringLiteral("/sub/.hidden"), "h");
    EXPECT_EQ(AppPaths::appSupportDirectoryURL(), environment.dataHome() + QStringLiteral("/Orrilo"));
    // Moved, not copied: nothing remains under the former name.
    EXPECT_FALSE(QFileInfo::exists(former));
    EXPECT_EQ(readFile(environment.dataHome() + QStringLiteral("/Orrilo/sub/.hidden")), "h");
}

TEST(AppPaths, MergesOnlyWhatIsMissingAndKeepsLinksAsLinks)
{
    TestEnvironment environment;
    const QString former = environment.dataHome() + QStringLiteral("/Velmora");
    const QString current = environment.dataHome() + QStringLiteral("/Orrilo");
    writeFile(former + QStringLiteral("/pinned.json"), "former");
    writeFile(former + QStringLiteral("/sub/inner.txt"), "inner");
    writeFile(environment.path(QStringLiteral("outside/secret.txt")), "secret");
    // A link inside the former folder pointing at a folder outside it.
    QFile::link(environment.path(QStringLiteral("outside")), former + QStringLiteral("/escape"));
    writeFile(current + QStringLiteral("/pinned.json"), "current");

    EXPECT_EQ(AppPaths::appSupportDirectoryURL(), current);
    EXPECT_EQ(readFile(current + QStringLiteral("/pinned.json")), "current");
    EXPECT_EQ(readFile(current + QStringLiteral("/sub/inner.txt")), "inner");
    // The merge recreates the link with the same target instead of following it, so nothing from
    // outside is copied in.
    EXPECT_TRUE(QFileInfo(current + QStringLiteral("/escape")).isSymLink());
    EXPECT_EQ(QFileInfo(current + QStringLiteral("/escape")).symLinkTarget(),
              environment.path(QStringLiteral("outside")));
    // The merge leaves the former folder and its copy of the file untouched.
    EXPECT_EQ(readFile(former + QStringLiteral("/pinned.json")), "former");

    // A file deleted from the current folder comes back at the next launch.
    QFile::remove(current + QStringLiteral("/sub/inner.txt"));
    // Each call merges again, so the deleted file is restored from the former folder.
    AppPaths::appSupportDirectoryURL();
    EXPECT_EQ(readFile(current + QStringLiteral("/sub/inner.txt")), "inner");
}

TEST(AppPaths, TheFallbackFolderBelongsToTheUserAlone)
{
    const QString folder = AppPaths::privateFallbackDirectory();
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_FALSE(info.isSymLink());
    // Masks the group and other read and write bits, which must all be clear; the owner's bits are
    // not checked.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST(AppPaths, AMergeSkipsWhatIsNoRegularFileWithoutBlocking)
{
    TestEnvironment environment;
    const QString former = environment.dataHome() + QStringLiteral("/Velmora");
    const QString current = environment.dataHome() + QStringLiteral("/Orrilo");
    writeFile(former + QStringLiteral("/kept.txt"), "kept");
    // A FIFO under a name the merge would otherwise copy. Opening a FIFO for reading blocks until
    // a writer appears, so a merge that opened it would hang.
    const QString fifo = HostileFiles::fifo(former + QStringLiteral("/pinned.json"));
    QDir().mkpath(current);

    QString result;
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] { result = AppPaths::appSupportDirectoryURL(); }, {fifo}));
    EXPECT_EQ(result, current);
    EXPECT_EQ(readFile(current + QStringLiteral("/kept.txt")), "kept");
    // The FIFO is skipped entirely, while the regular file next to it is still copied.
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral("/pinned.json")));
}
