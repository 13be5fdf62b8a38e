#pragma once

#include "UI/Editor/Views/Toolbar/ToolbarHoverButton.h"

#include <QColor>
#include <QPalette>

// The stroke-width glyph of the toolbar: a capsule whose height follows the width, in a 27 x 27
// point frame on a background that shows whether its popover is open or the pointer is over it.
class ToolbarThicknessButton : public ToolbarHoverButton
{
    Q_OBJECT

public:
    static constexpr int side = 27;
    static constexpr double capsuleWidth = 14;

    explicit ToolbarThicknessButton(QWidget* parent = nullptr);

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    // The capsule's height for a stroke width: 0.46 of it, held to 1.4 ... 7.8.
    static double capsuleHeight(double lineWidth);
    static QColor backgroundColor(const QPalette& palette, bool selected, bool hovering);
    static QColor capsuleColor(const QPalette& palette, bool selected, bool hovering);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_lineWidth = 5;
    bool m_isSelected = false;
};
