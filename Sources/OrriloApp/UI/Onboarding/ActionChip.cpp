/*
 * Measures and draws one chip. size and paint share the same size-11 medium label font and
 * padding, so a chip painted at a point fills exactly the rectangle size() reports.
 */
#include "UI/Onboarding/ActionChip.h"

#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ActionChip {
namespace {

constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 6;

QFont labelFont() { return OnboardingFont::system(11, QFont::Medium); }

} // namespace

QSizeF size(const QString& label)
{
    const QFontMetricsF metrics(labelFont());
    // Text advance and line height are rounded up before adding 10 points on each side and 6 above
    // and below, so the capsule never cuts the label.
    return {std::ceil(metrics.horizontalAdvance(label)) + 2 * horizontalPadding,
            std::ceil(metrics.height()) + 2 * verticalPadding};
}

void paint(QPainter& painter, QPointF topLeft, const QString& label, double opacity)
{
    // Nothing is drawn at zero or below. Otherwise the opacity multiplies the painter's existing
    // opacity, and save and restore keep that from reaching later drawing.
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    const QRectF rect(topLeft, size(label));
    OnboardingPainting::capsule(painter, rect, OnboardingTheme::surfaceMuted(), OnboardingTheme::border());
    painter.setFont(labelFont());
    painter.setPen(OnboardingTheme::textPrimary());
    painter.drawText(rect, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace ActionChip
