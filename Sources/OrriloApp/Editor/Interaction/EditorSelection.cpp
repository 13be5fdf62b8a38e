/*
 * Keeps one editor's selection and its toolbar style in step. Clicks select the topmost
 * annotation, Shift toggles it, and every change of primary loads that annotation's colour, width,
 * fill and text style through applySelectionStyle. The primary ID and the ID set are written
 * together on each path, and when a toggle removes the primary, the topmost remaining member takes
 * its place. Tool switches first end any text move and move/resize interaction. applyColor writes
 * a new colour into the primary annotation under one undo snapshot.
 */
#include "Editor/Interaction/EditorSelection.h"

#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/TextMoveSessionHandler.h"
#include "Editor/State/EditorState.h"

#include <algorithm>
#include <cmath>

namespace {

// Range a selected stroke's width is clamped to before it loads into the toolbar; e.g. 0.5 becomes
// 1 and 30 becomes 20.
constexpr double minimumSelectedWidth = 1;
constexpr double maximumSelectedWidth = 20;

// The colour in RGB, or unchanged when it has no RGB form.
QColor deviceRGB(const QColor& color) { return color.isValid() ? color.toRgb() : color; }

} // namespace

// A plain click on empty canvas ends any interaction and clears the selection, while a Shift-click
// there leaves the selection as it is.
void EditorSelection::handleCanvasClick(const QPointF& point, const QRectF& imageRect)
{
    const std::optional<EditorAnnotation> hit = m_state.topmostAnnotation(point, imageRect);
    // Only Shift counts: a Command-click is a plain click.
    const bool shift = m_state.systemInput().modifierFlags().testFlag(Qt::ShiftModifier);
    if (!hit) {
        if (shift)
            return;
        m_state.log(QStringLiteral("canvas click deselect"));
        m_state.moveResize().endAnnotationInteraction();
        clearSelectedAnnotation();
        return;
    }
    if (shift) {
        toggleAnnotationSelection(*hit);
        return;
    }
    m_state.log(QStringLiteral("canvas click select ") + hit->label());
    selectAnnotation(*hit);
}

void EditorSelection::selectAnnotation(EditorAnnotation annotation)
{
    // Used only to avoid logging a reselection; the IDs are written and the style is reapplied
    // either way.
    const bool alreadySole = m_state.selectedAnnotationID() == annotation.id
                             && m_state.selectedAnnotationIDs().size() == 1
                             && m_state.selectedAnnotationIDs().contains(annotation.id);
    if (!alreadySole)
        m_state.log(QStringLiteral("selected ") + annotation.label());
    m_state.setSelectedAnnotationID(annotation.id);
    m_state.setSelectedAnnotationIDs({annotation.id});
    applySelectionStyle(annotation);
}

// Adding an annotation also makes it the primary. Removing the primary passes that role to the
// topmost remaining member, found by scanning the list from its end; e.g. list [A,B,C] with {A,C}
// selected and C primary: toggling C scans C, B, A and makes A primary.
void EditorSelection::toggleAnnotationSelection(EditorAnnotation annotation)
{
    QSet<QUuid> selected = m_state.selectedAnnotationIDs();
    if (!selected.contains(annotation.id)) {
        selected.insert(annotation.id);
        m_state.setSelectedAnnotationIDs(selected);
        m_state.setSelectedAnnotationID(annotation.id);
        applySelectionStyle(annotation);
        m_state.log(QStringLiteral("selection added ") + annotation.label());
        return;
    }
    selected.remove(annotation.id);
    if (m_state.selectedAnnotationID() == annotation.id) {
        const QList<EditorAnnotation>& annotations = m_state.annotations();
        const auto topmost = std::find_if(annotations.crbegin(), annotations.crend(),
                                          [&](const EditorAnnotation& each) { return selected.contains(each.id); });
        // No member remains, so the selection is cleared entirely, which also ends any text move.
        if (topmost == annotations.crend()) {
            clearSelectedAnnotation();
            return;
        }
        const EditorAnnotation primary = *topmost;
        m_state.setSelectedAnnotationID(primary.id);
        m_state.setSelectedAnnotationIDs(selected);
        applySelectionStyle(primary);
    } else {
        // Removing a member other than the primary leaves the primary and the toolbar style
        // unchanged.
        m_state.setSelectedAnnotationIDs(selected);
    }
    m_state.log(QStringLiteral("selection removed ") + annotation.label());
}

// Also ends any running text move session. The log line is written only if something was actually
// selected.
void EditorSelection::clearSelectedAnnotation()
{
    m_state.textMove().endTextMoveSession(QStringLiteral("clearSelection"));
    if (m_state.selectedAnnotationID() || !m_state.selectedAnnotationIDs().isEmpty())
        m_state.log(QStringLiteral("selection cleared"));
    m_state.setSelectedAnnotationID(std::nullopt);
    m_state.setSelectedAnnotationIDs({});
}

