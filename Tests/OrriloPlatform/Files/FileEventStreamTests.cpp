/*
 * Exercises FileEventStream, which reports changes in one folder as batches of Events handed to a
 * callback on a DispatchQueue. The live tests create and start a stream on a scratch folder, act
 * on the file system, and then poll a Recorder until the awaited event arrives, because delivery
 * is asynchronous. Before taking counts, they make an empty queue.sync call to wait on the queue.
 * The translation tests feed hand-built inotify records straight to FileEventStream::translate.
 * That function merges records into per-path events, leaves an incomplete trailing record in the
 * buffer, and sets folderGone once the folder itself moves or vanishes.
 */
#include "OrriloPlatform/Files/FileEventStream.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ostream>
#include <sys/inotify.h>

namespace {

using Event = FileEventStream::Event;

// An event counts as a candidate, meaning a file that may be there to look at, unless it reports a
// removal or asks for a rescan. The arriving end of a rename, which has itemRenamed but not
// itemRemoved, stays a candidate.
bool isCandidate(const Event& event)
{
    return !(event.flags & (FileEventStream::itemRemoved | FileEventStream::mustScanSubDirs));
}

// Collects what a stream delivers, from the queue's thread.
class Recorder
{
public:
    // The callback runs on the queue's thread while the test thread reads through events() and
    // threads(), so both sides take m_mutex. The thread's objectName is kept so that a test can
    // compare it with the queue's label.
    FileEventStream::Callback callback()
    {
        return [this](const QList<Event>& batch) {
            QMutexLocker lock(&m_mutex);
            m_events += batch;
            m_threads.append(QThread::currentThread()->objectName());
        };
    }

    QList<Event> events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QStringList threads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }
    // Polls a fresh copy of everything delivered so far, for up to ten seconds, while qWaitFor
    // keeps the test thread's events flowing. It returns true once any single event matches, so
    // earlier unrelated events do not get in the way.
    bool waitFor(const std::function<bool(const Event&)>& matches) const
    {
        return QTest::qWaitFor(
            [&] {
                const QList<Event> seen = events();
                return std::any_of(seen.cbegin(), seen.cend(), matches);
            },
            10000);
    }
    // The event must be at exactly this path and be neither a removal nor a rescan request.
    bool waitForCandidate(const QString& path) const
    {
        return waitFor([&](const Event& event) { return event.path == path && isCandidate(event); });
    }

private:
    // The mutex is mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    QList<Event> m_events;
    QStringList m_threads;
};

class FileEventStreamTest : public ::testing::Test
{
protected:
    // Both folders sit in one temporary folder, so a rename between them is a true rename on a
    // single file system.
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        folder = m_scratch.filePath(QStringLiteral("watched"));
        outside = m_scratch.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(outside));
    }

    // Watches whatever folder holds at the moment of the call, so tests that reassign folder first
    // get their own path. Failures are reported with EXPECT and a null pointer is returned, which
    // leaves the caller's ASSERT_TRUE(stream) to end the test.
    std::unique_ptr<FileEventStream> startStream(FileEventStream::Callback callback)
    {
        QString error;
        auto stream = FileEventStream::create(folder, 0.02, std::move(callback), &error);
        EXPECT_TRUE(stream) << error.toStdString();
        if (stream) {
            EXPECT_TRUE(stream->start(queue));
        }
        return stream;
    }

    // Event paths are compared with == against this, so it must build the same text the stream
    // reports: the folder, one slash, then the name.
    QString inFolder(const QString& name) const { return folder + QLatin1Char('/') + name; }

    QTemporaryDir m_scratch;
    QString folder;
    QString outside;
    // Every stream's callback runs on this queue's thread, and its label is what the delivering
    // thread's objectName is checked against.
    DispatchQueue queue{QStringLiteral("Orrilo.Test.FileEvents")};
};

// One inotify record as the kernel lays it out, the name padded with zeros.
QByteArray record(quint32 mask, const QByteArray& name = {}, int watch = 1)
{
    // The name field holds the name plus a terminating zero, rounded up to a multiple of 16. For
    // example, "a.png" is 5 bytes, or 6 with the zero, giving a len of 16. An empty name gives a
    // len of 0 and no name field at all.
    const quint32 length = name.isEmpty() ? 0 : quint32((name.size() + 1 + 15) / 16 * 16);
    inotify_event header{};
    header.wd = watch;
    header.mask = mask;
    header.len = length;
    // The header's bytes are taken as they lie in memory, so a record is sizeof header plus len
    // bytes, laid out as inotify_event is on this machine.
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    QByteArray padded = name;
    padded.resize(length, '\0');
    return bytes + padded;
}

} // namespace

