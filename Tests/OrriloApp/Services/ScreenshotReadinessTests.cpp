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

#include <atomic>
#include <chrono>
#include <fcntl.h>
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
