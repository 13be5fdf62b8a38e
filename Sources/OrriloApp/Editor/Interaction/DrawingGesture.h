#pragma once

#include "Editor/Interaction/CanvasDragValue.h"
#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorTool.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <optional>

class EditorState;

// The canvas's one drag gesture: every press, drag and release of the primary button on the canvas
// passes through it. In selection mode it hands the drag to moving and resizing, to a text move,
// to click selection and to double-click text editing; with a tool it draws a draft and creates the
// annotation at the release, places a text box or crops. `imageRect` is the image's rectangle on
// the canvas as laid out (after zoom and pan); locations are canvas points.
class DrawingGesture
{
public:
    static constexpr double doubleClickSeconds = 0.35;
    static constexpr double doubleClickDistance = 8.0;
    static constexpr double clickTolerance = 2.0;

    explicit DrawingGesture(EditorState& state) : m_state(state) {}

    // At the press and at every movement while the button is down.
    void changed(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize);
    // Once, at the release.
    void ended(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize);
    // The drag stopped without a release (the window lost the pointer or went away): nothing is
    // created, and the draft goes so that the next drag starts afresh.
    void cancelled();

    // The Shift constraint, read from the modifier keys held now: lines and arrows snap to the
    // nearest 45 degrees keeping their length, rectangles, ellipses and crops become squares.
    QPointF constrainedEndpoint(const QPointF& start, const QPointF& current, EditorTool tool) const;
    static QPointF constrainedEndpoint(const QPointF& start, const QPointF& current, EditorTool tool,
                                       Qt::KeyboardModifiers modifiers);

private:
    struct DragPoints
    {
        QPointF start;
        QPointF current;
    };
    DragPoints dragPoints(EditorTool tool, const CanvasDragValue& value, const QRectF& imageRect);
    EditorAnnotation shapeAnnotation(EditorTool tool, const QPointF& start, const QPointF& end) const;
    EditorAnnotation penAnnotation() const;
    bool startsOnFloatingTextMenu(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize);
    bool isInsideInlineTextEditor(const QPointF& location, const QRectF& imageRect, const QSizeF& canvasSize);
    void selectionModeChanged(const CanvasDragValue& value, const QRectF& imageRect);
    void selectionModeEnded(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize);
    void drawingChanged(EditorTool tool, const CanvasDragValue& value, const QRectF& imageRect);
    void drawingEnded(EditorTool tool, const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize);
    void finishShape(EditorTool tool, const DragPoints& points, const QRectF& imageRect);

    // Notes what a drag's press decides, at its first event.
    void notePress(const CanvasDragValue& value, const QRectF& imageRect, const QSizeF& canvasSize);
    // Where the pointer is on the screen: where it was at the press, moved by the drag.
    QPointF pointerScreenLocation(const CanvasDragValue& value) const;

    EditorState& m_state;
    std::optional<QPointF> m_pressLocation;
    QPointF m_pressScreenLocation;
    // Whether the drag started on the floating text bar, decided once at its press: the bar
    // follows a text being dragged and may come to lie under the press location meanwhile.
    bool m_pressedOnFloatingTextMenu = false;
};
