// Types 2,000 characters into the inline text box of a real editor window showing a 3840 x 2160
// screenshot, one key at a time, and measures the GUI thread's time per key: the key's delivery
// through the editor's monitors to the text box, the editor's coalesced change (the box's new
// frame and height, the text bar's placement) and the redraw that follows.
// Prints its figures; run it on an idle machine: build/bench/text_typing_benchmark
#include "BenchmarkHome.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/State/EditorState.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each key takes the next character of the 45-character sentence below, wrapping with index % 45,
// so 2,000 keys cover it 44 times and then its first 20 characters; the first-and-last-200
// comparison needs at least 200 keys.
constexpr int characters = 2000;

// Builds the same 3840 x 2160 picture on every run: a diagonal gradient with four light frames of
// 40 dark bars each, bar widths drawn from a generator seeded with 2160. The frames step 820 right
// and 90 down, so the fourth reaches x = 4160 and the painter clips it at the image's edge.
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

// Counts paint events anywhere in the window, to show that each key includes its redraw.
class PaintCounter : public QObject
{
public:
    // Incremented by eventFilter and read only once typing has finished.
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes every event on to its receiver, so the counter only observes.
        return false;
    }
};

// Sorts a copy and takes index fraction * size, clamped to the last element: with 2,000 values,
// 0.95 gives index 1900 and 1.0 gives 2000, clamped to 1999, the maximum. Needs a non-empty
// vector.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Covers the half-open range [from, to); with 200 values it returns index 100, the upper of the
// two middle values.
double median(const std::vector<double>& values, size_t from, size_t to)
{
    return percentile(std::vector<double>(values.begin() + qsizetype(from), values.begin() + qsizetype(to)), 0.5);
}

// Averages the half-open range [from, to), which must hold at least one value.
double mean(const std::vector<double>& values, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += values[i];
    return sum / double(to - from);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useBenchmarkHome(home);
    QApplication application(argc, argv);

    const QString path = home.filePath(QStringLiteral("Screenshot 4K.png"));
    QImage picture = screenshotPicture();
    // 2835 dots per metre is about 72 per inch, saved into the PNG with the pixels.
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
    state.setTool(EditorTool::text);
    // The box appears and takes the focus only after events run, so the next step polls instead of
    // looking once.
    state.inlineText().beginInlineText(QPointF(0.2, 0.15));
    InlineEditingTextView* box = nullptr;
    // Polls with QTest's default timeout of five seconds and keeps the last box found for typing.
    const bool focused = QTest::qWaitFor([&] {
        box = window->findChild<InlineEditingTextView*>();
        return box && box->hasFocus();
    });
    if (!focused) {
        std::fprintf(stderr, "The text box did not take the focus.\n");
        return 1;
    }

    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog; ");
    std::vector<double> perKey;
    PaintCounter paints;
    // Only the window and the widgets it holds now are watched; a widget created later is not
    // counted.
    window->installEventFilter(&paints);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(&paints);
    // Runs what is already queued, so the first key's time does not include earlier work.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    for (int index = 0; index < characters; ++index) {
        const QChar character = sentence.at(index % sentence.size());
        // Restarted for each key, so each entry holds one key's delivery plus everything
        // processEvents runs after it.
        timer.start();
        // Every character of the sentence is ASCII, so toLatin1 keeps it unchanged.
        QTest::keyClick(box, character.toLatin1());
        // The editor's change for this key, the box's new frame and every redraw it asks for.
        QCoreApplication::processEvents();
        perKey.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Fails if any key was lost or the box's text grew beyond the keys typed.
    const bool typedAll = state.inlineTextValue().size() == characters;
    if (!typedAll)
        std::fprintf(stderr, "typed %lld characters: %s\n", qint64(state.inlineTextValue().size()),
                     qPrintable(state.inlineTextValue().left(120)));
    // The box's frame after the last key, printed as its final size.
    const QRectF frame = window->findChild<InlineTextEditorView*>()->frame();
    std::printf("Typing into the inline text box: a %dx%d window over a 3840 x 2160 screenshot\n", window->width(),
                window->height());
    std::printf("  %d keys, %d paint events, all %d characters arrived: %s, box %d x %d points\n", characters,
                paints.count, characters, typedAll ? "yes" : "no", int(frame.width()), int(frame.height()));
    std::printf("  per key (delivery, change, redraw): mean %6.3f ms, median %6.3f ms, 95th %6.3f ms, max %6.3f ms"
                "   (aim < 4 ms)\n",
                mean(perKey, 0, perKey.size()), percentile(perKey, 0.5), percentile(perKey, 0.95),
                percentile(perKey, 1.0));
    // The comparator is the first 200 keys of the same run: typing must not slow down as the text grows.
    const double first = median(perKey, 0, 200);
    // The same 200-key median taken over the end of the run, when the text is longest.
    const double last = median(perKey, perKey.size() - 200, perKey.size());
    std::printf("  median of the first 200 keys %6.3f ms, of the last 200 keys %6.3f ms: ratio %.2fx (aim <= 1.5x)\n",
                first, last, last / first);
    std::printf("  mean of the first 200 keys %6.3f ms, of the last 200 keys %6.3f ms; worst key %6.3f ms, keys over "
                "4 ms: %lld\n",
                mean(perKey, 0, 200), mean(perKey, perKey.size() - 200, perKey.size()), percentile(perKey, 1.0),
                qint64(std::count_if(perKey.begin(), perKey.end(), [](double ms) { return ms > 4; })));
    // A nonzero exit marks a run where the text did not arrive whole, even though every figure is
    // still printed.
    return typedAll ? 0 : 1;
}
