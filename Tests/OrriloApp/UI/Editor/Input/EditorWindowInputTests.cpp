/*
 * Drives offscreen editor windows with Qt key, mouse, wheel and native gesture events and checks
 * the editor state they leave. The tests cover which window a key reaches, drawing, moving and
 * undo, inline text, monitor lifetime, drags cut short by a focus change, and trackpad panning and
 * pinch zoom. The fixture opens a 640x400 screenshot through a manager built on the test context's
 * services, and tests open more windows the same way. Positions are fractions of the image, mapped
 * through the canvas's current image rectangle, so they stay right after a zoom. The context's
 * input lets a test set whether the left button reads as down.
 */
#include "Editor/Interaction/EditorSelection.h"
#include "EditorTestContext.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"

#include <QApplication>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Real editor windows (offscreen), driven by real Qt key, mouse, wheel and gesture events.
class EditorWindowInput : public ::testing::Test
{
protected:
    // manager is built from context in the initialiser list. This relies on context being declared
    // before manager.
    EditorWindowInput() : manager(context.services())
    {
        screenshot = writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(640, 400));
        window = open(screenshot);
    }

    // Waits for exposure and drains events before returning the window. A failed exposure is
    // recorded, but the window is still returned.
    ScreenshotEditorWindow* open(const QString& path)
    {
        manager.open(path, {});
        ScreenshotEditorWindow* opened = manager.controller(path)->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
        QCoreApplication::processEvents();
        return opened;
    }

    EditorState& state() const { return window->state(); }
    EditorCanvasView* canvasOf(ScreenshotEditorWindow* editor) const { return editor->findChild<EditorCanvasView*>(); }
    EditorCanvasView* canvas() const { return canvasOf(window); }

    // The canvas point of a point of the image, as the canvas lays it out now.
    QPoint at(double x, double y) const
    {
        const QRectF image = state().latestCanvasImageRect();
        return QPointF(image.left() + x * image.width(), image.top() + y * image.height()).toPoint();
    }

    void dragOnCanvas(const QPoint& from, const QPoint& to)
    {
        // Press, a move to the midpoint, a move to the end, then release, all in canvas
        // coordinates.
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }

    void settle() { QCoreApplication::processEvents(); }

    void activate(QWidget* widget)
    {
        widget->show();
        widget->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget));
    }

    EditorTestContext context;
    ScreenshotEditorManager manager;
    QString screenshot;
    ScreenshotEditorWindow* window = nullptr;
};

} // namespace

TEST_F(EditorWindowInput, KeysReachOnlyTheWindowTheyAreSentTo)
{
    const QString otherPath = writeTestPng(context.screenshotFolder() + QStringLiteral("/Other.png"), QSize(300, 200));
    ScreenshotEditorWindow* other = open(otherPath);
    QWidget plain;
    // A window with no editor in it, used to check that its keys reach neither editor.
    plain.show();

    QTest::keyClick(window, Qt::Key_R);
    EXPECT_EQ(state().tool(), EditorTool::rectangle);
    EXPECT_EQ(other->state().tool(), std::nullopt);
    QTest::keyClick(other, Qt::Key_O, Qt::ShiftModifier);
    EXPECT_EQ(other->state().tool(), EditorTool::ellipse);
    EXPECT_EQ(state().tool(), EditorTool::rectangle);
    QTest::keyClick(&plain, Qt::Key_L);
    EXPECT_EQ(state().tool(), EditorTool::rectangle);
    EXPECT_EQ(other->state().tool(), EditorTool::ellipse);

    // Zoom in by the = key, with and without Shift; Command is Ctrl here.
    QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
    // Shift with = arrives as Key_Plus and still zooms in: 1.15 × 1.15 = 1.3225.
    QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(state().canvasZoom(), 1.15 * 1.15);
    // Shift with minus arrives as Key_Underscore and does not zoom out.
    QTest::keyClick(window, Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(state().canvasZoom(), 1.15 * 1.15);
    // Ctrl with minus zooms out one step, to 1.15. The other window stays at 1 throughout.
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(state().canvasZoom(), 1.15);
    EXPECT_EQ(other->state().canvasZoom(), 1);

    // While the rename field has the focus, the editor takes no key.
    state().setFilenameFocused(true);
    // With the rename field focused, P leaves the tool as rectangle.
    QTest::keyClick(window, Qt::Key_P);
    EXPECT_EQ(state().tool(), EditorTool::rectangle);
}

TEST_F(EditorWindowInput, AShownEditorHasItsLocalMonitorsOnce)
{
    // A shown editor has four local monitors: keyboard, trackpad pan, mouse dragged and mouse up.
    const QObject* keys = state().keyboardMonitor();
    const QObject* scroll = state().trackpadPanMonitor();
    const QObject* dragged = state().localMouseDraggedMonitor();
    const QObject* released = state().localMouseUpMonitor();
    EXPECT_TRUE(keys && scroll && dragged && released);
    // X11 shows no other application's events: there are no global monitors.
    EXPECT_FALSE(state().globalMouseDraggedMonitor());
    EXPECT_FALSE(state().globalMouseUpMonitor());
    // A second appear must reuse the same monitor objects and must not add new ones.
    state().handleAppear();
    EXPECT_EQ(state().keyboardMonitor(), keys);
    EXPECT_EQ(state().trackpadPanMonitor(), scroll);
    EXPECT_EQ(state().localMouseDraggedMonitor(), dragged);
    EXPECT_EQ(state().localMouseUpMonitor(), released);
}

TEST_F(EditorWindowInput, DeleteAndUndoFromTheKeyboard)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.4, 0.4});
    state().setAnnotations({box});
    // Backspace deletes only a selected annotation, so the box is selected first.
    state().selection().selectAnnotation(box);
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_TRUE(state().annotations().isEmpty());
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state().annotations().size(), 1);
    // Ctrl+Shift+Z redoes the deletion.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(state().annotations().isEmpty());
    // Control (Meta here) and Option (Alt) make no shortcut.
    QTest::keyClick(window, Qt::Key_Z, Qt::MetaModifier);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(state().annotations().isEmpty());
}

