/*
 * Builds and paints the tooltip bubble. Its size comes from the text's advance in the body font
 * plus padding, with the pointer's height added. configure stores the text, pointer direction and
 * offset, then resizes the widget to the bubble plus the shadow margin on every side.
 * moveBubbleCenter places the widget so that the bubble, not the whole widget, is centred on a
 * point. paintEvent rebuilds the same geometry from the stored state, casts shadows from the
 * joined plate-and-pointer outline, fills and strokes each part, and draws the text elided to fit.
 */
#include "UI/Common/TooltipBubbleView.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/DropShadow.h"
#include "UI/Common/Triangle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 9;
constexpr qreal verticalPadding = 5;
constexpr qreal cornerRadius = 8;
constexpr qreal pointerWidth = 12;
constexpr qreal pointerHeight = 6;

// Pure black or white at the given opacity; all of the bubble's colours are built from these two.
QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }
QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

// Rounded up so the plate lands on whole points. For example, an advance of 40.3 and a line height
// of 14.2 give 41 + 18 = 59 by 15 + 10 = 25.
QSizeF bodySize(const QString& text)
{
    const QFontMetricsF metrics(TooltipBubbleView::bodyFont());
    return {std::ceil(metrics.horizontalAdvance(text)) + 2 * horizontalPadding,
            std::ceil(metrics.height()) + 2 * verticalPadding};
}

} // namespace

TooltipBubbleView::TooltipBubbleView(QWidget* parent) : QWidget(parent)
{
    // The bubble sits over the control it describes, so it must never take the pointer away from
    // that control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is filled before paintEvent, so the shadow margin is left to the shadows
    // alone.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

QFont TooltipBubbleView::bodyFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSizeF TooltipBubbleView::bubbleSize(const QString& text)
{
    const QSizeF body = bodySize(text);
    // The width never drops below the pointer's width. The height adds the pointer, so the 59 by
    // 25 body above becomes a 59 by 31 bubble.
    return {std::max(body.width(), pointerWidth), body.height() + pointerHeight};
}

QSizeF TooltipBubbleView::bubbleSize() const { return bubbleSize(m_text); }

void TooltipBubbleView::configure(const QString& text, TooltipPointerDirection pointer, qreal pointerOffsetX)
{
    m_text = text;
    m_pointer = pointer;
    m_pointerOffsetX = pointerOffsetX;
    const QSizeF size = bubbleSize();
    // The widget adds the shadow margin on both sides and rounds up. The 59 by 31 bubble gives a
    // 91 by 63 widget.
    resize(qCeil(size.width() + 2 * shadowMargin()), qCeil(size.height() + 2 * shadowMargin()));
    update();
}

void TooltipBubbleView::moveBubbleCenter(QPointF center)
{
    const QSizeF size = bubbleSize();
    // Subtracts half the bubble and then the margin. With a centre of (200, 100), the 59 by 31
    // bubble puts the widget at (154, 69).
    move(qRound(center.x() - size.width() / 2 - shadowMargin()),
         qRound(center.y() - size.height() / 2 - shadowMargin()));
}

void TooltipBubbleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QSizeF size = bubbleSize();
    const QSizeF body = bodySize(m_text);
    const qreal left = shadowMargin();
    const qreal top = shadowMargin();
    const qreal centreX = left + size.width() / 2;
    const bool pointsDown = m_pointer == TooltipPointerDirection::down;

    // When the pointer points down, the plate starts at the top and the pointer hangs below it.
    // Otherwise the plate is pushed down by the pointer's height, leaving room above it.
    const QRectF bodyRect(centreX - body.width() / 2, pointsDown ? top : top + pointerHeight, body.width(),
                          body.height());
    // The pointer overlaps the plate's edge by half a point.
    const qreal pointerTop = pointsDown ? bodyRect.bottom() - 0.5 : top + 0.5;
    // The offset slides the pointer sideways from the bubble's centre line, so it can stay over
    // its control while the plate is moved.
    const QRectF pointerRect(centreX - pointerWidth / 2 + m_pointerOffsetX, pointerTop, pointerWidth, pointerHeight);
    QPainterPath pointerPath = Triangle::path(pointerRect);
    // Triangle::path always points down. Turning it 180 degrees about its rectangle's centre flips
    // it upward in the same place.
    if (!pointsDown) {
        QTransform turn;
        turn.translate(pointerRect.center().x(), pointerRect.center().y());
        turn.rotate(180);
        turn.translate(-pointerRect.center().x(), -pointerRect.center().y());
        pointerPath = turn.map(pointerPath);
    }
    const QPainterPath plate = ContinuousRoundedRect::path(bodyRect, cornerRadius);
    // Both shadows are cast from one joined outline. This keeps the overlap between plate and
    // pointer from being shadowed twice.
    const QPainterPath whole = plate.united(pointerPath);

    // A wide, soft shadow dropped 4 points, then a tight one dropped 1 point.
    DropShadow::paint(painter, whole, black(0.34), 10, QPointF(0, 4));
    DropShadow::paint(painter, whole, black(0.22), 2, QPointF(0, 1));

    painter.fillPath(plate, black(0.93));
    painter.strokePath(plate, QPen(white(0.14), 1));
    painter.save();
    // The multiplied dark hairline darkens the edge against whatever lies beneath. save and
    // restore return later drawing to normal composition.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.strokePath(plate, QPen(black(0.38), 0.5));
    painter.restore();

    painter.fillPath(pointerPath, black(0.93));
    painter.strokePath(pointerPath, QPen(white(0.14), 1));

    painter.setFont(bodyFont());
    painter.setPen(white(0.98));
    const QRectF textRect = bodyRect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // Adding one point to the elision width gives slack, so text that bodySize measured to fit is
    // not cut short by rounding.
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(bodyFont()).elidedText(m_text, Qt::ElideRight, textRect.width() + 1));
}
