#pragma once

#include <QAbstractButton>
#include <QColor>

// A colour well: a framed swatch of a colour that opens the shared colour panel when clicked (and
// gives it up when clicked again). Colours set from outside only change what it shows; colours
// picked in the panel while it is the active well are reported through colorPicked().
class EditorColorWell : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int width = 44;
    static constexpr int height = 28;

    explicit EditorColorWell(QWidget* parent = nullptr);
    ~EditorColorWell() override;

    QColor color() const { return m_color; }
    // The bound colour changed: the well shows it (and the panel, while the well is active). The
    // panel is told not to offer an opacity control.
    void setColor(const QColor& color);
    bool isActive() const;

    // A colour from the panel.
    void colorDidChange(const QColor& color);

    QSize sizeHint() const override { return QSize(width, height); }

signals:
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleActive();

    QColor m_color = Qt::black;
};
