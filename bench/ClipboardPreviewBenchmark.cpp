// How long the GUI thread stands still while a screenshot of 3840 x 2160, one of 7680 x 4320 and a
// large PNG (2880 x 1800 of grain, stored uncompressed: 21 MB) are copied (Ctrl+C in the island: the file and, once
// checked, its picture), pasted by another program (xclip reading "image/png", then "image/bmp", which is encoded from
// the file), and shown in the preview window: the longest stretch outside the event loop's wait, sampled every
// millisecond (GuiThreadGaps). The yardstick in the same run is the GUI thread reading the same
// file whole; each figure is also given as a ratio to it. Beside them, the same steps done the way
// they were before (the picture decoded on the GUI thread, its PNG encoded there at the first
// paste, the preview decoded there).
//
// Needs an X display and xclip; run it in a session of its own:
//   scripts/test-session build/bench/clipboard_preview_benchmark
#include "BlockingWait.h"
#include "GuiThreadGaps.h"
#include "Median.h"
#include "ScreenshotPicture.h"

#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"
#include "OrriloPlatform/Windows/QuickLookPanel.h"
#include "Services/QuickLookPreviewController.h"
#include "Services/ScreenshotFileActions.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMap>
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

namespace {

// Runs `step` from the event loop and lets the loop run until `done` holds; the longest stretch
// outside the loop meanwhile, in milliseconds, or -1 when `done` never came.
template <typename Step, typename Done>
double gapOf(GuiThreadGaps& gaps, Step step, Done done, int timeoutMilliseconds = 60000)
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

// Another program reading the clipboard, its output going to a file: the GUI thread reads none of it.
class ClipboardReader
{
public:
    explicit ClipboardReader(const QString& target)
    {
        m_output.open();
        m_process.setStandardOutputFile(m_output.fileName());
        m_process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-t"), target, QStringLiteral("-o")});
    }
    bool isDone() const { return m_process.state() == QProcess::NotRunning; }
    QByteArray output()
    {
        QFile file(m_output.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts one from the event loop and waits for it there.
    static double gapOfReading(GuiThreadGaps& gaps, const QString& target, QByteArray* output)
    {
        std::unique_ptr<ClipboardReader> reader;
        const double gap = gapOf(
            gaps, [&] { reader = std::make_unique<ClipboardReader>(target); },
            [&] { return reader && reader->isDone(); });
        if (output && reader)
            *output = reader->output();
        return gap;
    }

private:
    QTemporaryFile m_output;
    QProcess m_process;
};

bool offers(const QString& type)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->formats().contains(type);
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

// Grain over every pixel, as a photograph has: a PNG of it is large for its size.
QImage grainy()
{
    QImage image(2880, 1800, QImage::Format_ARGB32);
    QRandomGenerator random(1800);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xF0000000u;
    }
    return image;
}

QString writePng(const QImage& image, const QString& path, int quality = -1)
{
    QImageWriter writer(path, "png");
    writer.setQuality(quality);
    writer.write(image);
    return path;
}

constexpr int rounds = 3;
const char* const steps[] = {
    "copy (until the picture is offered)",
    "first paste as image/png",
    "paste as image/bmp (encoded off the GUI thread)",
    "preview",
    "before: copy (decoded on the GUI thread)",
    "before: first paste as image/png (encoded on the GUI thread)",
    "before: preview (decoded on the GUI thread)",
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
        out << "needs an X display and xclip: scripts/test-session build/bench/clipboard_preview_benchmark\n";
        return 1;
    }
    ImageLoader::applyDecodeLimit();
    QTemporaryDir folder;
    out << "preparing the screenshots...\n";
    out.flush();
    const QList<std::pair<QString, QString>> screenshots{
        {QStringLiteral("3840 x 2160"), writePng(screenshotPicture(), folder.filePath(QStringLiteral("4k.png")))},
        {QStringLiteral("7680 x 4320"), writePng(eightK(), folder.filePath(QStringLiteral("8k.png")))},
        {QStringLiteral("2880 x 1800 grainy, stored"),
         writePng(grainy(), folder.filePath(QStringLiteral("grainy.png")), 100)},
    };

    GuiThreadGaps gaps;
    bool allRight = true;
    for (const auto& [size, path] : screenshots) {
        const qint64 bytes = QFile(path).size();
        // Each step's longest stretch, once per round.
        QMap<int, QList<double>> stretches;
        QList<double> yardsticks;
        for (int round = 0; round < rounds; ++round) {
            // The yardstick: the whole file read on the GUI thread.
            QByteArray read;
            yardsticks.append(gapOf(
                gaps,
                [&] {
                    QFile whole(path);
                    whole.open(QIODevice::ReadOnly);
                    read = whole.readAll();
                },
                [&] { return !read.isEmpty(); }));

            // Now: the file at once, its picture once checked off the GUI thread.
            stretches[0].append(gapOf(
                gaps, [&] { ScreenshotFileActions::copyToPasteboard({path}); },
                [] { return offers(QStringLiteral("image/png")); }));
            QByteArray pasted;
            stretches[1].append(ClipboardReader::gapOfReading(gaps, QStringLiteral("image/png"), &pasted));
            allRight = allRight && pasted == read;
            QByteArray bitmap;
            stretches[2].append(ClipboardReader::gapOfReading(gaps, QStringLiteral("image/bmp"), &bitmap));
            allRight = allRight && QImage::fromData(bitmap, "BMP").size() == QImageReader(path).size();
            QuickLookPanel* panel = nullptr;
            stretches[3].append(gapOf(
                gaps,
                [&] {
                    QuickLookPreviewController::shared().preview(path, {path});
                    panel = QuickLookPanel::sharedPanel();
                },
                [&] { return panel && !panel->isLoading(); }));
            panel->orderOut();

            // Before: the picture decoded on the GUI thread and handed to Qt, which encodes its PNG
            // there at the first paste; the preview decoded there too.
            stretches[4].append(gapOf(
                gaps,
                [&] {
                    Pasteboard::clearContents();
                    const auto loaded = ImageLoader::load(path);
                    Pasteboard::write(loaded->image, {path});
                },
                [] { return offers(QStringLiteral("image/png")); }));
            stretches[5].append(ClipboardReader::gapOfReading(gaps, QStringLiteral("image/png"), nullptr));
            bool previewed = false;
            stretches[6].append(gapOf(
                gaps, [&] { previewed = ImageLoader::loadFitting(path, QSize(1280, 800)).has_value(); },
                [&] { return previewed; }));
            Pasteboard::clearContents();
        }

        const double yardstick = median(yardsticks);
        out << "\n"
            << size << " PNG, " << QString::number(bytes / 1048576.0, 'f', 1) << " MB (medians of " << rounds
            << " rounds)\n";
        out << "  yardstick, the file read on the GUI thread: " << QString::number(yardstick, 'f', 0) << " ms\n";
        for (auto it = stretches.cbegin(); it != stretches.cend(); ++it) {
            const double stretch = median(it.value());
            out << "  " << steps[it.key()] << ": " << QString::number(stretch, 'f', 0) << " ms (worst "
                << QString::number(*std::max_element(it.value().cbegin(), it.value().cend()), 'f', 0) << " ms), "
                << QString::number(stretch / std::max(1.0, yardstick), 'f', 2) << "x the yardstick\n";
        }
        out.flush();
    }
    out << "\npasted bytes are the files' own, the bitmap the picture's size: " << (allRight ? "yes" : "NO") << "\n";
    return allRight ? 0 : 1;
}
