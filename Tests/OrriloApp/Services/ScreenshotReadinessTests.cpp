#include "HostileImages.h"
#include "Models/AppSettings.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotWatcher.h"
#include "TestEnvironment.h"
#include "WatcherFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

const QSize pictureSize(320, 200);

// A picture whose encoding runs over many blocks, carrying a text chunk as a screenshot tool's does.
QByteArray encoded(const char* format)
{
    QImage image(pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x + 3 * y) % 256));
    image.setText(QStringLiteral("Software"), QStringLiteral("tests"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

// How a file comes into the folder: its writer creates it there and holds it open, or it is
// written elsewhere, moved in, and then opened again by a writer that goes on writing.
enum class Route { writtenInPlace, movedIn };

struct Piece
{
    int pauseMilliseconds; // before the piece is written
    qsizetype end;         // the file's length once it is
};

// How long a writer may stay quiet here before its file is given up.
constexpr int writerWaitLimit = 5000;

int openFile(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
}

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Opens (creating or emptying) the file, writes the bytes and closes it.
bool writeClosed(const QString& path, const QByteArray& bytes, int flags = O_WRONLY | O_CREAT | O_TRUNC)
{
    const int descriptor = openFile(path, flags);
    const bool written = descriptor >= 0 && writeAll(descriptor, bytes);
    return ::close(descriptor) == 0 && written;
}

bool renamed(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// One writer's moves on a thread of its own; `finishing` is set just before its last move.
class ScriptedWriter
{
public:
    using Script = std::function<bool(const QString& path, const QByteArray& bytes, std::atomic<bool>& finishing)>;

    ScriptedWriter(const QString& path, const QByteArray& bytes, const Script& script)
        : m_thread([this, path, bytes, script] {
              m_failed = !script(path, bytes, m_finishing);
              m_done = true;
          })
    {
    }
    ~ScriptedWriter() { m_thread.join(); }

    bool isFinishing() const { return m_finishing; }
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }

private:
    std::atomic<bool> m_finishing = false;
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_failed = false;
    std::thread m_thread;
};

// Writes the pieces with their pauses, closing the file after the last.
ScriptedWriter::Script writtenInPieces(Route route, QList<Piece> pieces)
{
    return [route, pieces](const QString& path, const QByteArray& bytes, std::atomic<bool>& finishing) {
        qsizetype offset = 0;
        int descriptor = -1;
        bool written = true;
        for (qsizetype index = 0; index < pieces.size(); ++index) {
            const Piece& piece = pieces[index];
            pause(piece.pauseMilliseconds);
            if (index == 0 && route == Route::movedIn) {
                // Written under a name the watcher passes over, then moved in whole.
                const QString hidden = QFileInfo(path).path() + QStringLiteral("/.partial-")
                                       + QFileInfo(path).fileName() + QStringLiteral(".tmp");
                written = written && writeClosed(hidden, bytes.mid(0, piece.end)) && renamed(hidden, path);
                offset = piece.end;
                continue;
            }
            if (descriptor < 0) {
                descriptor = openFile(path, O_WRONLY | O_CREAT | O_APPEND);
                written = written && descriptor >= 0;
            }
            written = written && writeAll(descriptor, bytes.mid(offset, piece.end - offset));
            offset = piece.end;
        }
        finishing = true;
        if (descriptor >= 0)
            ::close(descriptor);
        return written;
    };
}

struct WriterCase
{
    QString path;
    QByteArray bytes;
    ScriptedWriter::Script script;
};

struct Report
{
    bool whenFinishing = false;
    QSize decoded;
};

// Runs each case's writer on a thread of its own, waits until every writer is done and every
// file's wait has ended (reported or given up), then until a file written after them all is
// reported: what the watcher reported of each case's file, in order. None when a writer failed.
std::optional<QList<QList<Report>>> runWriters(WatcherFixture& fixture, const QList<WriterCase>& cases)
{
    ScreenshotWatcher& watcher = *fixture.watcher;
    QHash<QString, const ScriptedWriter*> writers;
    QHash<QString, QList<Report>> reports;
    const QMetaObject::Connection connection = QObject::connect(
        &watcher, &ScreenshotWatcher::onNewScreenshot, [&](const QString& path, std::optional<quint32>) {
            const ScriptedWriter* writer = writers.value(path);
            reports[path].append({writer && writer->isFinishing(), QImage(path).size()});
        });
    std::vector<std::unique_ptr<ScriptedWriter>> running;
    for (const WriterCase& writerCase : cases) {
        running.push_back(std::make_unique<ScriptedWriter>(writerCase.path, writerCase.bytes, writerCase.script));
        writers.insert(writerCase.path, running.back().get());
    }
    const bool done = QTest::qWaitFor(
        [&] {
            return std::all_of(running.cbegin(), running.cend(), [](const auto& writer) { return writer->isDone(); });
        },
        60000);
    bool waitsEnded = done;
    for (const WriterCase& writerCase : cases)
        waitsEnded = waitsEnded && QTest::qWaitFor([&] { return !watcher.isWaitingFor(writerCase.path); }, 30000);
    const bool failed =
        std::any_of(running.cbegin(), running.cend(), [](const auto& writer) { return writer->failed(); });
    const bool lastSeen =
        !fixture.writeAndWaitForReport(fixture.folder, QStringLiteral("Screenshot from 2026-12-15 23-59-59.png"))
             .isEmpty();
    QObject::disconnect(connection);
    if (!waitsEnded || failed || !lastSeen)
        return std::nullopt;
    QList<QList<Report>> ofCases;
    for (const WriterCase& writerCase : cases)
        ofCases.append(reports.value(writerCase.path));
    return ofCases;
}

// Reported once, when its writer was finishing, decoding whole; or never.
void expectReports(const QList<Report>& ofFile, bool shown)
{
    EXPECT_EQ(ofFile.size(), shown ? 1 : 0);
    if (ofFile.size() != 1)
        return;
    EXPECT_TRUE(ofFile.first().whenFinishing);
    EXPECT_EQ(ofFile.first().decoded, pictureSize);
}

} // namespace

// Files written in pieces, as screenshot tools write them under load (the header first, a pause
// while the image is compressed, then the rest): each is reported once, only after its writer
// closed it, and decodes whole at that moment. A file never finished is never reported.
TEST(ScreenshotWatcher, AFileWrittenInPiecesIsReportedOnceAfterItsWriterClosedIt)
{
    WatcherFixture fixture;
    fixture.watch();
    const QByteArray png = encoded("PNG");
    const QByteArray jpeg = encoded("JPEG");
    const QByteArray tiff = encoded("TIFF");
    const qsizetype pngImageData = png.indexOf("IDAT") - 4;
    ASSERT_GT(pngImageData, 8);
    ASSERT_GT(png.count("IDAT"), 1);
    const struct
    {
        const char* name;
        const char* extension;
        QByteArray bytes;
        Route route;
        QList<Piece> pieces;
        bool completed;
    } cases[] = {
        {"PNG cut before its image data",
         "png",
         png,
         Route::movedIn,
         {{0, pngImageData}, {300, png.size() / 2}, {150, png.size()}},
         true},
        {"PNG without IEND", "png", png, Route::movedIn, {{0, png.size() - 12}, {400, png.size()}}, true},
        {"JPEG without its end marker", "jpg", jpeg, Route::movedIn, {{0, jpeg.size() - 2}, {400, jpeg.size()}}, true},
        {"PNG written in place",
         "png",
         png,
         Route::writtenInPlace,
         {{0, pngImageData}, {500, png.size() - 12}, {100, png.size()}},
         true},
        {"TIFF held open in pieces",
         "tiff",
         tiff,
         Route::writtenInPlace,
         {{0, 200}, {100, tiff.size() / 3}, {600, tiff.size() / 2}, {250, tiff.size() - 1}, {400, tiff.size()}},
         true},
        {"PNG closed without IEND",
         "png",
         png,
         Route::writtenInPlace,
         {{0, pngImageData}, {200, png.size() - 12}},
         false},
        {"JPEG moved in cut short", "jpg", jpeg, Route::movedIn, {{0, jpeg.size() / 2}}, false},
    };

    QList<WriterCase> writerCases;
    int index = 0;
    for (const auto& testCase : cases) {
        const QString path =
            fixture.folder + QStringLiteral("/Screenshot 2026-12-15 at 09.00.%1.").arg(index++, 2, 10, QLatin1Char('0'))
            + QLatin1String(testCase.extension);
        writerCases.append({path, testCase.bytes, writtenInPieces(testCase.route, testCase.pieces)});
    }
    const auto reports = runWriters(fixture, writerCases);
    ASSERT_TRUE(reports);
    for (qsizetype i = 0; i < writerCases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        expectReports(reports->at(i), cases[i].completed);
    }
}

// However a writer brings a screenshot into being, it shows once its writer is done with it, whole:
// also a file created or closed empty and written seconds later (ImageMagick's import on a large
// screen), and a browser's download renamed over the empty file it made first. A file no writer
// ever fills, or whose writer stays quiet longer than the wait allows, is never reported, and its
// wait ends.
TEST(ScreenshotWatcher, EachWritersFileShowsOnceWhenItsWriterIsDoneAndNoWaitIsEndless)
{
    WatcherFixture fixture;
    fixture.watch(ScreenshotWatcherTiming{std::nullopt, std::chrono::milliseconds(writerWaitLimit)});
    const QByteArray png = encoded("PNG");
    const qsizetype half = png.size() / 2;
    using Finishing = std::atomic<bool>;
    const struct
    {
        const char* name;
        ScriptedWriter::Script script;
        bool shown;
    } cases[] = {
        {"closed empty, filled half a second later",
         [](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const bool made = writeClosed(path, {});
             pause(500);
             finishing = true;
             return made && writeClosed(path, bytes);
         },
         true},
        {"closed empty, filled three seconds later",
         [](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const bool made = writeClosed(path, {});
             pause(3000);
             finishing = true;
             return made && writeClosed(path, bytes);
         },
         true},
        {"created empty and held open, filled three seconds later",
         [](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const int descriptor = openFile(path, O_WRONLY | O_CREAT | O_TRUNC);
             pause(3000);
             const bool written = descriptor >= 0 && writeAll(descriptor, bytes);
             finishing = true;
             return ::close(descriptor) == 0 && written;
         },
         true},
        {"closed half written, reopened and finished",
         [half](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const bool first = writeClosed(path, bytes.left(half));
             pause(600);
             finishing = true;
             return first && writeClosed(path, bytes.mid(half), O_WRONLY | O_APPEND);
         },
         true},
        {"a three-second download renamed over its empty placeholder",
         [half](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const QString part = path + QStringLiteral(".part");
             const bool placeholder = writeClosed(path, {});
             const int descriptor = openFile(part, O_WRONLY | O_CREAT | O_TRUNC);
             bool written = descriptor >= 0 && writeAll(descriptor, bytes.left(half));
             pause(3000);
             written = written && writeAll(descriptor, bytes.mid(half));
             written = ::close(descriptor) == 0 && written;
             finishing = true;
             return placeholder && written && renamed(part, path);
         },
         true},
        {"moved in empty, written three seconds later",
         [](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const QString hidden = QFileInfo(path).path() + QStringLiteral("/.") + QFileInfo(path).fileName();
             const bool movedIn = writeClosed(hidden, {}) && renamed(hidden, path);
             pause(3000);
             finishing = true;
             return movedIn && writeClosed(path, bytes);
         },
         true},
        {"closed empty and never written",
         [](const QString& path, const QByteArray&, Finishing& finishing) {
             finishing = true;
             return writeClosed(path, {});
         },
         false},
        {"closed empty, filled after the wait ran out",
         [](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const bool made = writeClosed(path, {});
             pause(writerWaitLimit + 3000);
             finishing = true;
             return made && writeClosed(path, bytes);
         },
         false},
        {"held open half written and quiet past the wait",
         [half](const QString& path, const QByteArray& bytes, Finishing& finishing) {
             const int descriptor = openFile(path, O_WRONLY | O_CREAT | O_TRUNC);
             bool written = descriptor >= 0 && writeAll(descriptor, bytes.left(half));
             pause(writerWaitLimit + 3000);
             written = written && writeAll(descriptor, bytes.mid(half));
             finishing = true;
             return ::close(descriptor) == 0 && written;
         },
         false},
    };

    QList<WriterCase> writerCases;
    for (const auto& testCase : cases)
        writerCases.append({fixture.folder
                                + QStringLiteral("/Screenshot from 2026-12-15 10-00-%1.png")
                                      .arg(writerCases.size(), 2, 10, QLatin1Char('0')),
                            png, testCase.script});
    const auto reports = runWriters(fixture, writerCases);
    ASSERT_TRUE(reports);
    for (qsizetype i = 0; i < writerCases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        expectReports(reports->at(i), cases[i].shown);
    }
}

// An image file made to cost its check as much as it can, 64 MB of it, holds back no other file:
// a screenshot written just after it shows, while the odd file's own wait runs its course.
TEST(ScreenshotWatcher, AHostileImageFileHoldsBackNoScreenshot)
{
    WatcherFixture fixture;
    fixture.watch();
    const QString folder = fixture.folder;
    const QByteArray png = encoded("PNG");
    int index = 0;
    for (const HostileImages::Kind kind : HostileImages::kinds()) {
        SCOPED_TRACE(HostileImages::name(kind));
        const QString hostile = folder + QStringLiteral("/download-%1.").arg(index) + HostileImages::extension(kind);
        ASSERT_TRUE(HostileImages::write(kind, hostile, 64 * 1024 * 1024));
        // Its check is under way, or about to be, when the screenshot comes.
        pause(200);
        const QString shot =
            folder + QStringLiteral("/Screenshot from 2026-12-15 11-00-%1.png").arg(index++, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(writeClosed(shot, png));
        EXPECT_TRUE(fixture.waitForReport(shot, 20000));
        EXPECT_FALSE(fixture.reports.contains(hostile));
        ASSERT_TRUE(QFile::remove(hostile));
    }
}
