// Text styling commands and the measurement of text boxes.
#include "Editor/State/EditorState.h"

#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Text/EditorFontResolver.h"
#include "Editor/Text/TextAnnotationLayout.h"
#include "Editor/Text/TextBoxMetrics.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds, in points, that applyTextSize clamps every requested size to: a request of 4 becomes 8,
// and one of 500 becomes 320.
constexpr double minimumTextSize = 8;
constexpr double maximumTextSize = 320;

QString enabledWord(bool enabled) { return enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"); }

} // namespace

std::optional<qsizetype> EditorState::selectedTextAnnotationIndex() const
{
    // Multi-selection, or no primary selection, rules out text restyling. The index must then
    // still exist and point at a text annotation.
    if (m_interaction.selectedAnnotationIDs().size() > 1 || !m_interaction.selectedAnnotationID())
        return std::nullopt;
    const std::optional<qsizetype> index = indexOfAnnotation(*m_interaction.selectedAnnotationID());
    if (!index || m_document.annotations().at(*index).tool != EditorTool::text)
        return std::nullopt;
    return index;
}

std::optional<qsizetype> EditorState::restylableTextIndex() const
{
    // While a box is open, style commands change its draft alone.
    if (m_inlineTextSession.anchor())
        return std::nullopt;
    return selectedTextAnnotationIndex();
}

double EditorState::effectiveTextSize() const
{
    // The selected text annotation's own size when it carries a style, else the tool's size.
    if (const auto index = selectedTextAnnotationIndex(); index && m_document.annotations().at(*index).textStyle)
        return m_document.annotations().at(*index).textStyle->fontSize;
    return m_toolStyle.textStyle().fontSize;
}

void EditorState::applyTextStyleChange(const QString& logMessage, const std::function<void(EditorTextStyle&)>& change)
{
    // The change is applied twice: once to a copy of the tool style, which becomes the inline
    // draft style, and once to the selected annotation's style, or the tool style when it has
    // none.
    EditorTextStyle draft = m_toolStyle.textStyle();
    change(draft);
    setInlineTextDraftStyle(draft);
    const std::optional<qsizetype> index = restylableTextIndex();
    if (!index)
        return;
    const EditorTextStyle oldStyle = m_document.annotations().at(*index).textStyle.value_or(m_toolStyle.textStyle());
    EditorTextStyle newStyle = oldStyle;
    change(newStyle);
    // Nothing is recorded when the change leaves the annotation's style as it was, so repeating a
    // command adds no undo step.
    if (newStyle == oldStyle)
        return;
    restyleText(*index, newStyle, logMessage);
}

void EditorState::restyleText(qsizetype index, const EditorTextStyle& style, const QString& logMessage)
{
    // The snapshot is taken before the replacement, so undo brings back the old style. The
    // annotation's lineWidth follows the font size: a 24-point style sets it to 24.
    pushUndoSnapshot();
    EditorAnnotation updated = m_document.annotations().at(index);
    updated.textStyle = style;
    updated.lineWidth = style.fontSize;
    replaceAnnotation(index, updated);
    log(logMessage + QStringLiteral(" for ") + updated.label());
}

void EditorState::applyTextFont(const QString& fontName)
{
    // An empty name is ignored outright, and neither the draft nor the selection changes.
    if (fontName.isEmpty())
        return;
    applyTextStyleChange(QStringLiteral("text font set to ") + fontName,
                         [&](EditorTextStyle& style) { style.fontName = fontName; });
}

void EditorState::setTextBold(bool bold)
{
    applyTextStyleChange(QStringLiteral("text bold ") + enabledWord(bold),
                         [&](EditorTextStyle& style) { style.isBold = bold; });
}

void EditorState::setTextItalic(bool italic)
{
    applyTextStyleChange(QStringLiteral("text italic ") + enabledWord(italic),
                         [&](EditorTextStyle& style) { style.isItalic = italic; });
}

void EditorState::applyTextAlignment(EditorTextAlignment alignment)
{
    applyTextStyleChange(QStringLiteral("text alignment set to ") + toRawValue(alignment),
                         [&](EditorTextStyle& style) { style.alignment = alignment; });
}

void EditorState::applyTextSize(double size)
{
    const double clamped = std::min(std::max(size, minimumTextSize), maximumTextSize);
    // The draft is only rewritten when the clamped size differs from the tool's by more than
    // 0.001.
    if (std::abs(m_toolStyle.textStyle().fontSize - clamped) > 0.001) {
        EditorTextStyle draft = m_toolStyle.textStyle();
        draft.fontSize = clamped;
        setInlineTextDraftStyle(draft);
    }
    const std::optional<qsizetype> index = restylableTextIndex();
    if (!index)
        return;
    const EditorAnnotation& selected = m_document.annotations().at(*index);
    // An annotation without a style counts as size 0. Any clamped size, at least 8, then differs,
    // and it is stored with the tool style as its base.
    const double current = selected.textStyle ? selected.textStyle->fontSize : 0;
    if (std::abs(current - clamped) < 0.001)
        return;
    EditorTextStyle style = selected.textStyle.value_or(m_toolStyle.textStyle());
    style.fontSize = clamped;
    // The logged size is cut to a whole number: 12.7 logs as 12.
    restyleText(*index, style, QStringLiteral("text size set ") + QString::number(qint64(clamped)));
}

EditorTextStyle EditorState::previewScaledTextStyle(const EditorTextStyle& style, const QRectF& imageRect)
{
    // Without an area, the image rect gives no scale reference, so no point size is passed.
    const bool hasArea = RectGeometry::hasArea(imageRect);
    return TextBoxMetrics::previewScaledStyle(style, imageRect, hasArea ? imagePointSize() : std::nullopt);
}

QFont EditorState::font(const EditorTextStyle& style) { return EditorFontResolver::font(style); }

QSizeF EditorState::measuredTextLayoutSize(const EditorAnnotation& annotation, const QRectF& imageRect)
{
    // Laid out in image points and scaled, as the canvas draws it.
    const EditorTextStyle style = annotation.textStyle.value_or(m_toolStyle.textStyle());
    // The layout gets the image rect's width as its reference width. TextAnnotationLayout turns
    // the annotation's normalized horizontal span into box width against it.
    const double scale = TextBoxMetrics::layoutScale(style, previewScaledTextStyle(style, imageRect));
    return TextAnnotationLayout(annotation, style, imageRect.width(), scale).boxSize();
}

QRectF EditorState::normalizedTextBoxRect(const EditorAnnotation& annotation, const QRectF& imageRect)
{
    // The box sits at the annotation's start mapped onto the canvas, with the measured size.
    // Standardizing makes its width and height non-negative before both corners are mapped back to
    // normalized image coordinates.
    const QRectF box = RectGeometry::standardized(
        QRectF(CanvasLayout::canvasPoint(annotation.start, imageRect), measuredTextLayoutSize(annotation, imageRect)));
    const QPointF topLeft = CanvasLayout::normalizedPoint(box.topLeft(), imageRect);
    const QPointF bottomRight = CanvasLayout::normalizedPoint(box.bottomRight(), imageRect);
    return RectGeometry::spanning(topLeft, bottomRight);
}