TEST_F(EditorWindowInput, DrawingAndMovingWithThePointer)
{
    QTest::keyClick(window, Qt::Key_R);
    dragOnCanvas(at(0.1, 0.1), at(0.45, 0.4));
    ASSERT_EQ(state().annotations().size(), 1);
    const EditorAnnotation drawn = state().annotations().first();
    EXPECT_NEAR(drawn.start.x(), 0.1, 0.005);
    EXPECT_NEAR(drawn.end.y(), 0.4, 0.005);
    // After one shape the tool clears, and the new shape is selected.
    EXPECT_EQ(state().tool(), std::nullopt);
    EXPECT_EQ(state().selectedAnnotationID(), drawn.id);

    // A picks a second tool, and the next drag adds a second annotation.
    QTest::keyClick(window, Qt::Key_A);
    dragOnCanvas(at(0.8, 0.2), at(0.6, 0.6));
    ASSERT_EQ(state().annotations().size(), 2);
    settle();
    saveRender(window->grab().toImage(), QStringLiteral("editor-canvas-selected-arrow"));

    // Drag the rectangle by its middle; one undo puts it back.
    dragOnCanvas(at(0.3, 0.25), at(0.5, 0.5));
    // The rectangle runs from (0.1, 0.1) to (0.45, 0.4). Grabbed at (0.3, 0.25) and dropped at
    // (0.5, 0.5), it moves by (0.2, 0.25), so its start goes to (0.3, 0.35).
    EXPECT_NEAR(state().annotations().first().start.x(), 0.3, 0.005);
    EXPECT_NEAR(state().annotations().first().start.y(), 0.35, 0.005);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(state().annotations().first().start.x(), 0.1, 0.005);
}

TEST_F(EditorWindowInput, TheCanvasShowsEachAnnotationWhereItIsNow)
{
    // A fully opaque magenta fill, so a pixel inside the mark reads as pure magenta.
    EditorAnnotation mark = makeAnnotation(EditorTool::rectangle, {0.1, 0.6}, {0.2, 0.7});
    mark.color = QColor(255, 0, 255);
    mark.fillEnabled = true;
    mark.fillOpacity = 1;
    state().setAnnotations({mark});
    settle();
    // Grabs the whole window, maps the canvas point into window coordinates, and compares that
    // pixel with magenta within a tolerance of 8.
    const auto magentaAt = [&](double x, double y) {
        return colorNear(window->grab().toImage().pixelColor(canvas()->mapTo(window, at(x, y))), QColor(255, 0, 255),
                         8);
    };
    EXPECT_TRUE(magentaAt(0.15, 0.65));
    // Moved by a drag, and again by undo: drawn at each new place only.
    dragOnCanvas(at(0.15, 0.65), at(0.35, 0.85));
    settle();
    EXPECT_FALSE(magentaAt(0.15, 0.65));
    EXPECT_TRUE(magentaAt(0.35, 0.85));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(magentaAt(0.15, 0.65));
    EXPECT_FALSE(magentaAt(0.35, 0.85));
    // Zoomed in, it grows with the image.
    QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
    settle();
    // at() maps through the zoomed image rect, so points near the mark's corners still fall inside
    // it.
    EXPECT_TRUE(magentaAt(0.11, 0.61));
    EXPECT_TRUE(magentaAt(0.19, 0.69));
}

