/*
 * Draws a fixed 24-by-24 preview: a faint filled disc, a dot of the current colour sized from the
 * stroke width, then a faint one-pixel ring over the disc's edge. Each setter repaints only when
 * its value actually changes.
 */
#include "UI/Editor/Views/Toolbar/ThicknessPreview.h"

#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QPainter>

#include <algorithm>

ThicknessPreview::ThicknessPreview(QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    AppTooltip::attach(this, QStringLiteral("Current thickness preview"));
}

void ThicknessPreview::setLineWidth(double width)
{
    if (m_lineWidth == width)
        return;
    m_lineWidth = width;
    update();
}

void ThicknessPreview::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

// For example, width 5 gives a diameter of 7, width 0.5 gives 2.5 and is raised to 3, and width 20
// gives 22 and is held to 16.
double ThicknessPreview::dotDiameter(double lineWidth) { return std::clamp(lineWidth + 2, 3.0, 16.0); }

void ThicknessPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(EditorViewColors::primary(palette(), 0.06));
    painter.drawEllipse(centre, side / 2.0, side / 2.0);
    const double d = dotDiameter(m_lineWidth);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, d / 2, d / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(EditorViewColors::primary(palette(), 0.1), 1));
    // The ring is inset by half its 1-pixel pen so the stroke lies wholly inside the widget.
    painter.drawEllipse(centre, side / 2.0 - 0.5, side / 2.0 - 0.5);
}
