// Flattens a 3840 x 2160 screenshot with 50 annotations of every kind on its background, encodes
// the result as PNG, and measures what 100 undo snapshots of the screenshot cost in memory.
// Prints its figures; run it on an idle machine: build/bench/editor_render_benchmark [result.png]
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/Model/EditorColors.h"
#include "Editor/State/EditorServices.h"
#include "Editor/State/EditorState.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Odd, so the median of the timed runs is a single middle value: with 7 runs, the fourth after
// sorting.
constexpr int runs = 7;

// A screenshot-like picture: window chrome, panels, lines of "text" and a photo.
QImage screenshotPicture()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient desktop(0, 0, 3840, 2160);
    desktop.setColorAt(0, QColor(58, 92, 140));
    desktop.setColorAt(1, QColor(170, 120, 160));
    painter.fillRect(image.rect(), desktop);
    // A fixed seed draws the same picture on every run, so figures from separate runs compare.
    QRandomGenerator random(2160);
    for (int window = 0; window < 4; ++window) {
        // Frames step 820 pixels right; the last starts at x = 2660 and, at 1500 wide, runs past
        // the 3840 edge and is clipped.
        const QRect frame(200 + window * 820, 160 + window * 90, 1500, 1300);
        painter.fillRect(frame, QColor(248, 248, 250));
        painter.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 56)), QColor(230, 231, 235));
        for (int row = 0; row < 40; ++row) {
            const int width = 300 + int(random.bounded(1000));
            painter.fillRect(QRect(frame.left() + 40, frame.top() + 100 + row * 28, width, 12), QColor(60, 60, 70));
        }
    }
    // A photo: smooth colour with grain, which compresses like one.
    QImage photo(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int grain = int(random.bounded(24));
            // The min clamps channels that would pass 255: at x = 1199 red is 90 + 149 + grain up
            // to 23 = 262, and at y = 799 green reaches 276; blue tops out at 173.
            line[x] = qRgb(std::min(255, 90 + x / 8 + grain), std::min(255, 120 + y / 6 + grain), 150 + grain);
        }
    }
    // It covers 2400..3600 by 1200..2000, inside the picture.
    painter.drawImage(QPoint(2400, 1200), photo);
    return image;
}

QList<EditorAnnotation> fiftyAnnotations()
{
    const QList<QColor>& palette = EditorColors::palette();
    QList<EditorAnnotation> annotations;
    const EditorTool kinds[] = {EditorTool::rectangle, EditorTool::ellipse, EditorTool::line,
                                EditorTool::arrow,     EditorTool::pen,     EditorTool::text};
    for (int index = 0; index < 50; ++index) {
        EditorAnnotation annotation;
        // Fifty over six kinds: rectangle and ellipse get 9 each, the other four 8 each.
        annotation.tool = kinds[index % 6];
        // Starts step diagonally; at index 49 start x is 0.932 and end x is 1.052.
        const double x = 0.05 + 0.018 * index;
        const double y = 0.05 + 0.017 * index;
        annotation.start = QPointF(x, y);
        annotation.end = QPointF(x + 0.12, y + 0.1);
        annotation.color = palette[index % palette.size()];
        annotation.lineWidth = 4 + index % 8;
        if (annotation.tool == EditorTool::rectangle || annotation.tool == EditorTool::ellipse) {
            // Fill on even indices; opacity is 1.0 only where index % 4 == 0 (0, 12, 24, 36, 48
            // among these kinds).
            annotation.fillEnabled = index % 2 == 0;
            annotation.fillOpacity = index % 4 == 0 ? 1.0 : 0.22;
        }
        if (annotation.tool == EditorTool::pen) {
            QList<QPointF> points;
            // 120 points span 0.119 in x, while y follows a sine of amplitude 0.02 over 24
            // radians.
            for (int step = 0; step < 120; ++step)
                points.append({x + step * 0.001, y + 0.02 * std::sin(step * 0.2)});
            annotation.points = points;
        }
        if (annotation.tool == EditorTool::text) {
            annotation.text = QStringLiteral("Look at this part\nand this one too");
            EditorTextStyle style;
            style.fontSize = 48;
            // Text annotations fall on 5, 11, 17, ...; of those, 5, 17, 29 and 41 are bold, every
            // other one.
            style.isBold = index % 12 == 5;
            annotation.textStyle = style;
            // Overrides the 4..11 width set above with the font size.
            annotation.lineWidth = style.fontSize;
        }
        annotations.append(annotation);
    }
    return annotations;
}

