/*
 * Paints the glass surface's edge line across its whole area, over its siblings. It repaints
 * whenever setSurface hands it a new surface and translucency flag.
 */
#include "UI/Island/Glass/GlassEdgeOverlay.h"

#include <QPainter>

GlassEdgeOverlay::GlassEdgeOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void GlassEdgeOverlay::setSurface(const GlassSurfaceModifier& surface, bool translucent)
{
    m_surface = surface;
    m_translucent = translucent;
    update();
}

void GlassEdgeOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_surface.paintEdge(painter, QRectF(rect()), m_translucent);
}
