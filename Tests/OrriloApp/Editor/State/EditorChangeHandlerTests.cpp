/*
 * Each test builds an EditorState over an 800x600 PNG written into the test context's screenshot
 * folder, calls its setters, and checks the results through the context's logged messages,
 * QSignalSpy captures of cursorRequested, the undo stack and derived getters. The fixture is
 * rebuilt for every test, so logs, stacks and selection always start empty. The helpers keep the
 * single selected ID and the selected ID list in step, because toolbar values read the list to
 * decide whether several annotations are selected. The last test also counts change signals on
 * each state part after letting queued work run.
 */
#include "EditorTestContext.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Spans normalized (0.2, 0.2) to (0.6, 0.6) with a default width of 5, which the width test relies
// on when it expects 5.0005 to leave the stroke at 5.
EditorAnnotation annotation(EditorTool tool, double lineWidth = 5)
{
    EditorAnnotation result;
    result.tool = tool;
    result.start = QPointF(0.2, 0.2);
    result.end = QPointF(0.6, 0.6);
    result.lineWidth = lineWidth;
    return result;
}

class EditorHandlers : public ::testing::Test
{
protected:
    EditorHandlers()
    {
        screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(800, 600));
        state = context.makeState(screenshot);
    }

    // Both setters are needed: DerivedToolbarValues shows that putting two IDs in the list clears
    // activePropertyTool even while a single ID is set.
    void select(const EditorAnnotation& selected)
    {
        state->setSelectedAnnotationID(selected.id);
        state->setSelectedAnnotationIDs({selected.id});
    }

    EditorTestContext context;
    QString screenshot;
    std::unique_ptr<EditorState> state;
};

} // namespace

// Choosing pen keeps the two draft points and leaving pen for arrow clears them. The repeated
// nullopt neither logs nor asks for a cursor, so there are three messages and three cursor
// requests, the last being ArrowCursor.
TEST_F(EditorHandlers, AToolChangeLogsAndDropsAnUnfinishedStroke)
{
    QSignalSpy cursors(state.get(), &EditorState::cursorRequested);
    state->setDraftPenPoints({{0.1, 0.1}, {0.2, 0.2}});
    state->setTool(EditorTool::pen);
    EXPECT_EQ(state->draftPenPoints().size(), 2);
    state->setTool(EditorTool::arrow);
    EXPECT_TRUE(state->draftPenPoints().isEmpty());
    state->setTool(std::nullopt);
    // The same value again is no change.
    state->setTool(std::nullopt);
    EXPECT_EQ(context.loggedMessages(), QStringList({QStringLiteral("tool -> pen"), QStringLiteral("tool -> arrow"),
                                                     QStringLiteral("tool -> none")}));
    ASSERT_EQ(cursors.size(), 3);
    EXPECT_EQ(cursors.last().first().value<Qt::CursorShape>(), Qt::ArrowCursor);
}

// The crosshair is requested only while a hover point lies in the image and no inline text anchor
// is open; without a hover point, or with an anchor, choosing the text tool emits nothing.
TEST_F(EditorHandlers, TheTextToolShowsTheCrosshairOnlyOverTheImageWithoutAnOpenEditor)
{
    QSignalSpy cursors(state.get(), &EditorState::cursorRequested);
    state->setTool(EditorTool::text);
    EXPECT_EQ(cursors.size(), 0);
    state->setTool(std::nullopt);
    // Drops the cursor request made by the switch back to no tool, so the next count starts at
    // zero.
    cursors.clear();

    state->setHoverPointInImageNormalized(QPointF(0.5, 0.5));
    state->setTool(EditorTool::text);
    ASSERT_EQ(cursors.size(), 1);
    EXPECT_EQ(cursors.first().first().value<Qt::CursorShape>(), Qt::CrossCursor);

    state->setTool(std::nullopt);
    state->setInlineTextAnchor(QPointF(0.3, 0.3));
    cursors.clear();
    state->setTool(EditorTool::text);
    EXPECT_EQ(cursors.size(), 0);
}

