// The clipboard's picture served to other programs as the X protocol lets any of them ask: how long
// the GUI thread stands still (the longest stretch outside the event loop's wait, sampled every
// millisecond by GuiThreadGaps) and how much memory stays behind. For a 3840 x 2160 screenshot of
// noise (a 25 MB PNG) and a 7680 x 4320 screenshot, copied as the island copies (the file, then
// its picture once checked):
//  - one MULTIPLE request naming "image/png" 2000 times (orrilo-test-paste --multiple), against
//    Qt answering 32 such pairs itself (the picture's bytes set as plain clipboard data), as it
//    did before;
//  - a paste killed after 4 pieces and the same paste again; a paste that gives up after 4
//    pieces and asks again into the same property; four xclip pastes at once;
//  - pastes as BMP, TIFF and PPM (and XPM for the screenshot), each encoded for its paste: the
//    resident memory before, at its highest right after a paste, and 5 s after the last, against
//    what keeping those encodings would hold (their sizes summed).
// The yardstick in the same run is the GUI thread reading the same file whole; each stretch is
// also given as a ratio to it.
//
// Needs an X display, xclip and orrilo-test-paste; run it in a session of its own:
//   scripts/test-session build/bench/clipboard_server_benchmark [--load]
// With --load, one busy-looping process per processor the benchmark may use runs beside it.
#include "BlockingWait.h"
#include "BusyLoad.h"
#include "GuiThreadGaps.h"
#include "ScreenshotPicture.h"

#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Desktop/X11PictureRequests.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"
#include "OrriloPlatform/Runtime/ProcessMemory.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

// Runs `step` from the event loop and lets the loop run until `done` holds; the longest stretch
// outside the loop meanwhile, in milliseconds, or -1 when `done` never came.
template <typename Step, typename Done>
double gapOf(GuiThreadGaps& gaps, Step step, Done done, int timeoutMilliseconds = 300000)
{
    // The loop settles first: what came before is not counted.
    runEventsFor(200);
    gaps.reset();
    QTimer::singleShot(0, step);
    const bool came = waitUntil(done, timeoutMilliseconds);
    // The sampler sees the last stretch end.
    runEventsFor(20);
    return came ? gaps.longestMilliseconds() : -1;
}

