#pragma once

#include "UI/Onboarding/DemoLoopFrame.h"

#include <QRectF>
#include <QWidget>
#include <optional>

class QTimer;

// The demo step's silent loop of what Orrilo does: a screen with a dashed capture selection, a
// white flash, then the island growing in at the screen's bottom-right corner, a thumbnail strip
// and the island's action chips. Every drawing follows the wall clock, so the loop starts wherever
// the clock stands and never restarts; it redraws up to 30 times a second while shown.
class DemoLoopCard : public QWidget
{
    Q_OBJECT

public:
    // The card as drawn; a smaller card (a short screen) draws the same, scaled down.
    static constexpr QSize designSize{530, 245};
    static constexpr QSizeF screenSize{440, 198};
    static constexpr int redrawIntervalMilliseconds = 1000 / 30;

    explicit DemoLoopCard(QWidget* parent = nullptr);

    // Draws this phase instead of the clock's (for pictures of one moment).
    void setFrozenPhase(std::optional<double> phase);
    bool isAnimating() const;

    // Where the parts are drawn in a card of `size`.
    static QRectF screenRect(QSizeF size);
    static QRectF islandCardRect(QSizeF size);
    static QRectF thumbnailRect(QSizeF size, int index);

    QSize sizeHint() const override { return designSize; }
    // The card's size for at most that height: the whole card, or less with its proportions kept.
    static QSize sizeForHeight(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintIslandCard(QPainter& painter, const QRectF& card, const DemoLoopFrame& frame);

    QTimer* m_timer;
    std::optional<double> m_frozenPhase;
};