// gtest looks up PrintTo for the types it prints, so a failing comparison of event lists shows
// each event's path, its flags in hex and its cookie.
void PrintTo(const FileEventStream::Event& event, std::ostream* stream)
{
    *stream << '{' << event.path.toStdString() << ", 0x" << std::hex << event.flags << std::dec << ", cookie "
            << event.renameCookie << '}';
}

TEST_F(FileEventStreamTest, AWrittenFileIsReportedOnTheQueueWithItsFullPath)
{
    Recorder recorder;
    const auto stream = startStream(recorder.callback());
    ASSERT_TRUE(stream);

    writeFile(inFolder(QStringLiteral("Screenshot 1.png")), "png bytes");
    const QString path = inFolder(QStringLiteral("Screenshot 1.png"));
    // The creation flag is awaited first and the close second, which passes whether the two arrive
    // merged into one event or as separate ones.
    ASSERT_TRUE(recorder.waitFor(
        [&](const Event& event) { return event.path == path && (event.flags & FileEventStream::itemCreated); }));
    // The close after writing is reported with a flag of its own: the moment the file is complete.
    ASSERT_TRUE(recorder.waitFor([&](const Event& event) {
        return event.path == path && (event.flags & FileEventStream::itemClosedAfterWrite);
    }));
    // Nothing else happens in the folder, so every event concerns this one file and must carry its
    // full path and the file flag, with no removal or rescan.
    for (const Event& event : recorder.events()) {
        EXPECT_EQ(event.path, path);
        EXPECT_TRUE(isCandidate(event));
        EXPECT_TRUE(event.flags & FileEventStream::itemIsFile);
    }
    // Each batch must have been delivered on the thread named after the queue.
    for (const QString& thread : recorder.threads())
        EXPECT_EQ(thread, queue.label());
}

TEST_F(FileEventStreamTest, RemovalsAndRenamesCarryTheWatchersFlags)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& folder, const QString& outside)> prepare;
        std::function<void(const QString& folder, const QString& outside)> act;
        // This is the name whose full path the awaited event carries. A zero removed means the
        // awaited event is an arrival: a candidate with itemRenamed.
        QString expectedName;
        // The flags of a removal: a file deleted, or moved away.
        quint32 removed;
    } cases[] = {
        {"file removed", [](const QString& f, const QString&) { writeFile(f + "/gone.png", "x"); },
         [](const QString& f, const QString&) { QFile::remove(f + "/gone.png"); }, QStringLiteral("gone.png"),
         FileEventStream::itemRemoved},
        {"renamed into the folder", [](const QString&, const QString& o) { writeFile(o + "/in.png", "x"); },
         [](const QString& f, const QString& o) { QFile::rename(o + "/in.png", f + "/arrived.png"); },
         QStringLiteral("arrived.png"), 0},
        {"renamed out of the folder", [](const QString& f, const QString&) { writeFile(f + "/leaving.png", "x"); },
         [](const QString& f, const QString& o) { QFile::rename(f + "/leaving.png", o + "/left.png"); },
         QStringLiteral("leaving.png"), FileEventStream::itemRemoved | FileEventStream::itemRenamed},
        {"renamed inside, old name", [](const QString& f, const QString&) { writeFile(f + "/old.png", "x"); },
         [](const QString& f, const QString&) { QFile::rename(f + "/old.png", f + "/new.png"); },
         QStringLiteral("old.png"), FileEventStream::itemRemoved | FileEventStream::itemRenamed},
        {"renamed inside, new name", [](const QString& f, const QString&) { writeFile(f + "/old2.png", "x"); },
         [](const QString& f, const QString&) { QFile::rename(f + "/old2.png", f + "/new2.png"); },
         QStringLiteral("new2.png"), 0},
    };
    // Each file is prepared before its stream starts, so only the act is seen. Files from earlier
    // cases stay in the folder, which is why the two inside renames use different names.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.prepare(folder, outside);
        Recorder recorder;
        const auto stream = startStream(recorder.callback());
        ASSERT_TRUE(stream);
        testCase.act(folder, outside);
        const QString path = inFolder(testCase.expectedName);
        EXPECT_TRUE(recorder.waitFor([&](const Event& event) {
            // A removal must match exactly, the expected flags plus itemIsFile and nothing else,
            // so a move out must give itemRemoved|itemRenamed|itemIsFile with nothing merged in.
            // An arrival only needs to be a candidate with itemRenamed.
            return event.path == path
                   && (testCase.removed ? event.flags == (testCase.removed | FileEventStream::itemIsFile)
                                        : (isCandidate(event) && (event.flags & FileEventStream::itemRenamed)));
        }));
    }
}

