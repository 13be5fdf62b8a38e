/*
 * Paints a bold or italic toggle of the text bar. setOn records the state and repaints only when
 * it changes, and paintEvent takes the background opacity from backgroundOpacity: 0.18 while on
 * and 0.05 while off.
 */
#include "UI/Editor/Views/TextBar/FloatingTextToggle.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/FocusRing.h"
#include "UI/Common/SymbolImage.h"

#include <QPainter>

FloatingTextToggle::FloatingTextToggle(const QString& symbolName, QWidget* parent)
    : QAbstractButton(parent), m_symbolName(symbolName)
{
    // The object name is the symbol name, so each toggle can be found by it.
    setObjectName(symbolName);
    setFixedSize(fixedSize);
    FocusRing::attach(this, FocusRing::Shape::roundedRect, 7);
}

void FloatingTextToggle::setOn(bool on)
{
    if (m_isOn == on)
        return;
    m_isOn = on;
    update();
}

void FloatingTextToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::white);
    fill.setAlphaF(float(backgroundOpacity()));
    painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), 7), fill);
    QColor glyph(Qt::white);
    glyph.setAlphaF(0.92f);
    // A 14-point symbol.
    const QRectF symbol(QPointF(0, 0), QSizeF(16, 16));
    // QRect::center rounds down to whole points, giving (16, 14) for 34 by 30. The half-point
    // offset moves the symbol toward the true centre.
    SymbolImage::paint(painter, m_symbolName, symbol.translated(rect().center() - symbol.center() + QPointF(0.5, 0.5)),
                       glyph, SymbolImage::Weight::semibold);
}
