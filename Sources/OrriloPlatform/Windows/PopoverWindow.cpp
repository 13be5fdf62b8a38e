/*
 * Draws a popover as a rounded panel with an arrow on its top or bottom edge, pointing at the
 * anchor's x. outline() builds one path that serves two uses: paintEvent fills and strokes it, and
 * updateShape turns it into a window mask when the window cannot be translucent. setArrow and
 * resizeEvent refresh that mask because the path depends on the arrow and on the widget's size.
 * Colours come from setPanelColors when given, otherwise from whether the palette is dark. Escape
 * is reported through escapePressed.
 */
#include "OrriloPlatform/Windows/PopoverWindow.h"

#include "OrriloPlatform/Desktop/WindowCompositing.h"
#include "OrriloPlatform/Windows/PanelWindowHints.h"
#include "OrriloPlatform/Windows/Popover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace {

constexpr qreal cornerRadius = 10;
constexpr qreal arrowHalfWidth = 9;

} // namespace

PopoverWindow::PopoverWindow(QWidget* parent) : QWidget(parent, PanelWindowHints::flags)
{
    setObjectName(QStringLiteral("PopoverWindow"));
    // Translucency needs a compositor or the offscreen platform; without it the window is shaped
    // by a mask instead of transparent pixels.
    m_translucent = WindowCompositing::isActive() || QGuiApplication::platformName() == QLatin1String("offscreen");
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
}

void PopoverWindow::setArrow(int arrowX, bool onTopEdge)
{
    m_arrowX = arrowX;
    m_arrowOnTop = onTopEdge;
    updateShape();
    update();
}

QMargins PopoverWindow::contentMargins() const
{
    const int arrow = Popover::arrowHeight();
    return m_arrowOnTop ? QMargins(0, arrow, 0, 0) : QMargins(0, 0, 0, arrow);
}

QPainterPath PopoverWindow::outline() const
{
    // The half-pixel inset puts the 1-pixel pen on pixel centres so the border draws crisp inside
    // the window.
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(contentMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    // The arrow points at its anchor however near the panel's side that lies (a tray icon at the
    // screen's edge): the corner beside it gives up its rounding to leave the arrow room.
    const qreal x = std::clamp(qreal(m_arrowX), std::min(panel.center().x(), panel.left() + arrowHalfWidth),
                               std::max(panel.center().x(), panel.right() - arrowHalfWidth));
    // A corner keeps its rounding only where the arrow leaves room. With the panel's left at 0.5
    // and x clamped to 9.5, this gives 9.5 - 9 - 0.5 = 0, a square corner; with x at 100 it clamps
    // to the full 10.
    const qreal leftCorner = std::clamp(x - arrowHalfWidth - panel.left(), 0.0, cornerRadius);
    const qreal rightCorner = std::clamp(panel.right() - x - arrowHalfWidth, 0.0, cornerRadius);
    const qreal topLeft = m_arrowOnTop ? leftCorner : cornerRadius;
    const qreal topRight = m_arrowOnTop ? rightCorner : cornerRadius;
    const qreal bottomLeft = m_arrowOnTop ? cornerRadius : leftCorner;
    const qreal bottomRight = m_arrowOnTop ? cornerRadius : rightCorner;
    QPainterPath path;
    // A corner of that radius, from the angle the arc starts at; a square one where it has none.
    const auto corner = [&path](QPointF point, qreal radius, qreal startAngle, QPointF centreSide) {
        if (radius <= 0) {
            path.lineTo(point);
            return;
        }
        // The arc's box is centred one radius inward from the corner point. It sweeps -90 degrees,
        // clockwise on screen, matching the clockwise path.
        path.arcTo(QRectF(point + centreSide * radius - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)),
                   startAngle, -90);
    };
    path.moveTo(panel.left() + topLeft, panel.top());
    path.lineTo(panel.right() - topRight, panel.top());
    corner(panel.topRight(), topRight, 90, QPointF(-1, 1));
    path.lineTo(panel.right(), panel.bottom() - bottomRight);
    corner(panel.bottomRight(), bottomRight, 0, QPointF(-1, -1));
    path.lineTo(panel.left() + bottomLeft, panel.bottom());
    corner(panel.bottomLeft(), bottomLeft, 270, QPointF(1, -1));
    path.lineTo(panel.left(), panel.top() + topLeft);
    corner(panel.topLeft(), topLeft, 180, QPointF(1, 1));
    path.closeSubpath();
    QPainterPath arrow;
    // The tip sits half a pixel inside the window's outer row, the row the arrow's content margin
    // reserves.
    const qreal tip = m_arrowOnTop ? 0.5 : height() - 0.5;
    // The base lies one pixel inside the panel, so the two shapes overlap and merge without a gap.
    const qreal base = m_arrowOnTop ? panel.top() + 1 : panel.bottom() - 1;
    arrow.moveTo(x - arrowHalfWidth, base);
    // Control points 2.5 to either side of the tip and 4 beyond the base curve the arrow's sides.
    arrow.quadTo(x - 2.5, m_arrowOnTop ? base - 4 : base + 4, x, tip);
    arrow.quadTo(x + 2.5, m_arrowOnTop ? base - 4 : base + 4, x + arrowHalfWidth, base);
    arrow.closeSubpath();
    // Uniting gives one outline, so the border runs around panel and arrow with no line across the
    // arrow's base.
    return path.united(arrow);
}

void PopoverWindow::setPanelColors(const QColor& fill, const QColor& border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void PopoverWindow::updateShape()
{
    if (m_translucent)
        return;
    // The mask is whole pixels, taken from the path's fill polygon, so the shaped edge is not
    // antialiased.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void PopoverWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The outline follows rect(), so a new size needs a new mask.
    updateShape();
}

void PopoverWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The window's own palette: the application's unless the popover's owner gives it its look.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    painter.setPen(QPen(m_border.value_or(dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 40)), 1));
    painter.setBrush(m_fill.value_or(dark ? QColor(44, 44, 46, 250) : QColor(246, 246, 246, 252)));
    painter.drawPath(outline());
}

void PopoverWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::showEvent(QShowEvent* event)
{
    // Before the window is mapped: the window manager reads the hints when it first sees it.
    PanelWindowHints::apply(this);
    QWidget::showEvent(event);
}