// The session has hasPushedUndo set and logs changed=true with ids=2, the number of annotation
// IDs; the disappear test leaves hasPushedUndo unset and logs changed=false.
TEST_F(EditorHandlers, AToolChangeEndsATextMove)
{
    TextMoveSession session;
    session.annotationIDs = {QUuid::createUuid(), QUuid::createUuid()};
    session.hasPushedUndo = true;
    state->setTextMoveSession(session);
    state->setTool(EditorTool::rectangle);
    EXPECT_FALSE(state->textMoveSession());
    EXPECT_EQ(context.loggedMessages(),
              QStringList({QStringLiteral("tool -> rectangle"),
                           QStringLiteral("text move session end reason=toolChange changed=true ids=2 "
                                          "fromSelectionRect=true")}));
}

TEST_F(EditorHandlers, AWidthChangeCarriesOverToTheSelectedStroke)
{
    const EditorAnnotation line = annotation(EditorTool::line);
    state->setAnnotations({line});
    select(line);

    // 5.0005 differs from 5 by too little to count: the annotation stays at 5 and no undo step is
    // pushed, yet the stroke tool width keeps the exact value.
    state->setLineWidth(5.0005);
    EXPECT_EQ(state->annotations().first().lineWidth, 5);
    EXPECT_EQ(state->strokeToolLineWidth(), 5.0005);
    EXPECT_TRUE(state->undoStack().isEmpty());

    // A real change pushes one snapshot and logs the width with two decimals.
    state->setLineWidth(6);
    EXPECT_EQ(state->annotations().first().lineWidth, 6);
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_EQ(context.loggedMessages(), QStringList({QStringLiteral("line width set 6.00 for ") + line.label()}));

    // A text annotation has no stroke width to carry over.
    const EditorAnnotation text = annotation(EditorTool::text, 28);
    state->setAnnotations({line, text});
    select(text);
    // With a text annotation selected, neither the text size (28) nor the stroke tool width (still
    // 6) moves.
    state->setLineWidth(9);
    EXPECT_EQ(state->annotations().last().lineWidth, 28);
    EXPECT_EQ(state->strokeToolLineWidth(), 6);
}

TEST_F(EditorHandlers, ASliderDragTakesOneSnapshot)
{
    const EditorAnnotation arrow = annotation(EditorTool::arrow);
    state->setAnnotations({arrow});
    select(arrow);
    // While adjusting, ten calls raising the width from 6 to 15 push only one undo snapshot and
    // set the drag flag; the annotation ends at the last value, 15.
    state->setAdjustingLineWidth(true);
    for (int step = 1; step <= 10; ++step)
        state->setLineWidth(5 + step);
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_TRUE(state->capturedLineWidthUndoForCurrentDrag());
    EXPECT_EQ(state->annotations().first().lineWidth, 15);

    // A tool without a thickness control ends the drag's bookkeeping.
    state->setShowThicknessPopover(true);
    state->setTool(EditorTool::text);
    EXPECT_FALSE(state->showThicknessPopover());
    EXPECT_FALSE(state->isAdjustingLineWidth());
    EXPECT_FALSE(state->capturedLineWidthUndoForCurrentDrag());
}

TEST_F(EditorHandlers, FillChangesReachOnlyRectanglesAndEllipses)
{
    EditorAnnotation ellipse = annotation(EditorTool::ellipse);
    ellipse.fillOpacity = 0.5;
    const EditorAnnotation line = annotation(EditorTool::line);
    state->setAnnotations({ellipse, line});
    select(ellipse);

    // Opacity changes made while the fill is off push no undo step, so the three steps are: fill
    // enabled (taking over 0.22), opacity 1.0 and fill disabled.
    state->setShapeFillOpacity(0.22);
    // Its fill is off: the opacity is not carried over.
    EXPECT_EQ(state->annotations().first().fillOpacity, 0.5);
    state->setShapeFillEnabled(true);
    EXPECT_TRUE(state->annotations().first().fillEnabled);
    EXPECT_EQ(state->annotations().first().fillOpacity, 0.22);
    state->setShapeFillOpacity(1.0);
    EXPECT_EQ(state->annotations().first().fillOpacity, 1.0);
    state->setShapeFillEnabled(false);
    EXPECT_FALSE(state->annotations().first().fillEnabled);
    // Disabling the fill keeps the opacity it had.
    EXPECT_EQ(state->annotations().first().fillOpacity, 1.0);
    EXPECT_EQ(state->undoStack().size(), 3);
    EXPECT_EQ(context.loggedMessages(), QStringList({QStringLiteral("fill enabled for ") + ellipse.label(),
                                                     QStringLiteral("fill opacity set 1.00 for ") + ellipse.label(),
                                                     QStringLiteral("fill disabled for ") + ellipse.label()}));

    select(line);
    // A line accepts neither fill change, so its fill stays off and the undo stack stays at three.
    state->setShapeFillEnabled(true);
    state->setShapeFillOpacity(0.4);
    EXPECT_FALSE(state->annotations().last().fillEnabled);
    EXPECT_EQ(state->undoStack().size(), 3);
}

