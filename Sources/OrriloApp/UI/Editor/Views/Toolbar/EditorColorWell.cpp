/*
 * Draws a framed colour swatch and binds it to the one SharedColorPanel. A click activates or
 * deactivates this well on the panel. The panel's picks arrive through colorDidChange and leave as
 * colorPicked. setColor pushes colours set from outside to the panel through wellColorDidChange
 * without emitting anything. Whether the well is active is asked of the panel each time, never
 * stored.
 */
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/FocusRing.h"
#include "UI/Editor/Views/ColorName.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/Toolbar/SharedColorPanel.h"

#include <QPainter>

namespace {

constexpr double bezelRadius = 6;
constexpr double swatchInset = 4;
constexpr double swatchRadius = 3;

} // namespace

EditorColorWell::EditorColorWell(QWidget* parent) : QAbstractButton(parent)
{
    FocusRing::attach(this, FocusRing::Shape::roundedRect, bezelRadius, FocusRing::Tone::apartFromSelection);
    setFixedSize(width, height);
    SharedColorPanel::shared().setShowsAlpha(false);
    connect(this, &QAbstractButton::clicked, this, &EditorColorWell::toggleActive);
    // A screen reader hears the colour it shows.
    AccessibleText::setDescription(this, ColorName::of(m_color));
}

// The panel is told on destruction, as on a second click, so it is not left with this well as its
// active one.
EditorColorWell::~EditorColorWell() { SharedColorPanel::shared().deactivate(this); }

bool EditorColorWell::isActive() const { return SharedColorPanel::shared().activeWell() == this; }

void EditorColorWell::setColor(const QColor& color)
{
    // Sent before the equality check, so every call repeats it, even when the colour is unchanged.
    SharedColorPanel::shared().setShowsAlpha(false);
    if (m_color == color)
        return;
    m_color = color;
    AccessibleText::setDescription(this, ColorName::of(m_color));
    update();
    SharedColorPanel::shared().wellColorDidChange(this);
}

void EditorColorWell::colorDidChange(const QColor& color)
{
    // There is no equality check and no wellColorDidChange: the colour came from the panel, so it
    // is not sent back to it.
    m_color = color;
    update();
    emit colorPicked(color);
}

void EditorColorWell::toggleActive()
{
    SharedColorPanel& panel = SharedColorPanel::shared();
    if (isActive())
        panel.deactivate(this);
    else
        panel.activate(this);
}

void EditorColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset half a pixel so the 1-pixel stroke lands on whole pixels. An active well draws a
    // 2-pixel accent ring, and a pressed one a brighter fill (alpha 46 instead of 28).
    const QRectF bezel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool active = isActive();
    painter.setPen(QPen(active ? EditorViewColors::accent(palette()) : QColor(255, 255, 255, 90), active ? 2 : 1));
    painter.setBrush(QColor(255, 255, 255, isDown() ? 46 : 28));
    painter.drawPath(ContinuousRoundedRect::path(bezel, bezelRadius));
    // At 44 by 28, a 4-pixel inset on each side leaves a 36 by 20 swatch.
    const QRectF swatch = QRectF(rect()).adjusted(swatchInset, swatchInset, -swatchInset, -swatchInset);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(m_color);
    painter.drawPath(ContinuousRoundedRect::path(swatch.adjusted(0.5, 0.5, -0.5, -0.5), swatchRadius));
}
