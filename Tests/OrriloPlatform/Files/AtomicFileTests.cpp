/*
 * Checks on real files that AtomicFile::write replaces a file's contents whole and keeps the old
 * file's mode unless one is asked for. It writes through links without replacing them and refuses
 * links another user planted in a shared sticky folder. No temporary may be left behind after
 * success or failure. ExclusiveFile must never open or replace an existing entry. The helpers read
 * contents, modes and folder listings straight from the file system, so each outcome is checked
 * apart from the code under test.
 */
#include "OrriloPlatform/Files/AtomicFile.h"
#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "StandardErrorCapture.h"
#include "UmaskScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed open yields a marker that no expected contents match, so a missing file fails the
// comparison visibly.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& contents, unsigned mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    // The mode is set after writing, so it is exact whatever the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

unsigned modeOf(const QString& path)
{
    struct stat status
    {};
    // Permission, setuid, setgid and sticky bits of the file a link leads to, since stat follows
    // links; 0 if stat fails.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QStringList entriesOf(const QString& folder)
{
    // Hidden entries are listed too, so a leftover dot-named temporary would show; sorting by name
    // makes lists comparable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AtomicFile, ReplacesContentsWithTheModeAskedForOrTheOneTheFileHad)
{
    QTemporaryDir folder;
    // With umask 077 a fresh file would lose its group and other bits, so the kept 0640 shows the
    // mode came from the old file.
    const UmaskScope mask(077);
    const QString kept = folder.filePath(QStringLiteral("kept"));
    writeFile(kept, "old", 0640);
    ASSERT_TRUE(AtomicFile::write(kept, "new"));
    EXPECT_EQ(contentsOf(kept), QByteArray("new"));
    EXPECT_EQ(modeOf(kept), 0640u);

    AtomicFile::Options privateFile;
    // Synced durability is exercised together with a mode that replaces the file's own 0640.
    privateFile.durability = FileDurability::synced;
    privateFile.mode = 0600;
    ASSERT_TRUE(AtomicFile::write(kept, "private", privateFile));
    EXPECT_EQ(modeOf(kept), 0600u);

    // A new file: the mode asked for exactly, else the default less the umask.
    AtomicFile::Options shared;
    shared.mode = 0644;
    ASSERT_TRUE(AtomicFile::write(folder.filePath(QStringLiteral("shared")), "x", shared));
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("shared"))), 0644u);
    ASSERT_TRUE(AtomicFile::write(folder.filePath(QStringLiteral("default")), "x"));
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("default"))), 0600u);

    // Only the three files remain, so no temporary outlived any of the writes.
    EXPECT_EQ(entriesOf(folder.path()),
              (QStringList{QStringLiteral("default"), QStringLiteral("kept"), QStringLiteral("shared")}));
}

TEST(AtomicFile, WritesThroughALinkAndLeavesTheLinkInPlace)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target"));
    const QString link = folder.filePath(QStringLiteral("link"));
    writeFile(target, "old", 0644);
    // A relative link target is resolved from the link's folder, so it names the file beside it.
    ASSERT_TRUE(QFile::link(QStringLiteral("target"), link));

    ASSERT_TRUE(AtomicFile::write(link, "through the link"));
    // The link is still a link: the file it names was replaced, not the link itself.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentsOf(target), QByteArray("through the link"));

    // A dangling link names no file to write.
    const QString dangling = folder.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), dangling));
    QString error;
    EXPECT_FALSE(AtomicFile::write(dangling, "x", {}, &error));
    EXPECT_EQ(error, qt_error_string(ENOENT));
    // Following the dangling link created nothing at its target.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("nowhere"))));
}

TEST(AtomicFile, NeverFollowsAnotherUsersLinkInAFolderOthersCanWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can plant a link of another user";
    constexpr uid_t otherUser = 65534;
    QTemporaryDir root;
    // Another user's file, and the link to it that they left in a shared, sticky folder.
    const QString theirs = root.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkdir(theirs));
    const QString theirFile = theirs + QStringLiteral("/state.json");
    writeFile(theirFile, "their state", 0666);
    ASSERT_EQ(::chown(QFile::encodeName(theirFile).constData(), otherUser, otherUser), 0);
    const QString shared = root.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // 01777 makes the folder writable by everyone with the sticky bit set, the shape of a shared
    // temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString planted = shared + QStringLiteral("/state.json");
    ASSERT_TRUE(QFile::link(theirFile, planted));
    // lchown gives the link itself, not its target, to the other user.
    ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), otherUser, otherUser), 0);
    // A link of their own that leads through the planted one.
    const QString own = root.filePath(QStringLiteral("own-link"));
    // A chain through the planted link must be refused as well, even though its first link is the
    // writer's own.
    ASSERT_TRUE(QFile::link(planted, own));

    for (const QString& path : {planted, own}) {
        SCOPED_TRACE(path.toStdString());
        const StandardErrorCapture log;
        QString error;
        EXPECT_FALSE(AtomicFile::write(path, "ours", {}, &error));
        EXPECT_EQ(error, qt_error_string(EACCES));
        // The refusal is logged under the path that was asked for.
        EXPECT_TRUE(log.text().contains("Refused to write " + QFile::encodeName(path)));
        EXPECT_EQ(contentsOf(theirFile), QByteArray("their state"));
        EXPECT_EQ(QFileInfo(planted).symLinkTarget(), theirFile);
        // Neither folder gained a temporary or lost its entry.
        EXPECT_EQ(entriesOf(shared), QStringList{QStringLiteral("state.json")});
        EXPECT_EQ(entriesOf(theirs), QStringList{QStringLiteral("state.json")});
    }

    // The user's own link in the shared folder, and another user's link in a folder only they
    // can write, are followed as before.
    const QString ownShared = shared + QStringLiteral("/own.json");
    // This link belongs to the writer, so it is followed even in the sticky folder.
    ASSERT_TRUE(QFile::link(theirFile, ownShared));
    EXPECT_TRUE(AtomicFile::write(ownShared, "written through my link"));
    EXPECT_EQ(contentsOf(theirFile), QByteArray("written through my link"));
    const QString privateFolder = root.filePath(QStringLiteral("private"));
    ASSERT_TRUE(QDir().mkdir(privateFolder));
    // 0755 leaves the folder writable by its owner alone, the superuser running the test.
    ASSERT_EQ(::chmod(QFile::encodeName(privateFolder).constData(), 0755), 0);
    const QString foreignPrivate = privateFolder + QStringLiteral("/state.json");
    ASSERT_TRUE(QFile::link(theirFile, foreignPrivate));
    ASSERT_EQ(::lchown(QFile::encodeName(foreignPrivate).constData(), otherUser, otherUser), 0);
    EXPECT_TRUE(AtomicFile::write(foreignPrivate, "written in my own folder"));
    EXPECT_EQ(contentsOf(theirFile), QByteArray("written in my own folder"));
}

