#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The symbol images the onboarding shows, by their symbol names ("record.circle",
// "checkmark.circle.fill", ...), drawn from the application's icon set in one colour.
namespace OnboardingSymbol {

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

} // namespace OnboardingSymbol