// A file renamed within the folder is told from one moved out and another moved in: the two ends
// of its rename carry one cookie, and the end of a move across the folder's edge shares its cookie
// with no other event.
TEST_F(FileEventStreamTest, BothEndsOfARenameWithinTheFolderCarryOneCookie)
{
    writeFile(inFolder(QStringLiteral("old.png")), "x");
    writeFile(outside + QStringLiteral("/arriving.png"), "x");
    Recorder recorder;
    const auto stream = startStream(recorder.callback());
    ASSERT_TRUE(stream);
    // The renames are made in this order: one inside the folder, the new name out of the folder,
    // then a file in from outside. Waiting for the last arrival covers all three.
    ASSERT_TRUE(QFile::rename(inFolder(QStringLiteral("old.png")), inFolder(QStringLiteral("new.png"))));
    ASSERT_TRUE(QFile::rename(inFolder(QStringLiteral("new.png")), outside + QStringLiteral("/left.png")));
    ASSERT_TRUE(QFile::rename(outside + QStringLiteral("/arriving.png"), inFolder(QStringLiteral("arrived.png"))));
    ASSERT_TRUE(recorder.waitForCandidate(inFolder(QStringLiteral("arrived.png"))));

    const QList<Event> events = recorder.events();
    // Returns the cookie of the first event at that name whose removal flag is as asked, or 0 if
    // there is none. The removed end of a rename is its old name, and the other end is its new
    // name.
    const auto cookieOf = [&](const QString& name, bool removed) {
        for (const Event& event : events)
            if (event.path == inFolder(name) && bool(event.flags & FileEventStream::itemRemoved) == removed)
                return event.renameCookie;
        return 0u;
    };
    // Counts every recorded event that carries the given cookie.
    const auto sharing = [&](quint32 cookie) {
        return std::count_if(events.cbegin(), events.cend(),
                             [&](const Event& event) { return event.renameCookie == cookie; });
    };
    const quint32 within = cookieOf(QStringLiteral("old.png"), true);
    EXPECT_NE(within, 0u);
    EXPECT_EQ(cookieOf(QStringLiteral("new.png"), false), within);
    // Exactly two events hold the inside rename's cookie, so neither end of the later moves may
    // reuse it.
    EXPECT_EQ(sharing(within), 2);
    // new.png leaving and arrived.png arriving each cross the folder's edge. Because cookieOf
    // gives 0 when nothing is found, the nonzero check also proves each event was reported.
    for (const quint32 acrossTheEdge :
         {cookieOf(QStringLiteral("new.png"), true), cookieOf(QStringLiteral("arrived.png"), false)}) {
        EXPECT_NE(acrossTheEdge, 0u);
        EXPECT_EQ(sharing(acrossTheEdge), 1);
    }
}

TEST_F(FileEventStreamTest, EntriesOfSubfoldersGiveNoEvents)
{
    Recorder recorder;
    const auto stream = startStream(recorder.callback());
    ASSERT_TRUE(stream);

    const QString subfolder = inFolder(QStringLiteral("nested"));
    ASSERT_TRUE(QDir().mkpath(subfolder));
    writeFile(subfolder + QStringLiteral("/deep.png"), "x");
    QFile::rename(subfolder + QStringLiteral("/deep.png"), subfolder + QStringLiteral("/deeper.png"));
    QFile::remove(subfolder + QStringLiteral("/deeper.png"));
    // The marker is written last, so by the time its event arrives, the earlier nested steps are
    // taken to have been read.
    writeFile(inFolder(QStringLiteral("marker.png")), "x");
    ASSERT_TRUE(recorder.waitForCandidate(inFolder(QStringLiteral("marker.png"))));

    // The nested folder's own creation may be reported, flagged as a directory, but nothing that
    // happens inside it may be.
    for (const Event& event : recorder.events()) {
        EXPECT_FALSE(event.path.startsWith(subfolder + QLatin1Char('/'))) << event.path.toStdString();
        if (event.path == subfolder) {
            EXPECT_TRUE(event.flags & FileEventStream::itemIsDir);
        }
    }
}

