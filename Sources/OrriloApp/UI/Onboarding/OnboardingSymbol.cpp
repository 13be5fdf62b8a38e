/*
 * The symbol painter, whose body ignores its arguments and draws nothing.
 */
#include "UI/Onboarding/OnboardingSymbol.h"

#include <QPainter>

namespace OnboardingSymbol {

void paint(QPainter&, const QString&, const QRectF&, const QColor&) {}

} // namespace OnboardingSymbol