TEST_F(EditorHandlers, TurningTheAutomaticStyleOnTurnsTheBackgroundOn)
{
    state->setBackgroundAutoStyleEnabled(false);
    state->setBackgroundEnabled(true);
    // 44 is the padding with the automatic style off, and the value that undo restores in
    // EditorHistoryTests.
    EXPECT_EQ(state->canvasPadding(), 44);
    state->setBackgroundEnabled(false);
    state->setBackgroundAutoStyleEnabled(true);
    EXPECT_TRUE(state->backgroundEnabled());
    // Shorter side 600: round(39) margin, round(14.4) raised to 16.
    EXPECT_EQ(state->canvasPadding(), 39);
    EXPECT_EQ(state->contentCornerRadius(), 16);
    // Turning it off keeps the derived values.
    state->setBackgroundAutoStyleEnabled(false);
    EXPECT_EQ(state->canvasPadding(), 39);
}

TEST_F(EditorHandlers, DerivedToolbarValues)
{
    const EditorAnnotation arrow = annotation(EditorTool::arrow);
    const EditorAnnotation rect = annotation(EditorTool::rectangle);
    const EditorAnnotation text = annotation(EditorTool::text);
    state->setAnnotations({arrow, rect, text});

    select(arrow);
    EXPECT_EQ(state->activePropertyTool(), EditorTool::arrow);
    EXPECT_TRUE(state->showToolbarThicknessControl());
    EXPECT_FALSE(state->showsShapeFillControls());
    // Two selected annotations give no single property tool, so both the thickness and fill
    // controls hide.
    state->setSelectedAnnotationIDs({arrow.id, rect.id});
    EXPECT_FALSE(state->activePropertyTool());
    EXPECT_FALSE(state->showToolbarThicknessControl());
    EXPECT_FALSE(state->showsShapeFillControls());
    select(rect);
    EXPECT_TRUE(state->showsShapeFillControls());
    select(text);
    EXPECT_TRUE(state->shouldShowTextControls());
    EXPECT_FALSE(state->showToolbarThicknessControl());
    // Choosing a tool makes it the property tool even while a text annotation is selected.
    state->setTool(EditorTool::ellipse);
    EXPECT_EQ(state->activePropertyTool(), EditorTool::ellipse);
    EXPECT_TRUE(state->showsShapeFillControls());

    const struct
    {
        bool enabled;
        double opacity;
        ShapeFillPreset preset;
    } fills[] = {{true, 0.95, ShapeFillPreset::fill},
                 {true, 0.94, ShapeFillPreset::transparent},
                 {false, 1.0, ShapeFillPreset::noFill},
                 {false, 0.22, ShapeFillPreset::noFill}};
    for (const auto& fill : fills) {
        state->setShapeFillEnabled(fill.enabled);
        state->setShapeFillOpacity(fill.opacity);
        EXPECT_EQ(state->activeShapeFillPreset(), fill.preset);
    }
    state->setTool(EditorTool::rectangle);
    state->setShapeFillEnabled(true);
    EXPECT_TRUE(state->isFilledRectangleToolSelected());
    EXPECT_FALSE(state->isOutlineRectangleToolSelected());

    const struct
    {
        double zoom;
        const char* label;
    } zooms[] = {{0.5, "50%"}, {1.0, "100%"}, {1.15, "115%"}, {4.0, "400%"}, {1.125, "113%"}};
    for (const auto& zoom : zooms) {
        state->setCanvasZoomValue(zoom.zoom);
        EXPECT_EQ(state->zoomPercentageLabel(), QString::fromLatin1(zoom.label));
    }
    // No preset has ID 42, so the selection falls back to the preset with ID 0.
    state->setSelectedBackgroundPresetID(42);
    EXPECT_EQ(state->selectedBackgroundPreset().id, 0);
}

