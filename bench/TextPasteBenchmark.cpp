// Pastes texts of 10 KB to 1 MB into the inline text box of a real editor window showing a
// 3840 x 2160 screenshot, and the same texts into a plain QPlainTextEdit as wide as the box and as
// tall as the canvas, in the same run, with Ctrl+V, and prints for each size the stall: the longest
// stretch the GUI thread spent outside its event loop until the paste, the box's new size and
// every redraw were done (the loop's longest time without a turn). Then the GUI thread's time per
// caret blink in the box holding the largest text, against the same box holding a few
// words.
// Prints its figures; run it on an idle machine: build/bench/text_paste_benchmark
#include "BenchmarkHome.h"
#include "BlockingWait.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/State/EditorState.h"
#include "EventLoopStall.h"
#include "ScreenshotPicture.h"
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
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int repetitions = 5;
// After the text arrived, the redraws and queued work it caused have this long to run.
constexpr int settleMilliseconds = 400;

// Prose in paragraphs of one to six sentences, some lines long enough to wrap many times.
QString pastedText(qsizetype size)
{
    static const QStringList words = {
        QStringLiteral("the"),
        QStringLiteral("screenshot"),
        QStringLiteral("shows"),
        QStringLiteral("a"),
        QStringLiteral("window"),
        QStringLiteral("with"),
        QStringLiteral("settings"),
        QStringLiteral("and"),
        QStringLiteral("an"),
        QStringLiteral("error"),
        QStringLiteral("message"),
        QStringLiteral("that"),
        QStringLiteral("appears"),
        QStringLiteral("after"),
        QStringLiteral("clicking"),
        QStringLiteral("Save;"),
        QStringLiteral("nothing"),
        QStringLiteral("else"),
        QStringLiteral("changes,"),
        QStringLiteral("but"),
        QStringLiteral("restarting"),
        QStringLiteral("helps."),
        QStringLiteral("internationalisation"),
        QStringLiteral("of"),
        QStringLiteral("it"),
        QStringLiteral("is"),
    };
    QRandomGenerator random{quint32(size)};
    QString text;
    text.reserve(size + 64);
    while (text.size() < size) {
        const int sentences = 1 + int(random.bounded(6));
        for (int sentence = 0; sentence < sentences; ++sentence) {
            const int count = 4 + int(random.bounded(18));
            for (int word = 0; word < count; ++word) {
                text += words.at(qsizetype(random.bounded(int(words.size()))));
                text += QLatin1Char(' ');
            }
        }
        text += QLatin1Char('\n');
    }
    text.truncate(size);
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ctrl+V posted to `target`, handled by its event loop like a key the user pressed.
void postPaste(QWidget* target)
{
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16")));
}

class Editor
{
public:
    explicit Editor(const QString& home)
        : m_logger(home + QStringLiteral("/editor.log"), home + QStringLiteral("/fallback.log")),
          m_analytics(BackendConfiguration::current(), AppVersion::current(),
                      [] { return QStringLiteral("benchmark"); }),
          m_manager(DesktopEditorServices::make(m_logger, m_analytics,
                                                QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)))
    {
        const QString path = home + QStringLiteral("/Screenshot 4K.png");
        QImage picture = screenshotPicture();
        picture.setDotsPerMeterX(2835);
        picture.setDotsPerMeterY(2835);
        picture.save(path, "PNG");
        m_manager.open(path, {});
        m_window = m_manager.controller(path)->window();
    }

    ScreenshotEditorWindow* window() const { return m_window; }
    EditorState& state() const { return m_window->state(); }

    // A new empty box near the image's top-left corner, holding the keyboard.
    InlineEditingTextView* openBox()
    {
        state().inlineText().cancelInlineText();
        state().setTool(EditorTool::text);
        state().inlineText().beginInlineText(QPointF(0.05, 0.05));
        InlineEditingTextView* box = nullptr;
        const bool focused = waitUntil(
            [&] {
                box = m_window->findChild<InlineEditingTextView*>();
                return box && box->hasFocus() && box->toPlainText().isEmpty();
            },
            10000);
        // After the box's two select-all passes.
        runEventsFor(100);
        return focused ? box : nullptr;
    }

private:
    EditorInteractionLogger m_logger;
    AnalyticsTracker m_analytics;
    ScreenshotEditorManager m_manager;
    ScreenshotEditorWindow* m_window = nullptr;
};

struct Paste
{
    double stallMilliseconds = 0;
    // From the key until the text had arrived and, for the editor's box, until the box stood at its
    // full height.
    double doneMilliseconds = 0;
    bool arrived = false;
};

// Ctrl+V into `target`; done once `arrived` holds and `height` has stopped changing.
Paste paste(QWidget* target, const std::function<bool()>& arrived, const std::function<int()>& height)
{
    EventLoopStall stall;
    runEventsFor(50);
    stall.restart();
    QElapsedTimer clock;
    clock.start();
    postPaste(target);
    Paste result;
    result.arrived = waitUntil(arrived, 120000);
    qint64 done = clock.elapsed();
    // The box grows as the rest of a long text is laid out between events.
    for (int last = height();;) {
        runEventsFor(settleMilliseconds);
        if (height() == last)
            break;
        last = height();
        done = clock.elapsed();
    }
    result.doneMilliseconds = double(done);
    result.stallMilliseconds = stall.longestMilliseconds();
    return result;
}

