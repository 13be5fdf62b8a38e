#include "OrriloPlatform/Files/FileAttributes.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"
#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/FileRemoval.h"
#include "OrriloPlatform/Files/FolderListing.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// UTF-8 names read exactly as Qt reads them, and go back to their bytes.
TEST(PathEncoding, Utf8ReadsAsQtReadsIt)
{
    for (const char* name :
         {"Screenshot 2026-12-17 at 09.00.00.png", "café.png", "スクリーンショット.png", "😀 party.png", ""}) {
        SCOPED_TRACE(name);
        const QByteArray bytes(name);
        EXPECT_EQ(PathEncoding::decode(bytes), QString::fromUtf8(bytes));
        EXPECT_EQ(PathEncoding::encode(QString::fromUtf8(bytes)), bytes);
        EXPECT_FALSE(PathEncoding::hasUndecodableBytes(PathEncoding::decode(bytes)));
    }
}

// Any bytes, UTF-8 or not, come back as they were: the name of a Latin-1 disk, bytes UTF-8 forbids
// (overlong forms, surrogates, beyond U+10FFFF, sequences cut short) and random ones.
TEST(PathEncoding, EveryNameGoesBackToItsBytes)
{
    QList<QByteArray> names{
        QByteArray("caf\xe9 latin1.png"),     QByteArray("\xc0\xaf overlong"),
        QByteArray("\xed\xa0\x80 surrogate"), QByteArray("\xf4\x90\x80\x80 too high"),
        QByteArray("cut \xe2\x82"),           QByteArray("\xff\xfe"),
        QByteArray("\x80 lone continuation"), QByteArray("\xe9\xf0\x9f\x98\x80 before a valid emoji"),
    };
    QRandomGenerator random(17);
    for (int index = 0; index < 5000; ++index) {
        QByteArray bytes(1 + int(random.bounded(24)), Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(1 + random.bounded(255));
        names.append(bytes);
    }
    for (const QByteArray& bytes : names) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString text = PathEncoding::decode(bytes);
        ASSERT_EQ(PathEncoding::encode(text), bytes);
        EXPECT_EQ(PathEncoding::hasUndecodableBytes(text), !QByteArrayView(bytes).isValidUtf8());
    }
    // What the user reads of the name: all but the byte that is no UTF-8.
    EXPECT_TRUE(PathEncoding::decode("caf\xe9 latin1.png").startsWith(QStringLiteral("caf")));
    EXPECT_TRUE(PathEncoding::decode("caf\xe9 latin1.png").endsWith(QStringLiteral(" latin1.png")));
}

// A file whose name is no UTF-8 is listed, examined and read like any other.
TEST(PathEncoding, AFileNamedInLatin1IsListedExaminedAndRead)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    writeFile(folder + QStringLiteral("/plain.png"), "plain");
    const QByteArray latin1 = QFile::encodeName(folder) + "/caf\xe9 latin1.png";
    const int descriptor = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "picture", 7), 7);
    ::close(descriptor);

    const std::optional<QStringList> names = FolderListing::entryNames(folder);
    ASSERT_TRUE(names.has_value());
    ASSERT_EQ(names->size(), 2);
    const QString name = names->at(0) == QStringLiteral("plain.png") ? names->at(1) : names->at(0);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_EQ(PathEncoding::encode(path), latin1);
    const std::optional<FileAttributes> attributes = FileAttributes::read(path);
    ASSERT_TRUE(attributes.has_value());
    EXPECT_TRUE(attributes->isRegularFile);
    EXPECT_EQ(attributes->size, 7);
    EXPECT_TRUE(FileEntry::itself(path).has_value());
    EXPECT_TRUE(FileChangeStamp::of(path).isRegularFile);
    const RegularFile::ReadResult read = RegularFile::read(path, 1024);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read.contents, "picture");
    // Qt's own removal of the test's folder cannot reach the file.
    EXPECT_TRUE(FileRemoval::removeFile(path));
    EXPECT_FALSE(FileEntry::exists(path));
}

// A file URL handed to other programs (a drag, the file manager) names the file's own bytes.
TEST(PathEncoding, AFileUrlNamesTheFilesOwnBytes)
{
    const QString latin1 = PathEncoding::decode("/home/ann/Pictures/caf\xe9 latin1.png");
    EXPECT_EQ(PathEncoding::fileUrl(latin1).toEncoded(), "file:///home/ann/Pictures/caf%E9%20latin1.png");
    const QString utf8 = QStringLiteral("/home/ann/Pictures/café #1.png");
    EXPECT_EQ(PathEncoding::fileUrl(utf8), QUrl::fromLocalFile(utf8));
}
