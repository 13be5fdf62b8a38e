#pragma once

#include "Models/ScreenshotItem.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"
#include "UI/Island/Strip/ThumbnailCell.h"
#include "UI/Island/Strip/ThumbnailPlateCache.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class PointerCursorModifier;

// The island's row of thumbnails, newest first, scrolling sideways. A click selects (Shift
// extends, Ctrl toggles), pressing and moving 3 points drags the item (or the selection it leads)
// out of the island. The primary selection is kept in the middle and both ends fade out. Cells
// are built only for the items near the visible part of the row, so a long library costs no more
// than what is on screen. It never touches the library: it reports through its callbacks, and
// tells which pictures it shows and which it is about to show (the cells a scroll reaches next),
// so that only those need to be decoded.
class ThumbnailStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr double contentInset = 12;
    static constexpr double fadeFraction = 0.06;
    static constexpr double dragMinimumDistance = 3;
    static constexpr int scrollMilliseconds = 160;
    static constexpr int fadeMilliseconds = 160;
    // Cells kept beyond each end of the visible range.
    static constexpr int overscanCells = 2;
    // Pictures asked for ahead beyond those cells, on each side, at the least: a click or a key
    // scrolls by at most half the row at once.
    static constexpr int minimumAheadCells = 4;

    struct Callbacks
    {
        std::function<void(const ScreenshotItem& item, Qt::KeyboardModifiers modifiers)> onSelect;
        // True when a drag of the item out of the island has started.
        std::function<bool(const ScreenshotItem& item)> onStartItemDrag;
        // The picture a cell shows; none while there is none (yet).
        std::function<std::optional<QImage>(const ScreenshotItem& item)> thumbnail;
        // The items whose cells are on screen or that the running scroll brings there, and those
        // just beyond: their pictures are wanted now and soon. Told again whenever they change,
        // empty while the strip is hidden.
        std::function<void(const QList<QUuid>& shown, const QList<QUuid>& ahead)> picturesWanted;
    };

    explicit ThumbnailStrip(Callbacks callbacks, QWidget* parent = nullptr);
    ~ThumbnailStrip() override;

    void setItems(const QList<ScreenshotItem>& items);
    // The item's picture changed (it arrived, was read again, or the file gives none): its cell asks
    // for it again.
    void pictureChanged(const QUuid& id);
    void setSelectedItemID(const std::optional<QUuid>& selectedItemID);
    void setSelectedItemIDs(const QSet<QUuid>& selectedItemIDs);
    void setDraggingOut(bool isDraggingOut);
    void setTokens(const IslandThemeTokens& tokens);
    void setMetrics(const IslandLayoutMetrics& metrics);

    const QList<ScreenshotItem>& items() const { return m_items; }
    bool isDraggingOut() const { return m_isDraggingOut; }
    ThumbnailCell::Geometry geometry() const { return m_geometry; }

    // Where the cell of the item at `index` lies in the strip's coordinates, at the current scroll.
    QRectF cellRect(int index) const;
    // The index of the cell under a point, else -1.
    int cellIndexAt(const QPointF& point) const;
    double scrollOffset() const { return m_scrollOffset; }
    double maximumScrollOffset() const;
    void setScrollOffset(double offset);
    bool isScrolling() const { return m_scrollAnimation.state() == QAbstractAnimation::Running; }
    // The first and last index of the items on screen (-1, -1 when none).
    std::pair<int, int> visibleRange() const;
    // The cells that exist now; each built once when its item comes near the visible part.
    int builtCellCount() const { return int(m_cells.size()); }
    const ThumbnailCell* cell(const QUuid& id) const;
    std::optional<QUuid> hoveredItemID() const { return m_hoveredItemID; }
    PointerCursorModifier* pointerCursor() const { return m_pointerCursor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scrollToSelectedThumbnail(bool animated);
    // The scroll offset that puts the primary selection in the middle (as near as the ends allow);
    // none without a selection in the list.
    std::optional<double> selectedThumbnailOffset() const;
    void syncCells();
    // Tells which pictures the strip shows and is about to show, when that changed.
    void reportWantedPictures();
    // The first and last index on screen at a scroll offset (-1, -1 when none).
    std::pair<int, int> rangeAt(double offset) const;
    ThumbnailCell* cellFor(const QUuid& id);
    void setHoveredItem(const std::optional<QUuid>& id);
    void updateCellSelection();
    void describeItems();
    double pitch() const { return m_geometry.cellWidth + m_metrics.thumbSpacing; }
    int indexOf(const QUuid& id) const;
    const QImage& sharedShadow(qreal scale);
    qreal cellScale() const { return m_cellScale > 0 ? m_cellScale : devicePixelRatioF(); }

    Callbacks m_callbacks;
    QList<ScreenshotItem> m_items;
    QHash<QUuid, int> m_indexByID;
    std::optional<QUuid> m_selectedItemID;
    QSet<QUuid> m_selectedItemIDs;
    bool m_isDraggingOut = false;
    IslandThemeTokens m_tokens;
    IslandLayoutMetrics m_metrics;
    ThumbnailCell::Geometry m_geometry;

    QHash<QUuid, std::shared_ptr<ThumbnailCell>> m_cells;
    // What was last told through picturesWanted.
    QList<QUuid> m_shownPictures;
    QList<QUuid> m_aheadPictures;
    // Between its show and hide events (a child of a hidden window may still count as visible).
    bool m_isShown = false;
    double m_scrollOffset = 0;
    // Where the running scroll started; it eases from 0 to 1 along the way to the selection.
    double m_scrollStart = 0;
    QVariantAnimation m_scrollAnimation;
    // The row fades in and out as the library turns non-empty or empty.
    QVariantAnimation m_rowFade;
    double m_rowOpacity = 0;

    std::optional<QUuid> m_hoveredItemID;
    PointerCursorModifier* m_pointerCursor = nullptr;
    // The press of the current gesture on a cell.
    std::optional<QUuid> m_pressedItemID;
    QPointF m_pressPosition;
    bool m_isDragGesture = false;

    // The pixel scale the cells' pictures were made for.
    qreal m_cellScale = 0;
    QImage m_layer;
    ThumbnailPlateCache m_plates;
    QImage m_shadow;
    double m_shadowMargin = 0;
    ThumbnailCell::Geometry m_shadowGeometry;
    qreal m_shadowScale = 0;
};
