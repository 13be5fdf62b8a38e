#pragma once

#include <QAbstractButton>
#include <QColor>

// The text bar's colour button: a disc of the current colour with a faint white ring, and a small
// chevron, on a faint rounded rectangle. It never takes the keyboard focus.
class TextColorButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize fixedSize{56, 28};
    static constexpr int discDiameter = 18;

    explicit TextColorButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override { return fixedSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::black;
};
