/*
 * Checks which state changes make the canvas redraw its whole area. An event filter counts paint
 * events that cover the canvas's full rect. settle waits for a low-priority marker event, posted
 * from a queued call, so the redraws a change asks for have run before the count is read. Each
 * case resets the count, applies one change and settles, then checks whether any full redraw
 * happened. It settles once more before the next case.
 */
#include "EditorViewFixture.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the canvas's redraws of its whole area (the text box over it repaints its own patch).
class WholeCanvasPaints : public QObject
{
public:
    // The object filters the canvas's events from construction on; it keeps only the pointer it
    // was given.
    explicit WholeCanvasPaints(QWidget* canvas) : m_canvas(canvas) { canvas->installEventFilter(this); }

    int count() const { return m_count; }
    void reset() { m_count = 0; }

    // Waits until the redraws the last changes asked for have been made: the announcements come on
    // the next turn and the redraws they ask for are posted behind them, at low priority.
    bool settle()
    {
        bool passed = false;
        // The marker is posted from inside a queued call rather than at once. It therefore lands
        // behind the announcements due on the next turn, and behind the low-priority redraws they
        // post.
        QMetaObject::invokeMethod(
            this,
            [this, &passed] {
                QCoreApplication::postEvent(this, new QEvent(marker), Qt::LowEventPriority);
                m_markerSeen = &passed;
            },
            Qt::QueuedConnection);
        return QTest::qWaitFor([&] { return passed; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a paint of the whole rect counts, so the text box's patch repaints are left out.
        // Returning false lets every event through to the canvas unchanged.
        if (watched == m_canvas && event->type() == QEvent::Paint
            && static_cast<QPaintEvent*>(event)->rect() == m_canvas->rect())
            ++m_count;
        return false;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != marker)
            return QObject::event(event);
        // Sets the flag of the settle that posted this marker, then clears the pointer so a
        // further marker sets nothing.
        if (m_markerSeen)
            *m_markerSeen = true;
        m_markerSeen = nullptr;
        return true;
    }

private:
    static constexpr QEvent::Type marker = QEvent::Type(QEvent::User + 17);
    QWidget* m_canvas;
    int m_count = 0;
    bool* m_markerSeen = nullptr;
};

} // namespace

TEST(EditorCanvasRepaint, TheCanvasRedrawsForTheDocumentTheViewportAndThePointerButNotForTypingOrStyle)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    WholeCanvasPaints paints(fixture.canvas());
    ASSERT_TRUE(paints.settle());

    struct Case
    {
        const char* name;
        std::function<void(EditorState&)> change;
        bool redraws;
    };
    const QList<Case> cases{
        {"an annotation",
         [](EditorState& s) {
             s.pushUndoSnapshot();
             s.setAnnotations({makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.5, 0.5}, Qt::red)});
         },
         true},
        {"a colour", [](EditorState& s) { s.setSelectedColor(Qt::blue); }, false},
        {"a stroke width", [](EditorState& s) { s.setLineWidth(11); }, false},
        {"a tool", [](EditorState& s) { s.setTool(EditorTool::text); }, true},
        {"the hover point", [](EditorState& s) { s.setHoverPointInCanvas(QPointF(40, 40)); }, true},
        {"opening a text box", [](EditorState& s) { s.setInlineTextAnchor(QPointF(0.6, 0.6)); }, true},
        {"typing", [](EditorState& s) { s.setInlineTextValue(QStringLiteral("Hello")); }, false},
        {"more typing", [](EditorState& s) { s.setInlineTextValue(QStringLiteral("Hello there")); }, false},
        {"bold text", [](EditorState& s) { s.setTextBold(true); }, false},
        {"closing the text box", [](EditorState& s) { s.cancelInlineText(); }, true},
        {"the zoom", [](EditorState& s) { s.setCanvasZoomValue(1.5); }, true},
        {"an undo", [](EditorState& s) { s.performUndo(); }, true},
        {"the background", [](EditorState& s) { s.setBackgroundEnabled(true); }, true},
        {"a popover", [](EditorState& s) { s.setShowColorPopover(true); }, false},
    };
    for (const Case& testCase : cases) {
        paints.reset();
        testCase.change(state);
        // A false result means the marker did not arrive within qWaitFor's time, so the count may
        // be incomplete.
        ASSERT_TRUE(paints.settle()) << testCase.name;
        // A redraw can ask for one more once the layout it made is stored; one is what counts.
        EXPECT_EQ(paints.count() > 0, testCase.redraws) << testCase.name << " redrew " << paints.count() << " times";
        // A second settle lets any follow-up redraw run now, so it is not counted against the next
        // case.
        ASSERT_TRUE(paints.settle()) << testCase.name;
    }
    // The undo went back to the snapshot pushed before the annotation was set, when the list was
    // empty.
    EXPECT_TRUE(state.annotations().isEmpty());
}
