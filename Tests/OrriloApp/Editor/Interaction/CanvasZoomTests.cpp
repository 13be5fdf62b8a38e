/*
 * Exercises canvas zoom: the clamped zoom value and pan offset, pinch zoom anchored at the hovered
 * point, two-finger trackpad panning, and how the natural-scrolling preference sets the pan
 * direction. Each test writes zoom, offset, hover point and related fields into the shared editor
 * state, then reads back the zoomed rectangle or offset. The pinch checks rely on start values
 * that the first change records and that pinchEnded clears.
 */
#include "Editor/Interaction/CanvasZoom.h"
#include "EditorGestureFixture.h"

#include "OrriloPlatform/Storage/UserDefaults.h"

namespace {

// Fixture with access to the zoom controller and helpers to locate a point within the zoomed image
// and to build a trackpad scroll event.
class Zoom : public EditorGestureFixture
{
protected:
    CanvasZoom& zoom() { return state->zoom(); }

    // Where a canvas point lies in the zoomed image, as fractions.
    QPointF fractionUnder(const QPointF& point, const QRectF& base)
    {
        // A point fixed in the image keeps the same fractions here however the zoom changes, which
        // is how the pinch test checks its anchor.
        const QRectF zoomed = zoom().zoomedRect(base);
        return QPointF((point.x() - zoomed.left()) / zoomed.width(), (point.y() - zoomed.top()) / zoomed.height());
    }

    // A two-finger scroll over this editor's canvas at zoom 2, which each case then changes.
    ScrollWheelEvent touchpadScroll(QPointF delta) const
    {
        ScrollWheelEvent event;
        event.window = EditorEventWindow::editor(windowNumber);
        // Precise deltas and a phase mark the event as a touchpad scroll; a case that clears
        // either makes the pan decline it.
        event.hasPreciseScrollingDeltas = true;
        event.hasPhase = true;
        event.scrollingDelta = delta;
        return event;
    }
};

} // namespace