TEST_F(FileEventStreamTest, TheFolderGoingAwayAsksOnceForARescan)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString& folder, const QString& outside)> act;
    } cases[] = {
        {"removed", [](const QString& f, const QString&) { return QDir(f).removeRecursively(); }},
        {"moved away",
         [](const QString& f, const QString& o) {
             // After the move, a file is written into the folder at its new place to see whether
             // the stream keeps following it. An empty return from writeFile is taken as failure.
             return QDir().rename(f, o + "/moved") && !writeFile(o + "/moved/after.png", "x").isEmpty();
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The folder is made again on each round, because the previous case removed it or moved it
        // away.
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(inFolder(QStringLiteral("present.png")), "x");
        Recorder recorder;
        const auto stream = startStream(recorder.callback());
        ASSERT_TRUE(stream);

        ASSERT_TRUE(testCase.act(folder, outside));
        ASSERT_TRUE(recorder.waitFor([&](const Event& event) {
            // The rescan request carries the folder's own path with mustScanSubDirs as its only
            // flag.
            return event.path == folder && event.flags == FileEventStream::mustScanSubDirs;
        }));
        // The empty sync waits on the queue, so that a second rescan request queued behind the
        // first would be counted.
        queue.sync([] {});
        const QList<Event> events = recorder.events();
        EXPECT_EQ(std::count_if(events.cbegin(), events.cend(),
                                [](const Event& event) { return event.flags & FileEventStream::mustScanSubDirs; }),
                  1);
        // Nothing is reported under the old path for what happens in the moved folder.
        for (const Event& event : events)
            EXPECT_NE(event.path, inFolder(QStringLiteral("after.png")));
        // outside is emptied between cases so that the name "moved" is free for the next case.
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
    }
}

TEST_F(FileEventStreamTest, AFolderCreatedAgainIsWatchedAgainAsSoonAsItExists)
{
    const struct
    {
        const char* name;
        QString removed; // what goes away: the folder itself, or the folder that holds it
    } cases[] = {
        {"the folder", QString()},
        {"its parent too", QStringLiteral("parent")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // folder is reassigned before startStream, which watches whatever folder then holds. gone
        // is what actually gets removed: the folder itself or its parent.
        folder = testCase.removed.isEmpty() ? m_scratch.filePath(QStringLiteral("again"))
                                            : m_scratch.filePath(testCase.removed + QStringLiteral("/again"));
        const QString gone = testCase.removed.isEmpty() ? folder : m_scratch.filePath(testCase.removed);
        ASSERT_TRUE(QDir().mkpath(folder));
        Recorder recorder;
        const auto stream = startStream(recorder.callback());
        ASSERT_TRUE(stream);

        ASSERT_TRUE(QDir(gone).removeRecursively());
        // The removal gives the first rescan request, with flags exactly mustScanSubDirs.
        ASSERT_TRUE(
            recorder.waitFor([&](const Event& event) { return event.flags == FileEventStream::mustScanSubDirs; }));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Back: a rescan is asked for (files may have arrived in between), and new files are seen.
        ASSERT_TRUE(recorder.waitFor([&](const Event&) {
            const QList<Event> events = recorder.events();
            return std::count_if(events.cbegin(), events.cend(),
                                 [&](const Event& event) {
                                     return event.path == folder && event.flags == FileEventStream::mustScanSubDirs;
                                 })
                   == 2;
        }));
        // A file written after the return must still be reported, which shows the watch is on the
        // folder made again.
        writeFile(inFolder(QStringLiteral("Screenshot after.png")), "x");
        EXPECT_TRUE(recorder.waitForCandidate(inFolder(QStringLiteral("Screenshot after.png"))));
    }
}

TEST(FileEventStreamTranslation, RecordsOfOtherWatchesAreDropped)
{
    const QString folder = QStringLiteral("/shots");
    // Only records of the watch number given last, here 2, count. Watch 1's IN_IGNORED and watch
    // 3's create are dropped, so folderGone stays false. The overflow record with watch -1 is kept
    // all the same and becomes the rescan request.
    QByteArray buffer = record(IN_IGNORED, {}, 1) + record(IN_CREATE, "x", 3) + record(IN_CREATE, "a.png", 2)
                        + record(IN_Q_OVERFLOW, {}, -1);
    bool folderGone = false;
    EXPECT_EQ(FileEventStream::translate(folder, buffer, folderGone, 2),
              (QList<Event>{
                  {QStringLiteral("/shots/a.png"), FileEventStream::itemCreated | FileEventStream::itemIsFile},
                  {folder, FileEventStream::mustScanSubDirs},
              }));
    EXPECT_FALSE(folderGone);
}

TEST(FileEventStreamTranslation, LostEventsAskForARescanAndPartialRecordsWait)
{
    const QString folder = QStringLiteral("/shots");
    // The create and modify of a.png merge into one event, the two overflows in a row ask for a
    // single rescan, and the removed folder entry keeps itemIsDir.
    QByteArray buffer = record(IN_CREATE, "a.png") + record(IN_MODIFY, "a.png") + record(IN_Q_OVERFLOW, {}, -1)
                        + record(IN_Q_OVERFLOW, {}, -1) + record(IN_DELETE | IN_ISDIR, "old folder");
    const QByteArray tail = record(IN_CLOSE_WRITE, "b.png");
    // The last record is cut five bytes short, so it cannot be read yet.
    buffer += tail.left(tail.size() - 5);

    bool folderGone = false;
    EXPECT_EQ(FileEventStream::translate(folder, buffer, folderGone),
              (QList<Event>{
                  {QStringLiteral("/shots/a.png"),
                   FileEventStream::itemCreated | FileEventStream::itemModified | FileEventStream::itemIsFile},
                  {folder, FileEventStream::mustScanSubDirs},
                  {QStringLiteral("/shots/old folder"), FileEventStream::itemRemoved | FileEventStream::itemIsDir},
              }));
    EXPECT_FALSE(folderGone);
    // Whole records are consumed from the buffer, and only the incomplete tail stays for the next
    // call.
    EXPECT_EQ(buffer, tail.left(tail.size() - 5));

    buffer += tail.right(5);
    // With the last five bytes added, the record completes. The folder is given here with a
    // trailing slash, yet the path still has a single slash: /shots/b.png.
    EXPECT_EQ(FileEventStream::translate(folder + QLatin1Char('/'), buffer, folderGone),
              (QList<Event>{{QStringLiteral("/shots/b.png"),
                             FileEventStream::itemClosedAfterWrite | FileEventStream::itemIsFile}}));
    EXPECT_TRUE(buffer.isEmpty());
}

// A merged event tells whether its file's writer closed it after its last write: a write that
// follows a close starts a new event, and what follows a close without writing (attributes) joins it.
TEST(FileEventStreamTranslation, AWriteAfterACloseIsAnEventOfItsOwn)
{
    const QString folder = QStringLiteral("/shots");
    // The create, modify, close-write and attrib merge into the first event. The modify after the
    // close starts a second event, which takes the next modify and close-write. The create after
    // that close starts a third.
    QByteArray buffer = record(IN_CREATE, "a.png") + record(IN_MODIFY, "a.png") + record(IN_CLOSE_WRITE, "a.png")
                        + record(IN_ATTRIB, "a.png") + record(IN_MODIFY, "a.png") + record(IN_MODIFY, "a.png")
                        + record(IN_CLOSE_WRITE, "a.png") + record(IN_CREATE, "a.png");
    bool folderGone = false;
    constexpr quint32 file = FileEventStream::itemIsFile;
    EXPECT_EQ(FileEventStream::translate(folder, buffer, folderGone),
              (QList<Event>{
                  {QStringLiteral("/shots/a.png"), FileEventStream::itemCreated | FileEventStream::itemModified
                                                       | FileEventStream::itemClosedAfterWrite
                                                       | FileEventStream::itemInodeMetaMod | file},
                  {QStringLiteral("/shots/a.png"),
                   FileEventStream::itemModified | FileEventStream::itemClosedAfterWrite | file},
                  {QStringLiteral("/shots/a.png"), FileEventStream::itemCreated | file},
              }));
}

TEST(FileEventStreamTranslation, NothingIsReportedAfterTheFolderWentAway)
{
    const QString folder = QStringLiteral("/shots");
    // The attrib and the move-out of c.png stay two events. IN_MOVE_SELF is the folder itself
    // moving: it gives the rescan request and sets folderGone, and the create and IN_IGNORED after
    // it give nothing.
    QByteArray buffer = record(IN_ATTRIB, "c.png") + record(IN_MOVED_FROM, "c.png") + record(IN_MOVE_SELF)
                        + record(IN_CREATE, "elsewhere.png") + record(IN_IGNORED);
    bool folderGone = false;
    EXPECT_EQ(FileEventStream::translate(folder, buffer, folderGone),
              (QList<Event>{
                  {QStringLiteral("/shots/c.png"), FileEventStream::itemInodeMetaMod | FileEventStream::itemIsFile},
                  {QStringLiteral("/shots/c.png"),
                   FileEventStream::itemRemoved | FileEventStream::itemRenamed | FileEventStream::itemIsFile},
                  {folder, FileEventStream::mustScanSubDirs},
              }));
    EXPECT_TRUE(folderGone);

    // Once folderGone is set, later records give no events but are still consumed from the buffer.
    buffer = record(IN_MOVED_TO, "later.png");
    EXPECT_TRUE(FileEventStream::translate(folder, buffer, folderGone).isEmpty());
    EXPECT_TRUE(buffer.isEmpty());
}

// A folder that is not there yet (a fresh account's screenshot folder before the first screenshot)
// is watched from the moment it comes into being, however it comes: what it holds by then is
// asked for with a rescan, and later files are reported.
TEST_F(FileEventStreamTest, AMissingFolderIsWatchedOnceItComesIntoBeing)
{
    const struct
    {
        const char* name;
        const char* existing; // what is there of the way, relative to the case's folder
        const char* folder;
        std::function<bool(const QString& root, const QString& folder)> bring;
    } cases[] = {
        {"made", "Pictures", "Pictures/Screenshots", [](const QString&, const QString& f) { return QDir().mkdir(f); }},
        {"made with its parent", "", "Pictures/Screenshots",
         [](const QString&, const QString& f) { return QDir().mkpath(f); }},
        {"moved into place", "Pictures", "Pictures/Screenshots",
         [](const QString& r, const QString& f) {
             // The file is already inside when the folder appears at its place, so only the rescan
             // request can account for it.
             return !writeFile(r + "/staging/Screenshot early.png", "x").isEmpty() && QDir().rename(r + "/staging", f);
         }},
        {"a link made to a folder", "Pictures", "Pictures/Screenshots",
         [](const QString& r, const QString& f) {
             return QDir().mkpath(r + "/target") && QFile::link(r + "/target", f);
         }},
        {"a dangling link that starts to resolve", "Pictures", "Pictures/Screenshots",
         [](const QString& r, const QString& f) {
             // The link is made first, pointing at nothing, and its target only afterwards, so the
             // folder comes into being when the target does.
             return QFile::link(r + "/later/shots", f) && QDir().mkpath(r + "/later/shots");
         }},
        {"a relative link on the way that starts to resolve", "home", "home/Pictures/Screenshots",
         [](const QString& r, const QString& f) {
             // The relative target ../elsewhere is read from home, so Pictures points at
             // root/elsewhere. Screenshots appears once elsewhere/Screenshots is made, and isDir
             // confirms the whole path resolves.
             return QFile::link(QStringLiteral("../elsewhere"), r + "/home/Pictures")
                    && QDir().mkpath(r + "/elsewhere/Screenshots") && QFileInfo(f).isDir();
         }},
    };
    int index = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets its own root, so links and folders from earlier cases cannot satisfy a
        // later one.
        const QString root = m_scratch.filePath(QStringLiteral("case-%1").arg(index++));
        // With an empty existing part only the root is made, which leaves both Pictures and
        // Screenshots still to come.
        ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(testCase.existing)));
        folder = root + QLatin1Char('/') + QLatin1String(testCase.folder);
        Recorder recorder;
        // The stream starts while the folder does not exist, so startStream's check that creation
        // succeeded shows a missing folder is accepted.
        const auto stream = startStream(recorder.callback());
        ASSERT_TRUE(stream);

        ASSERT_TRUE(testCase.bring(root, folder));
        ASSERT_TRUE(recorder.waitFor([&](const Event& event) {
            return event.path == folder && event.flags == FileEventStream::mustScanSubDirs;
        }));
        writeFile(inFolder(QStringLiteral("Screenshot after.png")), "x");
        EXPECT_TRUE(recorder.waitForCandidate(inFolder(QStringLiteral("Screenshot after.png"))));
    }
}