// Another program pasting, its output going to a file: the GUI thread reads none of it.
class Paster
{
public:
    Paster(const QString& program, const QStringList& arguments)
    {
        m_output.open();
        m_process.setStandardOutputFile(m_output.fileName());
        m_process.start(program, arguments);
    }
    bool isDone() const { return m_process.state() == QProcess::NotRunning; }
    QByteArray output()
    {
        QFile file(m_output.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList xclip(const QString& target)
    {
        return {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                QStringLiteral("-o")};
    }

private:
    QTemporaryFile m_output;
    QProcess m_process;
};

const QString testPaste = QStringLiteral(ORRILO_TEST_PASTE);

// Starts the programs one after another from the event loop (each once the one before has ended)
// and waits for the last; the longest stretch meanwhile, and the last program's output.
double gapOfPastes(GuiThreadGaps& gaps, const QList<std::pair<QString, QStringList>>& runs, QByteArray* output)
{
    std::unique_ptr<Paster> current;
    int started = 0;
    std::function<void()> next = [&] {
        current = std::make_unique<Paster>(runs[started].first, runs[started].second);
        ++started;
    };
    const double gap = gapOf(gaps, next, [&] {
        if (!current || !current->isDone())
            return false;
        if (started == runs.size())
            return true;
        next();
        return false;
    });
    if (output && current)
        *output = current->output();
    return gap;
}

// Several programs pasting at once.
double gapOfTogether(GuiThreadGaps& gaps, const QList<std::pair<QString, QStringList>>& runs,
                     QList<QByteArray>* outputs)
{
    std::vector<std::unique_ptr<Paster>> pasters;
    const double gap = gapOf(
        gaps,
        [&] {
            for (const auto& [program, arguments] : runs)
                pasters.push_back(std::make_unique<Paster>(program, arguments));
        },
        [&] {
            return pasters.size() == size_t(runs.size())
                   && std::all_of(pasters.cbegin(), pasters.cend(),
                                  [](const auto& paster) { return paster->isDone(); });
        });
    for (const auto& paster : pasters)
        outputs->append(paster->output());
    return gap;
}

bool offers(const QString& type)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->formats().contains(type);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

QImage noise()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QRandomGenerator random(2160);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        random.fillRange(line, image.width());
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    return image;
}

QImage eightK()
{
    const QImage quarter = screenshotPicture();
    QImage image(7680, 4320, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int tile = 0; tile < 4; ++tile)
        painter.drawImage((tile % 2) * 3840, (tile / 2) * 2160, quarter.mirrored(tile % 2, tile / 2));
    return image;
}

QString megabytes(qint64 bytes) { return QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MB"); }
QString stretch(double milliseconds, double yardstick)
{
    return QString::number(milliseconds, 'f', 0) + QStringLiteral(" ms (")
           + QString::number(milliseconds / std::max(1.0, yardstick), 'f', 2) + QStringLiteral("x the yardstick)");
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does before anything allocates.
    ProcessMemory::returnLargeBlocksWhenFreed();
    QApplication application(argc, argv);
    QTextStream out(stdout);
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
        out << "needs an X display and xclip: scripts/test-session build/bench/clipboard_server_benchmark\n";
        return 1;
    }
    const BusyLoad load(application.arguments().contains(QStringLiteral("--load")));
    out << "parallel load: " << load.processes() << " busy-looping processes\n";
    ImageLoader::applyDecodeLimit();
    QTemporaryDir folder;
    out << "preparing the screenshots...\n";
    out.flush();
    struct Screenshot
    {
        QString name;
        QString path;
        QStringList formats;
    };
    auto write = [&](const QImage& image, const QString& name) {
        const QString path = folder.filePath(name);
        QImageWriter(path, "png").write(image);
        return path;
    };
    const QList<Screenshot> screenshots{
        {QStringLiteral("3840 x 2160 noise"),
         write(noise(), QStringLiteral("noise.png")),
         {QStringLiteral("image/bmp"), QStringLiteral("image/tiff"), QStringLiteral("image/x-portable-pixmap")}},
        {QStringLiteral("7680 x 4320 screenshot"),
         write(eightK(), QStringLiteral("8k.png")),
         {QStringLiteral("image/bmp"), QStringLiteral("image/tiff"), QStringLiteral("image/x-portable-pixmap"),
          QStringLiteral("image/x-xpixmap")}},
    };

    GuiThreadGaps gaps;
    bool allRight = true;
    const QStringList png{QStringLiteral("--target"), QStringLiteral("image/png")};
    for (const Screenshot& screenshot : screenshots) {
        QFile whole(screenshot.path);
        whole.open(QIODevice::ReadOnly);
        const QByteArray file = whole.readAll();
        const QByteArray digest = QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex();
        out << "\n" << screenshot.name << " PNG, " << megabytes(file.size()) << "\n";

        QByteArray read;
        const double yardstick = gapOf(
            gaps,
            [&] {
                QFile again(screenshot.path);
                again.open(QIODevice::ReadOnly);
                read = again.readAll();
            },
            [&] { return !read.isEmpty(); });
        out << "  yardstick, the file read on the GUI thread: " << QString::number(yardstick, 'f', 0) << " ms\n";

        Pasteboard::writeFiles({screenshot.path});
        waitUntil([] { return offers(QStringLiteral("image/png")); }, 60000);

        QByteArray listed;
        const double multiple = gapOfPastes(
            gaps, {{testPaste, png + QStringList{QStringLiteral("--multiple"), QStringLiteral("2000")}}}, &listed);
        const int served = int(listed.count(digest));
        out << "  MULTIPLE of 2000 image/png pairs (" << served
            << " served whole, the rest refused): " << stretch(multiple, yardstick) << "\n";
        allRight = allRight && served == X11PictureRequests::pairsPerRequest;

        QByteArray pasted;
        const double killed =
            gapOfPastes(gaps,
                        {{testPaste, png + QStringList{QStringLiteral("--die-after-pieces"), QStringLiteral("4")}},
                         {QStringLiteral("xclip"), Paster::xclip(QStringLiteral("image/png"))}},
                        &pasted);
        out << "  killed after 4 pieces, then xclip: " << stretch(killed, yardstick) << "\n";
        allRight = allRight && pasted == file;

        const QString output = folder.filePath(QStringLiteral("pasted"));
        const double gaveUp =
            gapOfPastes(gaps,
                        {{testPaste, png
                                         + QStringList{QStringLiteral("--give-up-after-pieces"), QStringLiteral("4"),
                                                       QStringLiteral("--output"), output}}},
                        nullptr);
        QFile given(output);
        given.open(QIODevice::ReadOnly);
        out << "  gives up after 4 pieces and asks again: " << stretch(gaveUp, yardstick) << "\n";
        allRight = allRight && given.readAll() == file;

        QList<QByteArray> together;
        const double four = gapOfTogether(gaps,
                                          QList<std::pair<QString, QStringList>>(
                                              4, {QStringLiteral("xclip"), Paster::xclip(QStringLiteral("image/png"))}),
                                          &together);
        out << "  four xclip pastes at once: " << stretch(four, yardstick) << "\n";
        allRight =
            allRight && std::all_of(together.cbegin(), together.cend(), [&](const auto& o) { return o == file; });

        // Memory: once settled, before the encodings.
        runEventsFor(1000);
        ProcessMemory::releaseFreedMemory();
        const qint64 before = residentBytes();
        qint64 highest = before;
        qint64 encodings = 0;
        for (const QString& format : screenshot.formats) {
            QByteArray encoded;
            const double gap = gapOfPastes(gaps, {{QStringLiteral("xclip"), Paster::xclip(format)}}, &encoded);
            highest = std::max(highest, residentBytes());
            encodings += encoded.size();
            out << "  paste as " << format << " (" << megabytes(encoded.size()) << "): " << stretch(gap, yardstick)
                << "\n";
            allRight = allRight && !encoded.isEmpty();
        }
        runEventsFor(5000);
        const qint64 after = residentBytes();
        const qint64 left = after - before;
        out << "  resident: " << megabytes(before) << " before, " << megabytes(highest) << " at the highest, "
            << megabytes(after) << " 5 s after the last paste: " << megabytes(left) << " left, "
            << QString::number(double(left) / std::max<qint64>(1, encodings), 'f', 3) << "x the encodings kept before ("
            << megabytes(encodings) << ")" << (left <= 20 * 1048576 ? "" : " -- MORE THAN 20 MB") << "\n";
        allRight = allRight && left <= 20 * 1048576;

        // Before: Qt answering the pairs itself, from the same bytes set as plain clipboard data.
        auto* plain = new QMimeData;
        plain->setData(QStringLiteral("image/png"), file);
        QGuiApplication::clipboard()->setMimeData(plain, QClipboard::Clipboard);
        const double qtItself = gapOfPastes(
            gaps,
            {{testPaste,
              png + QStringList{QStringLiteral("--multiple"), QString::number(X11PictureRequests::pairsPerRequest)}}},
            nullptr);
        out << "  before: Qt answering a MULTIPLE of " << X11PictureRequests::pairsPerRequest
            << " image/png pairs itself: " << stretch(qtItself, yardstick) << ", "
            << QString::number(qtItself / std::max(1.0, multiple), 'f', 1) << "x the longest stretch now\n";
        Pasteboard::clearContents();
        out.flush();
    }
    out << "\nevery paste got the file's bytes whole, memory within 20 MB: " << (allRight ? "yes" : "NO") << "\n";
    return allRight ? 0 : 1;
}
