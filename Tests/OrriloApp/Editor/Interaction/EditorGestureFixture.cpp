/*
 * Builds an editor state on an 800 x 600 test screenshot and drives its drawing gesture with
 * canvas points. A gesture is a press, even moves and a release. Each call passes the press point
 * with the current point, plus the fixed image rectangle and canvas size. The log reader counts
 * the lines it has already returned, so each call yields only the lines written since the previous
 * one.
 */
#include "EditorGestureFixture.h"

#include <QLineF>

EditorGestureFixture::EditorGestureFixture()
{
    // The screenshot is written first because makeState is given its path.
    screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(800, 600));
    state = context.makeState(screenshot);
    state->setHostWindowNumber(windowNumber);
    state->setLatestCanvasImageRect(imageRect);
    state->setCanvasPanBaseSize(imageRect.size());
}

QPointF EditorGestureFixture::canvas(const QPointF& normalized) const
{
    // For example, the fraction (0.5, 0.5) maps to (100 + 400, 50 + 300) = (500, 350).
    return QPointF(imageRect.left() + normalized.x() * imageRect.width(),
                   imageRect.top() + normalized.y() * imageRect.height());
}

void EditorGestureFixture::press(const QPointF& at)
{
    // The drag flag is raised before the first change and lowered only after the gesture has
    // ended.
    state->setCanvasDragGestureActive(true);
    // A press is a change whose start and current points are the same.
    state->drawingGesture().changed({at, at}, imageRect, canvasSize);
}

void EditorGestureFixture::moveTo(const QPointF& from, const QPointF& to)
{
    state->drawingGesture().changed({from, to}, imageRect, canvasSize);
}

void EditorGestureFixture::release(const QPointF& from, const QPointF& to)
{
    state->drawingGesture().ended({from, to}, imageRect, canvasSize);
    state->setCanvasDragGestureActive(false);
}

void EditorGestureFixture::drag(const QPointF& from, const QPointF& to, int steps)
{
    press(from);
    for (int step = 1; step <= steps; ++step)
        moveTo(from, from + (to - from) * (double(step) / steps));
    // With 0 steps the loop is skipped, so a click is a press and a release at one point.
    release(from, to);
}

QStringList EditorGestureFixture::newLogLines()
{
    const QStringList all = context.loggedMessages();
    // mid at an index equal to the list's size gives an empty list, so a call with no new lines
    // returns nothing.
    const QStringList fresh = all.mid(m_seenLogLines);
    m_seenLogLines = all.size();
    return fresh;
}

::testing::AssertionResult pointsNear(const QPointF& actual, const QPointF& expected, double tolerance)
{
    // For example, (0, 0) against (0.0006, 0.0008) is 0.001 apart and passes the default
    // tolerance.
    if (QLineF(actual, expected).length() <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ") is not near (" << expected.x()
                                         << ", " << expected.y() << ")";
}
