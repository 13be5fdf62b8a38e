#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// The brand mark as a resizable view: corner brackets around the Command-key glyph, drawn in the
// centred square of whatever size it is given.
class BrandCaptureIcon : public QWidget
{
    Q_OBJECT

public:
    static QString commandGlyph() { return QStringLiteral("\u2318"); }

    BrandCaptureIcon(QColor lineColor, qreal lineWidth, QWidget* parent = nullptr);

    QColor lineColor() const { return m_lineColor; }
    qreal lineWidth() const { return m_lineWidth; }

    // Draws the mark into the centred square of `bounds`.
    static void paint(QPainter& painter, const QRectF& bounds, const QColor& lineColor, qreal lineWidth);
    // Size of the glyph's font for a mark of side `side`.
    static qreal glyphPixelSize(qreal side) { return 0.42 * side; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_lineColor;
    qreal m_lineWidth;
};
