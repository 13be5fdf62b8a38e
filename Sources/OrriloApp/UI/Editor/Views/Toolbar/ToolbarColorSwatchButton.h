#pragma once

#include "UI/Editor/Views/Toolbar/ToolbarHoverButton.h"

#include <QColor>
#include <QPalette>

// The colour chip of the toolbar: the current colour in a small circle with a chevron beside it,
// on a background that shows whether its popover is open or the pointer is over it.
class ToolbarColorSwatchButton : public ToolbarHoverButton
{
    Q_OBJECT

public:
    static constexpr int height = 28;
    static constexpr int horizontalPadding = 6;
    static constexpr int swatchDiameter = 16;
    static constexpr int spacing = 4;
    // The chevron is drawn as a system symbol at 8 points, semibold.
    static constexpr int chevronSide = 8;

    explicit ToolbarColorSwatchButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    static QColor backgroundColor(const QPalette& palette, bool selected, bool hovering);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::black;
    bool m_isSelected = false;
};
