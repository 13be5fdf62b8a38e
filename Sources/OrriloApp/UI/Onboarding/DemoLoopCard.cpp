/*
 * Paints a looping demo of a capture: a screen with window dots and a dashed selection, a white
 * flash, a small island card with a preview, two text bars and three action chips, and a strip of
 * four thumbnails. Each paint asks DemoLoopFrame for the frame at the current UTC time, or at a
 * frozen phase, and the frame's fields fade and scale each part. A timer repaints every
 * redrawIntervalMilliseconds while the card is shown and not frozen. Everything is laid out in
 * designSize coordinates and scaled down uniformly, never up, to fit the widget.
 */
#include "UI/Onboarding/DemoLoopCard.h"

#include "UI/Onboarding/ActionChip.h"
#include "UI/Onboarding/MiniPreviewBlock.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal islandPadding = 14;
constexpr qreal islandRowSpacing = 10;
constexpr qreal chipSpacing = 8;
constexpr QSizeF firstTextLine{62, 9};
constexpr QSizeF secondTextLine{52, 7};
// Puts the card's bottom-right corner 28 right of and 14 below the screen's, so the card overhangs
// the screen's corner.
constexpr QPointF islandOffset{28, 14};
constexpr QSizeF thumbnailSize{74, 52};
constexpr qreal thumbnailSpacing = 10;
constexpr qreal stripBottomPadding = 22;

const QStringList& chipLabels()
{
    static const QStringList labels{QStringLiteral("Copy"), QStringLiteral("Rename"), QStringLiteral("Delete")};
    return labels;
}

qreal chipsWidth()
{
    qreal width = 0;
    for (const QString& label : chipLabels())
        width += ActionChip::size(label).width();
    // Chip widths plus 8 points between each neighbouring pair: three chips give two gaps.
    return width + chipSpacing * (chipLabels().size() - 1);
}

QSizeF islandCardSize()
{
    // The width is the wider of the preview row (preview, 8-point gap, longer text bar) and the
    // chip row, plus padding on both sides. The height stacks the preview, the row spacing and one
    // chip, whose height does not depend on its label.
    const qreal firstRowWidth =
        MiniPreviewBlock::size.width() + 8 + std::max(firstTextLine.width(), secondTextLine.width());
    const qreal width = std::max(firstRowWidth, chipsWidth()) + 2 * islandPadding;
    const qreal height = MiniPreviewBlock::size.height() + islandRowSpacing
                         + ActionChip::size(chipLabels().first()).height() + 2 * islandPadding;
    return {width, height};
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Replaces the alpha outright, unlike a multiply.
    color.setAlphaF(alpha);
    return color;
}

} // namespace

DemoLoopCard::DemoLoopCard(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(redrawIntervalMilliseconds);
    // Each tick only repaints. The frame is worked out from the clock in paintEvent, so a missed
    // tick skips ahead rather than slowing the loop.
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void DemoLoopCard::setFrozenPhase(std::optional<double> phase)
{
    m_frozenPhase = phase;
    // A frozen phase stops the timer. Unfreezing restarts it only while visible; otherwise
    // showEvent starts it later.
    if (phase)
        m_timer->stop();
    else if (isVisible())
        m_timer->start();
    update();
}

bool DemoLoopCard::isAnimating() const { return m_timer->isActive(); }

void DemoLoopCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_frozenPhase)
        m_timer->start();
}

void DemoLoopCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

// Keeps the design's aspect ratio below the design height and never goes beyond designSize,
// treating heights below 1 as 1: with a design of 400 by 300, height 150 gives 200 by 150.
QSize DemoLoopCard::sizeForHeight(int height)
{
    if (height >= designSize.height())
        return designSize;
    const int shown = std::max(1, height);
    return {int(std::lround(qreal(designSize.width()) * shown / designSize.height())), shown};
}

QRectF DemoLoopCard::screenRect(QSizeF size)
{
    // screenSize, centred in the given size.
    return {QPointF((size.width() - screenSize.width()) / 2, (size.height() - screenSize.height()) / 2), screenSize};
}

QRectF DemoLoopCard::islandCardRect(QSizeF size)
{
    const QRectF screen = screenRect(size);
    const QSizeF card = islandCardSize();
    return QRectF(screen.bottomRight() - QPointF(card.width(), card.height()) + islandOffset, card);
}

QRectF DemoLoopCard::thumbnailRect(QSizeF size, int index)
{
    const QRectF screen = screenRect(size);
    // The first thumbnail sits 2 points higher than the rest; each next one steps 84 points right
    // (74 wide plus 10).
    const qreal top = screen.bottom() - stripBottomPadding - thumbnailSize.height() - (index == 0 ? 2 : 0);
    return QRectF(QPointF(screen.left() + index * (thumbnailSize.width() + thumbnailSpacing), top), thumbnailSize);
}

