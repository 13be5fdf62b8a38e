/*
 * Paints only the close glyph at the strip's right end and turns left-button gestures into the two
 * callbacks. A press outside the close control records its screen point. Moves past one point of
 * travel then report a running drag, and the release either ends that drag or, when none began,
 * closes if it lands on the close control. Every drag translation is measured from the original
 * press, not from the previous move.
 */
#include "UI/Island/ToolbarRowPlaceholder.h"

#include "UI/Common/SymbolImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ToolbarRowPlaceholder::ToolbarRowPlaceholder(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ToolbarRowPlaceholder::setLook(const IslandThemeTokens& tokens, const IslandLayoutMetrics& metrics)
{
    // Skips the repaint when neither tokens nor metrics changed.
    if (tokens == m_tokens && metrics == m_metrics)
        return;
    m_tokens = tokens;
    m_metrics = metrics;
    update();
}

QRectF ToolbarRowPlaceholder::closeControlRect() const
{
    const double side = m_metrics.toolbarControlSize;
    // A square of toolbarControlSize, 6 points in from the right edge and centred vertically:
    // width 300, height 40 and side 28 give x 266, y 6.
    return QRectF(width() - 6 - side, (height() - side) / 2, side, side);
}

void ToolbarRowPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The glyph is 72% of the icon size but never below 11: an icon size of 14 gives 10.08, raised
    // to 11.
    const double glyph = std::max(m_metrics.toolbarIconSize * 0.72, 11.0);
    const QRectF control = closeControlRect();
    QColor color = m_tokens.iconSecondary;
    color.setAlphaF(color.alphaF() * 0.64f);
    SymbolImage::paint(painter, QStringLiteral("xmark"),
                       QRectF(control.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), color);
}

void ToolbarRowPlaceholder::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press on the close control records no drag start, so it can never become a drag.
    if (!closeControlRect().contains(event->position()))
        m_dragPressGlobal = event->globalPosition();
}

void ToolbarRowPlaceholder::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragPressGlobal || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->globalPosition() - *m_dragPressGlobal;
    // A drag starts once the pointer has moved by a point.
    if (!m_isDraggingWindow && std::hypot(translation.x(), translation.y()) < 1)
        return;
    // Once dragging, the threshold is no longer checked, so moving back near the start keeps
    // reporting.
    m_isDraggingWindow = true;
    if (m_callbacks.onWindowDrag)
        m_callbacks.onWindowDrag(QSizeF(translation.x(), translation.y()), false);
}

void ToolbarRowPlaceholder::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release that ends a drag reports ended with the final translation and never closes, even
    // when it lands over the close control.
    if (m_isDraggingWindow) {
        const QPointF translation = event->globalPosition() - *m_dragPressGlobal;
        m_isDraggingWindow = false;
        m_dragPressGlobal.reset();
        if (m_callbacks.onWindowDrag)
            m_callbacks.onWindowDrag(QSizeF(translation.x(), translation.y()), true);
        return;
    }
    // Without a drag, a release on the close control closes whether the press began there or
    // elsewhere on the strip.
    m_dragPressGlobal.reset();
    if (closeControlRect().contains(event->position()) && m_callbacks.onClose)
        m_callbacks.onClose();
}
