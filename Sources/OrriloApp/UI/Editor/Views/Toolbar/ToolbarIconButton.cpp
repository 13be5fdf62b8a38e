/*
 * Paints a square toolbar button: a continuous rounded plate tinted by selection and hover, a thin
 * accent outline when selected, and a centred symbol whose colour depends on tone, selection and
 * hover. The colours come from static functions that take only the palette and the flags. Each
 * setter repaints only on a change, and a disabled button is drawn at half opacity.
 */
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QPainter>

namespace {

constexpr double selectedOutlineOpacity = 0.42;
constexpr double selectedOutlineWidth = 0.9;

} // namespace

ToolbarIconButton::ToolbarIconButton(const QString& symbolName, ToolbarIconTone tone, QWidget* parent)
    : ToolbarHoverButton(parent), m_symbolName(symbolName), m_tone(tone)
{
    setFixedSize(side, side);
}

void ToolbarIconButton::setSymbolName(const QString& name)
{
    if (m_symbolName == name)
        return;
    m_symbolName = name;
    update();
}

void ToolbarIconButton::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

// Selection overrides tone and hover, so a selected button always uses the full accent. Otherwise
// primary glyphs are 0.8 at rest and 0.94 when hovered, and secondary ones are 0.54 and 0.68.
QColor ToolbarIconButton::glyphColor(const QPalette& palette, ToolbarIconTone tone, bool selected, bool hovering)
{
    if (selected)
        return EditorViewColors::accent(palette);
    const bool primaryTone = tone == ToolbarIconTone::primary;
    if (hovering)
        return EditorViewColors::primary(palette, primaryTone ? 0.94 : 0.68);
    return EditorViewColors::primary(palette, primaryTone ? 0.8 : 0.54);
}

QColor ToolbarIconButton::backgroundColor(const QPalette& palette, ToolbarIconTone tone, bool selected, bool hovering)
{
    // The selected plate uses the accent at 0.24; the hover tint is stronger for primary buttons
    // (0.085) than for secondary ones (0.05).
    if (selected)
        return EditorViewColors::accent(palette, 0.24);
    if (hovering)
        return EditorViewColors::primary(palette, tone == ToolbarIconTone::primary ? 0.085 : 0.05);
    return Qt::transparent;
}

void ToolbarIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF frame = QRectF(rect());
    const QPainterPath shape = ContinuousRoundedRect::path(frame, cornerRadius);
    painter.fillPath(shape, backgroundColor(palette(), m_tone, m_isSelected, isHovering()));
    if (m_isSelected) {
        // The outline path is inset by half its 0.9 pen width, 0.45 on each side, so the stroke
        // stays inside the 27-point frame and is not clipped at its edge.
        const QPainterPath outline =
            ContinuousRoundedRect::path(frame.adjusted(selectedOutlineWidth / 2, selectedOutlineWidth / 2,
                                                       -selectedOutlineWidth / 2, -selectedOutlineWidth / 2),
                                        cornerRadius);
        painter.strokePath(outline,
                           QPen(EditorViewColors::accent(palette(), selectedOutlineOpacity), selectedOutlineWidth));
    }
    // For example, a 27-point frame has its centre at 13.5, so a 15-point glyph spans 6 to 21 on
    // both axes.
    const QRectF glyph(frame.center().x() - glyphSide / 2, frame.center().y() - glyphSide / 2, glyphSide, glyphSide);
    SymbolImage::paint(painter, m_symbolName, glyph, glyphColor(palette(), m_tone, m_isSelected, isHovering()),
                       SymbolImage::Weight::semibold);
}
