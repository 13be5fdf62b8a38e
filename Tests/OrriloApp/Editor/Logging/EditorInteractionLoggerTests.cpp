/*
 * Checks the editor interaction logger, which writes each message as a UTC-timestamped line to a
 * main file and a fallback file. Each test builds a logger from two paths, calls log, and reads
 * the files back as raw bytes. The tests cover appending while two threads write at once, going on
 * when one or both locations cannot be written, refusing links and files that are not regular,
 * dropping text that has no UTF-8 form, and the standard paths. The last test goes through
 * EditorTestContext to check the line an opening editor window logs.
 */
#include "Editor/Logging/EditorInteractionLogger.h"
#include "EditorTestContext.h"

#include "OrriloSupport/OrriloReleaseTestConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path) { return readFile(path); }

} // namespace

TEST(EditorInteractionLogger, WritesTheSameTimedLineToBothFiles)
{
    // The main path lies under a home folder that does not exist yet, as the assertion below
    // confirms.
    TestEnvironment environment;
    const QString main = environment.path(QStringLiteral("home/.local/state/Orrilo/editor-interactions.log"));
    const QString fallback = environment.path(QStringLiteral("tmp-shared/orrilo-editor-interactions.log"));
    // Only the fallback's folder is made here, so a main folder that appears later must have been
    // made by the logger.
    QDir().mkpath(QFileInfo(fallback).absolutePath());
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(main).absolutePath()));

    // Creating the logger creates the log folder; the first line creates both files.
    const EditorInteractionLogger logger(main, fallback);
    EXPECT_TRUE(QFileInfo(QFileInfo(main).absolutePath()).isDir());
    logger.log(QStringLiteral("tool -> arrow"));
    logger.log(QString());

    const QByteArray written = contents(main);
    EXPECT_EQ(written, contents(fallback));
    const QList<QByteArray> lines = written.split('\n');
    // Two messages give two newline-terminated lines, so splitting on '\n' yields three pieces,
    // the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    // An ISO 8601 UTC time with milliseconds, then 'Z', one space and the message, captured as
    // group 1.
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z (.*)$"));
    const auto first = line.match(QString::fromUtf8(lines[0]));
    ASSERT_TRUE(first.hasMatch()) << lines[0].constData();
    EXPECT_EQ(first.captured(1), QStringLiteral("tool -> arrow"));
    // An empty message still gives a line: the time and one blank.
    const auto second = line.match(QString::fromUtf8(lines[1]));
    ASSERT_TRUE(second.hasMatch()) << lines[1].constData();
    EXPECT_TRUE(second.captured(1).isEmpty());
    EXPECT_TRUE(lines[1].endsWith("Z "));
    // The time is the current UTC time.
    const QDateTime stamped = QDateTime::fromString(QString::fromUtf8(lines[0].left(24)), Qt::ISODateWithMs);
    // A one-minute tolerance still rejects a stamp written in local time wherever the local offset
    // from UTC is not zero.
    EXPECT_LT(std::abs(stamped.secsTo(QDateTime::currentDateTimeUtc())), 60);
    // Owner-only: lines name the user's files.
    EXPECT_EQ(QFile::permissions(fallback) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST(EditorInteractionLogger, AppendsToWhatIsThereAndKeepsLinesWhole)
{
    TestEnvironment environment;
    // writeFile returns the path it wrote, so the main file already holds one line before the
    // logger opens it.
    const QString main = writeFile(environment.path(QStringLiteral("logs/main.log")), "earlier line\n");
    const QString fallback = environment.path(QStringLiteral("logs/fallback.log"));
    const EditorInteractionLogger logger(main, fallback);

    // Two windows logging at once, from two threads.
    const QString longMessage = QString(400, QLatin1Char('x'));
    // Each line is a prefix, an index and 400 'x' characters; if two writes were torn or mixed,
    // some line would end wrongly or hold the wrong count of 'x'.
    auto writer = [&](const QString& prefix) {
        for (int index = 0; index < 200; ++index)
            logger.log(prefix + QString::number(index) + longMessage);
    };
    // The same lambda runs with prefix "b" on a second thread while this thread runs it with "a",
    // so the logger is called from both at once.
    QThread* other = QThread::create(writer, QStringLiteral("b"));
    other->start();
    writer(QStringLiteral("a"));
    other->wait();
    delete other;

    const QList<QByteArray> lines = contents(main).split('\n');
    ASSERT_EQ(lines.first(), QByteArray("earlier line"));
    // The earlier line, 200 lines from each thread, and the empty piece after the final newline.
    EXPECT_EQ(lines.size(), 1 + 400 + 1);
    // The first and last pieces are skipped; prefixes and digits hold no 'x', so exactly 400 per
    // line means no line was split or merged.
    for (qsizetype index = 1; index + 1 < lines.size(); ++index) {
        EXPECT_TRUE(lines[index].endsWith(longMessage.toUtf8())) << index;
        EXPECT_EQ(lines[index].count('x'), 400) << index;
    }
    EXPECT_EQ(contents(fallback).count('\n'), 400);
}

TEST(EditorInteractionLogger, AFileThatCannotBeWrittenDoesNotStopTheOther)
{
    TestEnvironment environment;
    // A file where the log folder should be: the folder cannot be made, even by the superuser.
    const QString blocked = writeFile(environment.path(QStringLiteral("state")), "not a folder");
    const QString main = blocked + QStringLiteral("/Orrilo/editor-interactions.log");
    const QString fallback = environment.path(QStringLiteral("fallback.log"));

    const EditorInteractionLogger logger(main, fallback);
    logger.log(QStringLiteral("selected rectangle#ABCDEF"));
    EXPECT_FALSE(QFileInfo::exists(main));
    // Failure on the main side still leaves the fallback with the full timestamped line.
    EXPECT_TRUE(contents(fallback).endsWith(" selected rectangle#ABCDEF\n"));

    // Neither location writable: nothing happens, nothing fails.
    const EditorInteractionLogger nowhere(main, blocked + QStringLiteral("/fallback.log"));
    nowhere.log(QStringLiteral("tool -> none"));
    // The file used as a folder is untouched, so the failed writes left nothing behind.
    EXPECT_EQ(contents(blocked), QByteArray("not a folder"));
}

TEST(EditorInteractionLogger, TheSharedFallbackIsNeverFollowedOrForeign)
{
    TestEnvironment environment;
    const QString main = environment.path(QStringLiteral("main.log"));
    const QString victim = writeFile(environment.path(QStringLiteral("victim.txt")), "keep me\n");

    // A link planted at the fallback's name is not followed.
    const QString linked = environment.path(QStringLiteral("linked.log"));
    // The fallback path is made a symbolic link to the file whose content must stay as it is.
    ASSERT_TRUE(QFile::link(victim, linked));
    EditorInteractionLogger(main, linked).log(QStringLiteral("tool -> pen"));
    EXPECT_EQ(contents(victim), QByteArray("keep me\n"));
    EXPECT_TRUE(contents(main).endsWith(" tool -> pen\n"));

    // Nor is anything that is not a regular file written to (a pipe would block the editor).
    const QString pipe = environment.path(QStringLiteral("pipe.log"));
    // A named pipe with owner read and write; with no reader, opening it for writing would wait,
    // so reaching the next check shows the pipe was skipped.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EditorInteractionLogger(main, pipe).log(QStringLiteral("tool -> text"));
    EXPECT_TRUE(contents(main).endsWith(" tool -> text\n"));
}

TEST(EditorInteractionLogger, TextWithoutAUtf8FormIsDropped)
{
    TestEnvironment environment;
    const QString main = environment.path(QStringLiteral("main.log"));
    const QString fallback = environment.path(QStringLiteral("fallback.log"));
    const EditorInteractionLogger logger(main, fallback);
    // A lone surrogate at 0xD800 has no UTF-8 encoding, so this message is dropped whole, not
    // written in part.
    logger.log(QStringLiteral("broken ") + QChar(0xD800));
    // U+00E9 is written as the two UTF-8 bytes C3 A9, which the check below expects.
    logger.log(QStringLiteral("fine \u00e9"));
    EXPECT_FALSE(contents(main).contains("broken"));
    EXPECT_TRUE(contents(main).endsWith(" fine \xc3\xa9\n"));
}

TEST(EditorInteractionLogger, TheStandardFilesAreTheUserLogAndTheSharedTemporaryFile)
{
    TestEnvironment environment;
    // The fallback path is fixed in the shared temporary folder and does not depend on the test
    // environment.
    EXPECT_EQ(EditorInteractionLogger::standardFallbackLogFilePath(),
              QStringLiteral("/tmp/orrilo-editor-interactions.log"));
    // The release-test configuration names the same main log the application writes.
    const OrriloReleaseTestConfiguration configuration{OrriloReleaseTestConfiguration::processEnvironment()};
    // The expected main path is built from the home folder that the environment object supplies.
    EXPECT_EQ(configuration.editorInteractionLogFileURL(),
              environment.home() + QStringLiteral("/.local/state/Orrilo/editor-interactions.log"));
}

TEST(EditorInteractionLogger, AnOpeningWindowNamesItsFileAndBothLogs)
{
    EditorTestContext context;
    const QString screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot 1.png"), QSize(40, 30));
    const auto state = context.makeState(screenshot);
    state->handleAppear();
    // A single expected line means making the state logged nothing and handleAppear logged once,
    // naming the file by its name alone and both log paths after " | ".
    EXPECT_EQ(context.loggedMessages(),
              QStringList({QStringLiteral("editor opened for Shot 1.png | log=") + context.logFile()
                           + QStringLiteral(" | fallback=") + context.fallbackLogFile()}));
}
