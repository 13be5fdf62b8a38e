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
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(contentMargins())).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(panel, cornerRadius, cornerRadius);
    const qreal x = std::clamp(qreal(m_arrowX), panel.left() + cornerRadius + arrowHalfWidth,
                               panel.right() - cornerRadius - arrowHalfWidth);
    QPainterPath arrow;
    const qreal tip = m_arrowOnTop ? 0.5 : height() - 0.5;
    const qreal base = m_arrowOnTop ? panel.top() + 1 : panel.bottom() - 1;
    arrow.moveTo(x - arrowHalfWidth, base);
    arrow.quadTo(x - 2.5, m_arrowOnTop ? base - 4 : base + 4, x, tip);
    arrow.quadTo(x + 2.5, m_arrowOnTop ? base - 4 : base + 4, x + arrowHalfWidth, base);
    arrow.closeSubpath();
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
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void PopoverWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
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