// Requests outside 0.5 to 4 are clamped; the offset is reset at 0.5 and at 1.0005 but kept at
// 1.002, 2 and 4.
TEST_F(Zoom, ZoomIsHeldBetweenHalfAndFourTimesAndResetsTheOffsetNearOne)
{
    const struct
    {
        double requested;
        double stored;
        bool keepsOffset;
    } cases[] = {{10, 4, true}, {0.1, 0.5, false}, {1.0005, 1.0005, false}, {2, 2, true}, {1.002, 1.002, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.requested);
        state->setCanvasZoomOffset(QSizeF(30, 20));
        zoom().setCanvasZoom(each.requested);
        EXPECT_EQ(state->canvasZoom(), each.stored);
        EXPECT_EQ(state->canvasZoomOffset(), each.keepsOffset ? QSizeF(30, 20) : QSizeF(0, 0));
    }

    // The exact equalities show the last step in each direction is clamped onto 4 and 0.5; the
    // step caps stop the loops if they never get there.
    zoom().setCanvasZoom(1);
    int steps = 0;
    while (state->canvasZoom() < 4 && steps < 20) {
        zoom().setCanvasZoom(state->canvasZoom() * CanvasZoom::stepFactor);
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(state->canvasZoom(), 4);
    steps = 0;
    while (state->canvasZoom() > 0.5 && steps < 30) {
        zoom().setCanvasZoom(state->canvasZoom() / CanvasZoom::stepFactor);
        ++steps;
    }
    EXPECT_EQ(steps, 15);
    EXPECT_EQ(state->canvasZoom(), 0.5);
}

// The offset may move the zoomed image's centre by at most (zoom - 1) times half the base size,
// and not at all at zoom 1 or below. At zoom 2 on 400 by 300 that is (200, 150). At zoom 4 it is
// (600, 450), so (-2000, 500) becomes (-600, 450).
TEST_F(Zoom, TheOffsetNeverUncoversTheBaseRectangle)
{
    const QRectF base(50, 40, 400, 300);
    const struct
    {
        double zoom;
        QSizeF proposed;
        QSizeF allowed;
    } cases[] = {
        {2, {1000, -1000}, {200, -150}}, {2, {-150, 100}, {-150, 100}}, {1, {80, 80}, {0, 0}},
        {1.0001, {80, 80}, {0, 0}},      {0.5, {-80, 10}, {0, 0}},      {4, {-2000, 500}, {-600, 450}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.zoom);
        EXPECT_EQ(CanvasZoom::clampedCanvasZoomOffset(each.zoom, base, each.proposed), each.allowed);
        state->setCanvasZoomValue(each.zoom);
        state->setCanvasZoomOffset(each.proposed);
        const QRectF zoomed = zoom().zoomedRect(base);
        EXPECT_EQ(zoomed.size(), base.size() * each.zoom);
        EXPECT_EQ(zoomed.center(), base.center() + QPointF(each.allowed.width(), each.allowed.height()));
    }
}

// The pinch picks the offset that keeps the hovered point over the same image fraction. With the
// image centre at (500, 350), the corner (150, 100) lies 350 left and 250 up of it, so zoom z
// needs offset (350, 250) times (z - 1). At zoom 2 that is (350, 250), inside the (400, 300)
// limit.
TEST_F(Zoom, APinchKeepsThePointUnderThePointerUntilTheOffsetLimit)
{
    const QRectF base = imageRect;
    const QPointF corner(150, 100);
    state->setHoverPointInCanvas(corner);
    const QPointF before = fractionUnder(corner, base);
    for (const double magnification : {1.2, 1.6, 2.0, 3.0}) {
        zoom().pinchChanged(magnification, base);
        EXPECT_DOUBLE_EQ(state->canvasZoom(), magnification);
        EXPECT_TRUE(pointsNear(fractionUnder(corner, base), before, 1e-9));
    }
    // Past the limits it stops, then carries on from the values recorded at the start.
    zoom().pinchChanged(5, base);
    EXPECT_EQ(state->canvasZoom(), 4);
    // Zoom 2 again gives the same anchored offset because each change is computed from the zoom,
    // offset and anchor recorded when the pinch started, not from the clamped values just applied.
    zoom().pinchChanged(2, base);
    EXPECT_EQ(state->canvasZoom(), 2);
    EXPECT_TRUE(pointsNear(fractionUnder(corner, base), before, 1e-9));
    zoom().pinchChanged(0.2, base);
    EXPECT_EQ(state->canvasZoom(), 0.5);
    zoom().pinchEnded();
    EXPECT_FALSE(state->pinchStartZoom());
    EXPECT_FALSE(state->pinchStartOffset());
    EXPECT_FALSE(state->pinchAnchorPoint());

    // A point outside the image reaches the offset limit: the image stays covering its base.
    zoom().setCanvasZoom(1);
    // (20, 10) is 480 left and 340 up of the centre, so zoom 2 would need (480, 340), beyond the
    // (400, 300) limit for 800 by 600 at zoom 2.
    state->setHoverPointInCanvas(QPointF(20, 10));
    zoom().pinchChanged(2, base);
    EXPECT_EQ(state->canvasZoomOffset(), QSizeF(400, 300));
    zoom().pinchEnded();

    // Without the pointer over the canvas it zooms about the centre.
    zoom().setCanvasZoom(1);
    state->setHoverPointInCanvas(std::nullopt);
    zoom().pinchChanged(2.5, base);
    EXPECT_EQ(state->canvasZoomOffset(), QSizeF(0, 0));
    EXPECT_EQ(zoom().zoomedRect(base).center(), base.center());
}

// Only a precise, phased scroll over this editor's canvas is consumed as a pan, and only while
// zoomed in with no inline text focused and a laid-out canvas. The deltas add straight to the
// offset, which stays within (400, 300) at zoom 2.
TEST_F(Zoom, TwoFingerScrollingPansOnlyWhileZoomedInOverThisCanvas)
{
    const struct
    {
        const char* name;
        std::function<void(EditorState&, ScrollWheelEvent&)> change;
        QPointF delta;
        bool consumed;
        QSizeF offset;
    } cases[] = {
        {"zoomed in", [](EditorState&, ScrollWheelEvent&) {}, {30, -20}, true, {30, -20}},
        {"at zoom 1", [](EditorState& s, ScrollWheelEvent&) { s.setCanvasZoomValue(1); }, {30, -20}, false, {0, 0}},
        {"a mouse wheel",
         [](EditorState&, ScrollWheelEvent& e) { e.hasPreciseScrollingDeltas = false; },
         {30, -20},
         false,
         {0, 0}},
        {"without a phase", [](EditorState&, ScrollWheelEvent& e) { e.hasPhase = false; }, {30, -20}, false, {0, 0}},
        {"another window",
         [](EditorState&, ScrollWheelEvent& e) { e.window = EditorEventWindow::editor(8); },
         {30, -20},
         false,
         {0, 0}},
        {"pointer outside",
         [](EditorState& s, ScrollWheelEvent&) { s.setHoverPointInCanvas(std::nullopt); },
         {30, -20},
         false,
         {0, 0}},
        {"text box focused",
         [](EditorState& s, ScrollWheelEvent&) { s.setInlineTextFocused(true); },
         {30, -20},
         false,
         {0, 0}},
        {"canvas not laid out",
         [](EditorState& s, ScrollWheelEvent&) { s.setCanvasPanBaseSize(QSizeF()); },
         {30, -20},
         false,
         {0, 0}},
        {"tiny deltas", [](EditorState&, ScrollWheelEvent&) {}, {0.005, 0.005}, false, {0.005, 0.005}},
        {"inverted device, no preference",
         [](EditorState&, ScrollWheelEvent& e) { e.isDirectionInvertedFromDevice = true; },
         {30, -20},
         true,
         {30, -20}},
        {"held at the limit", [](EditorState&, ScrollWheelEvent&) {}, {3000, -3000}, true, {400, -300}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Every case starts from the same zoomed-in state with the pointer over the canvas; its
        // change then alters one condition.
        state->setCanvasZoomValue(2);
        state->setCanvasZoomOffset(QSizeF(0, 0));
        state->setHoverPointInCanvas(QPointF(300, 300));
        state->setInlineTextFocused(false);
        state->setCanvasPanBaseSize(imageRect.size());
        ScrollWheelEvent event = touchpadScroll(each.delta);
        each.change(*state, event);
        EXPECT_EQ(zoom().handleTrackpadPan(event), each.consumed);
        EXPECT_TRUE(pointsNear(QPointF(state->canvasZoomOffset().width(), state->canvasZoomOffset().height()),
                               QPointF(each.offset.width(), each.offset.height()), 1e-12));
    }
}

// Before anything is written the preference reads false. When the device reports inverted
// scrolling and the user does not want natural scrolling, the pan reverses the deltas, so (30,
// -20) becomes an offset of (-30, 20). boolValue accepts booleans and numbers, with 2 giving true
// and 0.0 false, and gives no value for a string.
TEST_F(Zoom, TheNaturalScrollingPreferenceDecidesTheDirection)
{
    EXPECT_FALSE(CanvasZoom::trackpadNaturalScrollPreference());
    std::optional<UserDefaults> trackpad = UserDefaults::suite(QStringLiteral("com.apple.AppleMultitouchTrackpad"));
    ASSERT_TRUE(trackpad);
    ASSERT_TRUE(trackpad->set(QStringLiteral("ScrollDirection"), qint64(0)));
    EXPECT_EQ(CanvasZoom::trackpadNaturalScrollPreference(), false);

    // The device inverts, the user does not want it: the deltas turn round.
    state->setCanvasZoomValue(2);
    state->setHoverPointInCanvas(QPointF(300, 300));
    ScrollWheelEvent event = touchpadScroll({30, -20});
    event.isDirectionInvertedFromDevice = true;
    EXPECT_TRUE(zoom().handleTrackpadPan(event));
    EXPECT_EQ(state->canvasZoomOffset(), QSizeF(-30, 20));

    const struct
    {
        QVariant value;
        std::optional<bool> expected;
    } values[] = {{true, true}, {qint64(2), true}, {0.0, false}, {QStringLiteral("yes"), std::nullopt}};
    for (const auto& each : values) {
        ASSERT_TRUE(trackpad->set(QStringLiteral("TrackpadNaturalScrolling"), each.value));
        EXPECT_EQ(CanvasZoom::boolValue(QStringLiteral("TrackpadNaturalScrolling"), *trackpad), each.expected);
    }
}