TEST(AtomicFile, RefusesWhatItMayNotReplaceAndLeavesNoTemporaryBehind)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("a folder"));
    QString error;
    EXPECT_FALSE(AtomicFile::write(folder.filePath(QStringLiteral("a folder")), "x", {}, &error));
    EXPECT_EQ(error, qt_error_string(EISDIR));

    // The superuser's writes pass permission checks, so the read-only case runs only for other
    // users.
    if (::geteuid() != 0) {
        const QString readOnly = folder.filePath(QStringLiteral("read-only"));
        writeFile(readOnly, "kept", 0444);
        EXPECT_FALSE(AtomicFile::write(readOnly, "x", {}, &error));
        EXPECT_EQ(error, qt_error_string(EACCES));
        EXPECT_EQ(contentsOf(readOnly), QByteArray("kept"));
    }

    // A temporary name that is taken is never written through.
    const QString taken = folder.filePath(QStringLiteral("taken"));
    writeFile(taken, "someone else's", 0644);
    AtomicFile::Options options;
    // Every temporary path is forced onto an existing file; EEXIST and the untouched contents show
    // the temporary is only ever created anew.
    options.temporaryPathFor = [&](const QString&) { return taken; };
    EXPECT_FALSE(AtomicFile::write(folder.filePath(QStringLiteral("target")), "x", options, &error));
    EXPECT_EQ(error, qt_error_string(EEXIST));
    EXPECT_EQ(contentsOf(taken), QByteArray("someone else's"));

    // The read-only file exists only when that case ran.
    const QStringList expected =
        ::geteuid() != 0 ? QStringList{QStringLiteral("a folder"), QStringLiteral("read-only"), QStringLiteral("taken")}
                         : QStringList{QStringLiteral("a folder"), QStringLiteral("taken")};
    EXPECT_EQ(entriesOf(folder.path()), expected);
}

TEST(ExclusiveFile, NeverOpensOrReplacesWhatIsThere)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("file"));
    writeFile(file, "kept", 0644);
    const QString danglingLink = folder.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(QStringLiteral("would-be-created"), danglingLink));

    for (const QString& path : {file, danglingLink}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        // A dangling link counts as an existing entry, so creation neither follows it nor replaces
        // it.
        EXPECT_FALSE(ExclusiveFile::create(path, "new", 0600, FileDurability::cached, &error));
        EXPECT_EQ(error, qt_error_string(EEXIST));
    }
    EXPECT_EQ(contentsOf(file), QByteArray("kept"));
    // Nothing appeared where the dangling link points.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("would-be-created"))));

    const QString moved = folder.filePath(QStringLiteral("moved"));
    writeFile(moved, "mine", 0644);
    QString error;
    // Moving onto an existing file fails and leaves both files as they were.
    EXPECT_FALSE(ExclusiveFile::moveWithoutReplacing(moved, file, &error));
    EXPECT_EQ(error, qt_error_string(EEXIST));
    EXPECT_EQ(contentsOf(file), QByteArray("kept"));
    EXPECT_EQ(contentsOf(moved), QByteArray("mine"));
}

TEST(ExclusiveFile, GivesExactlyTheModeAskedFor)
{
    QTemporaryDir folder;
    // Under umask 077 a 0644 would come out as 0600 if the umask applied, so 0644 shows the mode
    // is set exactly.
    const UmaskScope mask(077);
    const QString path = folder.filePath(QStringLiteral("new"));
    ASSERT_TRUE(ExclusiveFile::create(path, "bytes", 0644, FileDurability::synced));
    EXPECT_EQ(contentsOf(path), QByteArray("bytes"));
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(ExclusiveFile::defaultMode(), 0600u);
}