TEST_F(FileEventStreamTest, CreateGivesNoneForWhatCannotBeWatched)
{
    const QString file = writeFile(inFolder(QStringLiteral("plain.png")), "x");
    // A regular file, a path below a regular file and an empty path are each refused with an
    // error, while a missing folder with missing parents is accepted in the test above.
    for (const QString& path : {file, file + QStringLiteral("/below"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(FileEventStream::create(
            path, 0.02, [](const QList<Event>&) {}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(FileEventStreamTest, EndingTheStreamInsideItsCallbackStopsDelivery)
{
    const struct
    {
        const char* name;
        bool destroy;
    } cases[] = {{"stop", false}, {"destroy", true}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A second stream on the same folder and queue shows when later changes have been read.
        Recorder witness;
        const auto witnessStream = startStream(witness.callback());
        ASSERT_TRUE(witnessStream);

        std::atomic<int> calls{0};
        std::unique_ptr<FileEventStream> stream;
        const bool destroy = testCase.destroy;
        // The callback holds stream by reference, so it ends the very stream that is calling it:
        // reset destroys the stream from inside its own callback, while stop leaves it alive but
        // stopped.
        stream = FileEventStream::create(folder, 0.02, [&stream, &calls, destroy](const QList<Event>&) {
            ++calls;
            if (destroy)
                stream.reset();
            else
                stream->stop();
        });
        ASSERT_TRUE(stream);
        ASSERT_TRUE(stream->start(queue));

        const QString first = inFolder(QStringLiteral("first-%1.png").arg(testCase.name));
        writeFile(first, "x");
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls.load() > 0; }, 10000));
        const QString second = inFolder(QStringLiteral("second-%1.png").arg(testCase.name));
        // A second file and the removal of the first follow the first delivery. Once the witness
        // has seen the removal, the stream under test would also have had these changes to
        // deliver, had it kept running.
        writeFile(second, "y");
        QFile::remove(first);
        ASSERT_TRUE(witness.waitFor([&](const Event& event) { return event.path == first && !isCandidate(event); }));
        queue.sync([] {});
        // Exactly one call means nothing was delivered after the stream ended itself.
        EXPECT_EQ(calls.load(), 1);
        if (stream) {
            // A stream that stopped itself inside its callback cannot be started again.
            EXPECT_FALSE(stream->start(queue));
        }
    }
}

TEST_F(FileEventStreamTest, StopFromAnotherThreadWaitsForARunningCallback)
{
    Recorder witness;
    const auto witnessStream = startStream(witness.callback());
    ASSERT_TRUE(witnessStream);

    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    // The callback sleeps for 200 ms, so stop on the test thread is called while it is still
    // running.
    const auto stream = startStream([&](const QList<Event>&) {
        ++calls;
        entered = true;
        QThread::msleep(200);
        finished = true;
    });
    ASSERT_TRUE(stream);

    writeFile(inFolder(QStringLiteral("slow.png")), "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 10000));
    stream->stop();
    // stop has returned only after the running callback finished, so finished is already true.
    EXPECT_TRUE(finished.load());
    const int callsAtStop = calls.load();

    writeFile(inFolder(QStringLiteral("after-stop.png")), "x");
    ASSERT_TRUE(witness.waitForCandidate(inFolder(QStringLiteral("after-stop.png"))));
    queue.sync([] {});
    // The file the witness saw after stop produced no further calls.
    EXPECT_EQ(calls.load(), callsAtStop);
    // A second stop on a stream that is already stopped is allowed.
    stream->stop();
}
