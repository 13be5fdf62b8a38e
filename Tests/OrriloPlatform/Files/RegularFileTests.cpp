/*
 * Exercises RegularFile's read, open, append and copy on regular files and on kinds they must
 * refuse: a folder, FIFOs, a link to /dev/zero, and a sparse file far over the bound. Every call
 * that could meet a FIFO runs under HostileFiles::returnsWithoutBlocking, given the FIFO's path,
 * so a call that waits for a writer or reader fails the test instead of hanging it. Refusals come
 * back as a Failure with a description, a null file, or false.
 */
#include "HostileFiles.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The bound is 1024 bytes, so the file of 1025 bytes is one over. A link to a regular file is read
// through. The folder, the FIFO, and the link to /dev/zero are not regular. The 200 MB sparse file
// is too large.
TEST(RegularFile, ReadsOnlyRegularFilesWithinTheBound)
{
    TestEnvironment environment;
    QDir().mkpath(environment.path(QStringLiteral("folder")));
    // The link is made before its target exists and dangles only until "plain" is written on the
    // next line.
    QFile::link(environment.path(QStringLiteral("plain")), environment.path(QStringLiteral("link-to-plain")));
    writeFile(environment.path(QStringLiteral("plain")), "contents");
    const struct
    {
        QString path;
        std::optional<QByteArray> contents;
        RegularFile::Failure failure;
    } cases[] = {
        {environment.path(QStringLiteral("plain")), QByteArray("contents"), {}},
        {environment.path(QStringLiteral("link-to-plain")), QByteArray("contents"), {}},
        {environment.path(QStringLiteral("missing")), std::nullopt, RegularFile::Failure::missing},
        {environment.path(QStringLiteral("folder")), std::nullopt, RegularFile::Failure::notRegular},
        {HostileFiles::fifo(environment.path(QStringLiteral("fifo"))), std::nullopt, RegularFile::Failure::notRegular},
        {HostileFiles::linkToDevZero(environment.path(QStringLiteral("zero"))), std::nullopt,
         RegularFile::Failure::notRegular},
        {HostileFiles::sparseFile(environment.path(QStringLiteral("huge")), 200 * 1024 * 1024), std::nullopt,
         RegularFile::Failure::tooLarge},
        {writeFile(environment.path(QStringLiteral("one-byte-over")), QByteArray(1025, 'x')), std::nullopt,
         RegularFile::Failure::tooLarge},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        RegularFile::ReadResult result;
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] { result = RegularFile::read(testCase.path, 1024); },
                                                         {environment.path(QStringLiteral("fifo"))}));
        EXPECT_EQ(result.contents, testCase.contents);
        // The failure is checked only on the rows that expect no contents; on success it is left
        // unexamined.
        if (!testCase.contents) {
            EXPECT_EQ(result.failure, testCase.failure);
            EXPECT_FALSE(result.errorDescription.isEmpty());
        }
    }
}

TEST(RegularFile, OpensForReadingWithoutBlockingOnAFifo)
{
    TestEnvironment environment;
    const QString fifo = HostileFiles::fifo(environment.path(QStringLiteral("pipe.png")));
    std::unique_ptr<QFile> file;
    // Starting from a value other than notRegular shows that the call itself set it.
    RegularFile::Failure failure = RegularFile::Failure::missing;
    EXPECT_TRUE(
        HostileFiles::returnsWithoutBlocking([&] { file = RegularFile::openForReading(fifo, &failure); }, {fifo}));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(failure, RegularFile::Failure::notRegular);

    // Called without a failure pointer, a plain file comes back open at its start.
    file = RegularFile::openForReading(writeFile(environment.path(QStringLiteral("plain")), "abc"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readAll(), QByteArray("abc"));
}

TEST(RegularFile, AppendsOnlyToRegularFiles)
{
    TestEnvironment environment;
    const QString log = environment.path(QStringLiteral("log"));
    // The first append creates the missing file, and the second adds after what is there.
    EXPECT_TRUE(RegularFile::append(log, "one\n"));
    EXPECT_TRUE(RegularFile::append(log, "two\n"));
    EXPECT_EQ(readFile(log), QByteArray("one\ntwo\n"));

    const QString fifo = HostileFiles::fifo(environment.path(QStringLiteral("fifo")));
    // No reader: opening for writing would wait for one.
    bool appended = true;
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] { appended = RegularFile::append(fifo, "x"); }, {fifo}));
    EXPECT_FALSE(appended);
    // The link leads to a character device, not a regular file, so the append is refused.
    EXPECT_FALSE(RegularFile::append(HostileFiles::linkToDevZero(environment.path(QStringLiteral("zero"))), "x"));
}

TEST(RegularFile, CopiesRegularFilesOnly)
{
    TestEnvironment environment;
    const QString source = writeFile(environment.path(QStringLiteral("source")), "payload");
    EXPECT_TRUE(RegularFile::copy(source, environment.path(QStringLiteral("copy"))));
    EXPECT_EQ(readFile(environment.path(QStringLiteral("copy"))), QByteArray("payload"));
    // Never over an existing file.
    EXPECT_FALSE(RegularFile::copy(source, environment.path(QStringLiteral("copy"))));

    const QString fifo = HostileFiles::fifo(environment.path(QStringLiteral("fifo")));
    bool copied = true;
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking(
        [&] { copied = RegularFile::copy(fifo, environment.path(QStringLiteral("fifo-copy"))); }, {fifo}));
    EXPECT_FALSE(copied);
    // A refused copy leaves no destination behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(environment.path(QStringLiteral("fifo-copy"))));
    // A link is not followed.
    QFile::link(source, environment.path(QStringLiteral("link")));
    EXPECT_FALSE(RegularFile::copy(environment.path(QStringLiteral("link")), environment.path(QStringLiteral("c2"))));
}
