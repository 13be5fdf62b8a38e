/*
 * Declares the tile widget and its static helpers, so a tile can be drawn into images as well as
 * shown as a view.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// The brand mark on a rounded tile, as the onboarding shows it.
class BrandCaptureAppIcon : public QWidget
{
    Q_OBJECT

public:
    BrandCaptureAppIcon(QColor backgroundColor, QColor foregroundColor, QWidget* parent = nullptr);

    // Painter units, each proportional to the side of the centred square.
    struct Geometry
    {
        qreal cornerRadius;
        qreal outlineWidth;
        qreal markLineWidth;
        qreal markPadding;
    };
    static Geometry geometry(qreal side);
    static void paint(QPainter& painter, const QRectF& bounds, const QColor& backgroundColor,
                      const QColor& foregroundColor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
    QColor m_foregroundColor;
};
