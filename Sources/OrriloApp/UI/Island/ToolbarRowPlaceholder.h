#pragma once

#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

// Holds the toolbar row's place along the top of the island until the row itself is built: a
// strip that moves the island when dragged and a plain close control at its right end.
class ToolbarRowPlaceholder : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> onClose;
        std::function<void(QSizeF translation, bool ended)> onWindowDrag;
    };

    explicit ToolbarRowPlaceholder(Callbacks callbacks, QWidget* parent = nullptr);

    void setLook(const IslandThemeTokens& tokens, const IslandLayoutMetrics& metrics);
    QRectF closeControlRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Callbacks m_callbacks;
    IslandThemeTokens m_tokens;
    IslandLayoutMetrics m_metrics;
    std::optional<QPointF> m_dragPressGlobal;
    bool m_isDraggingWindow = false;
};
