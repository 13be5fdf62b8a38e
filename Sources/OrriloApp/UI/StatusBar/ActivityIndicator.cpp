/*
 * Draws eight spokes around the centre whose opacities step round once per timer tick. At 90 ms
 * per tick, the bright end makes a full turn every 720 ms. The timer runs only between showEvent
 * and hideEvent.
 */
#include "UI/StatusBar/ActivityIndicator.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr int spokes = 8;

} // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(14, 14);
    m_timer.setInterval(90);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The phase wraps from 7 back to 0.
        m_phase = (m_phase + 1) % spokes;
        update();
    });
}

void ActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivityIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        QColor color = base;
        // Opacity runs from 0.2 on the spoke at the phase up to 0.2 + 0.7 * 7 / 8 ≈ 0.81 on the
        // spoke just before it.
        color.setAlphaF(0.2f + 0.7f * float((i + spokes - m_phase) % spokes) / spokes);
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        const qreal angle = qDegreesToRadians(360.0 / spokes * i);
        // Each spoke runs from radius 3 to radius 6 around the centre.
        painter.drawLine(QPointF(3 * qCos(angle), 3 * qSin(angle)), QPointF(6 * qCos(angle), 6 * qSin(angle)));
    }
}
