#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/FileRemoval.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/Trash.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The screenshots and the home Trash share one file system, as they do in a home folder.
QString trashFolder(const TestEnvironment& environment) { return environment.dataHome() + QStringLiteral("/Trash"); }

QString infoPathFor(const TestEnvironment& environment, const QString& trashedPath)
{
    return trashFolder(environment) + QStringLiteral("/info/") + QFileInfo(trashedPath).fileName()
           + QStringLiteral(".trashinfo");
}

} // namespace

TEST(Trash, MovesAFileToTheTrashAndRestoresIt)
{
    TestEnvironment environment;
    const QString original = writeFile(environment.path(QStringLiteral("shots/Shot 1.png")), "pixels");

    QString error;
    const std::optional<QString> trashed = Trash::moveToTrash(original, &error);
    ASSERT_TRUE(trashed.has_value()) << error.toStdString();
    EXPECT_EQ(*trashed, trashFolder(environment) + QStringLiteral("/files/Shot 1.png"));
    EXPECT_FALSE(QFileInfo::exists(original));
    EXPECT_EQ(readFile(*trashed), "pixels");
    const QByteArray info = readFile(infoPathFor(environment, *trashed));
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("\nPath=")) << info.toStdString();

    ASSERT_TRUE(Trash::restore(*trashed, original, &error)) << error.toStdString();
    EXPECT_EQ(readFile(original), "pixels");
    EXPECT_FALSE(QFileInfo::exists(*trashed));
    EXPECT_FALSE(QFileInfo::exists(infoPathFor(environment, *trashed)));
}

TEST(Trash, RestoringRemovesOnlyTheRecordOfThatFile)
{
    TestEnvironment environment;
    const QString first = writeFile(environment.path(QStringLiteral("a/Shot.png")), "first");
    const QString second = writeFile(environment.path(QStringLiteral("b/Shot.png")), "second");
    QString error;
    const std::optional<QString> firstTrashed = Trash::moveToTrash(first, &error);
    const std::optional<QString> secondTrashed = Trash::moveToTrash(second, &error);
    ASSERT_TRUE(firstTrashed && secondTrashed) << error.toStdString();
    ASSERT_NE(*firstTrashed, *secondTrashed);
    ASSERT_TRUE(QFileInfo::exists(infoPathFor(environment, *secondTrashed)));

    ASSERT_TRUE(Trash::restore(*secondTrashed, second, &error)) << error.toStdString();
    EXPECT_EQ(readFile(second), "second");
    EXPECT_FALSE(QFileInfo::exists(infoPathFor(environment, *secondTrashed)));
    EXPECT_TRUE(QFileInfo::exists(infoPathFor(environment, *firstTrashed)));
    EXPECT_EQ(readFile(*firstTrashed), "first");
}

TEST(Trash, NeverRestoresOverAnExistingFile)
{
    TestEnvironment environment;
    const QString original = writeFile(environment.path(QStringLiteral("shots/Shot.png")), "old");
    QString error;
    const std::optional<QString> trashed = Trash::moveToTrash(original, &error);
    ASSERT_TRUE(trashed.has_value()) << error.toStdString();
    writeFile(original, "new");

    EXPECT_FALSE(Trash::restore(*trashed, original, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(original), "new");
    EXPECT_EQ(readFile(*trashed), "old");
    EXPECT_TRUE(QFileInfo::exists(infoPathFor(environment, *trashed)));
}

TEST(Trash, MissingFilesAreErrors)
{
    TestEnvironment environment;
    QString error;
    EXPECT_FALSE(Trash::moveToTrash(environment.path(QStringLiteral("shots/gone.png")), &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    error.clear();
    const QString destination = environment.path(QStringLiteral("shots/back.png"));
    EXPECT_FALSE(Trash::restore(trashFolder(environment) + QStringLiteral("/files/emptied.png"), destination, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST(Trash, AFileStaysWhereItIsWhenNoTrashCanBeSetUp)
{
    TestEnvironment environment;
    // The data folder is a plain file: no Trash can be made in it.
    environment.set("XDG_DATA_HOME", writeFile(environment.path(QStringLiteral("not-a-folder")), "x"));
    const QString working = QDir::currentPath();
    QDir().mkpath(environment.path(QStringLiteral("work")));
    QDir::setCurrent(environment.path(QStringLiteral("work")));
    const QString original = writeFile(environment.path(QStringLiteral("shots/Shot.png")), "pixels");

    QString error;
    const std::optional<QString> trashed = Trash::moveToTrash(original, &error);
    QDir::setCurrent(working);
    EXPECT_FALSE(trashed.has_value()) << trashed.value_or(QString()).toStdString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(original), "pixels");
}

// A name that is no UTF-8 (a Latin-1 "café" from an old disk) goes to the home Trash by its bytes,
// its record naming those bytes as the freedesktop Trash does, a second one of that name beside it,
// and each comes back under its own name.
TEST(Trash, AFileNamedInLatin1GoesToTheTrashAndComesBackUnderItsBytes)
{
    TestEnvironment environment;
    const QByteArray folder = QFile::encodeName(environment.path(QStringLiteral("shots")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
    const QString original = PathEncoding::decode(folder + "/caf\xe9.png");
    const QByteArray trashBytes = QFile::encodeName(trashFolder(environment));

    QString error;
    std::optional<QString> trashed[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ExclusiveFile::create(original, QByteArray::number(i), 0644, FileDurability::cached, &error))
            << error.toStdString();
        trashed[i] = Trash::moveToTrash(original, &error);
        ASSERT_TRUE(trashed[i].has_value()) << error.toStdString();
        EXPECT_FALSE(FileEntry::exists(original));
    }
    EXPECT_EQ(PathEncoding::encode(*trashed[0]), trashBytes + "/files/caf\xe9.png");
    EXPECT_EQ(PathEncoding::encode(*trashed[1]), trashBytes + "/files/caf\xe9.png.2");
    const QString info = PathEncoding::decode(trashBytes + "/info/caf\xe9.png.trashinfo");
    const RegularFile::ReadResult record = RegularFile::read(info, 4096);
    ASSERT_TRUE(record) << record.errorDescription.toStdString();
    EXPECT_TRUE(record.contents->startsWith("[Trash Info]\nPath=" + folder.toPercentEncoding("/")
                                            + "/caf%E9.png\nDeletionDate="))
        << record.contents->toStdString();

    for (int i : {1, 0}) {
        ASSERT_TRUE(Trash::restore(*trashed[i], original, &error)) << error.toStdString();
        EXPECT_EQ(RegularFile::read(original, 16).contents, QByteArray::number(i));
        EXPECT_FALSE(FileEntry::exists(*trashed[i]));
        if (i == 1)
            ASSERT_TRUE(FileRemoval::removeFile(original, &error)) << error.toStdString();
    }
    EXPECT_FALSE(FileEntry::exists(info));
}
