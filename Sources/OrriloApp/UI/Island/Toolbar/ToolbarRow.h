#pragma once

#include "Models/ScreenshotItem.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"
#include "UI/Island/Toolbar/ToolbarControlID.h"

#include <QHash>
#include <QKeySequence>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class CloseToolbarButton;
class IslandToolbarIconButton;
class ToolbarHoverPill;

// The island's top row: copy and annotate on the left, share and view-in-folder in the middle,
// delete and close on the right. The two flexible gaps between the zones move the whole island
// when dragged. The row owns the hover pill that slides to whichever control is pressed, else
// hovered. It touches no store and no controller: everything goes out through its actions.
class ToolbarRow : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> onCopy;
        std::function<void()> onShare;
        std::function<void()> onViewInFolder;
        std::function<void()> onEdit;
        std::function<void()> onTrash;
        std::function<void()> onClose;
        // The drag's translation so far (x to the right, y downwards); `ended` on the last report.
        std::function<void(QSizeF translation, bool ended)> onWindowDrag;
    };

    struct ControlSpec
    {
        ToolbarControlID controlID;
        const char* symbol;
        const char* label;
        // The key the island answers with the control's action; none for close.
        QKeySequence shortcut;
        bool isDestructive;

        // The label with the key that does the same, as the tooltip shows it.
        QString helpText() const;
    };
    // The six controls in their order along the row.
    static const std::array<ControlSpec, 6>& controlSpecs();

    struct Layout
    {
        std::array<QRectF, 6> controls;
        QRectF leadingGap;
        QRectF trailingGap;

        QRectF control(ToolbarControlID id) const { return controls[size_t(id)]; }
    };
    static Layout layout(double width, const IslandLayoutMetrics& metrics);

    static constexpr double horizontalPadding = 6;
    static constexpr double baseOpacity = 0.84;
    static constexpr double iconHoverScale = 1.035;
    static constexpr double closeHoverScale = 1.03;
    static constexpr double windowDragMinimumDistance = 1;

    explicit ToolbarRow(Actions actions, QWidget* parent = nullptr);
    ~ToolbarRow() override;

    // Only whether there is a selected item matters.
    void setSelectedItem(const std::optional<ScreenshotItem>& selectedItem);
    void setDismissProgress(double dismissProgress, bool showDismissProgress);
    void setTokens(const IslandThemeTokens& tokens);
    void setMetrics(const IslandLayoutMetrics& metrics);

    std::optional<ToolbarControlID> hoveredControl() const { return m_hoveredControl; }
    std::optional<ToolbarControlID> pressedControl() const { return m_pressedControl; }
    // The pressed control, else the hovered one: the control under the pill.
    std::optional<ToolbarControlID> activeControl() const;

    // The controls' hover and press reports. A report that a control is no longer hovered (or
    // pressed) clears the row's mark only while it still names that control.
    void updateHover(ToolbarControlID control, bool hovering);
    void updatePress(ToolbarControlID control, bool pressed);

    IslandToolbarIconButton* iconButton(ToolbarControlID control) const;
    CloseToolbarButton* closeButton() const { return m_closeButton; }
    ToolbarHoverPill* hoverPill() const { return m_hoverPill; }
    Layout currentLayout() const { return layout(width(), m_metrics); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshControls();
    void placeControls();
    std::function<void()> actionFor(ToolbarControlID control) const;

    Actions m_actions;
    bool m_hasSelectedItem = false;
    double m_dismissProgress = 1;
    bool m_showDismissProgress = false;
    IslandThemeTokens m_tokens;
    IslandLayoutMetrics m_metrics;
    std::optional<ToolbarControlID> m_hoveredControl;
    std::optional<ToolbarControlID> m_pressedControl;
    ToolbarHoverPill* m_hoverPill = nullptr;
    QHash<ToolbarControlID, IslandToolbarIconButton*> m_iconButtons;
    CloseToolbarButton* m_closeButton = nullptr;
    // A press on a gap that may become a drag of the island, in screen coordinates.
    std::optional<QPointF> m_windowDragStart;
    bool m_isWindowDragging = false;
    bool m_isRefreshing = false;
    bool m_refreshAgain = false;
};
