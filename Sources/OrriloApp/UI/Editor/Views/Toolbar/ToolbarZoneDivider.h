#pragma once

#include <QWidget>

// The thin upright line between the toolbar's groups, with 10 points of room on either side.
class ToolbarZoneDivider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int padding = 10;
    static constexpr int lineHeight = 14;

    explicit ToolbarZoneDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
