#pragma once

#include <QColor>
#include <QWidget>

// The brand app icon as the welcome step shows it: white mark on a near-black tile, with a soft
// shadow below. It draws at whatever size its parent gives it.
class AppIconBadge : public QWidget
{
    Q_OBJECT

public:
    static QColor tileColor() { return QColor::fromRgbF(0.03f, 0.03f, 0.04f); }

    explicit AppIconBadge(QWidget* parent = nullptr);

    // The tile's square in a frame of `size`: the smaller side, centred.
    static QRectF tileRect(QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;
};