void EditorSelection::applySelectionStyle(EditorAnnotation annotation)
{
    // The colour loads for every tool, while width, fill and text style load only for the tools
    // they belong to.
    m_state.setSelectedColor(annotation.color);
    if (EditorTools::isStrokeTool(annotation.tool)) {
        const double width = std::min(std::max(annotation.lineWidth, minimumSelectedWidth), maximumSelectedWidth);
        m_state.setLineWidth(width);
        // Also stored as the remembered stroke width, which activateTool restores when a stroke
        // tool is chosen next.
        m_state.setStrokeToolLineWidth(width);
    }
    if (EditorTools::isShapeTool(annotation.tool)) {
        m_state.setShapeFillEnabled(annotation.fillEnabled);
        // An opacity of 0, as on annotations made without fill, does not overwrite the toolbar's
        // stored opacity.
        if (annotation.fillOpacity > 0)
            m_state.setShapeFillOpacity(annotation.fillOpacity);
    }
    if (annotation.tool == EditorTool::text && annotation.textStyle)
        m_state.setInlineTextDraftStyle(*annotation.textStyle);
}

void EditorSelection::activateTool(EditorTool tool, bool allowToggle)
{
    m_state.textMove().endTextMoveSession(QStringLiteral("activateTool"));
    m_state.moveResize().endAnnotationInteraction();
    clearSelectedAnnotation();
    // With allowToggle, choosing the tool that is already active switches to selection mode
    // instead.
    const bool toggledOff = allowToggle && m_state.tool() == tool;
    m_state.setTool(toggledOff ? std::nullopt : std::optional<EditorTool>(tool));
    // A stroke tool starts with the remembered stroke width, not the width of whatever was last
    // selected.
    if (EditorTools::isStrokeTool(tool))
        m_state.setLineWidth(m_state.strokeToolLineWidth());
    m_state.syncToolbarContextPopovers();
}

void EditorSelection::activateSelectTool()
{
    m_state.textMove().endTextMoveSession(QStringLiteral("activateSelectTool"));
    m_state.moveResize().endAnnotationInteraction();
    m_state.setTool(std::nullopt);
    m_state.syncToolbarContextPopovers();
    m_state.requestCursor(Qt::ArrowCursor);
}

void EditorSelection::activateFilledRectangleTool()
{
    // A second press while the filled rectangle is active returns to selection mode; otherwise the
    // rectangle tool is activated without toggling and given full fill.
    if (m_state.tool() == EditorTool::rectangle && m_state.shapeFillEnabled()) {
        activateSelectTool();
        return;
    }
    activateTool(EditorTool::rectangle, false);
    applyShapeFillPreset(ShapeFillPreset::fill, EditorTool::rectangle);
}

void EditorSelection::applyShapeFillPreset(ShapeFillPreset preset, std::optional<EditorTool> preferredTool)
{
    Q_UNUSED(preferredTool);
    switch (preset) {
    case ShapeFillPreset::fill:
        m_state.setShapeFillOpacity(1.0);
        // Each preset writes the shared shape fill settings; noFill keeps the stored opacity, so
        // choosing a fill again without a preset uses it.
        m_state.setShapeFillEnabled(true);
        return;
    case ShapeFillPreset::transparent:
        m_state.setShapeFillOpacity(transparentFillOpacity);
        m_state.setShapeFillEnabled(true);
        return;
    case ShapeFillPreset::noFill:
        m_state.setShapeFillEnabled(false);
        return;
    }
}

void EditorSelection::applyColor(const QColor& color)
{
    // Converted to RGB first, so comparisons and the stored colour share one colour form.
    const QColor converted = deviceRGB(color);
    if (const auto primaryID = m_state.selectedAnnotationID()) {
        if (const auto index = m_state.indexOfAnnotation(*primaryID)) {
            const EditorAnnotation& primary = m_state.annotations()[*index];
            // A colour that already matches within tolerance records no undo step and leaves the
            // annotation untouched.
            if (colorsMatch(primary.color, converted)) {
                m_state.setSelectedColor(converted);
                return;
            }
            m_state.pushUndoSnapshot();
            EditorAnnotation recoloured = primary;
            recoloured.color = converted;
            m_state.replaceAnnotation(*index, recoloured);
            m_state.log(QStringLiteral("color changed for ") + recoloured.label());
        }
    }
    // Without a primary, or once it has been recoloured, the colour still becomes current, but it
    // is written only when it differs.
    if (!colorsMatch(m_state.selectedColor(), converted))
        m_state.setSelectedColor(converted);
}

bool EditorSelection::colorsMatch(const QColor& first, const QColor& second)
{
    // Invalid colours have no components to compare, so they match only when they are exactly
    // equal.
    if (!first.isValid() || !second.isValid())
        return first == second;
    const QColor a = first.toRgb();
    const QColor b = second.toRgb();
    // Each channel must differ by less than 0.002 as a fraction; e.g. red 0.500 against 0.501
    // matches, against 0.503 does not.
    return std::abs(a.redF() - b.redF()) < colorTolerance && std::abs(a.greenF() - b.greenF()) < colorTolerance
           && std::abs(a.blueF() - b.blueF()) < colorTolerance && std::abs(a.alphaF() - b.alphaF()) < colorTolerance;
}
