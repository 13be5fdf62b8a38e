#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorTool.h"
#include "Editor/Model/ShapeFillPreset.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <optional>

class EditorState;

// The selection of one editor window and the commands that switch tools and set the style the
// toolbar edits. The primary selection is what single-annotation commands act on; whenever the
// selection is not empty the primary is one of its members.
class EditorSelection
{
public:
    static constexpr double transparentFillOpacity = 0.22;
    static constexpr double colorTolerance = 0.002;

    explicit EditorSelection(EditorState& state) : m_state(state) {}

    // A click in selection mode at a canvas point: selects the topmost annotation there, Shift
    // toggles it, a click on empty canvas clears the selection.
    void handleCanvasClick(const QPointF& point, const QRectF& imageRect);
    // These take their annotation by value: the state's list may be replaced while they run.
    void selectAnnotation(EditorAnnotation annotation);
    void toggleAnnotationSelection(EditorAnnotation annotation);
    void clearSelectedAnnotation();
    // Loads the annotation's colour, width, fill or text style into the toolbar.
    void applySelectionStyle(EditorAnnotation annotation);

    void activateTool(EditorTool tool, bool allowToggle);
    void activateSelectTool();
    void activateFilledRectangleTool();
    // `preferredTool` none targets the tool whose properties the toolbar shows.
    void applyShapeFillPreset(ShapeFillPreset preset, std::optional<EditorTool> preferredTool = std::nullopt);
    // Recolours the primary selected annotation (one undo step) and makes the colour current.
    void applyColor(const QColor& color);
    // Whether two colours agree within 0.002 in every RGB component and alpha.
    static bool colorsMatch(const QColor& first, const QColor& second);

private:
    EditorState& m_state;
};
