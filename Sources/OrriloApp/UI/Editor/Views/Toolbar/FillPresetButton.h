#pragma once

#include "Editor/Model/ShapeFillPreset.h"

#include <QAbstractButton>

// One fill choice in the colour popover: its symbol and title on a rounded chip that is accented
// while it is the highlighted preset.
class FillPresetButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int height = 28;
    static constexpr int horizontalPadding = 10;
    static constexpr int spacing = 5;
    static constexpr int symbolSide = 12;

    explicit FillPresetButton(ShapeFillPreset preset, QWidget* parent = nullptr);

    ShapeFillPreset preset() const { return m_preset; }
    bool isHighlighted() const { return m_isHighlighted; }
    void setHighlighted(bool highlighted);

    static QString title(ShapeFillPreset preset);
    static QString symbolName(ShapeFillPreset preset);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    ShapeFillPreset m_preset;
    bool m_isHighlighted = false;
};
