#pragma once

#include <QAbstractButton>
#include <QColor>

// One palette colour of the text colour popover: a 26-point disc in a 34-point frame, ringed in
// the accent colour while it matches the current colour and faintly outlined otherwise.
class TextColorSwatchButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int frameSide = 34;
    static constexpr int discDiameter = 26;

    TextColorSwatchButton(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    bool isRinged() const { return m_isRinged; }
    void setRinged(bool ringed);

    QSize sizeHint() const override { return QSize(frameSide, frameSide); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_isRinged = false;
};
