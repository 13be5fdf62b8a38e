// Canvas geometry and hit testing against the current state.
#include "Editor/State/EditorState.h"

#include "Editor/Geometry/AnnotationBounds.h"
#include "Editor/Geometry/AnnotationGeometry.h"

// The point size comes from the image cache, keyed by the document's file, and is empty when the
// cache gives none for that file.
std::optional<QSizeF> EditorState::imagePointSize() { return m_imageCache.pointSize(m_document.fileURL()); }

PreviewLayoutRects EditorState::previewLayoutRects(const QSizeF& imageSize, const QRectF& canvas) const
{
    // The document's background switch and padding go along with the sizes, so the preview layout
    // follows the current background settings.
    return CanvasLayout::previewLayoutRects(imageSize, canvas, m_document.backgroundEnabled(),
                                            m_document.canvasPadding());
}

QRectF EditorState::mappedRect(const QRectF& rect, const QRectF& from, const QRectF& to)
{
    return CanvasLayout::mappedRect(rect, from, to);
}

QRectF EditorState::annotationInteractionRect(EditorTool tool, const QRectF& imageRect)
{
    // The flag depends on both the tool and the background switch, so one tool can need the
    // image's size with the background on and not with it off.
    const bool widens = AnnotationBounds::dependsOnImageSize(tool, m_document.backgroundEnabled());
    // The file is decoded only when the answer depends on the image's size.
    return AnnotationGeometry::interactionRect(tool, imageRect, m_document.backgroundEnabled(),
                                               m_document.canvasPadding(), widens ? imagePointSize() : std::nullopt);
}

QSizeF EditorState::textBoxSizeFor(const EditorAnnotation& annotation, const QRectF& imageRect)
{
    // Only text annotations have a measured box. Every other tool gets an empty QSizeF, which the
    // geometry helpers receive beside the annotation.
    return annotation.tool == EditorTool::text ? measuredTextLayoutSize(annotation, imageRect) : QSizeF();
}

QRectF EditorState::annotationHitRect(const EditorAnnotation& annotation, const QRectF& imageRect)
{
    // The hit rect and the point test below both take the box size from textBoxSizeFor, so a text
    // box is tested at the size it is measured and laid out at.
    return AnnotationGeometry::hitRect(annotation, imageRect, textBoxSizeFor(annotation, imageRect));
}

bool EditorState::pointHitsAnnotation(const QPointF& point, const EditorAnnotation& annotation, const QRectF& imageRect)
{
    return AnnotationGeometry::pointHits(point, annotation, imageRect, textBoxSizeFor(annotation, imageRect));
}

double EditorState::distanceFromPointToSegment(const QPointF& point, const QPointF& start, const QPointF& end)
{
    return AnnotationGeometry::distanceFromPointToSegment(point, start, end);
}

std::optional<AnnotationResizeHandle>
EditorState::resizeHandleTarget(const QPointF& point, const EditorAnnotation& annotation, const QRectF& imageRect)
{
    // Handles are offered only on the annotation that is the current primary selection. Any other
    // annotation gets none without the geometry being asked.
    if (m_interaction.selectedAnnotationID() != annotation.id)
        return std::nullopt;
    return AnnotationGeometry::resizeHandleTarget(point, annotation, imageRect, m_interaction.selectedAnnotationID(),
                                                  textBoxSizeFor(annotation, imageRect));
}

std::optional<EditorAnnotation> EditorState::topmostAnnotation(const QPointF& point, const QRectF& imageRect)
{
    // Walks from the end of the list backwards, so of several annotations under the point, the one
    // latest in the list is returned. For example, with three overlapping at indices 0 to 2, index
    // 2 is tested first.
    for (qsizetype index = m_document.annotations().size() - 1; index >= 0; --index) {
        if (pointHitsAnnotation(point, m_document.annotations().at(index), imageRect))
            return m_document.annotations().at(index);
    }
    // Reached when nothing lies under the point, and at once for an empty list, where the index
    // starts at -1 and the loop never runs.
    return std::nullopt;
}
