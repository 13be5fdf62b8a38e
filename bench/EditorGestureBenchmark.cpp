// Drags over a real editor window showing a 3840 x 2160 screenshot with 50, 100 and 500 annotations (or the counts
// given as arguments): 200 pointer movements drawing a rectangle, 200 moving one arrow alone, then 200 moving a group
// of all the annotations. Measures the GUI thread's time per movement: the event's delivery through the editor's
// monitors and gesture, and then the redraw of the window that follows. Prints its figures, and how the 95th
// percentile and the worst movement grow from the smallest count to the largest, and the 95th percentile of drawing
// over the most annotations against that of moving them all; run it on an idle machine:
// build/bench/editor_gesture_benchmark [count...]
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/Model/EditorColors.h"
#include "Editor/State/EditorState.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int movements = 200;

QImage screenshotPicture()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient desktop(0, 0, 3840, 2160);
    desktop.setColorAt(0, QColor(58, 92, 140));
    desktop.setColorAt(1, QColor(170, 120, 160));
    painter.fillRect(image.rect(), desktop);
    QRandomGenerator random(2160);
    for (int window = 0; window < 4; ++window) {
        const QRect frame(200 + window * 820, 160 + window * 90, 1500, 1300);
        painter.fillRect(frame, QColor(248, 248, 250));
        for (int row = 0; row < 40; ++row) {
            const int width = 300 + int(random.bounded(1000));
            painter.fillRect(QRect(frame.left() + 40, frame.top() + 100 + row * 28, width, 12), QColor(60, 60, 70));
        }
    }
    return image;
}

QList<EditorAnnotation> someAnnotations(int count)
{
    const QList<QColor>& palette = EditorColors::palette();
    const EditorTool kinds[] = {EditorTool::rectangle, EditorTool::ellipse, EditorTool::line,
                                EditorTool::arrow,     EditorTool::pen,     EditorTool::text};
    QList<EditorAnnotation> annotations;
    for (int index = 0; index < count; ++index) {
        EditorAnnotation annotation;
        annotation.tool = kinds[index % 6];
        // Spread over the same area whatever their number.
        const double x = 0.05 + 0.6 * index / count;
        const double y = 0.05 + 0.55 * index / count;
        annotation.start = QPointF(x, y);
        annotation.end = QPointF(x + 0.12, y + 0.1);
        annotation.color = palette[index % palette.size()];
        annotation.lineWidth = 4 + index % 8;
        annotation.fillEnabled = index % 4 == 0;
        annotation.fillOpacity = 0.22;
        if (annotation.tool == EditorTool::pen) {
            QList<QPointF> points;
            for (int step = 0; step < 120; ++step)
                points.append({x + step * 0.001, y + 0.02 * std::sin(step * 0.2)});
            annotation.points = points;
        }
        if (annotation.tool == EditorTool::text) {
            annotation.text = QStringLiteral("Look at this part\nand this one too");
            EditorTextStyle style;
            style.fontSize = 48;
            annotation.textStyle = style;
            annotation.lineWidth = style.fontSize;
        }
        annotations.append(annotation);
    }
    return annotations;
}

struct Figures
{
    std::vector<double> delivery;
    std::vector<double> total;
    int redraws = 0;
};

// Counts the canvas's paint events, to show that each measured movement includes its redraw.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (const double value : values)
        sum += value;
    return sum / double(values.size());
}

