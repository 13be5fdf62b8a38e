#include "FileSizeLimit.h"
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
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The screenshots and the home Trash share one file system, as they do in a home folder.
QString trashFolder(const TestEnvironment& environment) { return environment.dataHome() + QStringLiteral("/Trash"); }

QString infoPathFor(const TestEnvironment& environment, const QString& trashedPath)
{
    return trashFolder(environment) + QStringLiteral("/info/") + QFileInfo(trashedPath).fileName()
           + QStringLiteral(".trashinfo");
}

// The original path a record names, its URL escapes undone; empty without a Path line.
QByteArray recordedPath(const QByteArray& record)
{
    for (const QByteArray& line : record.split('\n'))
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5));
    return {};
}

// What the folder holds, hidden entries too.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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

// A record names its file's path URL-escaped, as the freedesktop Trash asks: a name with "%41", a
// space, a "#", a newline or a letter beyond ASCII reads back as itself, to this process and to
// trash-cli, and never as a path that points elsewhere.
TEST(Trash, EveryRecordNamesItsFileURLEscaped)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("shots"));
    const QStringList names{QStringLiteral("100%41.png"), QStringLiteral("two  words.png"),
                            QStringLiteral("hash#and?query.png"), QStringLiteral("line\nbreak.png"),
                            QStringLiteral("été à 10 h.png")};
    QStringList originals;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString original = writeFile(folder + QLatin1Char('/') + name, "pixels");
        originals.append(original);
        QString error;
        const std::optional<QString> trashed = Trash::moveToTrash(original, &error);
        ASSERT_TRUE(trashed.has_value()) << error.toStdString();
        EXPECT_EQ(*trashed, trashFolder(environment) + QStringLiteral("/files/") + name);
        const QByteArray record = readFile(infoPathFor(environment, *trashed));
        EXPECT_EQ(recordedPath(record), QFile::encodeName(original)) << record.toStdString();
        // Nothing but what a URL leaves as it is, and escapes.
        const QByteArray pathLine = record.split('\n').value(1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Path=([A-Za-z0-9._~/-]|%[0-9A-F]{2})+$"))
                        .match(QString::fromLatin1(pathLine))
                        .hasMatch())
            << pathLine.toStdString();
    }

    const QString trashList = QStandardPaths::findExecutable(QStringLiteral("trash-list"));
    ASSERT_FALSE(trashList.isEmpty()) << "trash-cli is one of the test packages";
    QProcess list;
    list.start(trashList, {});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listed = QString::fromUtf8(list.readAllStandardOutput());
    for (const QString& original : std::as_const(originals))
        EXPECT_TRUE(listed.contains(original)) << listed.toStdString();
}

// A record's name is its file's name and ".trashinfo": past 245 bytes it is longer than a name may
// be. Such a file is refused at once and stays where it was, and the Trash is left as it was.
TEST(Trash, ANameTooLongForItsRecordStaysWhereItIs)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("shots"));
    for (const int length : {245, 246, 255}) {
        SCOPED_TRACE(length);
        // "é" is two bytes: the lengths count bytes, as the file system does.
        const QString name =
            QStringLiteral("é").repeated(20) + QStringLiteral("s").repeated(length - 40 - 4) + QStringLiteral(".png");
        ASSERT_EQ(name.toUtf8().size(), length);
        const QString original = writeFile(folder + QLatin1Char('/') + name, "pixels");
        const QStringList recordsBefore = entriesOf(trashFolder(environment) + QStringLiteral("/info"));

        QString error;
        const std::optional<QString> trashed = Trash::moveToTrash(original, &error);
        if (length == 245) {
            ASSERT_TRUE(trashed.has_value()) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(original));
            EXPECT_EQ(recordedPath(readFile(infoPathFor(environment, *trashed))), QFile::encodeName(original));
            continue;
        }
        EXPECT_FALSE(trashed.has_value());
        EXPECT_TRUE(error.endsWith(QStringLiteral(": File name too long"))) << error.toStdString();
        EXPECT_EQ(readFile(original), "pixels");
        EXPECT_EQ(entriesOf(trashFolder(environment) + QStringLiteral("/info")), recordsBefore);
        EXPECT_FALSE(QFileInfo::exists(trashFolder(environment) + QStringLiteral("/files/") + name));
    }
}

// A record that cannot be written whole (here the process may write no more than a few bytes, as a
// full disk refuses them) leaves no record, empty or cut short, and the file stays where it was.
TEST(Trash, ARecordThatCannotBeWrittenLeavesNothingBehind)
{
    TestEnvironment environment;
    const QString original = writeFile(environment.path(QStringLiteral("shots/Shot.png")), "pixels");
    QString error;
    std::optional<QString> trashed;
    {
        const FileSizeLimit limit(8);
        trashed = Trash::moveToTrash(original, &error);
    }
    EXPECT_FALSE(trashed.has_value());
    EXPECT_TRUE(error.endsWith(QStringLiteral(": File too large"))) << error.toStdString();
    EXPECT_EQ(readFile(original), "pixels");
    EXPECT_EQ(entriesOf(trashFolder(environment) + QStringLiteral("/info")), QStringList());
    EXPECT_EQ(entriesOf(trashFolder(environment) + QStringLiteral("/files")), QStringList());

    // Once the record can be written, the move goes through.
    trashed = Trash::moveToTrash(original, &error);
    ASSERT_TRUE(trashed.has_value()) << error.toStdString();
    EXPECT_EQ(readFile(*trashed), "pixels");
}

// A file of the Trash that has no record (left by another program) keeps its name: the next file of
// that name takes another, and its record matches it.
TEST(Trash, AFileInTheTrashWithoutARecordKeepsItsName)
{
    TestEnvironment environment;
    const QString stray = writeFile(trashFolder(environment) + QStringLiteral("/files/Shot.png"), "stray");
    QDir().mkpath(trashFolder(environment) + QStringLiteral("/info"));
    const QString original = writeFile(environment.path(QStringLiteral("shots/Shot.png")), "pixels");

    QString error;
    const std::optional<QString> trashed = Trash::moveToTrash(original, &error);
    ASSERT_TRUE(trashed.has_value()) << error.toStdString();
    EXPECT_EQ(*trashed, trashFolder(environment) + QStringLiteral("/files/Shot.png.2"));
    EXPECT_EQ(readFile(stray), "stray");
    EXPECT_EQ(readFile(*trashed), "pixels");
    EXPECT_EQ(entriesOf(trashFolder(environment) + QStringLiteral("/info")), QStringList{"Shot.png.2.trashinfo"});
    EXPECT_EQ(recordedPath(readFile(infoPathFor(environment, *trashed))), QFile::encodeName(original));
}