void DemoLoopCard::paintEvent(QPaintEvent*)
{
    const DemoLoopFrame frame =
        m_frozenPhase ? DemoLoopFrame::atPhase(*m_frozenPhase) : DemoLoopFrame::at(QDateTime::currentDateTimeUtc());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Drawn at its design size, scaled down into a smaller card.
    const QSizeF size = QSizeF(designSize);
    // Scale is the tighter of the width and height ratios, capped at 1; the translate centres the
    // scaled drawing.
    const qreal scale = std::min({1.0, width() / size.width(), height() / size.height()});
    painter.translate((width() - scale * size.width()) / 2, (height() - scale * size.height()) / 2);
    painter.scale(scale, scale);
    OnboardingPainting::illustrationBase(painter, QRectF(QPointF(0, 0), size), 24);

    // The screen with its window dots and the capture selection.
    const QRectF screen = screenRect(size);
    OnboardingPainting::fillAndStroke(painter, screen, 18, withAlpha(Qt::white, 0.94), OnboardingTheme::border());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(OnboardingTheme::textPrimary(), 0.12));
    // Three 9-point dots whose left edges sit at 20, 37 and 54 from the screen's left.
    for (int index = 0; index < 3; ++index)
        painter.drawEllipse(QRectF(screen.topLeft() + QPointF(20 + index * (9 + 8), 20), QSizeF(9, 9)));
    // The 164 by 96 selection starts 41 below the screen's top (20 margin, 9 dot, 12 gap), and its
    // alpha is scaled by selectionFade.
    OnboardingPainting::dashedOutline(painter, QRectF(screen.topLeft() + QPointF(20, 20 + 9 + 12), QSizeF(164, 96)), 16,
                                      withAlpha(OnboardingTheme::textPrimary(), 0.45 * frame.selectionFade), 2, 7, 6);

    // The capture flash over the whole screen.
    if (frame.flashOpacity > 0)
        OnboardingPainting::fillAndStroke(painter, screen, 18, withAlpha(Qt::white, frame.flashOpacity));

    // Drawn after the flash, so the flash whitens only the screen beneath the card.
    paintIslandCard(painter, islandCardRect(size), frame);

    // The thumbnail strip, above the island where they meet.
    if (frame.stripProgress > 0) {
        painter.save();
        // The whole strip fades by stripProgress; save and restore keep that opacity away from
        // anything drawn later.
        painter.setOpacity(frame.stripProgress);
        for (int index = 0; index < 4; ++index) {
            const QRectF thumbnail = thumbnailRect(size, index);
            OnboardingPainting::fillAndStroke(painter, thumbnail, 12, QColor(Qt::white), OnboardingTheme::border());
            OnboardingPainting::fillAndStroke(painter, thumbnail.adjusted(8, 8, -8, -8), 8,
                                              OnboardingTheme::surfaceMuted());
        }
        painter.restore();
    }
}

void DemoLoopCard::paintIslandCard(QPainter& painter, const QRectF& card, const DemoLoopFrame& frame)
{
    // Nothing is drawn at zero progress. Otherwise opacity and islandScale about the card's centre
    // shape the entrance, and both are restored at the end.
    if (frame.islandProgress <= 0)
        return;
    painter.save();
    painter.setOpacity(frame.islandProgress);
    const QPointF center = card.center();
    painter.translate(center);
    painter.scale(frame.islandScale(), frame.islandScale());
    painter.translate(-center);

    OnboardingPainting::shadow(painter, card, 18, withAlpha(Qt::black, 0.09), 12, QPointF(0, 8));
    OnboardingPainting::fillAndStroke(painter, card, 18, QColor(Qt::white), OnboardingTheme::border());

    const QPointF origin = card.topLeft() + QPointF(islandPadding, islandPadding);
    MiniPreviewBlock::paint(painter, origin);
    // Two text bars, 9 and 7 high with a 5-point gap, centred against the preview's height.
    const qreal linesHeight = firstTextLine.height() + 5 + secondTextLine.height();
    const QPointF lines(origin.x() + MiniPreviewBlock::size.width() + 8,
                        origin.y() + (MiniPreviewBlock::size.height() - linesHeight) / 2);
    OnboardingPainting::fillAndStroke(painter, QRectF(lines, firstTextLine), 5, OnboardingTheme::surfaceMuted());
    OnboardingPainting::fillAndStroke(painter, QRectF(lines + QPointF(0, firstTextLine.height() + 5), secondTextLine),
                                      5, OnboardingTheme::surfaceMuted());

    qreal x = origin.x();
    const qreal chipsTop = origin.y() + MiniPreviewBlock::size.height() + islandRowSpacing;
    // Chips run left to right from the padding at chipProgress opacity, each step the chip's width
    // plus 8, matching chipsWidth.
    for (const QString& label : chipLabels()) {
        ActionChip::paint(painter, QPointF(x, chipsTop), label, frame.chipProgress);
        x += ActionChip::size(label).width() + chipSpacing;
    }
    painter.restore();
}
