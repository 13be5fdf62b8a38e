#pragma once

#include <QRectF>
#include <QWidget>

// The drawing beside the permission rows: a window with a dashed capture selection, and a small
// floating screenshot card overhanging its bottom-right corner. It fills the frame it is given and
// does not react to the pointer.
class PermissionsIllustration : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSizeF windowSize{216, 158};

    explicit PermissionsIllustration(QWidget* parent = nullptr);

    // Where the window and the floating card are drawn in a frame of `size`.
    static QRectF windowRect(QSizeF size);
    static QRectF cardRect(QSizeF size);

    QSize sizeHint() const override { return {260, 286}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
