#pragma once

#include "UI/Common/BrandWindowIcon.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

// The brand app icon as the welcome step shows it: white mark on a near-black tile, with a soft
// shadow below. The tile fills the square its parent gives it; the widget reaches beyond that
// square by shadowMargins() so that the shadow is not cut off.
class AppIconBadge : public QWidget
{
    Q_OBJECT

public:
    static QColor tileColor() { return BrandWindowIcon::tileColor(); }
    // Room for a shadow of radius 16 moved 10 down.
    static QMargins shadowMargins() { return {32, 24, 32, 44}; }

    explicit AppIconBadge(QWidget* parent = nullptr);

    // Places the badge so that its tile fills `tileFrame` (in the parent's coordinates).
    void placeTile(const QRect& tileFrame);
    // The tile's square in a frame of `size`: the smaller side, centred.
    static QRectF tileRect(QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;
};