TEST_F(EditorHandlers, AStatusTextStaysForItsTimeAfterTheLatestCall)
{
    state->flashSaveMessage(QStringLiteral("Renamed"));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Renamed"));
    // Waiting 200 ms first means that if the first call's timer still ran, the message would clear
    // earlier than saveMessageMilliseconds after the second call and the elapsed check would fail.
    QTest::qWait(200);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    state->flashSaveMessage(QStringLiteral("Downloaded"));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Downloaded"));
    // Waits up to five seconds for the message to clear, then checks that no hide is still
    // pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->saveMessage(); }, 5000));
    EXPECT_GE(sinceSecond.elapsed(), EditorState::saveMessageMilliseconds);
    EXPECT_FALSE(state->isSaveMessageHidePending());
}

TEST_F(EditorHandlers, DisappearingEndsTheMoveAndRemovesTheMonitors)
{
    auto* monitor = new QObject;
    QPointer<QObject> watched(monitor);
    state->setKeyboardMonitor(monitor);
    TextMoveSession session;
    session.annotationIDs = {QUuid::createUuid()};
    state->setTextMoveSession(session);
    QSignalSpy cursors(state.get(), &EditorState::cursorRequested);

    // Disappearing deletes the keyboard monitor object itself, which nulls the QPointer, ends the
    // text move with reason onDisappear and requests one cursor.
    state->handleDisappear();
    EXPECT_FALSE(watched);
    EXPECT_FALSE(state->keyboardMonitor());
    EXPECT_FALSE(state->textMoveSession());
    EXPECT_EQ(context.loggedMessages(),
              QStringList({QStringLiteral("text move session end reason=onDisappear changed=false ids=1 "
                                          "fromSelectionRect=true")}));
    ASSERT_EQ(cursors.size(), 1);
}

TEST_F(EditorHandlers, TypedTextIsAnnouncedByTheInlineTextPartAloneOnlyWhenNothingElseChanged)
{
    // The canvas skips its repaint for typed text, so anything else changed alongside must announce itself.
    struct Case
    {
        const char* name;
        std::function<void(EditorState&)> change;
        bool onlyText;
    };
    const QList<Case> cases{
        {"typed text alone", [](EditorState& s) { s.setInlineTextValue(QStringLiteral("ab")); }, true},
        {"typed text and a tool",
         [](EditorState& s) {
             s.setInlineTextValue(QStringLiteral("abc"));
             s.setTool(EditorTool::rectangle);
         },
         false},
        {"a tool then typed text",
         [](EditorState& s) {
             s.setTool(EditorTool::ellipse);
             s.setInlineTextValue(QStringLiteral("abcd"));
         },
         false},
        {"an annotation", [](EditorState& s) { s.setAnnotations({annotation(EditorTool::arrow)}); }, false},
    };
    // Each case counts emissions of the state's changed signal, of the five other parts' changed
    // signals and of the inline text session's changed signal.
    for (const Case& testCase : cases) {
        QList<bool> seen;
        int otherParts = 0;
        QList<QMetaObject::Connection> connections;
        connections.append(
            QObject::connect(state.get(), &EditorState::changed, state.get(), [&] { seen.append(true); }));
        for (EditorStatePart* part :
             {static_cast<EditorStatePart*>(&state->document()), static_cast<EditorStatePart*>(&state->toolStyle()),
              static_cast<EditorStatePart*>(&state->interaction()), static_cast<EditorStatePart*>(&state->viewport()),
              static_cast<EditorStatePart*>(&state->panels())})
            connections.append(QObject::connect(part, &EditorStatePart::changed, state.get(), [&] { ++otherParts; }));
        int textAnnouncements = 0;
        connections.append(QObject::connect(&state->inlineTextSession(), &EditorStatePart::changed, state.get(),
                                            [&] { ++textAnnouncements; }));
        testCase.change(*state);
        bool passed = false;
        // A queued call posted after the change runs only after work queued before it, so once it
        // has run any deferred announcements have been delivered.
        QMetaObject::invokeMethod(
            state.get(), [&] { passed = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return passed; })) << testCase.name;
        // Disconnecting before the next case keeps these lambdas, which capture this iteration's
        // locals by reference, from running after those locals are gone.
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
        // The state announces exactly once per case, even when a case makes two changes.
        EXPECT_EQ(seen, QList<bool>{true}) << testCase.name;
        EXPECT_EQ(otherParts == 0, testCase.onlyText) << testCase.name;
        // Only the annotation case leaves the inline text untouched, so it is the only case with
        // no text announcement.
        EXPECT_EQ(textAnnouncements, testCase.name == QByteArrayLiteral("an annotation") ? 0 : 1) << testCase.name;
    }
}