// Presses at `from`, moves 200 times along a line to `to` and releases, timing each movement.
Figures drag(QWidget* canvas, QPoint from, QPoint to)
{
    Figures figures;
    PaintCounter paints;
    // The window as a user finds it: everything on it drawn already.
    QCoreApplication::processEvents();
    canvas->repaint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QCoreApplication::processEvents();
    canvas->repaint();
    canvas->installEventFilter(&paints);
    QElapsedTimer timer;
    for (int step = 1; step <= movements; ++step) {
        const QPoint at = from + (to - from) * step / movements;
        timer.start();
        QTest::mouseMove(canvas, at);
        figures.delivery.push_back(timer.nsecsElapsed() / 1e6);
        // The state's coalesced change and the redraw it asks for; a redraw the platform has not
        // asked for yet is painted now, so that every movement pays for its own.
        const int paintsBefore = paints.count;
        QCoreApplication::processEvents();
        if (paints.count == paintsBefore)
            canvas->repaint();
        figures.total.push_back(timer.nsecsElapsed() / 1e6);
    }
    canvas->removeEventFilter(&paints);
    figures.redraws = paints.count;
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    return figures;
}

void print(const QString& name, const Figures& figures)
{
    std::printf("%s, %d movements, %d canvas redraws\n", qPrintable(name), movements, figures.redraws);
    std::printf("  event delivery:          mean %6.3f ms, median %6.3f ms, 95th %6.3f ms, max %6.3f ms\n",
                mean(figures.delivery), percentile(figures.delivery, 0.5), percentile(figures.delivery, 0.95),
                percentile(figures.delivery, 1.0));
    std::printf("  delivery and redraw:     mean %6.3f ms, median %6.3f ms, 95th %6.3f ms, max %6.3f ms"
                "   (aim < 4 ms)\n",
                mean(figures.total), percentile(figures.total, 0.5), percentile(figures.total, 0.95),
                percentile(figures.total, 1.0));
    // The first movement pays for starting the drag: the undo snapshot and what it redraws.
    std::printf("  first movement:          %6.3f ms; later movements over 4 ms: %lld\n", figures.total.front(),
                qint64(std::count_if(figures.total.begin() + 1, figures.total.end(),
                                     [](double milliseconds) { return milliseconds > 4; })));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    // No usage event leaves the machine.
    qputenv("ORRILO_API_BASE_URL", "http://127.0.0.1:9");
    QApplication application(argc, argv);

    const QString path = home.filePath(QStringLiteral("Screenshot 4K.png"));
    QImage picture = screenshotPicture();
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    picture.save(path, "PNG");

    EditorInteractionLogger logger(home.filePath(QStringLiteral("editor.log")),
                                   home.filePath(QStringLiteral("fallback.log")));
    AnalyticsTracker analytics(BackendConfiguration::current(), AppVersion::current(),
                               [] { return QStringLiteral("benchmark"); });
    ScreenshotEditorManager manager(DesktopEditorServices::make(
        logger, analytics, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    manager.open(path, {});
    ScreenshotEditorWindow* window = manager.controller(path)->window();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "The editor window did not show.\n");
        return 1;
    }
    EditorState& state = window->state();
    auto* canvas = window->findChild<EditorCanvasView*>();
    QList<int> counts;
    for (int index = 1; index < argc; ++index)
        counts.append(QString::fromLocal8Bit(argv[index]).toInt());
    counts.removeAll(0);
    if (counts.isEmpty())
        counts = {50, 100, 500};

    // The drawing of a rectangle and the group's movement at each count.
    QList<Figures> drawing;
    QList<Figures> moving;
    for (const int count : std::as_const(counts)) {
        state.setTool(std::nullopt);
        state.selection().clearSelectedAnnotation();
        state.setAnnotations(someAnnotations(count));
        QCoreApplication::processEvents();
        const QRectF image = state.latestCanvasImageRect();
        const auto at = [&](double x, double y) {
            return QPointF(image.left() + x * image.width(), image.top() + y * image.height()).toPoint();
        };

        std::printf("\nEditor pointer handling: a %dx%d window over a 3840 x 2160 screenshot with %d annotations\n",
                    window->width(), window->height(), count);
        state.setTool(EditorTool::rectangle);
        QCoreApplication::processEvents();
        const int backdropsBefore = canvas->drawingBackdropRenderCount();
        drawing.append(drag(canvas, at(0.1, 0.6), at(0.9, 0.95)));
        print(QStringLiteral("Drawing a rectangle"), drawing.last());
        std::printf("  (backdrops of what stands still drawn while drawing: %d)\n",
                    canvas->drawingBackdropRenderCount() - backdropsBefore);

        // One arrow alone over the screenshot, selected and dragged by its shaft.
        EditorAnnotation arrow = someAnnotations(count)[3];
        arrow.start = QPointF(0.2, 0.3);
        arrow.end = QPointF(0.4, 0.5);
        state.setAnnotations({arrow});
        state.setTool(std::nullopt);
        state.selection().selectAnnotation(arrow);
        QCoreApplication::processEvents();
        print(QStringLiteral("Moving one annotation"), drag(canvas, at(0.3, 0.4), at(0.7, 0.6)));

        // The rectangle just drawn goes; all the annotations are selected and dragged by the first.
        state.setAnnotations(someAnnotations(count));
        const QList<EditorAnnotation> group = state.annotations();
        state.selection().selectAnnotation(group.first());
        for (qsizetype index = 1; index < group.size(); ++index)
            state.selection().toggleAnnotationSelection(group[index]);
        QCoreApplication::processEvents();
        const qsizetype undoSteps = state.undoStack().size();
        const QPointF grab = group.first().start + (group.first().end - group.first().start) / 2;
        const int drawnBefore = canvas->annotationSprites().drawCount();
        const int stillBefore = canvas->dragLayers().stillRenderCount();
        const int movingBefore = canvas->dragLayers().movingRenderCount();
        moving.append(drag(canvas, at(grab.x(), grab.y()), at(grab.x() + 0.3, grab.y() + 0.2)));
        print(QStringLiteral("Moving a group of %1 annotations").arg(count), moving.last());
        std::printf(
            "  (annotations drawn anew rather than copied while moving: %d; layers drawn: %d still, %d moving)\n",
            canvas->annotationSprites().drawCount() - drawnBefore,
            canvas->dragLayers().stillRenderCount() - stillBefore,
            canvas->dragLayers().movingRenderCount() - movingBefore);
        const QPointF moved = state.annotations().first().start - group.first().start;
        std::printf("  (the grabbed annotation moved by %.3f x %.3f of the image, in %lld undo step)\n", moved.x(),
                    moved.y(), qint64(state.undoStack().size() - undoSteps));
    }

    if (counts.size() > 1) {
        std::printf("\nFrom %d to %d annotations (aim for moving the group: 95th under 4 ms, worst under 8 ms, "
                    "95th ratio at most 2):\n",
                    counts.first(), counts.last());
        const auto growth = [](const char* name, const Figures& small, const Figures& large) {
            std::printf("  %-20s 95th %6.3f -> %6.3f ms (ratio %5.2f), worst %6.3f -> %6.3f ms\n", name,
                        percentile(small.total, 0.95), percentile(large.total, 0.95),
                        percentile(large.total, 0.95) / percentile(small.total, 0.95), percentile(small.total, 1.0),
                        percentile(large.total, 1.0));
        };
        growth("drawing a rectangle", drawing.first(), drawing.last());
        growth("moving the group", moving.first(), moving.last());
    }
    // Drawing a new shape and moving the group each redraw only what moves over what stands still,
    // so over the most annotations the one costs about what the other does.
    const double drawingP95 = percentile(drawing.last().total, 0.95);
    const double movingP95 = percentile(moving.last().total, 0.95);
    std::printf("\nDrawing over %d / moving the group over %d: median %6.3f / %6.3f ms, 95th %6.3f / %6.3f ms, "
                "95th ratio %5.2f (aim at most 1.5)\n",
                counts.last(), counts.last(), percentile(drawing.last().total, 0.5),
                percentile(moving.last().total, 0.5), drawingP95, movingP95, drawingP95 / movingP95);
    return 0;
}
