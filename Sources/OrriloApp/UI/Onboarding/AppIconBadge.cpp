/*
 * The badge's contents rect is the tile frame: the constructor sets shadowMargins as the contents
 * margins and placeTile grows the given frame by the same margins. paintEvent then finds the
 * square inside contentsRect and draws the shadow, then the icon, there.
 */
#include "UI/Onboarding/AppIconBadge.h"

#include "UI/Common/BrandCaptureAppIcon.h"
#include "UI/Onboarding/OnboardingPainting.h"

#include <QPainter>

AppIconBadge::AppIconBadge(QWidget* parent) : QWidget(parent)
{
    // Lets mouse events pass through to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setContentsMargins(shadowMargins());
}

void AppIconBadge::placeTile(const QRect& tileFrame) { setGeometry(tileFrame.marginsAdded(shadowMargins())); }

QRectF AppIconBadge::tileRect(QSizeF size)
{
    // A 100 by 80 frame gives an 80-point square at (10, 0).
    const qreal side = std::min(size.width(), size.height());
    return {QPointF((size.width() - side) / 2, (size.height() - side) / 2), QSizeF(side, side)};
}

void AppIconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect frame = contentsRect();
    const QRectF tile = tileRect(QSizeF(frame.size())).translated(frame.topLeft());
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.16);
    // The shadow's corner radius follows the tile at 24% of its side.
    OnboardingPainting::shadow(painter, tile, tile.width() * 0.24, shadow, 16, QPointF(0, 10));
    BrandCaptureAppIcon::paint(painter, tile, tileColor(), Qt::white);
}
