#pragma once

#include "Editor/Interaction/DrawingGesture.h"
#include "EditorTestContext.h"

#include <gtest/gtest.h>

// An editor on an 800 x 600 point screenshot shown at 1:1 in a 1000 x 700 canvas, with the drawing
// gesture driven by plain canvas positions.
class EditorGestureFixture : public ::testing::Test
{
protected:
    EditorGestureFixture();

    // The canvas point of a point in image fractions.
    QPointF canvas(const QPointF& normalized) const;
    QPointF canvas(double x, double y) const { return canvas(QPointF(x, y)); }
    // Press at `from`, move in `steps` even steps to `to`, release there.
    void drag(const QPointF& from, const QPointF& to, int steps = 4);
    void click(const QPointF& at) { drag(at, at, 0); }
    void press(const QPointF& at);
    void moveTo(const QPointF& from, const QPointF& to);
    void release(const QPointF& from, const QPointF& to);
    // The annotations as the state holds them now, added with one call.
    void setAnnotations(const QList<EditorAnnotation>& annotations) { state->setAnnotations(annotations); }
    const EditorAnnotation& annotation(qsizetype index) const { return state->annotations().at(index); }
    // Log lines written since the last call.
    QStringList newLogLines();

    EditorTestContext context;
    QString screenshot;
    std::unique_ptr<EditorState> state;
    const QRectF imageRect{100, 50, 800, 600};
    const QSizeF canvasSize{1000, 700};
    static constexpr qint64 windowNumber = 7;

private:
    qsizetype m_seenLogLines = 0;
};

// Points compared to a thousandth.
::testing::AssertionResult pointsNear(const QPointF& actual, const QPointF& expected, double tolerance = 0.001);
