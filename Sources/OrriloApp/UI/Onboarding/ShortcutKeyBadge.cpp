/*
 * Computes and paints a single key cap. appearance interpolates each visual property linearly
 * between the raised and pressed looks, so paint can draw any point of the animation from one
 * progress value. make sizes a cap from its legend's width in the font legendFont chooses for it.
 */
#include "UI/Onboarding/ShortcutKeyBadge.h"

#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

qreal mix(qreal from, qreal to, qreal progress) { return from + (to - from) * progress; }

// Only the RGB channels are mixed. fromRgbF's default alpha makes the result opaque, whatever the
// inputs' alpha.
QColor mix(const QColor& from, const QColor& to, qreal progress)
{
    return QColor::fromRgbF(float(mix(from.redF(), to.redF(), progress)),
                            float(mix(from.greenF(), to.greenF(), progress)),
                            float(mix(from.blueF(), to.blueF(), progress)));
}

} // namespace

ShortcutKeyBadge::Appearance ShortcutKeyBadge::appearance(qreal pressedProgress)
{
    // Progress outside 0 to 1 is clamped. At 0.5 the shadow is 0.04 opaque and 2.5 down, and the
    // cap is scaled to 0.985 and sunk 0.5.
    const qreal p = std::clamp<qreal>(pressedProgress, 0, 1);
    return {mix(QColor(Qt::white), OnboardingTheme::surfaceMuted(), p), mix(0.06, 0.02, p), mix(4, 1, p),
            mix(1, 0.97, p), mix(0, 1, p)};
}

QFont ShortcutKeyBadge::legendFont(const QString& label)
{
    // A legend of one character or none gets 20 px; a longer legend gets 15 px.
    return OnboardingFont::system(label.size() <= 1 ? 20 : 15, QFont::DemiBold);
}

ShortcutKeyBadge ShortcutKeyBadge::make(const QString& label, bool isPressed, qreal minimumWidth)
{
    const qreal legendWidth = QFontMetricsF(legendFont(label)).horizontalAdvance(label);
    // A legend 40.3 wide needs ceil(40.3 + 20) = 61, which beats a 48 minimum.
    return {label, isPressed, std::max(minimumWidth, qCeil(legendWidth + 2 * legendPadding) * 1.0)};
}

void ShortcutKeyBadge::paint(QPainter& painter, QPointF topLeft, qreal pressedProgress) const
{
    const Appearance look = appearance(pressedProgress);
    // The sink moves the cap down, and scaling about its centre then shrinks it in place. save and
    // restore undo the transform, font and pen afterwards.
    const QRectF cap(topLeft + QPointF(0, look.sink), QSizeF(width, height));
    painter.save();
    const QPointF center = cap.center();
    painter.translate(center);
    painter.scale(look.scale, look.scale);
    painter.translate(-center);
    QColor shadow(Qt::black);
    shadow.setAlphaF(look.shadowOpacity);
    OnboardingPainting::shadow(painter, cap, 14, shadow, 6, QPointF(0, look.shadowOffset));
    OnboardingPainting::fillAndStroke(painter, cap, 14, look.fill, OnboardingTheme::border());
    painter.setFont(legendFont(label));
    painter.setPen(OnboardingTheme::textPrimary());
    painter.drawText(cap, Qt::AlignCenter, label);
    painter.restore();
}
