/*
 * Paints the permissions step's illustration: a translucent window centred in the frame, holding a
 * muted header bar and a dashed selection, and a shadowed white card overlapping its bottom-right
 * corner, holding a mini preview beside a text bar and three dots. windowRect and cardRect are
 * static so that other code can ask where the pieces land for a given size. paintEvent places the
 * window and card through the same two functions, so the drawing matches their answers. The card's
 * size is derived from the same constants that paintEvent uses to lay out the card's contents.
 */
#include "UI/Onboarding/PermissionsIllustration.h"

#include "UI/Onboarding/MiniPreviewBlock.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QPainter>

namespace {

constexpr qreal cardPadding = 12;
constexpr qreal cardSpacing = 8;
constexpr QSizeF textLineSize{44, 8};
constexpr qreal dotSize = 7;
constexpr qreal dotSpacing = 5;
constexpr qreal cardColumnSpacing = 6;
constexpr QPointF cardOffset{14, 18};

// The column is the wider of the text bar (44) and three dots with two gaps (3*7 + 2*5 = 31), so
// 44 wide, and 8 + 6 + 7 = 21 tall. The content is the preview, an 8 gap and that column side by
// side, and 12 of padding is added on each side.
QSizeF cardSize()
{
    const qreal columnWidth = std::max(textLineSize.width(), 3 * dotSize + 2 * dotSpacing);
    const qreal columnHeight = textLineSize.height() + cardColumnSpacing + dotSize;
    const qreal contentWidth = MiniPreviewBlock::size.width() + cardSpacing + columnWidth;
    const qreal contentHeight = std::max(MiniPreviewBlock::size.height(), columnHeight);
    return {contentWidth + 2 * cardPadding, contentHeight + 2 * cardPadding};
}

} // namespace

PermissionsIllustration::PermissionsIllustration(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF PermissionsIllustration::windowRect(QSizeF size)
{
    // Centred in the frame. For a 260x286 frame the 216x158 window starts at (22, 64). A frame
    // smaller than the window gives a negative origin, so the window overhangs it equally on both
    // sides.
    return {QPointF((size.width() - windowSize.width()) / 2, (size.height() - windowSize.height()) / 2), windowSize};
}

QRectF PermissionsIllustration::cardRect(QSizeF size)
{
    // Aligned to the window's bottom-right corner, then moved out by the drawing offset.
    const QRectF window = windowRect(size);
    const QSizeF card = cardSize();
    // With the window at (22, 64), its bottom-right corner is (238, 222), so the card's
    // bottom-right corner lands at (252, 240).
    return QRectF(window.bottomRight() - QPointF(card.width(), card.height()) + cardOffset, card);
}

void PermissionsIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = QSizeF(this->size());
    OnboardingPainting::illustrationBase(painter, QRectF(QPointF(0, 0), size), 22);

    const QRectF window = windowRect(size);
    QColor windowFill(Qt::white);
    windowFill.setAlphaF(0.94);
    OnboardingPainting::fillAndStroke(painter, window, 16, windowFill, OnboardingTheme::border());
    // Window contents are inset 18 from its corner. The selection starts 10 below the 10-high
    // header bar.
    const QPointF content = window.topLeft() + QPointF(18, 18);
    OnboardingPainting::fillAndStroke(painter, QRectF(content, QSizeF(84, 10)), 6, OnboardingTheme::surfaceMuted());
    QColor selection = OnboardingTheme::textPrimary();
    selection.setAlphaF(0.35);
    OnboardingPainting::dashedOutline(painter, QRectF(content + QPointF(0, 10 + 10), QSizeF(116, 74)), 12, selection, 2,
                                      6, 6);

    const QRectF card = cardRect(size);
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.08);
    // The shadow is drawn before the card so that the card's fill covers all of it except the
    // blurred, offset edge.
    OnboardingPainting::shadow(painter, card, 16, shadow, 10, QPointF(0, 6));
    OnboardingPainting::fillAndStroke(painter, card, 16, QColor(Qt::white), OnboardingTheme::border());
    // The preview sits at the card's left padding, centred vertically in the card.
    const QPointF preview(card.left() + cardPadding, card.center().y() - MiniPreviewBlock::size.height() / 2);
    MiniPreviewBlock::paint(painter, preview);
    const qreal columnHeight = textLineSize.height() + cardColumnSpacing + dotSize;
    // The column's height is computed as in cardSize, so the column is centred vertically beside
    // the preview.
    const QPointF column(preview.x() + MiniPreviewBlock::size.width() + cardSpacing,
                         card.center().y() - columnHeight / 2);
    OnboardingPainting::fillAndStroke(painter, QRectF(column, textLineSize), 5, OnboardingTheme::surfaceMuted());
    QColor dot = OnboardingTheme::textPrimary();
    dot.setAlphaF(0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    // The three dots sit in a row under the text bar, each 12 (7 + 5) to the right of the last.
    for (int index = 0; index < 3; ++index)
        painter.drawEllipse(
            QRectF(column + QPointF(index * (dotSize + dotSpacing), textLineSize.height() + cardColumnSpacing),
                   QSizeF(dotSize, dotSize)));
}
