#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>
#include <optional>

// The window of a popover: a rounded panel with an arrow on the edge that faces its anchor.
class PopoverWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PopoverWindow(QWidget* parent = nullptr);

    // Arrow at `arrowX` on the top edge (the popover hangs below its anchor) or the bottom edge.
    void setArrow(int arrowX, bool onTopEdge);
    // Space around the content: the arrow's edge is taller by the arrow's height.
    QMargins contentMargins() const;
    bool arrowOnTopEdge() const { return m_arrowOnTop; }
    // Fixed panel colours instead of the appearance's.
    void setPanelColors(const QColor& fill, const QColor& border);
    // The panel with its arrow, as painted and as the window's shape.
    QPainterPath outline() const;

signals:
    void escapePressed();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateShape();

    int m_arrowX = 0;
    bool m_arrowOnTop = true;
    bool m_translucent = false;
    std::optional<QColor> m_fill;
    std::optional<QColor> m_border;
};
