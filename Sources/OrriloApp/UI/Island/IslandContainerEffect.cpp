/*
 * Stores an opacity and a scale. In draw it either passes the source straight through, or renders
 * it as a device-space pixmap faded and scaled about the pixmap's centre.
 */
#include "UI/Island/IslandContainerEffect.h"

#include <QPainter>

IslandContainerEffect::IslandContainerEffect(QObject* parent) : QGraphicsEffect(parent) {}

void IslandContainerEffect::setLook(double opacity, double scale)
{
    if (opacity == m_opacity && scale == m_scale)
        return;
    m_opacity = opacity;
    m_scale = scale;
    update();
}

void IslandContainerEffect::draw(QPainter* painter)
{
    // Fully opaque at scale 1 needs no pixmap, so the source is drawn directly.
    if (m_opacity >= 1 && m_scale == 1) {
        drawSource(painter);
        return;
    }
    // Fully transparent content draws nothing at all.
    if (m_opacity <= 0)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QPointF centre = QRectF(QPointF(offset), QSizeF(pixmap.size())).center();
    painter->save();
    // The pixmap and its offset are in device coordinates, so the world transform is cleared
    // first; restore brings the caller's transform back.
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(m_opacity);
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