TEST_F(EditorWindowInput, TypingGoesToTheTextBoxAndEscapeKeepsTheText)
{
    QTest::keyClick(window, Qt::Key_T);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(0.3, 0.6));
    ASSERT_TRUE(state().inlineTextAnchor());
    // Each text session gets a text view of its own.
    QPointer<InlineEditingTextView> box;
    // The box appears and takes focus after the click. The QPointer becomes null if the box is
    // deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        box = window->findChild<InlineEditingTextView*>();
        return box && box->isVisible() && window->focusWidget() == box;
    }));

    QTest::keyClicks(box, QStringLiteral("Rect"));
    EXPECT_EQ(state().inlineTextValue(), QStringLiteral("Rect"));
    EXPECT_EQ(state().tool(), EditorTool::text);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(state().inlineTextValue(), QStringLiteral("Rec"));
    settle();
    saveRender(window->grab().toImage(), QStringLiteral("editor-canvas-text-box"));

    // Escape commits "Rec", clears the tool and hides or deletes the box. A null pointer passes
    // the final check.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_EQ(state().annotations().size(), 1);
    EXPECT_EQ(state().annotations().first().text, QStringLiteral("Rec"));
    EXPECT_EQ(state().tool(), std::nullopt);
    settle();
    EXPECT_TRUE(!box || !box->isVisible());

    // Return on the selected text opens it again; Return in the box commits.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(state().inlineTextAnchor());
    // The box takes the focus with all of its text selected.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        box = window->findChild<InlineEditingTextView*>();
        return box && window->focusWidget() == box && box->textCursor().selectedText() == QStringLiteral("Rec");
    }));
    QTest::keyClicks(box, QStringLiteral("Done"));
    // The typed "Done" replaced the selected "Rec" whole, and Shift+Return commits it.
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(state().inlineTextAnchor());
    EXPECT_EQ(state().annotations().first().text, QStringLiteral("Done"));
}

TEST_F(EditorWindowInput, ATextFieldKeepsItsKeysButBoldStillWorks)
{
    // A plain line edit inside the editor window takes the focus and its keys: R is typed into it
    // and picks no tool.
    auto* field = new QLineEdit(window);
    field->show();
    field->setFocus();
    ASSERT_EQ(window->focusWidget(), field);
    QTest::keyClick(field, Qt::Key_R);
    EXPECT_EQ(field->text(), QStringLiteral("r"));
    EXPECT_EQ(state().tool(), std::nullopt);
    // With the text tool active, Ctrl+B in the field still sets bold on the draft style.
    state().setTool(EditorTool::text);
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(state().inlineTextDraftStyle().isBold);
}

TEST_F(EditorWindowInput, AReleaseInThisWindowEndsAMoveTheGestureLeftOpen)
{
    const QString otherPath = writeTestPng(context.screenshotFolder() + QStringLiteral("/Other.png"), QSize(300, 200));
    ScreenshotEditorWindow* other = open(otherPath);
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.4, 0.4});
    state().setAnnotations({box});
    settle();

    activate(window);
    // The editor reads the left button as down, whatever events are sent.
    context.input.leftButtonPressed = true;
    // The press lands inside the box, which spans 0.2 to 0.4, so the move edits it.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(0.3, 0.3));
    QTest::mouseMove(canvas(), at(0.35, 0.3));
    // Another window takes the focus mid-drag: the gesture ends, the button is still down.
    activate(other);
    EXPECT_FALSE(state().isCanvasDragGestureActive());
    EXPECT_EQ(state().activeAnnotationEditID(), box.id);

    context.input.leftButtonPressed = false;
    // A release in the other window does not end this window's edit.
    QTest::mouseRelease(canvasOf(other), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(state().activeAnnotationEditID(), box.id);
    // A release in this window ends the stale edit, logs it, and leaves the move as one undo
    // entry.
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(0.9, 0.9));
    EXPECT_FALSE(state().activeAnnotationEditID());
    EXPECT_TRUE(context.loggedMessages().contains(
        QStringLiteral("force ending stale annotation interaction (local mouse up)")));
    EXPECT_EQ(state().undoStack().size(), 1);
}

