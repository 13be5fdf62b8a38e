#include "HostileImages.h"
#include "Models/AppSettings.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotWatcher.h"
#include "TestEnvironment.h"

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

// A writer on a thread of its own, writing the pieces with their pauses; `closing` is set just
// before it closes the file after its last piece.
class PieceWriter
{
public:
    PieceWriter(QString path, Route route, QByteArray bytes, QList<Piece> pieces)
        : m_path(std::move(path)), m_route(route), m_bytes(std::move(bytes)), m_pieces(std::move(pieces))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~PieceWriter() { m_thread.join(); }

    bool isClosing() const { return m_closing; }
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }

private:
    void run()
    {
        qsizetype offset = 0;
        int descriptor = -1;
        const QByteArray path = QFile::encodeName(m_path);
        for (qsizetype index = 0; index < m_pieces.size(); ++index) {
            const Piece& piece = m_pieces[index];
            std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMilliseconds));
            if (index == 0 && m_route == Route::movedIn) {
                // Written under a name the watcher passes over, then moved in whole.
                const QByteArray hidden = QFile::encodeName(QFileInfo(m_path).path() + QStringLiteral("/.partial-")
                                                            + QFileInfo(m_path).fileName() + QStringLiteral(".tmp"));
                const int first = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                m_failed = m_failed || first < 0 || !writeAll(first, m_bytes.mid(0, piece.end));
                ::close(first);
                m_failed = m_failed || ::rename(hidden.constData(), path.constData()) != 0;
                offset = piece.end;
                continue;
            }
            if (descriptor < 0) {
                descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
                m_failed = m_failed || descriptor < 0;
            }
            m_failed = m_failed || !writeAll(descriptor, m_bytes.mid(offset, piece.end - offset));
            offset = piece.end;
        }
        m_closing = true;
        if (descriptor >= 0)
            ::close(descriptor);
        m_done = true;
    }

    QString m_path;
    Route m_route;
    QByteArray m_bytes;
    QList<Piece> m_pieces;
    std::atomic<bool> m_closing = false;
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_failed = false;
    std::thread m_thread;
};

} // namespace

// Files written in pieces, as screenshot tools write them under load (the header first, a pause
// while the image is compressed, then the rest): each is reported once, only after its writer
// closed it, and decodes whole at that moment. A file never finished is never reported.
TEST(ScreenshotWatcher, AFileWrittenInPiecesIsReportedOnceAfterItsWriterClosedIt)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; });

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

    struct Report
    {
        QString path;
        bool afterClose = false;
        QSize decoded;
    };
    QList<Report> reports;
    QHash<QString, const PieceWriter*> writers;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot, [&](const QString& path, std::optional<quint32>) {
        const PieceWriter* writer = writers.value(path);
        reports.append({path, writer && writer->isClosing(), QImage(path).size()});
    });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), folder);

    std::vector<std::unique_ptr<PieceWriter>> running;
    QStringList paths;
    int index = 0;
    for (const auto& testCase : cases) {
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-15 at 09.00.%1.").arg(index++, 2, 10, QLatin1Char('0'))
            + QLatin1String(testCase.extension);
        paths.append(path);
        running.push_back(std::make_unique<PieceWriter>(path, testCase.route, testCase.bytes, testCase.pieces));
        writers.insert(path, running.back().get());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& writer : running)
                if (!writer->isDone())
                    return false;
            return true;
        },
        60000));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_FALSE(running[size_t(i)]->failed());
        // Reported or given up, the wait ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.isWaitingFor(paths[i]); }, 30000));
    }
    // A report on its way to the GUI thread arrives.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QList<Report> ofFile;
        for (const Report& report : std::as_const(reports))
            if (report.path == paths[i])
                ofFile.append(report);
        if (!cases[i].completed) {
            EXPECT_TRUE(ofFile.isEmpty());
            continue;
        }
        ASSERT_EQ(ofFile.size(), 1);
        EXPECT_TRUE(ofFile.first().afterClose);
        EXPECT_EQ(ofFile.first().decoded, pictureSize);
    }
}

namespace {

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

} // namespace

// However a writer brings a screenshot into being, it shows once its writer is done with it, whole:
// also a file created or closed empty and written seconds later (ImageMagick's import on a large
// screen), and a browser's download renamed over the empty file it made first. A file no writer
// ever fills, or whose writer stays quiet longer than the wait allows, is never reported, and its
// wait ends.
TEST(ScreenshotWatcher, EachWritersFileShowsOnceWhenItsWriterIsDoneAndNoWaitIsEndless)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    ScreenshotWatcher watcher(
        settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; }, nullptr,
        &ScreenshotWatcher::existingImagePaths,
        ScreenshotWatcherTiming{std::nullopt, std::chrono::milliseconds(writerWaitLimit)});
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

    struct Report
    {
        QString path;
        bool whenFinishing = false;
        QSize decoded;
    };
    QList<Report> reports;
    QHash<QString, const ScriptedWriter*> writers;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot, [&](const QString& path, std::optional<quint32>) {
        const ScriptedWriter* writer = writers.value(path);
        reports.append({path, writer && writer->isFinishing(), QImage(path).size()});
    });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), folder);

    std::vector<std::unique_ptr<ScriptedWriter>> running;
    QStringList paths;
    for (const auto& testCase : cases) {
        const QString path =
            folder
            + QStringLiteral("/Screenshot from 2026-12-15 10-00-%1.png").arg(paths.size(), 2, 10, QLatin1Char('0'));
        paths.append(path);
        running.push_back(std::make_unique<ScriptedWriter>(path, png, testCase.script));
        writers.insert(path, running.back().get());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(running.cbegin(), running.cend(), [](const auto& writer) { return writer->isDone(); });
        },
        60000));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_FALSE(running[size_t(i)]->failed());
        // Reported or given up, every wait ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.isWaitingFor(paths[i]); }, 30000));
    }
    // The watcher takes the folder's events in order: once a file written now is reported, the
    // writers' last moves have been looked at.
    const QString later = folder + QStringLiteral("/Screenshot from 2026-12-15 10-01-00.png");
    ASSERT_TRUE(writeClosed(later, png));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::any_of(reports.cbegin(), reports.cend(), [&](const Report& r) { return r.path == later; }); },
        30000));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QList<Report> ofFile;
        for (const Report& report : std::as_const(reports))
            if (report.path == paths[i])
                ofFile.append(report);
        EXPECT_EQ(ofFile.size(), cases[i].shown ? 1 : 0);
        if (ofFile.size() != 1)
            continue;
        EXPECT_TRUE(ofFile.first().whenFinishing);
        EXPECT_EQ(ofFile.first().decoded, pictureSize);
    }
}

// An image file made to cost its check as much as it can, 64 MB of it, holds back no other file:
// a screenshot written just after it shows, while the odd file's own wait runs its course.
TEST(ScreenshotWatcher, AHostileImageFileHoldsBackNoScreenshot)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const QString folder = environment.path(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    ScreenshotWatcher watcher(settings, OrriloReleaseTestConfiguration({}), QString(), [folder] { return folder; });
    QStringList reports;
    QObject::connect(&watcher, &ScreenshotWatcher::onNewScreenshot,
                     [&](const QString& path, std::optional<quint32>) { reports.append(path); });
    watcher.restartWatcher(false);
    ASSERT_EQ(watcher.watchedFolder(), folder);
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return reports.contains(shot); }, 20000));
        EXPECT_FALSE(reports.contains(hostile));
        ASSERT_TRUE(QFile::remove(hostile));
    }
}
