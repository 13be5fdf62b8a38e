#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "UI/Editor/Views/Canvas/CanvasPaintContext.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;

// The selection marks of one selected annotation: an outline and, when asked, its resize handles,
// drawn exactly where the editor's hit test looks for them. Sizes are canvas points and do not
// follow the zoom. Marks only draw; the pointer goes to the canvas beneath.
namespace SelectionOverlayPainter {

constexpr double roundHandleDiameter = 10;
constexpr double textHandleSide = 12;

// The outline's rectangle: the text box itself for text, the hit rectangle for the others.
QRectF outlineRect(const EditorAnnotation& annotation, const QRectF& imageRect, const CanvasPaintContext& context);
// The handles' centres, in the order of their resize handles; none for a pen stroke.
QList<QPointF> handleCentres(const EditorAnnotation& annotation, const QRectF& imageRect,
                             const CanvasPaintContext& context);

void draw(QPainter& painter, const EditorAnnotation& annotation, const QRectF& imageRect, bool showHandles,
          const CanvasPaintContext& context);
// One square handle of a text box, centred on the point.
void drawTextSelectionHandle(QPainter& painter, const QPointF& centre, double side, const QColor& accent);

} // namespace SelectionOverlayPainter
