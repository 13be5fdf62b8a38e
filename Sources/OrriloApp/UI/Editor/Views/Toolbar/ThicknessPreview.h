#pragma once

#include <QColor>
#include <QWidget>

// A dot of the current colour whose size follows the stroke width, in a faint 24-point circle.
class ThicknessPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 24;

    explicit ThicknessPreview(QWidget* parent = nullptr);

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The dot's diameter for a stroke width: the width plus 2, held to 3 ... 16.
    static double dotDiameter(double lineWidth);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_lineWidth = 5;
    QColor m_color = Qt::black;
};
