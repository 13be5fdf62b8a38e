#pragma once

#include <QAbstractButton>
#include <QColor>

// One colour of the palette: a 24-point circle of the colour, ringed in the accent colour while it
// matches the current colour and faintly outlined otherwise.
class PaletteSwatchButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int diameter = 24;

    PaletteSwatchButton(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    bool isRinged() const { return m_isRinged; }
    void setRinged(bool ringed);

    QSize sizeHint() const override { return QSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_isRinged = false;
};