// An application that adds up how long it spends delivering events (the outermost deliveries
// only): the GUI thread's work, without its waits.
class MeasuredApplication : public QApplication
{
public:
    using QApplication::QApplication;

    double busyMilliseconds() const { return double(m_busy) / 1e6; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool result = QApplication::notify(receiver, event);
            --m_depth;
            return result;
        }
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, event);
        m_busy += clock.nsecsElapsed();
        --m_depth;
        return result;
    }

private:
    int m_depth = 0;
    qint64 m_busy = 0;
};

// The GUI thread's time per caret blink while the caret blinks a few times in a box holding the
// keyboard (everything the thread does meanwhile, shared out over the blinks).
double blinkCost(const MeasuredApplication& application, int blinks)
{
    const int interval = QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 500;
    runEventsFor(settleMilliseconds);
    const double before = application.busyMilliseconds();
    runEventsFor(interval * blinks);
    return (application.busyMilliseconds() - before) / blinks;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useBenchmarkHome(home);
    MeasuredApplication application(argc, argv);

    Editor editor(home.path());
    if (!QTest::qWaitForWindowExposed(editor.window())) {
        std::fprintf(stderr, "The editor window did not show.\n");
        return 1;
    }
    InlineEditingTextView* box = editor.openBox();
    if (!box) {
        std::fprintf(stderr, "The text box did not take the focus.\n");
        return 1;
    }
    auto* chrome = editor.window()->findChild<InlineTextEditorView*>();
    QWidget* canvas = chrome->parentWidget();

    // The comparator: a plain text box as wide as the editor's, as tall as its canvas, in the font
    // the editor's box shows.
    QWidget plainWindow;
    auto* plain = new QPlainTextEdit(&plainWindow);
    QFont plainFont = box->font();
    plainFont.setPixelSize(std::max(1, qRound(box->font().pointSizeF() * box->layoutScale())));
    plain->setFont(plainFont);
    plain->setGeometry(0, 0, chrome->width(), canvas->height());
    plainWindow.resize(plain->size());
    plainWindow.show();
    if (!QTest::qWaitForWindowExposed(&plainWindow)) {
        std::fprintf(stderr, "The plain text box did not show.\n");
        return 1;
    }
    editor.window()->activateWindow();
    runEventsFor(200);

    std::printf("Pasting into the inline text box (%d x %d window over a 3840 x 2160 screenshot) against a plain "
                "QPlainTextEdit of %d x %d, median of %d pastes each; stall = longest stretch outside the event loop\n",
                editor.window()->width(), editor.window()->height(), plain->width(), plain->height(), repetitions);
    bool allArrived = true;
    for (const qsizetype kilobytes : {10, 30, 100, 300, 1024}) {
        const QString text = pastedText(kilobytes * 1024);
        const QString expected = InlineEditingTextView::pastableText(text);
        std::vector<double> ours;
        std::vector<double> theirs;
        std::vector<double> done;
        int boxHeight = 0;
        for (int repetition = 0; repetition < repetitions; ++repetition) {
            QApplication::clipboard()->setText(text);
            plain->clear();
            const Paste plainPaste = paste(
                plain, [&] { return plain->document()->characterCount() > 1; }, [] { return 0; });
            theirs.push_back(plainPaste.stallMilliseconds);

            box = editor.openBox();
            if (!box) {
                std::fprintf(stderr, "The text box did not take the focus.\n");
                return 1;
            }
            const Paste boxPaste = paste(
                box, [&] { return editor.state().inlineTextValue().size() == expected.size(); },
                [&] { return chrome->height(); });
            ours.push_back(boxPaste.stallMilliseconds);
            done.push_back(boxPaste.doneMilliseconds);
            boxHeight = chrome->height();
            const bool same = editor.state().inlineTextValue() == expected && plain->toPlainText() == text;
            allArrived = allArrived && plainPaste.arrived && boxPaste.arrived && same;
        }
        const double our = median(ours);
        const double their = median(theirs);
        std::printf("  %5lld KB: text box %8.1f ms, plain text box %7.1f ms: ratio %5.2fx (aim <= 2x); box %d points "
                    "tall after %.0f ms\n",
                    qint64(kilobytes), our, their, our / their, boxHeight, median(done));
    }

    // The caret blinks in the box holding the last, largest text, at its end (out of view, as the
    // paste left it) and at its start, against the same box holding a few words.
    const double blinkAtEnd = blinkCost(application, 8);
    box->moveCursor(QTextCursor::Start);
    const double blinkAtStart = blinkCost(application, 8);
    box = editor.openBox();
    if (!box) {
        std::fprintf(stderr, "The text box did not take the focus.\n");
        return 1;
    }
    QTest::keyClicks(box, QStringLiteral("A few words"));
    const double shortBlink = blinkCost(application, 8);
    std::printf("  caret blink (the GUI thread's time per blink; aim < 2 ms): in 1 MB of text at its end %6.3f ms, at "
                "its start %6.3f ms; after a few words %6.3f ms: ratios %.2fx and %.2fx\n",
                blinkAtEnd, blinkAtStart, shortBlink, blinkAtEnd / shortBlink, blinkAtStart / shortBlink);
    if (!allArrived)
        std::fprintf(stderr, "A pasted text did not arrive whole.\n");
    return allArrived ? 0 : 1;
}
