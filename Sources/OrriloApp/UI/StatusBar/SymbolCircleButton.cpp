/*
 * Paints a fixed 28-point round button: a filled disc whose colour changes while the button is
 * held down, with the symbol drawn centred on top. Colours come from the palette given to
 * setPalette, which repaints at once.
 */
#include "UI/StatusBar/SymbolCircleButton.h"

#include "UI/Common/FocusRing.h"
#include "UI/Common/SymbolImage.h"

#include <QPainter>

SymbolCircleButton::SymbolCircleButton(QString symbol, qreal symbolSize, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_symbolSize(symbolSize)
{
    setFixedSize(28, 28);
    FocusRing::attach(this, FocusRing::Shape::ellipse);
    setCursor(Qt::PointingHandCursor);
}

void SymbolCircleButton::setPalette(const StatusBarPalette& palette)
{
    m_palette = palette;
    update();
}

void SymbolCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The palette's primary colour at 0.14 while held down, and at 0.07 otherwise.
    painter.setBrush(m_palette.primaryAt(isDown() ? 0.14 : 0.07));
    painter.drawEllipse(QRectF(rect()));
    // A square two points larger than the symbol size, moved onto the button's centre: for size
    // 13, a 15-point square at 6.5, 6.5.
    const QRectF symbolRect(QPointF(0, 0), QSizeF(m_symbolSize + 2, m_symbolSize + 2));
    SymbolImage::paint(painter, m_symbol, symbolRect.translated(QRectF(rect()).center() - symbolRect.center()),
                       m_palette.primaryAt(0.85), SymbolImage::Weight::semibold);
}