TEST_F(EditorWindowInput, AGestureThatEndsWithoutAReleaseLeavesNoDraft)
{
    QWidget elsewhere;
    activate(window);
    QTest::keyClick(window, Qt::Key_O);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(0.1, 0.1));
    QTest::mouseMove(canvas(), at(0.4, 0.4));
    // Mid-drag with the ellipse tool, there is a draft.
    ASSERT_TRUE(state().draftAnnotation());
    // Losing activation drops the draft without committing it and keeps the tool.
    activate(&elsewhere);
    EXPECT_FALSE(state().draftAnnotation());
    EXPECT_TRUE(state().annotations().isEmpty());
    EXPECT_EQ(state().tool(), EditorTool::ellipse);
    // The release that follows elsewhere makes nothing either.
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(0.5, 0.5));
    EXPECT_TRUE(state().annotations().isEmpty());

    // A window closed mid-drag takes its monitors with it.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at(0.1, 0.1));
    QTest::mouseMove(canvas(), at(0.3, 0.3));
    // QPointers show when the state and the keyboard monitor are deleted.
    QPointer<EditorState> closed = &state();
    QPointer<QObject> keyboardMonitor = state().keyboardMonitor().data();
    ASSERT_TRUE(keyboardMonitor);
    // The monitor is gone as soon as close returns. The state is deleted later, so the test waits
    // for it.
    window->close();
    EXPECT_FALSE(keyboardMonitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }));
    QWidget plain;
    // After the close, a key sent to another widget reaches no editor, and the manager lists no
    // open file.
    QTest::keyClick(&plain, Qt::Key_R);
    EXPECT_TRUE(manager.openFileURLs().isEmpty());
}

TEST_F(EditorWindowInput, TouchpadScrollPansAndAPinchZooms)
{
    state().setBackgroundEnabled(true);
    settle();
    const QPoint centre = at(0.5, 0.5);
    // A hover puts the pointer on the canvas, and the test asserts this before scrolling.
    QMouseEvent hover(QEvent::MouseMove, centre, canvas()->mapToGlobal(centre), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(canvas(), &hover);
    ASSERT_TRUE(state().hoverPointInCanvas());

    // pixels is the trackpad's pixel delta and angle the wheel's angle delta. The lambda returns
    // whether the event was accepted.
    const auto scroll = [&](QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
        QWheelEvent wheel(centre, canvas()->mapToGlobal(centre), pixels, angle, Qt::NoButton, {}, phase, false);
        QApplication::sendEvent(canvas(), &wheel);
        return wheel.isAccepted();
    };
    // At zoom 1 nothing pans.
    scroll(QPoint(30, -20), QPoint(0, 0), Qt::ScrollUpdate);
    EXPECT_EQ(state().canvasZoomOffset(), QSizeF(0, 0));

    const auto pinch = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, centre,
                                    canvas()->mapTo(window, centre), canvas()->mapToGlobal(centre), value, QPointF());
        QApplication::sendEvent(canvas(), &gesture);
    };
    pinch(Qt::BeginNativeGesture, 0);
    // A change of 0.004 is below the gesture's minimum, so the zoom stays 1.
    pinch(Qt::ZoomNativeGesture, 0.004);
    // Below the gesture's minimum change nothing happens yet.
    EXPECT_EQ(state().canvasZoom(), 1);
    // 0.004 plus 4 × 0.249 makes 1.0, and the zoom ends at 2, one plus that sum.
    for (int step = 0; step < 4; ++step)
        pinch(Qt::ZoomNativeGesture, 0.249);
    EXPECT_NEAR(state().canvasZoom(), 2.0, 1e-9);
    pinch(Qt::EndNativeGesture, 0);
    // Ending the gesture clears the zoom it started from.
    EXPECT_FALSE(state().pinchStartZoom());

    const QSizeF before = state().canvasZoomOffset();
    // Once zoomed in, a pixel delta pans by exactly that amount.
    scroll(QPoint(30, -20), QPoint(0, 0), Qt::ScrollUpdate);
    EXPECT_EQ(state().canvasZoomOffset(), before + QSizeF(30, -20));
    // A notched wheel never pans.
    scroll(QPoint(0, 0), QPoint(0, 120), Qt::NoScrollPhase);
    EXPECT_EQ(state().canvasZoomOffset(), before + QSizeF(30, -20));
    settle();
    saveRender(window->grab().toImage(), QStringLiteral("editor-canvas-zoomed-background"));
}