// Takes the vector by value, so sorting leaves the caller's copy untouched; for an even count it
// returns the upper middle value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    // The second statm field is resident pages, counted here as 4096-byte pages; 0 when the file
    // can't be read or has too few fields.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is used only when no platform was chosen, so it runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // HOME points to a throwaway folder, which QTemporaryDir deletes when main returns.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // No usage event leaves the machine.
    qputenv("ORRILO_API_BASE_URL", "http://127.0.0.1:9");
    // Created after the variables are set, since the platform plugin is picked at construction.
    QApplication application(argc, argv);

    const QString path = home.filePath(QStringLiteral("Screenshot 4K.png"));
    QImage picture = screenshotPicture();
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    picture.save(path, "PNG");
    // The encoded size on disk is the unit the snapshot figures are reported in.
    const qint64 fileSize = QFile(path).size();

    EditorInteractionLogger logger(home.filePath(QStringLiteral("editor.log")),
                                   home.filePath(QStringLiteral("fallback.log")));
    AnalyticsTracker analytics(BackendConfiguration::current(), AppVersion::current(),
                               [] { return QStringLiteral("benchmark"); });
    EditorState state(path, DesktopEditorServices::make(
                                logger, analytics, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    QElapsedTimer timer;
    timer.start();
    // The result is discarded; only this first call's time is kept, reported as decoding.
    state.imagePointSize();
    const double decode = timer.nsecsElapsed() / 1e6;
    state.setAnnotations(fiftyAnnotations());
    state.setBackgroundEnabled(true);

    // An untimed render first, which also stops the benchmark with exit code 1 when rendering
    // fails.
    std::optional<QImage> rendered = state.renderedImage();
    if (!rendered) {
        std::fprintf(stderr, "The screenshot did not render.\n");
        return 1;
    }
    std::vector<double> renders, encodes;
    qsizetype encodedSize = 0;
    // Each run times rendering and PNG encoding separately; encodedSize keeps the last run's size.
    for (int run = 0; run < runs; ++run) {
        timer.restart();
        rendered = state.renderedImage();
        renders.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        encodedSize = EditorState::imageData(*rendered, QStringLiteral("png"))->size();
        encodes.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The result, for a look: editor_render_benchmark <file.png>
    if (argc > 1)
        rendered->save(QString::fromLocal8Bit(argv[1]), "PNG");
    // Frees the rendered image before the baseline reading, so its release can't fall between the
    // two memory readings.
    rendered.reset();

    // 100 undo snapshots of an unchanged file.
    const qint64 before = residentBytes();
    for (int step = 0; step < 100; ++step)
        state.pushUndoSnapshot();
    const qint64 after = residentBytes();
    // Snapshots whose imageData points at the same bytes count once: 1 shared buffer reads as 1.00
    // x the file, 100 separate ones as 100 x.
    QSet<const char*> buffers;
    for (const EditorSnapshot& snapshot : state.undoStack())
        buffers.insert(snapshot.imageData.constData());
    const qint64 heldBytes = qint64(buffers.size()) * fileSize;

    std::printf("Editor rendering, %d runs, 3840 x 2160 with 50 annotations on the background\n", runs);
    std::printf("  decoding the file (once a version): %6.1f ms\n", decode);
    std::printf("  render, median:                  %8.1f ms   (aim < 150 ms)\n", median(renders));
    std::printf("  PNG encoding, median:            %8.1f ms   (aim < 400 ms), %.1f MB\n", median(encodes),
                encodedSize / 1e6);
    std::printf("Undo snapshots of a %.1f MB file\n", fileSize / 1e6);
    std::printf("  100 snapshots hold %lld distinct byte buffer(s): %.2f x the file\n", qint64(buffers.size()),
                double(heldBytes) / double(fileSize));
    // Growth of resident memory compared with the file size; the aim is under 1.2 x.
    std::printf("  resident memory grew by %.1f MB (%.2f x the file)   (aim < 1.2 x)\n", (after - before) / 1e6,
                double(after - before) / double(fileSize));
    return 0;
}
