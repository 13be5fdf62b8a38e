#include "UI/Onboarding/AppIconBadge.h"

#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/SoftShadow.h"

#include <QPainter>

AppIconBadge::AppIconBadge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

QRectF AppIconBadge::tileRect(QSizeF size)
{
    const qreal side = std::min(size.width(), size.height());
    return {QPointF((size.width() - side) / 2, (size.height() - side) / 2), QSizeF(side, side)};
}

void AppIconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect(QSizeF(size()));
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.16);
    SoftShadow::paint(painter, tile, tile.width() * 0.24, shadow, 16, QPointF(0, 10));
    OnboardingPainting::fillAndStroke(painter, tile, tile.width() * 0.24, tileColor());
}
